// The idle tick with an open editor, in process: the gain-reduction meters' ballistics on a clock the
// test drives, the title from REAPER or the VST3 channel context, the status line, and the rebuilds.
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../plugin/TestSupport.h"
#include "../support/ScopedLocale.h"
#include "GainReductionMeterControl.h"
#include "HostTrackFakes.h"
#include "IControls.h"
#include "IGraphics.h"
#include "OverlayTestSupport.h"
#include "SettingsMenuControl.h"
#include "SkelvaneIdle.h"
#include "SwapOrderControl.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;
using namespace Steinberg;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- Ballistics ----

struct Meter
{
  GainReductionMeterControl control{IRECT(0, 0, 272, 54), IRECT(10, 24, 262, 36), IText(), IText(), IText()};
  Clock::time_point now = Clock::now();
  // Starts the meter at the test's own time, so that the first Tick measures exactly its step and
  // not the time since construction.
  Meter() { control.mLastUpdate = now; }
  // Moves the clock first, then the meter; the result tells whether the meter needs a redraw.
  bool Tick(float peakDb, Clock::duration step = 20ms)
  {
    now += step;
    return MoveGainReductionMeter(control, peakDb, now);
  }
};

TEST(GainReductionBallistics, AStoppedReductionFallsAt30DbPerSecondAndTheHoldFollowsAfterOneAndAHalfSeconds)
{
  Meter m;
  EXPECT_TRUE(m.Tick(12.f));
  EXPECT_FLOAT_EQ(m.control.mShownDb, 12.f);
  EXPECT_FLOAT_EQ(m.control.mHeldDb, 12.f);
  m.Tick(0.f);
  // One 20 ms step at 30 dB/s takes off 0.6 dB: 12 becomes 11.4.
  EXPECT_NEAR(m.control.mShownDb, 11.4f, 1e-4f);
  int ticks = 1;
  // The bound of 100 ticks ends the loop even if the bar never reaches zero; the count below then
  // fails.
  while (m.control.mShownDb > 0.f && ticks < 100)
  {
    m.Tick(0.f);
    ++ticks;
  }
  EXPECT_EQ(ticks, 20) << "0.4 s to fall from 12 dB";
  // 75 ticks of 20 ms make 1.5 s. Each pass checks the hold before it moves the clock, so the last
  // value checked is the one after tick 74.
  while (ticks < 75) // 1.5 s after the last rise
  {
    EXPECT_FLOAT_EQ(m.control.mHeldDb, 12.f) << ticks;
    m.Tick(0.f);
    ++ticks;
  }
  // Tick 76, at 1.52 s, is past the hold time: the hold drops straight to the bar, which has long
  // been at 0, and does not fall at the bar's rate.
  m.Tick(0.f);
  EXPECT_FLOAT_EQ(m.control.mHeldDb, 0.f);
}

TEST(GainReductionBallistics, ASlowFallIsFollowedByTheHoldOnceItStoppedRising)
{
  Meter m;
  m.Tick(10.f);
  for (int i = 0; i < 80; ++i) // 1.6 s of a slowly falling reduction: the bar follows it exactly
    m.Tick(10.f - 0.05f * static_cast<float>(i + 1));
  // The input falls 0.05 dB per tick, far less than the 0.6 dB the bar may fall, so after 80 ticks
  // the bar stands at 10 - 80 * 0.05 = 6 dB.
  EXPECT_NEAR(m.control.mShownDb, 6.f, 1e-3f);
  // The tolerance is just over one tick's fall of 0.05 dB, so the hold may trail the bar by one
  // tick but not stay at the 10 dB peak.
  EXPECT_NEAR(m.control.mHeldDb, m.control.mShownDb, 0.06f);
}

