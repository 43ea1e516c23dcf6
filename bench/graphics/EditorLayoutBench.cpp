// The plug-in's editor as laid out (every control of the design, the embedded fonts and logo), in
// process, at draw scale 2 (1440 x 1016 pixels): a full redraw (also with a title in other scripts),
// the usual frame while audio plays (the two level meters and the two gain-reduction meters move), and
// an idle tick with a frame when nothing changes; and, at draw scales 1 and 2, the idle tick and frame that follow 20 ms of a drum
// loop played through the plug-in, as while a host plays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "../../tests/editor/HostTrackFakes.h"
#include "../../tests/plugin/TempDataHome.h"
#include "GainReductionMeterControl.h"
#include "IGraphics.h"
#include "ISender.h"
#include "Skelvane.h"
#include "SkelvaneIdle.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
struct LaidOutEditor
{
  TempDataHome home; // the update check stays off and out of the user's home
  skelvane::Skelvane* plugin = new skelvane::Skelvane(InstanceInfo{});
  IGraphics* ui = nullptr;

  explicit LaidOutEditor(float scale = 2.f)
  {
    plugin->SetEditorSize(static_cast<int>(720 * scale), static_cast<int>(508 * scale));
    plugin->CreateUI();
    ui = plugin->GetUI();
    plugin->OnIdle();
    ui->DrawFrame();
  }
  ~LaidOutEditor() { plugin->release(); }
  skelvane::GainReductionMeterControl* Gr(int tag)
  {
    return static_cast<skelvane::GainReductionMeterControl*>(ui->GetControlWithTag(tag));
  }
};
} // namespace

static void BM_LayoutFullRedrawAtDrawScale2(benchmark::State& state)
{
  LaidOutEditor e;
  for (auto _ : state)
  {
    e.ui->SetAllControlsDirty();
    benchmark::DoNotOptimize(e.ui->DrawFrame());
  }
  state.counters["controls"] = e.ui->NControlsDrawnLastFrame();
}
BENCHMARK(BM_LayoutFullRedrawAtDrawScale2)->Unit(benchmark::kMillisecond);

// The same with a track name in other scripts as the title (glyphs from the system's fonts, a
// right-to-left run).
static void BM_LayoutFullRedrawWithATitleInOtherScripts(benchmark::State& state)
{
  LaidOutEditor e;
  skelvane_test::ChannelContext track("\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB \xF0\x9F\xA5\x81 "
                                      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", // ボーカル 🥁 שלום
                                      1);
  e.plugin->setChannelContextInfos(&track);
  e.plugin->OnIdle();
  e.ui->DrawFrame();
  for (auto _ : state)
  {
    e.ui->SetAllControlsDirty();
    benchmark::DoNotOptimize(e.ui->DrawFrame());
  }
  state.counters["controls"] = e.ui->NControlsDrawnLastFrame();
}
BENCHMARK(BM_LayoutFullRedrawWithATitleInOtherScripts)->Unit(benchmark::kMillisecond);

// Both level meters get a sender message and both gain-reduction meters take a ballistics step that
// moves them, as in a tick while audio plays.
static void BM_LayoutFrameWithTheFourMetersMoving(benchmark::State& state)
{
  LaidOutEditor e;
  IControl* levels[] = {e.ui->GetControlWithTag(skelvane::kCtrlTagInputMeter),
                        e.ui->GetControlWithTag(skelvane::kCtrlTagOutputMeter)};
  skelvane::GainReductionMeterControl* grs[] = {e.Gr(skelvane::kCtrlTagGrLeft),
                                                e.Gr(skelvane::kCtrlTagGrHm3a)};
  auto now = std::chrono::steady_clock::now();
  float level = 0.1f;
  int drawn = 0, frames = 0;
  for (auto _ : state)
  {
    level = level > 0.9f ? 0.1f : level + 0.01f;
    for (IControl* m : levels)
    {
      if (!(state.range(0) & 1))
        break;
      ISenderData<1> d;
      d.vals[0] = {level, 0.5f * level};
      m->OnMsgFromDelegate(kUpdateMessage, sizeof(d), &d);
    }
    now += std::chrono::milliseconds(20);
    for (auto* gr : grs)
      if (state.range(0) & 2)
        skelvane::MoveGainReductionMeter(*gr, 12.f * level, now);
    benchmark::DoNotOptimize(e.ui->DrawFrame());
    drawn += e.ui->NControlsDrawnLastFrame();
    ++frames;
  }
  state.counters["controls_per_frame"] = frames ? static_cast<double>(drawn) / frames : 0.;
}
BENCHMARK(BM_LayoutFrameWithTheFourMetersMoving)->Arg(3)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The idle tick (meter senders, title, status, meters) and a frame, with nothing changing.
static void BM_LayoutIdleTickAndFrameWithNothingChanging(benchmark::State& state)
{
  LaidOutEditor e;
  int drawn = 0;
  for (auto _ : state)
  {
    e.plugin->OnIdle();
    benchmark::DoNotOptimize(e.ui->DrawFrame());
    drawn += e.ui->NControlsDrawnLastFrame();
  }
  state.counters["controls_drawn"] = drawn;
}
BENCHMARK(BM_LayoutIdleTickAndFrameWithNothingChanging)->Unit(benchmark::kMicrosecond);

