// The plug-in's editor as laid out (every control of the design, the embedded fonts and logo), in
// process, at draw scale 2 (1440 x 1016 pixels): a full redraw, the usual frame while audio plays
// (the two level meters and the two gain-reduction meters move), and an idle tick with a frame when
// nothing changes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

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

  LaidOutEditor()
  {
    plugin->SetEditorSize(1440, 1016);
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

// Both level meters get a sender message and both gain-reduction meters take a ballistics step that
// moves them, as in a tick while audio plays.
static void BM_LayoutFrameWithTheFourMetersMoving(benchmark::State& state)
{
  LaidOutEditor e;
  IControl* levels[] = {e.ui->GetControlWithTag(skelvane::kCtrlTagInputMeter),
                        e.ui->GetControlWithTag(skelvane::kCtrlTagOutputMeter)};
  skelvane::GainReductionMeterControl* grs[] = {e.Gr(skelvane::kCtrlTagGrLeft), e.Gr(skelvane::kCtrlTagGrHm3a)};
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
