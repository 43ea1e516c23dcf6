// The level and gain-reduction meters drawn off screen at draw scales 1 and 2 with the editor's fonts
// and the layout's rectangles and styles: bar geometry and colours, the hold and peak markers, the
// readouts and scales (compared with the same texts drawn directly), the sender path, bad data and
// the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GainReductionMeterControl.h"
#include "GraphicsTestSupport.h"
#include "ISender.h"
#include "LevelMeterControl.h"

namespace
{
using namespace graphics_test;
using skelvane::GainReductionMeterControl;
using skelvane::LevelMeterControl;

// Looks of the layout.
constexpr IColor kBackground(255, 10, 10, 10);
constexpr IColor kCard(255, 20, 20, 20);
constexpr IColor kAccent(255, 21, 232, 121);
const IText kCaption(12.f, IColor(107, 250, 250, 250), "Roboto-Regular", EAlign::Center);
const IText kReadout(12.f, IColor(255, 250, 250, 250), "Roboto-Regular", EAlign::Center);
const IText kGrScale(10.f, IColor(77, 250, 250, 250), "Roboto-Regular", EAlign::Center);
const IText kLevelScale(10.f, IColor(77, 250, 250, 250), "Roboto-Regular", EAlign::Near);
const IVStyle kMeterStyle = DEFAULT_STYLE.WithShowLabel(false)
                                .WithShowValue(false)
                                .WithDrawFrame(false)
                                .WithDrawShadows(false)
                                .WithColor(kBG, COLOR_TRANSPARENT)
                                .WithColor(kFG, kAccent)
                                .WithColor(kFR, IColor(255, 250, 250, 250))
                                .WithColor(kHL, IColor(18, 250, 250, 250));

// The meters' fixed colours.
constexpr IColor kGrBar(255, 31, 31, 31);
constexpr IColor kGrFill(235, 250, 250, 250);
constexpr IColor kPeak(209, 250, 250, 250);
constexpr IColor kClip(255, 235, 64, 52);
constexpr IColor kLevelBar(18, 250, 250, 250);
constexpr IColor kTick(33, 250, 250, 250);

// Rows 18 and 24 (DI-76 left block in Order 0) and rows 8 and 31 of the layout.
constexpr IRECT kGrBounds(127, 362, 399, 416), kGrBarRect(137, 386, 389, 398);
constexpr IRECT kInBounds(22, 132, 82, 328), kOutBounds(638, 132, 698, 236);
constexpr int kInTag = 2, kOutTag = 3, kGrTag = 4;
const std::string kMinus = "\u2212";

// top laid over an opaque bottom.
IColor Over(const IColor& top, const IColor& bottom)
{
  auto mix = [&](int t, int b) { return static_cast<int>(std::lround(b + (t - b) * top.A / 255.)); };
  return IColor(255, mix(top.R, bottom.R), mix(top.G, bottom.G), mix(top.B, bottom.B));
}

// Draws given texts in given boxes: what a meter's readouts and labels must look like.
class TextsControl : public IControl
{
public:
  struct Item
  {
    IText style;
    std::string text;
    IRECT box;
  };
  TextsControl(std::vector<Item> items) : IControl(IRECT(0, 0, 720, 508)), mItems(std::move(items)) {}
  void Draw(IGraphics& g) override
  {
    for (const Item& i : mItems)
      g.DrawText(i.style, i.text.c_str(), i.box);
  }

private:
  std::vector<Item> mItems;
};

class CardControl : public IControl
{
public:
  CardControl() : IControl(IRECT(14, 96, 706, 456)) { SetIgnoreMouse(true); }
  void Draw(IGraphics& g) override { g.FillRect(kCard, mRECT); }
};

// An editor opened through its delegate as the plug-in opens it: the layout's background and card at
// a draw scale, then the controls that the test adds.
struct Canvas
{
  TestDelegate dlg;
  IGraphics* ui = nullptr;
  explicit Canvas(float scale)
  {
    dlg.mMakeGraphicsFunc = [this, scale] { return new IGraphics(dlg, 720, 508, 60, scale); };
    dlg.mLayoutFunc = [](IGraphics* g)
    {
      LoadRoboto(*g);
      g->AttachPanelBackground(kBackground);
      g->AttachControl(new CardControl);
    };
    EXPECT_TRUE(dlg.CreateUI());
    ui = dlg.GetUI();
  }
  IGraphics& G() const { return *ui; }
  void Draw() { ui->Draw(IRECT(0, 0, 720, 508)); }
};

// Every pixel of the regions equal in both canvases (within one step for rounding).
::testing::AssertionResult SameRegions(const IGraphics& a, const IGraphics& b,
                                       const std::vector<IRECT>& regions)
{
  const float s = a.GetTotalScale();
  for (const IRECT& r : regions)
    for (int y = static_cast<int>(std::ceil(r.T * s)); y < static_cast<int>(r.B * s); ++y)
      for (int x = static_cast<int>(std::ceil(r.L * s)); x < static_cast<int>(r.R * s); ++x)
        if (!Near(a.GetPixel(x, y), b.GetPixel(x, y), 1))
          return ::testing::AssertionFailure()
                 << "differs at pixel (" << x << ", " << y << ") of region (" << r.L << ", " << r.T << ", "
                 << r.R << ", " << r.B << "): " << Near(a.GetPixel(x, y), b.GetPixel(x, y), 1).message();
  return ::testing::AssertionSuccess();
}

std::string ScaleName(float scale)
{
  return "x" + std::to_string(static_cast<int>(scale));
}

class MeterAtScale : public ::testing::TestWithParam<float>
{
};
INSTANTIATE_TEST_SUITE_P(DrawScales, MeterAtScale, ::testing::Values(1.f, 2.f),
                         [](const auto& info) { return ScaleName(info.param); });

// ---- Gain-reduction meter ----

struct GrMeter
{
  Canvas c;
  GainReductionMeterControl* meter;
  explicit GrMeter(float scale) : c(scale)
  {
    meter = new GainReductionMeterControl(kGrBounds, kGrBarRect, kCaption, kReadout, kGrScale);
    c.G().AttachControl(meter, kGrTag);
  }
  void Show(float shownDb, float heldDb)
  {
    meter->mShownDb = shownDb;
    meter->mHeldDb = heldDb;
    c.Draw();
  }
  // The colour at a fraction of the bar from its right edge, in the bar's middle row.
  IColor AtFraction(float f) const
  {
    return PixelAt(c.G(), kGrBarRect.R - kGrBarRect.W() * f, kGrBarRect.MH());
  }
};

// What the title row and the scale row must show for a held value's readout.
std::unique_ptr<Canvas> GrTextsReference(float scale, const std::string& readout)
{
  auto ref = std::make_unique<Canvas>(scale);
  const IRECT& b = kGrBarRect;
  std::vector<TextsControl::Item> items{
      {kCaption.WithAlign(EAlign::Near), "GAIN REDUCTION", IRECT(b.L + 10, b.T - 19, b.R + 10, b.T - 5)},
      {kReadout.WithAlign(EAlign::Far), readout, IRECT(b.L, b.T - 19, b.R, b.T - 5)}};
  for (int m : {0, 3, 6, 10, 20})
  {
    const float x = b.R - b.W() * m / 20.f;
    items.push_back(
        {kGrScale, m == 0 ? "0" : kMinus + std::to_string(m), IRECT(x - 12, b.B + 4, x + 12, b.B + 15)});
  }
  ref->G().AttachControl(new TextsControl(items));
  ref->Draw();
  return ref;
}

const std::vector<IRECT> kGrTextRows{
    IRECT(kGrBarRect.L - 40, kGrBarRect.T - 24, kGrBarRect.R + 40, kGrBarRect.T - 1),
    IRECT(kGrBarRect.L - 40, kGrBarRect.B + 1, kGrBarRect.R + 40, kGrBarRect.B + 20)};

TEST_P(MeterAtScale, GainReductionFillsFromTheRightOnATwentyDbScale)
{
  GrMeter m(GetParam());
  const IColor bar = Over(kGrBar, kCard), fill = Over(kGrFill, bar);
  m.Show(0.f, 0.f);
  EXPECT_TRUE(Snapshot(m.c.G(), "gr-0db-" + ScaleName(GetParam())));
  for (float f : {0.01f, 0.5f, 0.99f})
    EXPECT_TRUE(Near(m.AtFraction(f), bar, 1)) << f;

  m.Show(10.f, 10.f); // half the bar, no marker (held = shown)
  EXPECT_TRUE(Snapshot(m.c.G(), "gr-10db-" + ScaleName(GetParam())));
  EXPECT_TRUE(Near(m.AtFraction(0.02f), fill, 1));
  EXPECT_TRUE(Near(m.AtFraction(0.48f), fill, 1));
  EXPECT_TRUE(Near(m.AtFraction(0.52f), bar, 1));
  // The edge stands on a pixel boundary: no blurred column beside it.
  const float s = m.c.G().GetTotalScale();
  const int edge = static_cast<int>(std::lround((kGrBarRect.R - kGrBarRect.W() * 0.5f) * s));
  const int row = static_cast<int>(kGrBarRect.MH() * s);
  EXPECT_TRUE(Near(m.c.G().GetPixel(edge, row), fill, 1));
  EXPECT_TRUE(Near(m.c.G().GetPixel(edge - 1, row), bar, 1));

  for (float db : {20.f, 35.f, std::numeric_limits<float>::infinity()})
  {
    m.Show(db, db);
    EXPECT_TRUE(Near(m.AtFraction(0.995f), fill, 1)) << db;
    EXPECT_TRUE(Near(PixelAt(m.c.G(), kGrBarRect.L - 0.5f, kGrBarRect.MH()), kCard, 1))
        << db; // nothing beyond
  }
}

TEST_P(MeterAtScale, GainReductionHoldMarkerStandsAtTheHeldValue)
{
  GrMeter m(GetParam());
  const IColor bar = Over(kGrBar, kCard), fill = Over(kGrFill, bar);
  const float w = kGrBarRect.W(), r = kGrBarRect.R, y = kGrBarRect.MH();
  m.Show(5.f, 12.f); // marker 2 units wide about 60 % from the right
  EXPECT_TRUE(Snapshot(m.c.G(), "gr-hold-" + ScaleName(GetParam())));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), r - w * 0.6f - 0.5f, y), fill, 1));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), r - w * 0.6f + 0.5f, y), fill, 1));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), r - w * 0.6f - 2.5f, y), bar, 1));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), r - w * 0.6f + 2.5f, y), bar, 1));
  EXPECT_TRUE(Near(m.AtFraction(0.4f), bar, 1));

  // The marker's left edge lies 1 unit left of the held position: left of the fill edge only when the
  // held value is more than 0.04 dB above the shown one.
  const float leftOfFill = r - w * 0.25f - 1.5f;
  m.Show(5.f, 5.03f);
  EXPECT_TRUE(Near(PixelAt(m.c.G(), leftOfFill, y), bar, 1));
  m.Show(5.f, 5.1f);
  EXPECT_TRUE(Near(PixelAt(m.c.G(), leftOfFill, y), fill, 1));

  // A held value of 20 dB or more puts the marker at the bar's left edge, half of it outside the bar,
  // unless the bar is full too.
  m.Show(15.f, 24.f);
  EXPECT_TRUE(Near(PixelAt(m.c.G(), kGrBarRect.L - 0.5f, y), Over(kGrFill, kCard), 1));
  m.Show(22.f, 24.f);
  EXPECT_TRUE(Near(PixelAt(m.c.G(), kGrBarRect.L - 0.5f, y), kCard, 1));
  EXPECT_TRUE(SameRegions(m.c.G(), GrTextsReference(GetParam(), kMinus + "24.0 dB")->G(), kGrTextRows));
}

