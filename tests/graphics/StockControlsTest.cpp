// The stock controls the editor builds on: the vector knob's dragging, wheel and arcs, the meters'
// decoding of the meter senders' data and their drawing, and the text controls.
#include <cmath>

#include "IControls.h"
#include "IVControls.h"
#include "OverlayTestSupport.h"

namespace graphics_test
{
namespace
{
using Calls = std::vector<std::string>;
constexpr IColor kArc(255, 0, 184, 255);
constexpr IColor kBody(255, 19, 19, 19);

// The body and the arc get clearly different colours, so that a pixel on the track tells whether
// the arc covers it.
const IVStyle kKnobStyle = BareKnobStyle(kBody).WithWidgetFrac(0.92f).WithColor(kX1, kArc);

struct KnobEditor
{
  TestDelegate dlg;
  IGraphics g{dlg, 300, 200};
  IVKnobControl* knob;

  // The knob's rectangle is centred on (150, 100), the point that Drag presses and TrackAt
  // measures from. Its travel runs from -135 to 135 degrees.
  explicit KnobEditor(float anchor = -135.f, EDirection dir = EDirection::Vertical)
  {
    g.AttachPanelBackground(COLOR_BLACK);
    knob = new IVKnobControl(IRECT(100, 50, 200, 150), 0, "", kKnobStyle, false, false, -135.f, 135.f, anchor, dir,
                             4.0, 4.f);
    g.AttachControl(knob);
  }
  void Drag(float dX, float dY, const IMouseMod& mod = IMouseMod(true))
  {
    g.OnMouseDown(150, 100, mod);
    g.OnMouseDrag(150 + dX, 100 + dY, dX, dY, mod);
    g.OnMouseUp(150 + dX, 100 + dY, mod);
  }
  // The colour on the track at an angle (degrees from the top, clockwise).
  IColor TrackAt(float degrees)
  {
    // Taking off 90 degrees turns an angle from the top into one from the x axis. As y grows
    // downwards, larger angles run clockwise: 0 gives the point straight above the centre, 90 the
    // one to its right.
    const float r = knob->GetTrackRadius(), a = (degrees - 90.f) * 3.14159265f / 180.f;
    return PixelAt(g, 150.f + r * std::cos(a), 100.f + r * std::sin(a));
  }
};
} // namespace

TEST(Knob, DraggingUpRaisesTheValueByGearedDistance)
{
  KnobEditor e; // starts at the default, 0.5
  e.Drag(0, -100);
  EXPECT_NEAR(e.knob->GetValue(), 1.0, 1e-9); // 100 units at gearing 4 = half the range
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 1.000", "end 0"}));
  // The host still gets its begin and end, because the press and release bracket the gesture
  // whether or not the value moves.
  e.Drag(0, -50); // beyond the end: nothing to send
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "end 0"}));
  // 200 units cover the full range, so 20 units are 0.1, and a tenth of that is 0.01. The result
  // 0.99 also shows that the overshoot of the previous drag is forgotten once a new press starts.
  e.Drag(0, 20, IMouseMod(true, false, true)); // Shift: ten times finer
  EXPECT_NEAR(e.knob->GetValue(), 0.99, 1e-9);
}

TEST(Knob, MovingBackPastAnEndTakesTheSameDistanceBack)
{
  KnobEditor e;
  e.g.OnMouseDown(150, 100, IMouseMod(true));
  // The position stays the same and just the deltas change, since the knob adds up deltas. Were
  // the sum clamped at each step, the value would go 1.0, 0.75, 0.5 and end too low.
  for (float dy : {-150.f, 50.f, 50.f}) // to 1.25 unclamped, back to 1.0, then 0.75
    e.g.OnMouseDrag(150, 100, 0, dy, IMouseMod(true));
  e.g.OnMouseUp(150, 100, IMouseMod(true));
  EXPECT_NEAR(e.knob->GetValue(), 0.75, 1e-9);
}

