// Redrawing an editor of the plug-in's size and kind (720 x 508: panels, dividers, a dozen knobs with
// labels and value boxes, round buttons, two level meters, texts and an SVG word mark) at draw scale 2,
// and a frame in which nothing is dirty.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IControls.h"
#include "IGraphics.h"
#include "IVControls.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
// Stands in for the plug-in so that the controls have parameters to read and write without a host;
// the two gesture callbacks have nobody to tell and stay empty.
class BenchDelegate : public IEditorDelegate
{
public:
  // Twelve parameters, one for each entry of the knob table in BuildEditor, which hands out
  // indices 0 to 11. Adding a knob there means raising this count.
  BenchDelegate() : IEditorDelegate(12)
  {
    // The default 0 lies midway between -18 and 18, so every knob is drawn half turned.
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->InitDouble("P", 0., -18., 18., 0.1, "dB");
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  // The value arrives normalised and goes straight into the parameter: 0.75 becomes -18 + 0.75 *
  // 36 = 9 dB.
  void SendParameterValueFromUI(int idx, double v) override { GetParam(idx)->SetNormalized(v); }
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// A file that cannot be opened gives an empty vector and no error, since the iterator over a
// failed stream is at its end from the start.
std::vector<char> ReadFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Round buttons with a centred label, as the ratio row and the pills draw them.
class ButtonRow : public IControl
{
public:
  ButtonRow(const IRECT& r, const IText& text) : IControl(r), mLabelText(text) {}
  void Draw(IGraphics& g) override
  {
    const char* labels[] = {"4", "8", "12", "20", "ALL"};
    for (int i = 0; i < 5; ++i)
    {
      // A pitch of 50 and a width of 44 leave gaps of 6; the five buttons span 4 * 50 + 44 = 244,
      // the width of the rectangle BuildEditor passes.
      const IRECT b(mRECT.L + 50.f * i, mRECT.T, mRECT.L + 50.f * i + 44.f, mRECT.B);
      // The second button plays the selected one: a translucent fill goes down first, so that
      // outline and label lie over it.
      if (i == 1)
        g.FillRoundRect(IColor(56, 0, 184, 255), b, b.H() / 2, &mBlend);
      // The half-unit inset keeps a one-unit outline inside the button's rectangle instead of
      // straddling its edge.
      g.DrawRoundRect(i == 1 ? IColor(255, 0, 184, 255) : IColor(64, 250, 250, 250), b.GetPadded(-0.5f),
                      b.H() / 2, &mBlend);
      g.DrawText(mLabelText, labels[i], b);
    }
  }

private:
  IText mLabelText;
};

// Attach order is drawing order, so the background and panels come before what lies on them. The
// graphics context owns the attached controls and deletes them.
void BuildEditor(IGraphics& g, const std::vector<char>& regular, const std::vector<char>& bold)
{
  // The names given here are the ones the IText styles below refer to, so the fonts are loaded
  // before any text is drawn.
  g.LoadFont("Roboto-Regular", regular.data(), static_cast<int>(regular.size()));
  g.LoadFont("RobotoCondensed-Bold", bold.data(), static_cast<int>(bold.size()));
  const IText title(25.f, IColor(255, 250, 250, 250), "RobotoCondensed-Bold", EAlign::Near);
  const IText label(13.5f, IColor(255, 250, 250, 250), "Roboto-Regular");
  const IText value(12.5f, IColor(107, 250, 250, 250), "Roboto-Regular");
  const IText small(10.f, IColor(77, 250, 250, 250), "Roboto-Regular");
  const IVStyle knobStyle = DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false).WithDrawFrame(false)
                              .WithDrawShadows(false).WithWidgetFrac(0.92f).WithColor(kBG, COLOR_TRANSPARENT)
                              .WithColor(kFG, IColor(255, 19, 19, 19)).WithColor(kFR, IColor(255, 250, 250, 250))
                              .WithColor(kX1, IColor(255, 0, 184, 255));
  g.AttachPanelBackground(IColor(255, 10, 10, 10));
  g.AttachControl(new IPanelControl(IRECT(14, 96, 706, 456), IColor(255, 20, 20, 20)));
  g.AttachControl(new IPanelControl(IRECT(0, 0, 720, 32), IColor(255, 17, 17, 17)));
  g.AttachControl(new ITextControl(IRECT(28, 48, 560, 82), "#3: Vocals", title));
  for (float x : {112.f, 413.f, 626.f})
    g.AttachControl(new IPanelControl(IRECT(x, 112, x + 1, 440), IColor(18, 250, 250, 250)));
  g.AttachControl(new ButtonRow(IRECT(137, 164, 381, 190), IText(11.5f, IColor(255, 250, 250, 250), "Roboto-Regular")));
  struct Knob
  {
    float x, y, d;
  };
  // Centre x, centre y and diameter, with y counted from below the 32-unit top bar. The first
  // entry, 62, 340, 52, gives a knob from x 36 to 88 and y 346 to 398.
  const Knob knobs[] = {{62, 340, 52},  {171, 232, 64}, {263, 232, 64}, {355, 232, 64}, {520, 218, 92},
                        {658, 244, 44}, {658, 340, 52}, {171, 330, 40}, {263, 330, 40}, {355, 330, 40},
                        {450, 330, 40}, {590, 330, 40}};
  int param = 0;
  for (const Knob& k : knobs)
  {
    g.AttachControl(new IVKnobControl(IRECT(k.x - k.d / 2, k.y + 32 - k.d / 2, k.x + k.d / 2, k.y + 32 + k.d / 2),
                                      param, "", knobStyle));
    g.AttachControl(new ITextControl(IRECT(k.x - 60, k.y + 72, k.x + 60, k.y + 87), "RELEASE", label));
    // The index advances only here, after the knob above has used it, so that a knob and its value
    // box show the same parameter.
    g.AttachControl(new ICaptionControl(IRECT(k.x - 60, k.y + 90, k.x + 60, k.y + 104), param++, value));
  }
  const IVStyle meterStyle = DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false).WithDrawFrame(false)
                               .WithColor(kBG, COLOR_TRANSPARENT).WithColor(kFG, IColor(255, 0, 184, 255))
                               .WithColor(kHL, IColor(18, 250, 250, 250));
  // BM_FrameWithTheMetersMoving finds these two by their exact type, so a change of the template
  // argument has to be made there too.
  for (float x : {45.f, 661.f})
    g.AttachControl(new IVPeakAvgMeterControl<1>(IRECT(x, 148, x + 14, 328), "", meterStyle, EDirection::Vertical,
                                                 IVMeterControl<1>::EResponse::Log, -60.f, 0.f));
  for (int i = 0; i < 5; ++i)
    g.AttachControl(new ITextControl(IRECT(20, 140 + 38.f * i, 40, 152 + 38.f * i), "-12", small));
  g.AttachControl(new ITextControl(IRECT(300, 475, 696, 491), "Skelvane 0.12.11 · 0 samples latency · auto gain off",
                                   IText(12.f, IColor(77, 250, 250, 250), "Roboto-Regular", EAlign::Far)));
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='290' height='64'>"
                          "<path d='M4 8h40v12H18v8h26v28H4V44h26v-8H4z M54 8h12v48H54z M76 8h40v12H88v36H76z'"
                          " fill='rgb(250,250,250)'/></svg>";
  g.AttachControl(new ISVGControl(IRECT(28, 472, 127.7f, 494), g.LoadSVGFromData(svg.data(), static_cast<int>(svg.size()))));
}