TEST_P(MeterAtScale, GainReductionReadoutTitleAndScaleShowTheHeldValue)
{
  struct Case
  {
    float heldDb;
    std::string text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{0.f, "0.0 dB"}, Case{0.049f, "0.0 dB"}, Case{0.05f, kMinus + "0.1 dB"},
                        Case{3.27f, kMinus + "3.3 dB"}, Case{24.f, kMinus + "24.0 dB"}, Case{nan, "0.0 dB"},
                        Case{-3.f, "0.0 dB"}})
  {
    SCOPED_TRACE(c.text);
    GrMeter m(GetParam());
    m.Show(0.f, c.heldDb);
    EXPECT_TRUE(SameRegions(m.c.G(), GrTextsReference(GetParam(), c.text)->G(), kGrTextRows));
    if (c.heldDb == 24.f)
    {
      EXPECT_TRUE(Snapshot(m.c.G(), "gr-24db-held-" + ScaleName(GetParam())));
    }
  }
}

TEST(GainReductionMeter, DataThatIsNotANumberOrHugeDrawsASaneMeter)
{
  const float nan = std::numeric_limits<float>::quiet_NaN(), big = std::numeric_limits<float>::max();
  GrMeter m(1.f);
  const IColor bar = Over(kGrBar, kCard), fill = Over(kGrFill, bar);
  m.Show(nan, nan); // no fill, no marker, "0.0 dB"
  for (float f : {0.01f, 0.5f, 0.99f})
    EXPECT_TRUE(Near(m.AtFraction(f), bar, 1)) << f;
  EXPECT_TRUE(SameRegions(m.c.G(), GrTextsReference(1.f, "0.0 dB")->G(), kGrTextRows));
  m.Show(nan, 12.f); // the shown value is not a number: no marker either
  EXPECT_TRUE(Near(m.AtFraction(0.6f), bar, 1));
  m.Show(big, big); // full bar, the readout written out whole
  EXPECT_TRUE(Near(m.AtFraction(0.5f), fill, 1));
  EXPECT_TRUE(Snapshot(m.c.G(), "gr-huge"));
}

