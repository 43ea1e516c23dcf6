// The host library against a real third-party bundle with a separate controller class and only
// 32-bit processing (Debian's zam-plugins); skipped when it is not installed.
#include "TestHost.h"

#include <filesystem>
#include <numbers>

namespace {

using namespace Steinberg;

constexpr const char* kZamBundle = "/usr/lib/vst3/ZamCompX2.vst3";

// A skip in SetUp keeps the test body from running, so the tests below can rely on the bundle
// being there.
class ThirdParty : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kZamBundle)) GTEST_SKIP() << kZamBundle << " is not installed";
  }
};

// Loud 1 kHz bursts alternating with quiet ones, 0.1 s each.
std::vector<double> Bursts(size_t frames) {
  // The whole-number division picks the burst: frames 0 to 4799 get amplitude 0.7, frames 4800 to
  // 9599 get 0.05, and so on.
  std::vector<double> v(frames);
  for (size_t i = 0; i < frames; ++i)
    v[i] = ((i / 4800) % 2 ? 0.05 : 0.7) * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 48000.0);
  return v;
}

// Processes the signal on both channels in blocks; returns the left output.
std::vector<double> RunThrough(vsthost::Plugin& p, const std::vector<double>& in, int block) {
  std::vector<double> out(in.size());
  for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block)) {
    // The last block may be short: 48000 frames in blocks of 256 make 187 full blocks and one of
    // 128. The block must not exceed the size given to Start.
    const int n = static_cast<int>(std::min<size_t>(block, in.size() - at));
    for (int c = 0; c < 2; ++c) p.buffers().setInput(0, c, in.data() + at, n);
    EXPECT_EQ(p.process(n), kResultOk);
    for (int i = 0; i < n; ++i) out[at + i] = p.buffers().output(0, 0, i);
  }
  return out;
}

TEST_F(ThirdParty, SeparateControllerIsCreatedConnectedAndSynced) {
  Loaded l = Load(kZamBundle);
  ASSERT_TRUE(l.plugin);
  EXPECT_TRUE(l->separateController());
  EXPECT_TRUE(l->canProcessSampleSize(Vst::kSample32));
  EXPECT_FALSE(l->canProcessSampleSize(Vst::kSample64));
  const auto threshold = l->findParameter("Threshold");
  ASSERT_TRUE(threshold);
  // A round trip from text to normalized value and back, which needs the separate controller to
  // answer both ways.
  const auto value = l->valueFromText(threshold->id, "-30");
  ASSERT_TRUE(value);
  const auto text = l->displayText(threshold->id, *value);
  ASSERT_TRUE(text);
  EXPECT_NEAR(std::stod(*text), -30.0, 1e-3);
  EXPECT_EQ(l->busCount(Vst::kAudio, Vst::kInput), 2);  // main and side-chain
}

// Two instances get the same signal and differ only in the settings, so the drop in level can be
// put down to those.
TEST_F(ThirdParty, ChangesInTheFirstBlockMakeItCompress) {
  Loaded dry = Load(kZamBundle), wet = Load(kZamBundle);
  ASSERT_TRUE(dry.plugin && wet.plugin);
  Start(*dry.plugin, Vst::kSample32, 256);
  Start(*wet.plugin, Vst::kSample32, 256);
  for (const char* set : {"Threshold=-30", "Ratio=8"}) {
    const std::string s = set;
    const auto p = wet->findParameter(s.substr(0, s.find('=')));
    ASSERT_TRUE(p);
    const auto v = wet->valueFromText(p->id, s.substr(s.find('=') + 1));
    ASSERT_TRUE(v);
    // The changes wait in the queue until the first process call inside RunThrough, and offset 0
    // makes them hold from its first frame.
    wet->inputChanges().add(p->id, 0, *v);
  }
  const std::vector<double> in = Bursts(48000);
  const double dryDb = RmsDb(RunThrough(*dry.plugin, in, 256)), wetDb = RmsDb(RunThrough(*wet.plugin, in, 256));
  EXPECT_NEAR(dryDb, RmsDb(in), 0.1);  // default threshold 0 dB: untouched
  EXPECT_LT(wetDb, dryDb - 6.0);
  // The same instance goes on from the loud signal, so anything left over in its buffers would
  // show up as a sample other than zero.
  const std::vector<double> silence = RunThrough(*wet.plugin, std::vector<double>(4096, 0.0), 256);
  for (double v : silence) ASSERT_EQ(v, 0.0);
}

TEST_F(ThirdParty, StateCarriesParametersToAnotherInstance) {
  Loaded a = Load(kZamBundle), b = Load(kZamBundle);
  ASSERT_TRUE(a.plugin && b.plugin);
  const auto threshold = a->findParameter("Threshold");
  ASSERT_TRUE(threshold);
  const double v = *a->valueFromText(threshold->id, "-30");
  Start(*a.plugin, Vst::kSample32, 64);
  // The value goes two ways because controller and processor are separate objects: setNormalized
  // tells the controller, while the processor learns of it only through a queued change in a
  // processed block. The saved component state comes from the processor.
  a->setNormalized(threshold->id, v);
  a->inputChanges().add(threshold->id, 0, v);
  ASSERT_EQ(a->process(64), kResultOk);
  const auto state = a->saveComponentState();
  ASSERT_TRUE(state);
  ASSERT_EQ(b->loadComponentState(state->data(), state->size()), kResultOk);
  // The tolerance allows for a value that was rounded on its way through the plug-in's state.
  EXPECT_NEAR(b->normalized(threshold->id), v, 1e-6);
  EXPECT_EQ(b->saveComponentState(), state);
  const auto controllerState = a->saveControllerState();
  // A controller may have no state of its own, so this part is checked only when one was saved.
  if (controllerState) {
    EXPECT_EQ(b->loadControllerState(controllerState->data(), controllerState->size()), kResultOk);
  }
}

}  // namespace