TEST(GainReductionBallistics, TimeStepsAreClampedAndNonFiniteReductionsCountAsZero)
{
  Meter m;
  m.Tick(40.f);
  m.Tick(0.f, 3s); // the timer stalled: 30 dB at most
  // 3 s would allow a fall of 90 dB and empty the bar; with the step limited to one second it is
  // 40 - 30 = 10.
  EXPECT_FLOAT_EQ(m.control.mShownDb, 10.f);
  m.Tick(std::numeric_limits<float>::quiet_NaN(), -5s); // a step back in time counts as none
  EXPECT_FLOAT_EQ(m.control.mShownDb, 10.f);
  m.Tick(std::numeric_limits<float>::infinity());
  // Infinity counts as 0 dB, so the bar falls by a normal 0.6 dB. That also shows that the meter
  // took over the earlier time of the step back: measured from the later time, this step would
  // still be negative and the bar would stay at 10.
  EXPECT_NEAR(m.control.mShownDb, 9.4f, 1e-4f);
  EXPECT_FALSE(m.Tick(9.395f, 0ms)) << "a change of 0.01 dB or less is not redrawn";
  EXPECT_NEAR(m.control.mShownDb, 9.4f, 1e-4f);
}

// ---- Texts ----

TEST(IdleTexts, StatusLineReadsPlusZeroForEveryMakeUpThatRoundsToZero)
{
  const std::string head = "Skelvane 0.12.11 \u00B7 0 samples latency \u00B7 ";
  struct Case
  {
    bool on;
    float db;
    const char* tail;
  };
  // The value is rounded before its sign is chosen, so -0.04 reads +0.0. -2.25 is exact in binary
  // and reads -2.3, so a tie goes away from zero. With auto gain off the value is ignored.
  const Case cases[] = {{true, 3.04f, "auto gain +3.0 dB"}, {true, -0.04f, "auto gain +0.0 dB"},
                        {true, -0.f, "auto gain +0.0 dB"},  {true, -2.25f, "auto gain -2.3 dB"},
                        {true, 0.05f, "auto gain +0.1 dB"}, {false, 3.f, "auto gain off"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatStatusText("0.12.11", c.on, c.db), head + c.tail) << c.db;
  ScopedLocale comma(kDecimalCommaLocale); // a host's locale changes nothing
  // The skip comes after the first loop, so a machine without this locale has still checked every
  // case in the default one.
  if (!comma.Available())
    GTEST_SKIP() << kDecimalCommaLocale << " is not installed (tools/deps.sh generates it)";
  for (const Case& c : cases)
    EXPECT_EQ(FormatStatusText("0.12.11", c.on, c.db), head + c.tail) << c.db << " in " << kDecimalCommaLocale;
}

TEST(IdleTexts, TitlesAreCutToTheirLimitsWithoutSplittingACharacter)
{
  EXPECT_EQ(FormatTrackTitle(3, "Vocals"), "#3: Vocals");
  EXPECT_EQ(FormatTrackTitle(3, ""), "#3");
  std::string wide; // "é" is two bytes: the cut at 560 falls inside one
  for (int i = 0; i < 400; ++i)
    wide += "\xC3\xA9";
  const std::string title = FormatTrackTitle(12, wide); // "#12: " is 5 bytes
  // 5 bytes of "#12: " and 277 whole characters of 2 bytes make 559; one more character would need
  // 561.
  EXPECT_EQ(title.size(), 559u);
  EXPECT_EQ(title.substr(0, 5), "#12: ");
  // 0xA9 is the second byte of "é", so the last character is whole.
  EXPECT_EQ(static_cast<unsigned char>(title.back()), 0xA9);
  EXPECT_EQ(CutUtf8("ab\xE2\x82\xAC", 4), "ab"); // a three-byte character cut after two bytes
  EXPECT_EQ(CutUtf8("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
  EXPECT_EQ(CutUtf8("a\xF0\x9F\x8E\xB5z", 4), "a"); // a four-byte one
  EXPECT_EQ(CutUtf8("abc", 10), "abc");
}

// ---- The tick with an editor ----

using skelvane_test::ChannelContext;
using skelvane_test::ReaperTrack;

// Runs the plug-in's OnIdle by hand on a clock that only Tick moves, with a fake REAPER track as
// the host where a test passes mReaper to initialize. Such a test calls terminate itself, while
// mReaper is still alive: the fixture's own members are destroyed before those of its base class.
class IdleTickTest : public PluginTest
{
protected:
  void SetUp() override
  {
    mPlugin->SetSteadyClock([this] { return mNow; });
    // The track's name, colour and result flag are static and outlive a test, so each test starts
    // by resetting them.
    ReaperTrack::Reset("Vocals");
  }
  // Opens the editor and then wraps the layout function in a counter. The first layout has run by
  // then, so mLayouts counts rebuilds only. A second call puts another counter around the function
  // then in place, so a test that reads mLayouts should open only once.
  IGraphics& Open()
  {
    EXPECT_TRUE(mPlugin->CreateUI());
    IGraphics& ui = *mPlugin->GetUI();
    const auto layout = mPlugin->mLayoutFunc;
    mPlugin->mLayoutFunc = [this, layout](IGraphics* g)
    {
      ++mLayouts;
      layout(g);
    };
    return ui;
  }
  // A change as the host makes it, without the host call's own idle tick.
  void Change(int param, double value)
  {
    // The parameter takes its value first, so that whatever the two calls below trigger already
    // reads the new one. The false marks value as plain, not normalized.
    mPlugin->GetParam(param)->Set(value);
    mPlugin->SendParameterValueFromDelegate(param, value, false);
    mPlugin->OnParamChangeUI(param, iplug::kHost);
  }
  void Tick(Clock::duration step = 20ms)
  {
    mNow += step;
    mPlugin->OnIdle();
  }
  std::string Text(int tag)
  {
    // A missing tag or a control of another type gives "(none)", so the comparison fails with a
    // readable text instead of a crash.
    auto* c = dynamic_cast<ITextControl*>(mPlugin->GetUI()->GetControlWithTag(tag));
    return c ? c->GetStr() : "(none)";
  }

  Clock::time_point mNow = Clock::now();
  int mLayouts = 0;
  ReaperTrack mReaper;
};

TEST_F(IdleTickTest, TheTitleFollowsTheReaperTrack)
{
  ASSERT_EQ(mPlugin->initialize(&mReaper), kResultOk);
  IGraphics& ui = Open();
  // Opening the editor does not ask the host for the track; the product name stands until the
  // first tick.
  EXPECT_EQ(Text(kCtrlTagTitle), "SKELVANE");
  Tick();
  EXPECT_EQ(Text(kCtrlTagTitle), "#3: Vocals");
  ReaperTrack::sName = "";
  Tick();
  EXPECT_EQ(Text(kCtrlTagTitle), "#3");
  ReaperTrack::sName = "Lead";
  Tick();
  EXPECT_EQ(Text(kCtrlTagTitle), "#3: Lead");
  ReaperTrack::sName = std::string(kReaperNameBufferSize, 'x'); // the host fills the whole buffer
  Tick();
  // The last byte of the buffer goes to the terminator, so a name that fills it loses one
  // character.
  EXPECT_EQ(Text(kCtrlTagTitle), "#3: " + std::string(kReaperNameBufferSize - 1, 'x'));
  ReaperTrack::sNameOk = false;
  Tick();
  EXPECT_EQ(Text(kCtrlTagTitle), "SKELVANE");
  ReaperTrack::sNameOk = true;
  ReaperTrack::sName = "Vocals";
  Tick();
  // A rebuild starts the new title control with the title last shown.
  mPlugin->SelectTheme(1);
  // The track's name is the same before and after the rebuild, so the new control cannot count on
  // a changed name to get its text.
  Tick();
  EXPECT_EQ(mLayouts, 1);
  EXPECT_EQ(Text(kCtrlTagTitle), "#3: Vocals");
  (void)ui;
  mPlugin->terminate();
}

TEST_F(IdleTickTest, WithoutReaperTheTitleComesFromTheChannelContext)
{
  // The plug-in is not given mReaper here, which leaves the channel context as the only source of
  // a title.
  Open();
  ChannelContext bus("Bus", 2);
  ASSERT_EQ(mPlugin->setChannelContextInfos(&bus), kResultTrue);
  Tick();
  EXPECT_EQ(Text(kCtrlTagTitle), "#2: Bus");
  ChannelContext unnamed("", 2);
  ASSERT_EQ(mPlugin->setChannelContextInfos(&unnamed), kResultTrue);
  Tick();
  // Unlike an unnamed REAPER track, which shows "#3", an unnamed channel shows no number but the
  // product name.
  EXPECT_EQ(Text(kCtrlTagTitle), "SKELVANE");
}

// A title wider than (28, 48, 560, 82) ends in "…" inside it, at scales 1 and 2: what ends the ink
// is a dot, not a letter cut through by the edge.
TEST_F(IdleTickTest, ALongTitleEndsInAnEllipsisInsideItsControl)
{
  ASSERT_EQ(mPlugin->initialize(&mReaper), kResultOk);
  std::string name;
  // Six times 13 characters, 78 in all, are far too wide for the title's box.
  for (int i = 0; i < 6; ++i)
    name += "parallel bus ";
  ReaperTrack::sName = name;
  IGraphics& ui = Open();
  Tick();
  EXPECT_EQ(std::string(static_cast<ITextControl*>(ui.GetControlWithTag(kCtrlTagTitle))->GetStr()),
            "#3: " + name)
      << "only the drawing is shortened";
  for (float scale : {1.f, 2.f})
  {
    ui.Resize(720, 508, scale, false);
    ui.DrawFrame();
    EXPECT_TRUE(
        graphics_test::Snapshot(ui, "title-ellipsis-" + std::to_string(static_cast<int>(scale)) + "x"));
    // The search area reaches 28 units past the box's right edge at 560, so ink that spills over
    // the edge is found too.
    const skelvane_test::LastGlyph dots = graphics_test::FindLastGlyph(ui, IRECT(0, 48, 588, 82), 40);
    EXPECT_LT(dots.right, static_cast<int>(560 * scale)) << "the ink ends inside the title's box";
    // Together with the check above, the ink must end within the last 40 units of the box; a title
    // cut much too early fails here.
    EXPECT_GT(dots.right, static_cast<int>(520 * scale)) << "the box is filled up to its end";
    EXPECT_LE(dots.rows, static_cast<int>(5 * scale)) << "the last glyph is a dot, not a letter cut through";
  }
  mPlugin->terminate();
}

TEST_F(IdleTickTest, TheStatusLineIsFilledAtTheFirstTickAndAfterEveryRebuild)
{
  Open();
  EXPECT_EQ(Text(kCtrlTagStatus), "");
  Tick();
  // Auto gain is on by default, and no audio has run, so the make-up reads +0.0 dB.
  const std::string on = FormatStatusText("0.12.11", true, 0.f);
  EXPECT_EQ(Text(kCtrlTagStatus), on);
  Change(kAutoGain, 0.);
  Tick();
  EXPECT_EQ(Text(kCtrlTagStatus), FormatStatusText("0.12.11", false, 0.f));
  Change(kOrder, 1.);
  // One tick both rebuilds the editor and fills the new status control; the line is not left empty
  // until the next tick.
  Tick();
  EXPECT_EQ(mLayouts, 1);
  EXPECT_EQ(Text(kCtrlTagStatus), FormatStatusText("0.12.11", false, 0.f));
}

TEST_F(IdleTickTest, TheMetersMoveOnTheInjectedClock)
{
  IGraphics& ui = Open();
  auto* left = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrLeft));
  auto* hm3a = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrHm3a));
  ASSERT_TRUE(left && hm3a);
  Tick(); // from the meters' construction to the test's clock
  left->mShownDb = left->mHeldDb = 12.f;
  hm3a->mShownDb = hm3a->mHeldDb = 6.f;
  // 100 ms at 30 dB/s take 3 dB off both bars, 12 to 9 and 6 to 3, while the hold is still within
  // its 1.5 s.
  Tick(100ms);
  EXPECT_NEAR(left->mShownDb, 9.f, 1e-4f);
  EXPECT_NEAR(hm3a->mShownDb, 3.f, 1e-4f);
  EXPECT_FLOAT_EQ(left->mHeldDb, 12.f);
  // Drawing clears what the last tick marked dirty. The next step is 0 ms because any real step
  // would let the bars fall and mark them again.
  ui.DrawFrame();
  Tick(0ms);
  IRECT dirty;
  EXPECT_FALSE(ui.IsDirty(dirty)) << "a tick that moves nothing redraws nothing";
}