TEST(Knob, HorizontalKnobsFollowTheXMovement)
{
  KnobEditor e(-135.f, EDirection::Horizontal);
  // The 100 units upwards are ignored. 40 units to the left take 40/200 = 0.2 from the default
  // 0.5.
  e.Drag(-40, -100);
  EXPECT_NEAR(e.knob->GetValue(), 0.3, 1e-9);
}

TEST(Knob, TheWheelStepsByOnePercentAsOneEditEach)
{
  KnobEditor e;
  e.g.OnMouseWheel(150, 100, {}, 1.f);
  EXPECT_NEAR(e.knob->GetValue(), 0.51, 1e-9);
  // Shift makes the wheel ten times finer too: 0.001 instead of 0.01, so 0.51 becomes 0.509.
  e.g.OnMouseWheel(150, 100, IMouseMod(false, false, true), -1.f);
  EXPECT_NEAR(e.knob->GetValue(), 0.509, 1e-9);
  EXPECT_EQ(e.dlg.TakeCalls(), (Calls{"begin 0", "send 0 0.510", "end 0", "begin 0", "send 0 0.509", "end 0"}));
}

TEST(Knob, TheValueArcRunsFromTheAnchorToTheValue)
{
  struct Case
  {
    float anchor;
    double value;
    std::vector<float> lit, dark; // angles on the track
  };
  // A value v points to -135 + 270 * v degrees: 0.5 is 0, 0.25 is -67.5 and 0.75 is 67.5. The
  // angles in lit lie between the anchor and that point, those in dark outside. 180 is in the gap
  // at the bottom, which stays dark even at full value.
  const std::vector<Case> cases = {
    {-135.f, 0.5, {-120.f, -90.f, -10.f}, {10.f, 90.f, 120.f}},
    {-135.f, 1.0, {-120.f, 0.f, 120.f}, {180.f}},
    {0.f, 0.25, {-60.f, -10.f}, {-80.f, 10.f, 90.f}}, // centre-anchored: from the top
    {0.f, 0.75, {10.f, 60.f}, {-10.f, 80.f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.anchor << " " << c.value);
    KnobEditor e(c.anchor);
    e.g.SetParamValueFromDelegate(0, c.value);
    e.g.DrawFrame();
    // Anchor and value both go into the name, so the four cases do not overwrite each other's
    // image.
    EXPECT_TRUE(Snapshot(e.g, "knob-" + std::to_string(static_cast<int>(c.anchor)) + "-" +
                                  std::to_string(static_cast<int>(c.value * 100))));
    // Lit points must come within 30 of the arc colour, while dark ones must miss it by more than
    // 60 in some component. A half-covered pixel in between fails either check.
    for (float a : c.lit)
      EXPECT_TRUE(Near(e.TrackAt(a), kArc, 30)) << a;
    for (float a : c.dark)
      EXPECT_FALSE(Near(e.TrackAt(a), kArc, 60)) << a;
    EXPECT_TRUE(Near(PixelAt(e.g, 130, 100), kBody, 3)); // the body
  }
}

namespace
{
constexpr IColor kLevel(255, 0, 200, 0);
constexpr IColor kTrack(255, 50, 50, 50);
const IVStyle kMeterStyle = DEFAULT_STYLE.WithShowLabel(false)
                              .WithShowValue(false)
                              .WithDrawFrame(false)
                              .WithColor(kBG, COLOR_TRANSPARENT)
                              .WithColor(kFG, kLevel)
                              .WithColor(kHL, kTrack)
                              .WithColor(kFR, COLOR_WHITE);

// Packs (peak, average) pairs the way a meter sender does and delivers them as raw bytes. N sets
// the size of the message, n says how many channels it carries and offset which meter channel is
// the first.
template <int N> void Send(IGraphics& g, int tag, std::array<std::pair<float, float>, N> vals, int offset = 0,
                           int n = N)
{
  ISenderData<N> d;
  d.ctrlTag = tag;
  d.nChans = n;
  d.chanOffset = offset;
  d.vals = vals;
  g.SendControlMsgFromDelegate(tag, kUpdateMessage, sizeof(d), &d);
}
} // namespace

TEST(Meter, SenderDataSetsTheAverageAsLevelAndKeepsThePeakUnclamped)
{
  TestDelegate dlg;
  IGraphics g(dlg, 100, 120);
  auto* meter = new IVPeakAvgMeterControl<1>(IRECT(10, 10, 30, 110), "", kMeterStyle, EDirection::Vertical,
                                             IVMeterControl<1>::EResponse::Log, -60.f, 0.f);
  g.AttachControl(meter, 2);
  struct Case
  {
    float peak, avg;
    float peakPos;
    double level;
  };
  // The meter's range is -60 to 0 dB, so a position is (dB + 60) / 60. An amplitude of 0.5 is
  // about -6.02 dB, giving 0.90; 0.25 is about -12.04 dB, giving 0.80.
  const float m6 = (20.f * std::log10(0.5f) + 60.f) / 60.f, m12 = (20.f * std::log10(0.25f) + 60.f) / 60.f;
  // An amplitude of 2 is about +6.02 dB: the peak keeps its position of 1.10, while the level is
  // held at 1. Negative input counts by its magnitude. Silence has no finite dB value, so the peak
  // becomes minus infinity and the level 0.
  for (const Case c : {Case{0.5f, 0.25f, m6, m12}, Case{2.f, 2.f, (20.f * std::log10(2.f) + 60.f) / 60.f, 1.},
                       Case{-0.5f, -0.25f, m6, m12}, Case{0.f, 0.f, -INFINITY, 0.}})
  {
    SCOPED_TRACE(c.peak);
    Send<1>(g, 2, {{{c.peak, c.avg}}});
    EXPECT_FLOAT_EQ(meter->GetPeakValue(0), c.peakPos);
    EXPECT_NEAR(meter->GetValue(0), c.level, 1e-6);
  }
  // The loop ended on silence, so a known peak is set first. Each message after it is wrong in one
  // way and must leave that peak alone.
  Send<1>(g, 2, {{{0.5f, 0.25f}}});
  ISenderData<2> wrongSize;
  g.SendControlMsgFromDelegate(2, kUpdateMessage, sizeof(wrongSize), &wrongSize);
  // The size is the right one here, so the message number alone is the reason to ignore it. The
  // larger struct has enough bytes for the size stated.
  g.SendControlMsgFromDelegate(2, kUpdateMessage + 1, sizeof(ISenderData<1>), &wrongSize);
  Send<1>(g, 2, {{{1.f, 1.f}}}, 1, 1); // channels beyond the meter
  g.SendControlMsgFromDelegate(9, kUpdateMessage, sizeof(ISenderData<1>), &wrongSize); // no such tag
  EXPECT_FLOAT_EQ(meter->GetPeakValue(0), m6);
}

TEST(Meter, DrawsTheLevelFromTheBottomAndThePeakLine)
{
  TestDelegate dlg;
  IGraphics g(dlg, 100, 120, 60, 2.f);
  g.AttachPanelBackground(COLOR_BLACK);
  auto* meter = new IVPeakAvgMeterControl<2>(IRECT(10, 10, 50, 110), "", kMeterStyle, EDirection::Vertical,
                                             IVMeterControl<2>::EResponse::Log, -60.f, 0.f);
  g.AttachControl(meter, 3);
  // The channels split the meter's 40 units of width evenly, with no gap between them.
  EXPECT_EQ(meter->GetTrackBounds(0), IRECT(10, 10, 30, 110));
  EXPECT_EQ(meter->GetTrackBounds(1), IRECT(30, 10, 50, 110));
  // Amplitudes worked back from round positions: -30 dB sits at 0.5, -54 dB at 0.1 and -6 dB at
  // 0.9. On the track from y = 110 up to y = 10 these are y = 60, 100 and 20, and the pixels
  // checked below lie on either side of them.
  const float half = std::pow(10.f, -30.f / 20.f), tenth = std::pow(10.f, -54.f / 20.f);
  const float peak = std::pow(10.f, -6.f / 20.f);
  Send<2>(g, 3, {{{peak, half}, {0.f, tenth}}});
  g.DrawFrame();
  EXPECT_TRUE(Snapshot(g, "meter"));
  EXPECT_TRUE(Near(PixelAt(g, 20, 80), kLevel));   // below the level of channel 0 (0.5)
  EXPECT_TRUE(Near(PixelAt(g, 20, 40), kTrack));   // above it
  // The line is thin and may be blended with what is behind it, hence the wider tolerance.
  EXPECT_TRUE(Near(PixelAt(g, 20, 19.9f), COLOR_WHITE, 40)); // the peak line at 0.9
  EXPECT_TRUE(Near(PixelAt(g, 40, 105), kLevel));  // channel 1 at 0.1
  EXPECT_TRUE(Near(PixelAt(g, 40, 95), kTrack));
}

TEST(TextControls, SetStrRedrawsOnlyOnAChange)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 40);
  auto* t = new ITextControl(IRECT(0, 0, 200, 40), "SKELVANE", IText(14.f, COLOR_WHITE));
  g.AttachControl(t, 0);
  // Uses up the first draw of the new control, so that later results of DrawFrame depend on SetStr
  // alone.
  g.DrawFrame();
  t->SetStr("SKELVANE");
  EXPECT_FALSE(g.DrawFrame());
  t->SetStr("#3: Vocals");
  EXPECT_TRUE(g.DrawFrame());
  EXPECT_STREQ(t->GetStr(), "#3: Vocals");
}