TEST(GainReductionMeter, StartsEmptyWithItsConstructionTimeAndIgnoresTheMouse)
{
  const auto before = std::chrono::steady_clock::now();
  GrMeter m(1.f);
  EXPECT_EQ(m.meter->mShownDb, 0.f);
  EXPECT_EQ(m.meter->mHeldDb, 0.f);
  EXPECT_EQ(m.meter->mHoldSeconds, 0.f);
  EXPECT_GE(m.meter->mLastUpdate, before);
  EXPECT_LE(m.meter->mLastUpdate, std::chrono::steady_clock::now());
  EXPECT_TRUE(m.meter->GetIgnoreMouse());
  EXPECT_EQ(m.c.G().GetMouseControl(kGrBarRect.MW(), kGrBarRect.MH()), nullptr);
}

// A step of the idle tick redraws exactly the parts whose pixels it changed (the bar with its hold
// marker, the readout, both or neither), and the picture is the one a full redraw gives; any other
// redraw request takes the whole meter.
TEST_P(MeterAtScale, GainReductionStepsRedrawOnlyWhatTheyChangeOnScreen)
{
  const float scale = GetParam();
  GrMeter m(scale), reference(scale);
  ASSERT_TRUE(m.c.G().DrawFrame()); // the first frame: everything
  const IRECT readoutRow = IRECT(kGrBarRect.L, kGrBarRect.T - 19, kGrBarRect.R, kGrBarRect.T - 5).GetScaled(scale);
  const IRECT barRow = kGrBarRect.GetScaled(scale);
  struct Case
  {
    const char* what;
    float shownDb, heldDb;
    bool readout, bar; // the parts redrawn
  };
  const Case cases[] = {
      {"a reduction", 6.f, 6.f, true, true},
      {"the bar falls below the held value", 5.f, 6.f, false, true},
      {"a held value beyond the scale", 5.f, 25.f, true, true},
      {"more beyond the scale: the marker stays at the end", 5.f, 26.f, true, false},
      {"a full bar: the marker goes", 25.f, 26.f, false, true},
      {"a fuller bar: no pixel changes", 28.f, 26.f, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    m.meter->mShownDb = c.shownDb;
    m.meter->mHeldDb = c.heldDb;
    m.meter->SetValuesDirty();
    EXPECT_EQ(m.c.G().DrawFrame(), c.readout || c.bar);
    bool readout = false, bar = false;
    for (const IRECT& r : m.c.G().GetChangedPixelRects())
    {
      readout = readout || r.Intersects(readoutRow);
      bar = bar || r.Intersects(barRow);
      EXPECT_FALSE(r.Intersects(readoutRow) && r.Intersects(barRow)) << "the parts stay apart";
    }
    EXPECT_EQ(readout, c.readout);
    EXPECT_EQ(bar, c.bar);
    reference.Show(c.shownDb, c.heldDb);
    EXPECT_TRUE(SameRegions(m.c.G(), reference.c.G(), {kGrBounds}));
  }
  m.meter->SetDirty(false);
  ASSERT_TRUE(m.c.G().DrawFrame());
  EXPECT_EQ(m.c.G().GetChangedPixelRects(), std::vector<IRECT>{kGrBounds.GetScaled(scale)});
}

// ---- Level meter ----

struct LevelMeters
{
  Canvas c;
  LevelMeterControl* in;
  LevelMeterControl* out;
  IPeakAvgSender<1> inSender, outSender;
  explicit LevelMeters(float scale) : c(scale)
  {
    in = new LevelMeterControl(kInBounds, kMeterStyle, 16.f, 14.f, kReadout, kLevelScale, -60.f, 0.f, 1);
    out = new LevelMeterControl(kOutBounds, kMeterStyle, 16.f, 14.f, kReadout, kLevelScale, -60.f, 0.f, 2);
    c.G().AttachControl(in, kInTag);
    c.G().AttachControl(out, kOutTag);
    inSender.Reset(48000.);
    outSender.Reset(48000.);
  }
  // Feeds a block as the plug-in does (audio thread), then transmits as the idle tick does.
  static void Feed(IPeakAvgSender<1>& sender, IEditorDelegate& dlg, std::vector<double> block, int tag)
  {
    double* channels[] = {block.data()};
    sender.ProcessBlock(channels, static_cast<int>(block.size()), tag, 1, 0);
    sender.TransmitData(dlg);
  }
  void FeedIn(std::vector<double> block) { Feed(inSender, c.dlg, std::move(block), kInTag); }
  void FeedOut(std::vector<double> block) { Feed(outSender, c.dlg, std::move(block), kOutTag); }
};

std::vector<double> Constant(double level, int frames = 9600)
{
  return std::vector<double>(frames, level);
}

// A quiet signal (0.05) with one spike per sender window: peak well above the average.
std::vector<double> Spiky(double spike, int frames = 9600)
{
  std::vector<double> x(frames, 0.05);
  for (int i = 0; i < frames; i += 240)
    x[i] = spike;
  return x;
}

double DbToAmp(double db)
{
  return std::pow(10., db / 20.);
}

// The readout row and the scale labels of a meter must show these texts.
std::unique_ptr<Canvas> LevelTextsReference(float scale, const LevelMeterControl& m, int side,
                                            const std::string& readout, const IColor& readoutColor)
{
  auto ref = std::make_unique<Canvas>(scale);
  const IRECT bar = m.GetTrackBounds(0);
  const float cx = bar.MW(), top = m.GetRECT().T;
  std::vector<TextsControl::Item> items{
      {kReadout.WithFGColor(readoutColor), readout, IRECT(cx - 40, top, cx + 40, top + 16)}};
  for (int d : {0, -12, -24, -36, -48})
  {
    const float y = bar.B - (d + 60.f) / 60.f * bar.H();
    items.push_back({kLevelScale.WithAlign(side == 1 ? EAlign::Far : EAlign::Near), std::to_string(d),
                     side == 1 ? IRECT(bar.L - 22, y - 6, bar.L - 6, y + 6)
                               : IRECT(bar.R + 6, y - 6, bar.R + 22, y + 6)});
  }
  ref->G().AttachControl(new TextsControl(items));
  ref->Draw();
  return ref;
}

// The readout row (above where a top marker may reach) and the label column beside the ticks.
std::vector<IRECT> LevelTextRegions(const LevelMeterControl& m, int side)
{
  const IRECT bar = m.GetTrackBounds(0);
  const IRECT& r = m.GetRECT();
  const IRECT labels = side == 1 ? IRECT(r.L - 8, bar.T - 8, bar.L - 5.5f, bar.B + 8)
                                 : IRECT(bar.R + 5.5f, bar.T - 8, r.R + 8, bar.B + 8);
  return {IRECT(bar.MW() - 40, r.T, bar.MW() + 40, bar.T - 2), labels};
}

TEST_P(MeterAtScale, LevelMeterBarStandsBesideItsScale)
{
  LevelMeters m(GetParam());
  // Input: scale on the left, bar 10 units right of the control's centre; output mirrored.
  EXPECT_EQ(m.in->GetTrackBounds(0), IRECT(55, 148, 69, 328));
  EXPECT_EQ(m.out->GetTrackBounds(0), IRECT(651, 148, 665, 236));
  EXPECT_FLOAT_EQ(m.in->GetTrackBounds(0).MW(), kInBounds.MW() + 10.f);
  EXPECT_FLOAT_EQ(m.out->GetTrackBounds(0).MW(), kOutBounds.MW() - 10.f);
  m.c.Draw();
  EXPECT_TRUE(Snapshot(m.c.G(), "level-silent-" + ScaleName(GetParam())));

  const IColor barBg = Over(kLevelBar, Over(kLevelBar, kCard)), tick = Over(kTick, kCard);
  struct Side
  {
    LevelMeterControl* meter;
    int side;
  };
  for (const Side& s : {Side{m.in, 1}, Side{m.out, 2}})
  {
    SCOPED_TRACE(s.side);
    const IRECT bar = s.meter->GetTrackBounds(0);
    EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), bar.MH()), barBg, 1));
    EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.L - 0.5f, bar.MH()), kCard, 1));
    EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.R + 0.5f, bar.MH()), kCard, 1));
    const float tickX = s.side == 1 ? bar.L - 3.f : bar.R + 3.f,
                otherX = s.side == 1 ? bar.R + 3.f : bar.L - 3.f;
    for (int d : {0, -12, -24, -36, -48})
    {
      // A crisp tick at y: as many rows in full tick colour as pixels per unit, plain card around them.
      const float y = bar.B - (d + 60.f) / 60.f * bar.H();
      const float scale = m.c.G().GetTotalScale();
      const int x = static_cast<int>(tickX * scale);
      int full = 0;
      for (int py = static_cast<int>((y - 3.f) * scale); py < static_cast<int>((y + 3.f) * scale); ++py)
      {
        const IColor c = m.c.G().GetPixel(x, py);
        if (Near(c, tick, 1))
        {
          ++full;
          EXPECT_LE(std::fabs((py + 0.5f) / scale - y), 1.f) << d;
        }
        else
          EXPECT_TRUE(Near(c, kCard, 1)) << d << " row " << py;
      }
      EXPECT_EQ(full, static_cast<int>(scale)) << d;
      EXPECT_TRUE(Near(PixelAt(m.c.G(), otherX, y), kCard, 1)) << d; // nothing on the other side
    }
    EXPECT_TRUE(SameRegions(m.c.G(),
                            LevelTextsReference(GetParam(), *s.meter, s.side, "-inf", kReadout.mFGColor)->G(),
                            LevelTextRegions(*s.meter, s.side)));
  }
}