// A loud passage through the audio entry while the editor is closed.
void PlayLoudWithoutEditor(Skelvane& p)
{
  p.GetParam(kDrive)->Set(12.);
  p.GetParam(kPeakReduction)->Set(8.);
  // The rate is set before OnReset, so that the reset already works with 48 kHz; 750 blocks of 64
  // samples are then exactly one second.
  p.SetSampleRateAndBlockSize(48000., 64);
  p.OnReset();
  std::vector<double> l(64), r(64), outL(64), outR(64);
  double* in[] = {l.data(), r.data()};
  double* out[] = {outL.data(), outR.data()};
  for (int block = 0; block < 750; ++block) // one second
  {
    // The phase runs on across blocks (block * 64 + i), so the sine has no jumps at block borders.
    for (int i = 0; i < 64; ++i)
      l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = 0.9 * std::sin(0.05 * (block * 64 + i));
    p.ProcessBuffers(in, 2, out, 2, 64);
  }
}

TEST_F(IdleTickTest, AReopenedEditorShowsTheLargestReductionSinceItClosedAndLetsItFall)
{
  Open();
  Tick();
  mPlugin->CloseUI();
  PlayLoudWithoutEditor(*mPlugin);
  // These ticks must not use up the stored peaks; if they did, the reopened meters would start at
  // zero.
  for (int i = 0; i < 10; ++i)
    Tick(); // without an editor the peaks wait
  IGraphics& ui = Open();
  auto* left = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrLeft));
  auto* hm3a = dynamic_cast<GainReductionMeterControl*>(ui.GetControlWithTag(kCtrlTagGrHm3a));
  ASSERT_TRUE(left && hm3a);
  // The new meters carry the time of their construction, not the test's. Setting it to mNow makes
  // the next tick a step of exactly 20 ms.
  left->mLastUpdate = hm3a->mLastUpdate = mNow;
  Tick();
  const float shown = left->mShownDb;
  EXPECT_GT(shown, 3.f) << "the passage compressed the left slot";
  EXPECT_GT(hm3a->mShownDb, 1.f);
  EXPECT_FLOAT_EQ(left->mHeldDb, shown);
  Tick(100ms);
  // The first tick with the editor has taken the stored peak, so the bar now falls by 3 dB in 100
  // ms, stopping at 0.
  EXPECT_NEAR(left->mShownDb, std::max(shown - 3.f, 0.f), 1e-3f) << "nothing new arrived: it falls";
  EXPECT_FLOAT_EQ(left->mHeldDb, shown);
}

