// Quick presses and composed keys as a user makes them: the built bundle's editor in a real X11 window
// under the project's host, real input through XTest. Two presses within the double-click time count
// as a pair only on one control: the swap button's pair spans a rebuild and touches no knob below it,
// and the preset bar takes both presses of a pair. A dead key followed by a letter types the composed
// character into the save-as entry. Skipped without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetLibrary.h"
#include "ScopedEnv.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"
#include <X11/keysym.h>

namespace
{
using namespace Steinberg;
using vsthost::EditEvent;

// Preset bar zones at the window's scale 1 (the bar spans 0..720 x 0..32).
constexpr int kBarY = 16;
constexpr int kNextX = 262;
constexpr int kSaveAsX = 391;
constexpr int kDeleteX = 464;
constexpr int kQuickMs = 200; // between the presses of a pair: well inside the double-click time

class QuickPresses : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    XSetLocaleModifiers(""); // Xlib's own input method (XMODIFIERS is unset)
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
  }
  // Two left clicks at one point, kQuickMs apart, then afterMs.
  void QuickPair(int x, int y, int afterMs = 300)
  {
    skelvane_test::MovePointer(XDisplay(), x, y);
    Run(60);
    for (int i = 0; i < 2; ++i)
    {
      skelvane_test::FakeButton(XDisplay(), 1, true);
      skelvane_test::FakeButton(XDisplay(), 1, false);
      Run(i == 0 ? kQuickMs : afterMs);
    }
  }
  // One click, well apart from anything before and after it.
  void SlowClick(int x, int y) { Click(x, y, 1, {60, 0, 500}); }
  void Type(KeySym keysym)
  {
    skelvane_test::FakeKey(XDisplay(), keysym, true);
    skelvane_test::FakeKey(XDisplay(), keysym, false);
  }
  double Value(int param) const
  {
    return mPlugin->controller()->getParamNormalized(static_cast<Vst::ParamID>(param));
  }
  void SetValue(int param, double plain)
  {
    Vst::IEditController* controller = mPlugin->controller();
    const auto id = static_cast<Vst::ParamID>(param);
    controller->setParamNormalized(id, controller->plainParamToNormalized(id, plain));
  }
  // A user preset that differs from the defaults in its Input level.
  static void WriteUserPreset(const std::string& name, double inputDb)
  {
    Instance maker = MakeInstance();
    maker->GetParam(skelvane::kInput)->Set(inputDb);
    ASSERT_TRUE(SaveAsUserPreset(*maker, name));
  }

  ScopedEnv mNoImServer{"XMODIFIERS", std::nullopt}; // a session's IM server is no part of the test
};

// The swap button sits where, once the blocks have swapped, a knob of the other order lies: Drive
// behind the first button, Release behind the second.
TEST_F(QuickPresses, TwoQuickPressesOnTheSwapButtonLeaveTheKnobsBelowAlone)
{
  const struct
  {
    double order;
    int swapX;
    int knob;
  } cases[] = {{0., 413, skelvane::kDrive}, {1., 325, skelvane::kRelease}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.knob);
    SetValue(skelvane::kOrder, c.order);
    SetValue(c.knob, c.knob == skelvane::kDrive ? 10. : 3.);
    Run(100); // the idle tick lays the editor out for the order
    const double before = Value(c.knob);
    mPlugin->handler().clear();
    QuickPair(c.swapX, 276);
    EXPECT_EQ(Value(c.knob), before);
    const Vst::ParamID order = skelvane::kOrder, knob = static_cast<Vst::ParamID>(c.knob);
    // Swapped once; the second press is a plain press on the knob now below the pointer: an edit
    // begun and ended, no value.
    EXPECT_EQ(mPlugin->handler().events(),
              (std::vector<EditEvent>{{EditEvent::kBegin, order}, {EditEvent::kPerform, order, 1. - c.order},
                                      {EditEvent::kEnd, order}, {EditEvent::kBegin, knob}, {EditEvent::kEnd, knob}}));
  }
  Screenshot("quick-swap-pair.png");
}

TEST_F(QuickPresses, ThePresetBarTakesBothPressesOfAPair)
{
  WriteUserPreset("Alpha", 1.);
  WriteUserPreset("Beta", 2.);
  WriteUserPreset("Gamma", 3.);
  const auto input = [this](double db) {
    return mPlugin->controller()->plainParamToNormalized(skelvane::kInput, db);
  };
  SlowClick(kNextX, kBarY); // from no preset: the factory preset first
  SlowClick(kNextX, kBarY);
  EXPECT_EQ(Value(skelvane::kInput), input(1.)) << "Alpha";
  QuickPair(kNextX, kBarY);
  EXPECT_EQ(Value(skelvane::kInput), input(3.)) << "two steps on: Gamma";

  ASSERT_EQ(skelvane::UserPresetNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  skelvane_test::MovePointer(XDisplay(), kDeleteX, kBarY);
  Run(60);
  skelvane_test::FakeButton(XDisplay(), 1, true);
  skelvane_test::FakeButton(XDisplay(), 1, false);
  Run(100);
  Screenshot("quick-delete-sure.png");
  skelvane_test::FakeButton(XDisplay(), 1, true); // "Sure?", 100 ms after Delete
  skelvane_test::FakeButton(XDisplay(), 1, false);
  Run(300);
  EXPECT_EQ(skelvane::UserPresetNames(), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(QuickPresses, ADeadKeyAndALetterTypeTheComposedCharacterIntoSaveAs)
{
  skelvane_test::MappedKey deadAcute(XDisplay(), XK_dead_acute);
  ASSERT_NE(deadAcute.Keycode(), 0) << "no keycode free for the dead key";
  Run(50); // the editor's connection hears of the new mapping
  SlowClick(kSaveAsX, kBarY); // no current preset: the entry opens empty
  deadAcute.Type();
  Type(XK_e);
  Run(100);
  Screenshot("save-as-composed.png");
  Type(XK_Return);
  Run(200);
  EXPECT_EQ(skelvane::UserPresetNames(), (std::vector<std::string>{"\xC3\xA9"}));
}
} // namespace