TEST_P(MeterAtScale, LevelMeterShowsAverageAndPeakFromItsSender)
{
  LevelMeters m(GetParam());
  m.FeedIn(Spiky(0.5)); // peak -6 dB, average about -24.5 dB
  m.FeedOut(Spiky(0.25));
  m.c.Draw();
  EXPECT_TRUE(Snapshot(m.c.G(), "level-signal-" + ScaleName(GetParam())));
  EXPECT_NEAR(m.in->PeakDb(), -6.02f, 0.01f);
  EXPECT_NEAR(m.out->PeakDb(), -12.04f, 0.01f);

  const IRECT bar = m.in->GetTrackBounds(0);
  const IColor barBg = Over(kLevelBar, Over(kLevelBar, kCard));
  const float peakY = bar.B - bar.H() * (60.f - 6.02f) / 60.f;
  EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), peakY), Over(kPeak, barBg), 2));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), peakY - 3.f), barBg, 1));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), peakY + 3.f), barBg, 1));
  const float level = static_cast<float>(m.in->GetValue(0));
  EXPECT_NEAR(level, (60.f - 24.5f) / 60.f, 0.02f);
  EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), bar.B - bar.H() * level + 3.f), Over(kAccent, barBg), 1));
  EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), bar.B - bar.H() * level - 3.f), barBg, 1));

  // Crisp at any scale: down the bar every pixel is track, level or marker, none a blend of two.
  const float scale = m.c.G().GetTotalScale();
  int levelRows = 0, markerRows = 0;
  for (int py = static_cast<int>(bar.T * scale); py < static_cast<int>(bar.B * scale); ++py)
  {
    const IColor c = m.c.G().GetPixel(static_cast<int>(bar.MW() * scale), py);
    levelRows += Near(c, Over(kAccent, barBg), 1);
    markerRows += Near(c, Over(kPeak, barBg), 1);
    EXPECT_TRUE(Near(c, barBg, 1) || Near(c, Over(kAccent, barBg), 1) || Near(c, Over(kPeak, barBg), 1))
        << py;
  }
  EXPECT_NEAR(levelRows, level * bar.H() * scale, 1.);
  EXPECT_NEAR(markerRows, 0.12f * bar.W() * scale, 1.); // 12 % of the bar width, on whole pixels

  EXPECT_TRUE(SameRegions(m.c.G(),
                          LevelTextsReference(GetParam(), *m.in, 1, "-6.0 dB", kReadout.mFGColor)->G(),
                          LevelTextRegions(*m.in, 1)));
  EXPECT_TRUE(SameRegions(m.c.G(),
                          LevelTextsReference(GetParam(), *m.out, 2, "-12.0 dB", kReadout.mFGColor)->G(),
                          LevelTextRegions(*m.out, 2)));
}