TEST_F(IdleTickTest, OrderAndModelChangesRebuildOnceAtTheNextTick)
{
  IGraphics& ui = Open();
  Tick();
  Change(kOrder, 1.);
  Change(kOrder, 0.);
  Change(kOrder, 1.);
  EXPECT_EQ(mLayouts, 0);
  Tick();
  EXPECT_EQ(mLayouts, 1);
  // Looked up only after the tick, because the rebuild replaces the controls; the IGraphics itself
  // stays, so ui remains valid.
  SwapOrderControl* swap = graphics_test::FindControl<SwapOrderControl>(ui);
  ASSERT_NE(swap, nullptr);
  EXPECT_FLOAT_EQ(swap->GetRECT().L, 325.f - 13.5f);
  EXPECT_DOUBLE_EQ(swap->GetValue(), 1.) << "the new controls show their values";
  Tick();
  EXPECT_EQ(mLayouts, 1);
  Change(kLeftModel, 1.);
  Change(kLeftModel, 0.); // back to what is shown before the tick: a rebuild all the same, to the same
  Tick();
  EXPECT_EQ(mLayouts, 2);
  Change(kLeftBypass, 1.); // shades follow without one
  Change(kMix, 50.);
  Tick();
  EXPECT_EQ(mLayouts, 2);
}

