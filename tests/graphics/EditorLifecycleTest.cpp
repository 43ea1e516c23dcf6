// The editor as the plug-in and the view see it: CreateUI, the draw scale and platform scale,
// Resize and the window size asked of the host, the cursor and opening web pages.
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
using Calls = std::vector<std::string>;

// A delegate whose editor is made and laid out as a plug-in's is.
struct PluginLike : TestDelegate
{
  int layouts = 0;
  float makeScale = 1.f;
  PluginLike()
  {
    // Both functions capture this object, so it must stay where it was made. The scale is read
    // when an editor is created, not here.
    mMakeGraphicsFunc = [this] { return new IGraphics(*this, 720, 508, 60, makeScale); };
    mLayoutFunc = [this](IGraphics* g) {
      ++layouts;
      g->AttachPanelBackground(IColor(255, 10, 10, 10));
      // The probe shows parameter 1 and carries tag 0, by which the tests find it.
      g->AttachControl(new ProbeControl(IRECT(10, 10, 60, 60), COLOR_GRAY, nullptr, 1), 0);
    };
  }
};
} // namespace

TEST(EditorLifecycle, CreateUIMakesLaysOutAndShowsTheCurrentValues)
{
  PluginLike dlg;
  // Set before the editor exists, so the control can only show it if opening passes on current
  // values. The checks, 5 to 0.75 and later -5 to 0.25, fit a linear range of 20 around zero.
  dlg.GetParam(1)->Set(5.);
  ASSERT_TRUE(dlg.CreateUI());
  IGraphics* g = dlg.GetUI();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(dlg.layouts, 1);
  EXPECT_DOUBLE_EQ(g->GetControlWithTag(0)->GetValue(), 0.75);
  EXPECT_TRUE(dlg.CreateUI()); // already open: nothing new
  EXPECT_EQ(dlg.layouts, 1);
  dlg.SendParameterValueFromDelegate(1, -5., false);
  EXPECT_DOUBLE_EQ(g->GetControlWithTag(0)->GetValue(), 0.25);
  dlg.CloseUI();
  EXPECT_EQ(dlg.GetUI(), nullptr);
  dlg.SendParameterValueFromDelegate(1, 0., false); // no editor: dropped
  // Nothing here gives this delegate a way to make an editor, so opening reports failure.
  TestDelegate noEditor;
  EXPECT_FALSE(noEditor.CreateUI());
}

TEST(EditorLifecycle, AReopenedEditorGetsTheDrawScaleItWasClosedAt)
{
  PluginLike dlg;
  ASSERT_TRUE(dlg.CreateUI());
  EXPECT_TRUE(dlg.TakeCalls().empty()); // the first editor keeps the scale it was made with
  dlg.GetUI()->Resize(720, 508, 1.25f, true);
  dlg.CloseUI();
  // Drops the call made by the resize above, so that only what reopening asks for is compared.
  dlg.TakeCalls();
  ASSERT_TRUE(dlg.CreateUI());
  EXPECT_FLOAT_EQ(dlg.GetUI()->GetDrawScale(), 1.25f);
  // The factory still makes the editor at scale 1, so the remembered scale is applied afterwards
  // and the host hears of it: 720 x 1.25 = 900 and 508 x 1.25 = 635.
  EXPECT_EQ(dlg.TakeCalls(), (Calls{"resize 900x635"}));
}

TEST(EditorLifecycle, ResizeClampsTheDrawScaleAndAsksTheHostForWholePixels)
{
  struct Case
  {
    float scale, platform;
    float expectScale;
    const char* expectCall; // nullptr: no platform resize asked
    bool platformResize;
  };
  // The window is the design size times both scales: 1.5 x 2 turns 720 into 2160. The draw scale
  // is held between 0.5 and 4, so 0.2 asks for 360 and 9 for 2880. NAN has its own case because it
  // compares false with everything, and it must end as 1.
  const std::vector<Case> cases = {
    {1.25f, 1.f, 1.25f, "resize 900x635", true},
    {1.37f, 1.f, 1.37f, "resize 986x695", true}, // 986.4 x 695.96, truncated
    {1.5f, 2.f, 1.5f, "resize 2160x1524", true},
    {0.2f, 1.f, 0.5f, "resize 360x254", true},
    {9.f, 1.f, 4.f, "resize 2880x2032", true},
    {NAN, 1.f, 1.f, "resize 720x508", true},
    {2.f, 1.f, 2.f, nullptr, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    TestDelegate dlg;
    IGraphics g(dlg, 720, 508);
    g.SetPlatformWindowScale(c.platform);
    g.Resize(720, 508, c.scale, c.platformResize);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.expectScale);
    EXPECT_EQ(dlg.TakeCalls(), c.expectCall ? Calls{c.expectCall} : Calls{});
  }
}

TEST(EditorLifecycle, TheLayoutRunsAgainOnADesignSizeChangeOnlyWhenAskedTo)
{
  PluginLike dlg;
  ASSERT_TRUE(dlg.CreateUI());
  IGraphics* g = dlg.GetUI();
  // The design size changes here, but running the layout again has not been asked for yet.
  g->Resize(800, 600, 1.f, false);
  EXPECT_EQ(dlg.layouts, 1);
  g->SetLayoutOnResize(true);
  g->Resize(800, 600, 2.f, false); // a new draw scale alone
  EXPECT_EQ(dlg.layouts, 1);
  g->Resize(720, 508, 2.f, false);
  EXPECT_EQ(dlg.layouts, 2);
}