TEST_P(MeterAtScale, LevelMeterAtOrAboveFullScaleReadsZeroInTheClipColour)
{
  for (double amp : {1.0, 1.5, 1e30, 1e300})
  {
    SCOPED_TRACE(amp);
    LevelMeters m(GetParam());
    m.FeedIn(Constant(amp));
    m.c.Draw();
    if (amp == 1.5)
    {
      EXPECT_TRUE(Snapshot(m.c.G(), "level-clip-" + ScaleName(GetParam())));
    }
    EXPECT_EQ(m.in->PeakDb(), 0.f);
    const IRECT bar = m.in->GetTrackBounds(0);
    // The marker at the top of the bar, over the full level.
    EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), bar.T + 0.25f), Over(kClip, Over(kAccent, kCard)), 2));
    EXPECT_TRUE(Near(PixelAt(m.c.G(), bar.MW(), bar.T + 3.f),
                     Over(kAccent, Over(kLevelBar, Over(kLevelBar, kCard))), 1));
    EXPECT_TRUE(SameRegions(m.c.G(), LevelTextsReference(GetParam(), *m.in, 1, "0.0 dB", kClip)->G(),
                            LevelTextRegions(*m.in, 1)));
  }
}

TEST(LevelMeter, ReadoutNearTheBottomOfTheRange)
{
  struct Case
  {
    double peakDb;
    std::string text;
  };
  for (const Case& c : {Case{-59.4, "-59.4 dB"}, Case{-59.5, "-inf"}, Case{-59.6, "-inf"}, Case{-80., "-inf"},
                        Case{-23.96, "-24.0 dB"}})
  {
    SCOPED_TRACE(c.text);
    LevelMeters m(1.f);
    m.FeedIn(Constant(DbToAmp(c.peakDb)));
    m.c.Draw();
    EXPECT_TRUE(SameRegions(m.c.G(), LevelTextsReference(1.f, *m.in, 1, c.text, kReadout.mFGColor)->G(),
                            LevelTextRegions(*m.in, 1)));
  }
}