// Member order matters: the graphics context holds a reference to the delegate, which therefore
// has to be built first and destroyed last.
struct BenchEditor
{
  BenchDelegate dlg;
  IGraphics g{dlg, 720, 508, 60, 2.f};
  BenchEditor()
  {
    // Static, so the font files are read once per process, however many editors the benchmarks
    // build.
    static const std::vector<char> regular =
      ReadFile("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf");
    static const std::vector<char> bold = ReadFile("/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf");
    BuildEditor(g, regular, bold);
    // Draws the first frame, with everything dirty, outside the timed loops;
    // BM_FrameWithNothingDirty relies on starting from this state.
    g.DrawFrame();
  }
};
} // namespace

static void BM_FullRedrawAtDrawScale2(benchmark::State& state)
{
  BenchEditor e;
  for (auto _ : state)
  {
    // Without this only the first pass could have anything to redraw.
    e.g.SetAllControlsDirty();
    benchmark::DoNotOptimize(e.g.DrawFrame());
  }
  state.counters["controls"] = e.g.NControlsDrawnLastFrame();
}
BENCHMARK(BM_FullRedrawAtDrawScale2)->Unit(benchmark::kMillisecond);

static void BM_FrameWithNothingDirty(benchmark::State& state)
{
  BenchEditor e;
  // Summed over all iterations, so a single stray redraw shows up as a non-zero counter.
  int drawn = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(e.g.DrawFrame());
    drawn += e.g.NControlsDrawnLastFrame();
  }
  state.counters["controls_drawn"] = drawn;
}
BENCHMARK(BM_FrameWithNothingDirty)->Unit(benchmark::kMicrosecond);

// The usual frame while audio plays: the two level meters move.
static void BM_FrameWithTheMetersMoving(benchmark::State& state)
{
  BenchEditor e;
  std::vector<IControl*> meters;
  // The cast gives null for every other kind of control, which leaves just the level meters in the
  // list.
  e.g.ForAllControls([&](IControl* c) {
    if (dynamic_cast<IVPeakAvgMeterControl<1>*>(c))
      meters.push_back(c);
  });
  float level = 0.1f;
  for (auto _ : state)
  {
    // Climbs in steps of 0.01 from 0.1 to about 0.9 and starts over, so each frame brings a level
    // different from the last.
    level = level > 0.9f ? 0.1f : level + 0.01f;
    for (IControl* m : meters)
    {
      ISenderData<1> d;
      d.vals[0] = {level, 0.5f * level};
      // The message goes in as raw bytes with its size, the way a sender's data reaches a control.
      // Its cost is part of the timed frame.
      m->OnMsgFromDelegate(kUpdateMessage, sizeof(d), &d);
    }
    benchmark::DoNotOptimize(e.g.DrawFrame());
  }
  // Taken from the last frame alone, not an average.
  state.counters["controls"] = e.g.NControlsDrawnLastFrame();
}
BENCHMARK(BM_FrameWithTheMetersMoving)->Unit(benchmark::kMicrosecond);