TEST(EditorLifecycle, ThePlatformScaleIsClampedAndRedrawsEverything)
{
  TestDelegate dlg;
  IGraphics g(dlg, 720, 508);
  g.AttachPanelBackground(COLOR_BLACK);
  // Uses up the first full draw. A true result in the loop can then only come from the change of
  // scale.
  g.DrawFrame();
  EXPECT_FALSE(g.DrawFrame());
  // Each step really changes the scale, from 1 to 2, back to 1, then to 4. With 0.5 first it would
  // clamp to the 1 already set and change nothing.
  for (const auto& [in, out] : std::vector<std::pair<float, float>>{{2.f, 2.f}, {0.5f, 1.f}, {8.f, 4.f}})
  {
    g.SetPlatformWindowScale(in);
    EXPECT_FLOAT_EQ(g.GetPlatformWindowScale(), out);
    EXPECT_EQ(g.WindowWidthPixels(), static_cast<int>(720 * out));
    IRECT px;
    ASSERT_TRUE(g.DrawFrame(&px));
    EXPECT_EQ(px, IRECT(0, 0, 720 * out, 508 * out));
  }
}

TEST(EditorLifecycle, SetMouseCursorReturnsThePreviousKindAndTellsTheView)
{
  TestDelegate dlg;
  IGraphics g(dlg, 100, 100);
  std::vector<ECursor> seen;
  g.SetCursorHook([&](ECursor c) { seen.push_back(c); });
  // The numeric values are pinned, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(ECursor::SIZENWSE), 5);
  EXPECT_EQ(static_cast<int>(ECursor::HAND), 11);
  EXPECT_EQ(g.SetMouseCursor(ECursor::SIZENWSE), ECursor::ARROW);
  EXPECT_EQ(g.SetMouseCursor(ECursor::SIZENWSE), ECursor::SIZENWSE); // unchanged: the view hears nothing
  EXPECT_EQ(g.SetMouseCursor(ECursor::HAND), ECursor::SIZENWSE);
  EXPECT_EQ(g.GetMouseCursor(), ECursor::HAND);
  EXPECT_EQ(seen, (std::vector<ECursor>{ECursor::SIZENWSE, ECursor::HAND}));
}

TEST(EditorLifecycle, OpenURLHandsOnlyHttpsAddressesToTheOpener)
{
  TestDelegate dlg;
  IGraphics g(dlg, 400, 300);
  std::vector<std::string> opened;
  EXPECT_FALSE(g.OpenURL("https://example.invalid/releases")); // no opener installed
  g.SetURLOpener([&](const char* url) {
    opened.push_back(url);
    return true;
  });
  struct Case
  {
    const char* url;
    bool opens;
  };
  // The scheme may be in either case but must stand at the very start, and a host has to follow
  // it. A space or line break anywhere refuses the address, as does null.
  for (const Case c : {Case{"https://example.invalid/releases/1.2", true}, Case{"HTTPS://example.invalid/", true},
                       Case{"http://example.invalid/", false}, Case{"file:///etc/passwd", false},
                       Case{"https://", false}, Case{"https:///path", false},
                       Case{"https://example.invalid/a b", false}, Case{"https://example.invalid/\n--x", false},
                       Case{"-https://example.invalid/", false}, Case{nullptr, false}})
  {
    // Null is one of the cases, so the trace needs a text in its place.
    SCOPED_TRACE(c.url ? c.url : "null");
    const size_t before = opened.size();
    EXPECT_EQ(g.OpenURL(c.url), c.opens);
    // The return value alone would not show that a refused address never reached the opener.
    EXPECT_EQ(opened.size(), before + (c.opens ? 1 : 0));
  }
}

TEST(EditorLifecycle, OpenURLCanAskFirstAndReportAFailure)
{
  TestDelegate dlg;
  IGraphics g(dlg, 400, 300);
  int opens = 0;
  bool succeed = false;
  g.SetURLOpener([&](const char*) {
    ++opens;
    return succeed;
  });
  // With a question given, the call only opens the message box. It returns false because nothing
  // has been opened yet.
  EXPECT_FALSE(g.OpenURL("https://example.invalid/", "Update", "Open the page?", "Could not open the page."));
  EXPECT_EQ(opens, 0);
  // The opener runs from the answer, not from the call, and its false return brings up the failure
  // text in a second box.
  ClickRect(g, g.GetMessageBoxButtonRect(kYES));
  EXPECT_EQ(opens, 1);
  ASSERT_TRUE(g.IsMessageBoxOpen()); // the opener failed
  EXPECT_EQ(g.GetMessageBoxText(), "Could not open the page.");
  // Closes the failure box, so that the next question is the one that Escape answers.
  Key(g, kVK_RETURN);
  // The opener would now succeed, so a count that stays at 1 shows that it was not called after
  // No.
  succeed = true;
  g.OpenURL("https://example.invalid/", "Update", "Open the page?");
  Key(g, kVK_ESCAPE); // No
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(g.IsMessageBoxOpen());
}
} // namespace graphics_test