TEST(TextControls, ACaptionShowsTheDisplayTextAndUnitOfItsParameter)
{
  TestDelegate dlg(3);
  dlg.GetParam(0)->InitPercentage("Mix", 100.);
  // The default is an index from 0, so 2 stands for the third text, "12".
  dlg.GetParam(1)->InitEnum("Ratio", 2, {"4", "8", "12", "20", "All"});
  dlg.GetParam(2)->InitDouble("Input", 3.5, -18., 18., 0.1, "dB", IParam::kFlagSignDisplay);
  IGraphics g(dlg, 300, 100);
  auto* mix = new ICaptionControl(IRECT(0, 0, 100, 20), 0);
  auto* ratio = new ICaptionControl(IRECT(0, 20, 100, 40), 1);
  // The last argument leaves out the unit, so the text is "+3.5" without "dB"; the plus comes from
  // kFlagSignDisplay. The other two keep the default, which is why the mix reads "100 %".
  auto* input = new ICaptionControl(IRECT(0, 40, 100, 60), 2, DEFAULT_TEXT, COLOR_TRANSPARENT, false);
  for (IControl* c : {static_cast<IControl*>(mix), static_cast<IControl*>(ratio), static_cast<IControl*>(input)})
    g.AttachControl(c);
  EXPECT_EQ(mix->GetDisplayText(), "100 %");
  EXPECT_EQ(ratio->GetDisplayText(), "12");
  EXPECT_EQ(input->GetDisplayText(), "+3.5");
  // Values from the delegate are normalized: -1 in the range -18 to 18 is 17/36, about 0.472. The
  // caption turns it back into "-1.0".
  g.SetParamValueFromDelegate(2, dlg.GetParam(2)->ToNormalized(-1.));
  EXPECT_EQ(input->GetDisplayText(), "-1.0");
  ClickRect(g, ratio->GetRECT()); // a left press edits the display text
  EXPECT_EQ(g.GetTextEntryText(), "12");
}
} // namespace graphics_test