namespace
{
// Two seconds of a drum loop at 48 kHz, stereo: a kick on beats 1 and 3, a snare on 2 and 4, hats on
// the eighths (120 bpm).
std::vector<double> DrumLoop()
{
  constexpr double kRate = 48000., kTwoPi = 2. * std::numbers::pi;
  std::vector<double> x(96000, 0.);
  uint32_t noise = 0x9E3779B9u;
  auto white = [&noise] {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<double>(noise) / 2147483648. - 1.;
  };
  for (int step = 0; step < 16; ++step)
  {
    const size_t at = static_cast<size_t>(step) * 6000;
    double phase = 0.;
    for (size_t i = 0; at + i < x.size() && i < 21600; ++i)
    {
      const double t = static_cast<double>(i) / kRate;
      double v = 0.;
      if (step % 8 == 0)
      {
        phase += kTwoPi * (48. + 110. * std::exp(-t / 0.03)) / kRate;
        v += 0.9 * std::exp(-t / 0.22) * std::sin(phase);
      }
      if (step % 8 == 4)
        v += std::exp(-t / 0.07) * (0.45 * white() + 0.35 * std::sin(kTwoPi * 185. * t));
      if (step % 2 == 0 && t < 0.06)
        v += 0.18 * std::exp(-t / 0.015) * white();
      x[at + i] += v;
    }
  }
  return x;
}
} // namespace

// What the UI thread does on each idle tick while a host plays the drum loop (20 ms of audio through
// the plug-in, outside the timing): the tick (meter senders, ballistics, title, status) and the next
// frame. Arguments: draw scale x 10; 1 to compress (Drive +12 dB, Peak Reduction 6), so that the
// gain-reduction meters move too. frames_drawn is the share of ticks whose frame drew anything.
static void BM_LayoutTickWhilePlaying(benchmark::State& state)
{
  LaidOutEditor e(static_cast<float>(state.range(0)) / 10.f);
  if (state.range(1))
  {
    e.plugin->GetParam(skelvane::kDrive)->Set(12.);
    e.plugin->GetParam(skelvane::kPeakReduction)->Set(6.);
  }
  e.plugin->SetSampleRateAndBlockSize(48000., 64);
  e.plugin->OnReset();
  const std::vector<double> loop = DrumLoop();
  std::vector<double> left(64), right(64), outLeft(64), outRight(64);
  double* in[] = {left.data(), right.data()};
  double* out[] = {outLeft.data(), outRight.data()};
  size_t position = 0;
  long ticks = 0, drawn = 0, controls = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    for (int block = 0; block < 15; ++block) // 960 frames: one tick's worth
    {
      for (size_t i = 0; i < 64; ++i, position = (position + 1) % loop.size())
        left[i] = right[i] = loop[position];
      e.plugin->ProcessBuffers(in, 2, out, 2, 64);
    }
    state.ResumeTiming();
    e.plugin->OnIdle();
    const bool any = e.ui->DrawFrame();
    drawn += any;
    controls += e.ui->NControlsDrawnLastFrame();
    ++ticks;
  }
  state.counters["frames_drawn"] = ticks ? static_cast<double>(drawn) / ticks : 0.;
  state.counters["controls_per_frame"] = drawn ? static_cast<double>(controls) / drawn : 0.;
  state.counters["gr_held_db"] = e.Gr(skelvane::kCtrlTagGrLeft)->mHeldDb;
}
BENCHMARK(BM_LayoutTickWhilePlaying)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMicrosecond);