TEST(LevelMeter, PeakPositionsThatAreNotFiniteReadAsSilence)
{
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    float peak, avg;
    float db;
  };
  for (const Case& c : {Case{nan, nan, -60.f}, Case{inf, inf, -60.f}, Case{0.f, 0.f, -60.f},
                        Case{std::numeric_limits<float>::max(), 0.5f, 0.f}, Case{-1e-30f, 0.f, -60.f}})
  {
    SCOPED_TRACE(c.peak);
    LevelMeters m(1.f);
    ISenderData<1> d;
    d.ctrlTag = kInTag;
    d.vals = {{{c.peak, c.avg}}};
    m.c.dlg.SendControlMsgFromDelegate(kInTag, kUpdateMessage, sizeof(d), &d);
    m.c.Draw();
    EXPECT_EQ(m.in->PeakDb(), c.db);
    const IRECT bar = m.in->GetTrackBounds(0);
    if (c.db < 0.f) // no marker anywhere, readout "-inf"
    {
      for (float y = bar.T + 0.25f; y < bar.B; y += 1.f)
        EXPECT_FALSE(
            Near(PixelAt(m.c.G(), bar.MW(), y), Over(kPeak, Over(kLevelBar, Over(kLevelBar, kCard))), 20))
            << y;
      EXPECT_TRUE(SameRegions(m.c.G(), LevelTextsReference(1.f, *m.in, 1, "-inf", kReadout.mFGColor)->G(),
                              LevelTextRegions(*m.in, 1)));
    }
  }
}

