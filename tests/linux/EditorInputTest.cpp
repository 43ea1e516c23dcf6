// Real X input reaching the plug-in's editor and, through it, the host: a right press on a control
// bound to a parameter asks the host for its context menu, a left press is bracketed as a host edit,
// and a text entry takes the keyboard focus while it is open (keys typed on the X server and keys the
// host forwards through the view both reach it). Skipped without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphics.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"
#include <X11/keysym.h>

namespace
{
using namespace Steinberg;
using namespace iplug::igraphics;
using vsthost::EditEvent;

constexpr IRECT kKnobRect(100, 100, 200, 200); // bound to Input
constexpr IRECT kEntryRect(300, 100, 400, 130); // opens a text entry when pressed

class KnobProbe : public IControl
{
public:
  KnobProbe() : IControl(kKnobRect, skelvane::kInput) {}
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 60, 60, 60), GetRECT()); }
};

class EntryProbe : public IControl
{
public:
  explicit EntryProbe(std::vector<std::string>& typed) : IControl(kEntryRect), mTyped(typed) {}
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 40, 40, 40), GetRECT()); }
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    GetUI()->CreateTextEntry(*this, IText(), GetRECT(), "12", -1);
  }
  void OnTextEntryCompletion(const char* str, int) override { mTyped.push_back(str); }

private:
  std::vector<std::string>& mTyped;
};

class EditorInput : public skelvane_test::InstanceWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    ASSERT_EQ(mPlugin->initialize(mHost), kResultOk);
    mPlugin->setComponentHandler(mHandler);
    mPlugin->mLayoutFunc = [this](IGraphics* ui) {
      ui->AttachPanelBackground(IColor(255, 10, 10, 10));
      ui->AttachControl(new KnobProbe);
      ui->AttachControl(new EntryProbe(mTyped));
    };
    ASSERT_NO_FATAL_FAILURE(AttachView(mPlugin->createView(Vst::ViewType::kEditor)));
    mHandler->clear();
  }
  unsigned long Focus() const
  {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(XDisplay(), &focus, &revert);
    return focus;
  }
  void Click(int x, int y, unsigned button) { InstanceWindowTest::Click(x, y, button, {0, 0, 80}); }
  void Type(unsigned long keysym)
  {
    skelvane_test::FakeKey(XDisplay(), keysym, true);
    skelvane_test::FakeKey(XDisplay(), keysym, false);
  }

  IPtr<vsthost::ComponentHandler> mHandler = owned(new vsthost::ComponentHandler);
  std::vector<std::string> mTyped;
};

TEST_F(EditorInput, RightPressOnABoundControlAsksForTheHostsContextMenu)
{
  Click(150, 150, 3);
  const std::vector<EditEvent> events = mHandler->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (EditEvent{EditEvent::kContextMenu, skelvane::kInput}));
  Click(350, 115, 3); // an unbound control: no menu
  EXPECT_EQ(mHandler->events().size(), 1u);
}

TEST_F(EditorInput, LeftPressIsAHostEdit)
{
  Click(150, 150, 1);
  const std::vector<EditEvent> events = mHandler->events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), (EditEvent{EditEvent::kBegin, skelvane::kInput}));
  EXPECT_EQ(events.back(), (EditEvent{EditEvent::kEnd, skelvane::kInput}));
}

TEST_F(EditorInput, TextEntryHasTheKeyboardWhileOpen)
{
  const unsigned long before = Focus();
  Click(350, 115, 1);
  EXPECT_EQ(Focus(), Child());
  Type(XK_3);
  Type(XK_4);
  Type(XK_Return);
  Run(80);
  EXPECT_EQ(mTyped, (std::vector<std::string>{"34"}));
  EXPECT_NE(Focus(), Child());
  EXPECT_EQ(Focus(), before);
}

TEST_F(EditorInput, KeysTheHostForwardsReachAnOpenEntryOnly)
{
  IPlugView* view = mEditor->view();
  EXPECT_EQ(view->onKeyDown(u'7', 0, 0), kResultFalse) << "nothing in the editor takes keys";
  Click(350, 115, 1);
  EXPECT_EQ(view->onKeyDown(u'7', 0, 0), kResultTrue);
  EXPECT_EQ(view->onKeyDown(0, 4 /* KEY_RETURN */, 0), kResultTrue);
  Run(50);
  EXPECT_EQ(mTyped, (std::vector<std::string>{"7"}));
}
} // namespace