TEST_F(IdleTickTest, ATrackColourUnderDawColorRebuildsOncePerChange)
{
  ASSERT_EQ(mPlugin->initialize(&mReaper), kResultOk);
  Open();
  Tick();
  // The default theme follows the track's colour, but a track without one causes no rebuild.
  EXPECT_EQ(mLayouts, 0);
  ReaperTrack::sColor = static_cast<double>(0x1000000 | 0x3366CC);
  Tick();
  EXPECT_EQ(mLayouts, 1);
  Tick();
  Tick();
  EXPECT_EQ(mLayouts, 1);
  ReaperTrack::sColor = 0.; // no custom colour any more
  Tick();
  EXPECT_EQ(mLayouts, 2);
  mPlugin->SelectTheme(2);
  Tick();
  // This third layout comes from choosing the theme, not from the track.
  EXPECT_EQ(mLayouts, 3);
  ReaperTrack::sColor = static_cast<double>(0x1000000 | 0x112233); // not followed under another theme
  Tick();
  EXPECT_EQ(mLayouts, 3);
  mPlugin->terminate();
}

TEST_F(IdleTickTest, ARebuildWithoutAnEditorIsDroppedAndOneWhileAMenuIsOpenClosesIt)
{
  mPlugin->SelectTheme(1);
  Tick();
  // The request is gone, not postponed: an editor opened later is not rebuilt because of it.
  EXPECT_FALSE(mPlugin->IsEditorRebuildPending());
  IGraphics& ui = Open();
  SettingsMenuControl* menu = graphics_test::FindControl<SettingsMenuControl>(ui);
  ASSERT_NE(menu, nullptr);
  menu->OpenSettingsMenu(IRECT(600, 0, 720, 32));
  ASSERT_TRUE(ui.IsPopupMenuOpen());
  // Taken while the menu is open, since the closed menu has no item to ask for; the click below
  // goes to where the item was.
  const IRECT purple = ui.GetPopupMenuItemRect(0, 6);
  mPlugin->SelectTheme(2);
  Tick();
  EXPECT_EQ(mLayouts, 1);
  EXPECT_FALSE(ui.IsPopupMenuOpen());
  graphics_test::ClickRect(ui, purple);
  EXPECT_EQ(mPlugin->GetThemeIndex(), 2) << "the removed menu chose nothing";
  // A value box's text entry goes the same way.
  ui.OnMouseDown(62, 429, IMouseMod(true)); // the Input value box
  // Without an open entry here, the checks below would pass without testing anything.
  ASSERT_TRUE(ui.IsTextEntryOpen());
  mPlugin->SelectTheme(3);
  Tick();
  EXPECT_FALSE(ui.IsTextEntryOpen());
  graphics_test::Type(ui, "5");
  graphics_test::Key(ui, kVK_RETURN);
  // Neither the digit nor Return reached the removed entry, so Input keeps its default of 0 dB.
  EXPECT_DOUBLE_EQ(mPlugin->GetParam(kInput)->Value(), 0.);
}
} // namespace
