// A rebuild (RemoveAllControls) while a menu, an entry or a drag is open, or from inside a control's
// own handler, never calls into a removed control. Built with AddressSanitizer: a call into a deleted
// control is reported as a use after free.
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
// Touches its members in every callback, so that a call after deletion reads freed memory.
class Fragile : public OpenerControl
{
public:
  Fragile(const IRECT& r, int* calls, int param = kNoParameter) : OpenerControl(r, param), mCalls(calls) {}
  void OnPopupMenuSelection(IPopupMenu* m, int v) override
  {
    ++*mCalls;
    mLast = "menu";
    OpenerControl::OnPopupMenuSelection(m, v);
  }
  void OnTextEntryCompletion(const char* s, int v) override
  {
    ++*mCalls;
    mLast = s;
    OpenerControl::OnTextEntryCompletion(s, v);
  }
  void OnMouseUp(float, float, const IMouseMod&) override
  {
    ++*mCalls;
    mLast = "up";
  }
  void OnMouseOut() override
  {
    mLast = "out";
    IControl::OnMouseOut();
  }
  std::function<void()> onDown;
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    mLast = "down";
    if (onDown)
      onDown();
  }

private:
  int* mCalls;
  std::string mLast;
};

struct RebuildEditor
{
  TestDelegate dlg;
  IGraphics g{dlg, 400, 300};
  int calls = 0;
  Fragile* control = nullptr;

  RebuildEditor()
  {
    LoadRoboto(g);
    control = new Fragile(IRECT(10, 10, 200, 40), &calls, 1);
    control->menu.AddItem("One");
    control->menu.AddItem("Two");
    g.AttachControl(control);
    g.EnableMouseOver(true);
  }
};
} // namespace

TEST(Rebuild, AnOpenMenuClosesWithoutCallingTheRemovedControl)
{
  RebuildEditor e;
  e.g.CreatePopupMenu(*e.control, e.control->menu, e.control->GetRECT());
  const IRECT item = e.g.GetPopupMenuItemRect(0, 1);
  e.g.RemoveAllControls();
  EXPECT_FALSE(e.g.IsPopupMenuOpen());
  ClickRect(e.g, item);
  Key(e.g, kVK_RETURN);
  e.g.DrawFrame();
  EXPECT_EQ(e.calls, 0);
}

TEST(Rebuild, AnOpenTextEntryClosesWithoutCallingTheRemovedControl)
{
  RebuildEditor e;
  bool focus = false;
  e.g.SetKeyboardFocusHook([&](bool on) { focus = on; });
  e.g.CreateTextEntry(*e.control, IText(), e.control->GetRECT(), "text", -1);
  EXPECT_TRUE(focus);
  e.g.RemoveAllControls();
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_FALSE(focus);
  EXPECT_FALSE(e.g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN)));
  Click(e.g, 100, 200); // a click outside would have committed it
  EXPECT_EQ(e.calls, 0);
}

TEST(Rebuild, ADragWhoseControlWasRemovedStillEndsTheHostEdit)
{
  RebuildEditor e;
  e.g.OnMouseDown(50, 20, IMouseMod(true));
  e.g.RemoveAllControls();
  e.g.OnMouseDrag(60, 20, 10, 0, IMouseMod(true));
  e.g.OnMouseUp(60, 20, IMouseMod(true));
  EXPECT_EQ(e.calls, 0);
  EXPECT_EQ(e.dlg.TakeCalls(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST(Rebuild, RemovingEverythingFromInsideAHandlerIsSafe)
{
  RebuildEditor e;
  e.control->onDown = [&] {
    e.g.RemoveAllControls();
    e.g.AttachControl(new ProbeControl(IRECT(0, 0, 400, 300), COLOR_GRAY, nullptr)); // the new layout
  };
  e.g.OnMouseOver(50, 20, {});
  e.g.OnMouseDown(50, 20, IMouseMod(true));
  e.g.OnMouseUp(50, 20, IMouseMod(true));
  e.g.OnMouseOver(60, 20, {});
  e.g.OnMouseOut();
  EXPECT_EQ(e.calls, 0);
  EXPECT_EQ(e.g.NControls(), 1);
  EXPECT_EQ(e.dlg.TakeCalls(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST(Rebuild, AMenuChoiceThatRebuildsTheEditorIsSafe)
{
  struct Rebuilder : OpenerControl
  {
    using OpenerControl::OpenerControl;
    void OnPopupMenuSelection(IPopupMenu*, int) override
    {
      IGraphics* g = GetUI();
      g->RemoveAllControls(); // deletes this control once the event is over
      g->AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), COLOR_GRAY, nullptr));
    }
  };
  TestDelegate dlg;
  IGraphics g(dlg, 400, 300);
  auto* c = new Rebuilder(IRECT(10, 10, 200, 40));
  c->menu.AddItem("Purple");
  g.AttachControl(c);
  g.CreatePopupMenu(*c, c->menu, c->GetRECT());
  ClickRect(g, g.GetPopupMenuItemRect(0, 0));
  EXPECT_FALSE(g.IsPopupMenuOpen());
  EXPECT_EQ(g.NControls(), 1);
  EXPECT_TRUE(g.DrawFrame());
}

TEST(Rebuild, ResetsTheCursorThatARemovedControlSet)
{
  RebuildEditor e;
  std::vector<ECursor> seen;
  e.g.SetCursorHook([&](ECursor c) { seen.push_back(c); });
  EXPECT_EQ(e.g.SetMouseCursor(ECursor::SIZENWSE), ECursor::ARROW);
  e.g.RemoveAllControls();
  EXPECT_EQ(e.g.GetMouseCursor(), ECursor::ARROW);
  EXPECT_EQ(seen, (std::vector<ECursor>{ECursor::SIZENWSE, ECursor::ARROW}));
}
} // namespace graphics_test

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig (behind the system fallback font) keeps caches that it never frees.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig\n";
}
#endif