TEST(LevelMeter, IgnoresTheMouseAndHasNoScaleOnSideZero)
{
  Canvas c(1.f);
  auto* m = new LevelMeterControl(kInBounds, kMeterStyle, 16.f, 14.f, kReadout, kLevelScale, -60.f, 0.f, 0);
  c.G().AttachControl(m);
  EXPECT_TRUE(m->GetIgnoreMouse());
  EXPECT_EQ(c.G().GetMouseControl(kInBounds.MW(), kInBounds.MH()), nullptr);
  EXPECT_EQ(m->GetTrackBounds(0), IRECT(45, 148, 59, 328)); // centred in the control
  c.Draw();
  for (int d : {0, -24, -48})
  {
    const float y = 328.f - (d + 60.f) * 3.f;
    EXPECT_TRUE(Near(PixelAt(c.G(), 42, y + 0.5f), kCard, 1)) << d;
    EXPECT_TRUE(Near(PixelAt(c.G(), 62, y + 0.5f), kCard, 1)) << d;
  }
}
// A new reading redraws exactly the parts whose pixels it changed (the readout row, of the bar the rows
// that the level or the marker moved over, both or neither), and the picture is the one a full redraw
// gives; any other redraw request takes the whole meter.
TEST_P(MeterAtScale, LevelMeterReadingsRedrawOnlyWhatTheyChangeOnScreen)
{
  const float scale = GetParam();
  LevelMeters m(scale);
  LevelMeters reference(scale);
  ASSERT_TRUE(m.c.G().DrawFrame()); // the first frame: everything
  struct Case
  {
    const char* what;
    std::vector<double> in, out; // fed `blocks` times, each transmitted as a tick does
    int blocks;
    bool readout, bar; // the parts each meter redraws
    bool fewRows = false; // of the bar only a few rows
  };
  const Case cases[] = {
      {"a first spike", Spiky(0.5), Spiky(0.25), 1, true, true},
      {"a spike at full scale", Spiky(1.2), Spiky(0.6), 1, true, true},
      {"a quiet passage while the peak holds", Spiky(0.01), Spiky(0.005), 1, false, true},
      {"a steady level after the hold", Constant(0.25), Constant(0.125), 10, true, true},
      {"more of the same steady level", Constant(0.25, 960), Constant(0.125, 960), 1, false, false},
      {"a little louder", Constant(0.27, 960), Constant(0.135, 960), 1, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    for (int b = 0; b < c.blocks; ++b)
      for (LevelMeters* meters : {&m, &reference})
      {
        meters->FeedIn(c.in);
        meters->FeedOut(c.out);
      }
    EXPECT_EQ(m.c.G().DrawFrame(), c.readout || c.bar);
    const std::vector<IRECT>& changed = m.c.G().GetChangedPixelRects();
    size_t placed = 0;
    for (const LevelMeterControl* meter : {m.in, m.out})
    {
      const IRECT& r = meter->GetRECT();
      const IRECT bar = meter->GetTrackBounds(0);
      // The readout's box: 80 wide over the bar, beyond the control's sides; the bar's column below it.
      const IRECT readoutBox = IRECT(bar.MW() - 40, r.T, bar.MW() + 40, bar.T).GetScaled(scale);
      const IRECT barColumn = IRECT(bar.L, bar.T, bar.R, r.B).GetScaled(scale);
      // A marker at the top of the bar reaches into the readout row and is redrawn with it.
      const IRECT area = readoutBox.Union(barColumn);
      float barRows = 0.f;
      bool readout = false;
      for (const IRECT& px : changed)
      {
        if (px.Contains(readoutBox) && area.Contains(px))
        {
          readout = true;
          barRows += px.B - readoutBox.B; // the rows of the bar redrawn with it
        }
        else if (barColumn.Contains(px))
          barRows += px.H();
        else
          continue;
        ++placed;
      }
      EXPECT_EQ(readout, c.readout);
      EXPECT_EQ(barRows > 0.f, c.bar);
      if (c.fewRows)
      {
        EXPECT_LT(barRows, barColumn.H() / 8.f) << "only the rows that changed";
      }
    }
    EXPECT_EQ(placed, changed.size()) << "nothing beyond the readout boxes and the bars";
    reference.c.Draw();
    // Also beside the meters, where a long readout reaches.
    EXPECT_TRUE(SameRegions(m.c.G(), reference.c.G(), {kInBounds.GetPadded(20), kOutBounds.GetPadded(20)}));
  }
  EXPECT_FALSE(m.c.G().DrawFrame()) << "nothing new: nothing drawn";

  m.in->SetDirty(false);
  m.FeedIn(Spiky(0.3));
  ASSERT_TRUE(m.c.G().DrawFrame());
  const IRECT bar = m.in->GetTrackBounds(0);
  EXPECT_EQ(m.c.G().GetChangedPixelRects(),
            std::vector<IRECT>{kInBounds.Union(IRECT(bar.MW() - 40, kInBounds.T, bar.MW() + 40, bar.T)).GetScaled(scale)});
  m.FeedIn(Spiky(0.9));
  ASSERT_TRUE(m.c.G().DrawFrame());
  for (const IRECT& px : m.c.G().GetChangedPixelRects())
    EXPECT_FALSE(px.Contains(kInBounds.GetScaled(scale))) << "the next reading is partial again";
}
} // namespace
