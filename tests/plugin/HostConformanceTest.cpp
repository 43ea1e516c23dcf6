// What a VST3 conformance suite asks of a plug-in beyond the other host tests: the process-context
// requirements, units and parameter identity, bus queries out of range, MIDI mapping, parameter
// flushes without samples, random block sizes, sample rates and suspend/resume.
#include <cmath>
#include <random>
#include <set>

#include "HostSupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Sample i is taken at t = start + i, so blocks fed with a running start join without a seam. The
// level is 0.9 for the first 480 of every 4800 samples and 0.1 for the rest: t = 479 is loud, t =
// 480 is quiet, t = 4800 is loud again. Zero frames give an empty vector.
std::vector<double> Drums(int frames, int start)
{
  std::vector<double> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
  {
    const int t = start + i;
    v[static_cast<size_t>(i)] = (t % 4800 < 480 ? 0.9 : 0.1) * std::sin(0.03 * t);
  }
  return v;
}
} // namespace

// The helpers work on the instance behind P(). Feed only fills the input buffers, the test then
// calls process itself, and ExpectFiniteOutput reads what that call left in the output buffers.
class HostConformance : public HostTest
{
protected:
  // Every channel of input bus 0 gets the same samples.
  void Feed(int frames, int start)
  {
    const std::vector<double> x = Drums(frames, start);
    for (int c = 0; c < P().buffers().channels(true, 0); ++c)
      P().buffers().setInput(0, c, x.data(), frames);
  }
  // Processing ends before the instance is deactivated. A new set-up is refused while active, so a
  // test that sets up again in a loop has to come through here first.
  void Stop()
  {
    P().setProcessing(false);
    P().setActive(false);
  }
  // A failing ASSERT returns from this helper only. Callers that must also leave their own loop
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  void ExpectFiniteOutput(int frames, const char* what)
  {
    for (int c = 0; c < P().buffers().channels(false, 0); ++c)
      for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(std::isfinite(P().buffers().output(0, c, i))) << what << " " << c << ":" << i;
  }
  // The output of a fixed signal over a number of blocks, channel 0.
  std::vector<double> Render(int blocks, int block)
  {
    // Each call starts at position 0 again, so two calls with the same arguments feed identical
    // input. 30 blocks of 256 are 7680 samples, which take in the loud stretches at 0 and at 4800.
    std::vector<double> out;
    for (int b = 0; b < blocks; ++b)
    {
      Feed(block, b * block);
      // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
      EXPECT_EQ(P().process(block), kResultOk);
      for (int i = 0; i < block; ++i)
        out.push_back(P().buffers().output(0, 0, i));
    }
    return out;
  }
};

// Asked once between initialize and setActive; nothing of the process context is read.
TEST_F(HostConformance, ProcessContextRequirementsAskForNothing)
{
  auto fromComponent = P().queryComponent<IProcessContextRequirements>(IProcessContextRequirements::iid);
  ASSERT_TRUE(fromComponent) << "the mandatory IProcessContextRequirements extension";
  EXPECT_EQ(fromComponent->getProcessContextRequirements(), 0u);
  // The processor is asked separately: both interfaces must lead to the extension and give the
  // same answer.
  auto fromProcessor = vsthost::Plugin::Query<IProcessContextRequirements>(P().processor(), IProcessContextRequirements::iid);
  ASSERT_TRUE(fromProcessor);
  EXPECT_EQ(fromProcessor->getProcessContextRequirements(), 0u);
  Start(kSample32, 64);
  EXPECT_EQ(fromComponent->getProcessContextRequirements(), 0u) << "never changes afterwards";
}

TEST_F(HostConformance, ParametersUnitsAndTheOneBypass)
{
  std::set<ParamID> ids;
  int bypasses = 0;
  auto units = P().queryController<IUnitInfo>(IUnitInfo::iid);
  // The root unit is known from the start, so parameters in it pass even when the controller has
  // no IUnitInfo or does not list the root.
  std::set<UnitID> unitIds{kRootUnitId};
  if (units)
  {
    for (int32 u = 0; u < units->getUnitCount(); ++u)
    {
      UnitInfo info{};
      ASSERT_EQ(units->getUnitInfo(u, info), kResultOk) << u;
      // insert reports false for an ID seen before. The root is in the set already, hence its
      // exception; any other repeated ID fails.
      EXPECT_TRUE(unitIds.insert(info.id).second || info.id == kRootUnitId) << "unit " << info.id;
    }
    UnitInfo outside{};
    // Valid indices run from 0 to count - 1, so the count itself is the first one past the end.
    EXPECT_NE(units->getUnitInfo(units->getUnitCount(), outside), kResultOk) << "refused, never thrown";
    EXPECT_NE(units->getUnitInfo(-1, outside), kResultOk);
    EXPECT_EQ(units->getProgramListCount(), 0);
  }
  for (const vsthost::ParameterInfo& info : P().parameters())
  {
    EXPECT_TRUE(ids.insert(info.id).second) << "ID " << info.id << " is unique";
    EXPECT_FALSE(info.title.empty()) << info.id;
    EXPECT_GE(info.stepCount, 0) << info.title;
    EXPECT_TRUE(info.defaultNormalized >= 0. && info.defaultNormalized <= 1.) << info.title;
    EXPECT_EQ(unitIds.count(info.unitId), 1u) << info.title << " belongs to a known unit";
    EXPECT_EQ(info.flags & ParameterInfo::kIsReadOnly, 0) << info.title;
    if (info.flags & ParameterInfo::kIsBypass)
    {
      ++bypasses;
      EXPECT_EQ(info.stepCount, 1) << "the bypass is a switch";
      EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0);
    }
  }
  // Counted over the whole list, so a missing bypass fails just as a second one does.
  EXPECT_EQ(bypasses, 1);
  ParameterInfo outside{};
  EXPECT_NE(P().controller()->getParameterInfo(P().parameterCount(), outside), kResultOk) << "refused, never thrown";
  EXPECT_NE(P().controller()->getParameterInfo(-1, outside), kResultOk);
}

TEST_F(HostConformance, BusQueriesOutOfRangeAreRefusedAndRepeatsAgree)
{
  for (const BusDirection dir : {kInput, kOutput})
  {
    // Index 0 is the one valid audio bus in each direction; -1 and 1 are its neighbours on either
    // side. Event buses do not exist, so there even index 0 is refused.
    EXPECT_EQ(P().busInfo(kAudio, dir, -1), std::nullopt);
    EXPECT_EQ(P().busInfo(kAudio, dir, 1), std::nullopt);
    EXPECT_EQ(P().busInfo(kEvent, dir, 0), std::nullopt);
    EXPECT_EQ(P().busArrangement(dir, 1), std::nullopt);
    EXPECT_EQ(P().busArrangement(dir, -1), std::nullopt);
    const auto first = P().busInfo(kAudio, dir, 0);
    const auto again = P().busInfo(kAudio, dir, 0);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->name, again->name);
    EXPECT_EQ(first->channelCount, again->channelCount);
    EXPECT_EQ(first->busType, kMain);
    EXPECT_NE(first->flags & BusInfo::kDefaultActive, 0u);
    EXPECT_EQ(P().activateBus(kAudio, dir, -1, true), kInvalidArgument);
  }
}

TEST_F(HostConformance, NoMidiControllerIsMapped)
{
  auto mapping = P().queryController<IMidiMapping>(IMidiMapping::iid);
  ASSERT_TRUE(mapping);
  for (int32 bus = 0; bus < 2; ++bus)
    for (int16 channel = 0; channel < 16; ++channel)
      for (CtrlNumber cc = 0; cc < kCountCtrlNumber; ++cc)
      {
        ParamID id = 12345;
        // ASSERT stops at the first mapped controller; EXPECT could report thousands of
        // combinations.
        ASSERT_NE(mapping->getMidiControllerAssignment(bus, channel, cc, id), kResultTrue);
      }
}

// Parameter changes with no samples to process: with no buses, with buses whose channel pointers are
// missing, and with full buffers.
TEST_F(HostConformance, FlushingParametersWithoutSamples)
{
  for (const int32 size : {kSample32, kSample64})
  {
    Start(size, 256);
    const ParamID mix = Id("Mix");
    // The three flushes send 0.2, 0.4 and 0.6. Since the values differ, each check passes only if
    // its own flush arrived.
    P().inputChanges().add(mix, 0, 0.2);
    EXPECT_EQ(P().process(0), kResultOk);
    EXPECT_DOUBLE_EQ(P().normalized(mix), 0.2);

    // The wrapper's process data is filled by hand here and handed straight to the processor, to
    // get a bus layout with channel counts but null channel pointers.
    ProcessData& data = P().processData();
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2; // the host counts the channels but hands no pointers
    P().inputChanges().add(mix, 0, 0.4);
    data.numSamples = 0;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    EXPECT_EQ(P().processor()->process(data), kResultOk);
    EXPECT_DOUBLE_EQ(P().normalized(mix), 0.4);
    // This call went past the wrapper, so the test empties the queue itself; otherwise the 0.4
    // would be sent again together with the next change.
    P().inputChanges().clear();

    P().inputChanges().add(mix, 0, 0.6);
    EXPECT_EQ(P().processWithoutAudio(0), kResultOk);
    EXPECT_DOUBLE_EQ(P().normalized(mix), 0.6);
    Feed(256, 0);
    EXPECT_EQ(P().process(256), kResultOk) << "processing goes on after the flushes";
    ExpectFiniteOutput(256, "after flushes");
    Stop();
  }
}

TEST_F(HostConformance, RandomBlockSizesWithChangesAnywhere)
{
  // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
  std::mt19937 rng(2027);
  const std::vector<vsthost::ParameterInfo> params = P().parameters();
  for (const int32 size : {kSample32, kSample64})
  {
    constexpr int32 kMax = 1024;
    Start(size, kMax);
    int start = 0;
    for (int block = 0; block < 300; ++block)
    {
      // The range is 0 to 1024, both included: empty blocks and full ones occur among the others.
      const int32 frames = static_cast<int32>(rng() % (kMax + 1));
      // An empty block has no valid offset, and rng() % frames would divide by zero.
      if (frames > 0 && block % 3 == 0)
      {
        const auto& p = params[rng() % params.size()];
        // Bypass is left out. The others get an offset inside the block and a normalized value
        // from 0 to 1 in steps of 0.001.
        if (!(p.flags & ParameterInfo::kIsBypass))
          P().inputChanges().add(p.id, static_cast<int32>(rng() % frames), (rng() % 1001) / 1000.);
      }
      Feed(frames, start);
      // The signal runs on across blocks of uneven length; an empty block leaves the position
      // where it is.
      start += frames;
      ASSERT_EQ(P().process(frames), kResultOk) << frames;
      ASSERT_NO_FATAL_FAILURE(ExpectFiniteOutput(frames, "random blocks"));
    }
    Stop();
  }
}

TEST_F(HostConformance, SampleRatesFromLowToHigh)
{
  for (const double rate : {8000., 11025., 22050., 32000., 44100., 48000., 88200., 96000., 176400., 192000., 384000.})
  {
    Start(kSample32, 512);
    P().inputChanges().add(Id("Drive"), 0, 0.6);
    P().inputChanges().add(Id("Peak Reduction"), 0, 0.5);
    // The rate can only change while inactive, so the instance is deactivated around the set-up.
    // The two changes queued above are still waiting and go in with the first block.
    ASSERT_EQ(P().setActive(false), kResultOk);
    ASSERT_EQ(P().setupProcessing(rate, 512, kSample32), kResultOk) << rate;
    ASSERT_EQ(P().setActive(true), kResultOk);
    // The largest magnitude on channel 0 over 20 * 512 = 10240 samples, which include the loud
    // stretches at 0, 4800 and 9600.
    double peak = 0.;
    for (int block = 0; block < 20; ++block)
    {
      Feed(512, block * 512);
      ASSERT_EQ(P().process(512), kResultOk) << rate;
      ASSERT_NO_FATAL_FAILURE(ExpectFiniteOutput(512, "sample rate"));
      for (int i = 0; i < 512; ++i)
        peak = std::max(peak, std::fabs(P().buffers().output(0, 0, i)));
    }
    EXPECT_GT(peak, 0.01) << rate << " Hz gives output";
    // With input below 0.9, a peak of 16 would be a gain of about 25 dB; feedback that runs away
    // at an extreme rate ends up above it.
    EXPECT_LT(peak, 16.) << rate << " Hz stays bounded";
    Stop();
  }
}

// Suspending and resuming clears the processing state: the same input then gives the same output as
// after the first activation.
TEST_F(HostConformance, SuspendAndResumeStartsAfresh)
{
  // Set before the first activation, so that every render runs with the same values and none
  // contains a parameter change.
  P().setNormalized(Id("Drive"), 0.6);
  P().setNormalized(Id("Peak Reduction"), 0.4);
  Start(kSample64, 256);
  const std::vector<double> first = Render(30, 256);
  for (int round = 0; round < 3; ++round)
  {
    // Off in the order processing, active; on again in the reverse order. There is no new set-up
    // in between, so the reset has to come from these calls alone.
    ASSERT_EQ(P().setProcessing(false), kResultOk);
    ASSERT_EQ(P().setActive(false), kResultOk);
    ASSERT_EQ(P().setActive(true), kResultOk);
    ASSERT_EQ(P().setProcessing(true), kResultOk);
    const std::vector<double> again = Render(30, 256);
    ASSERT_EQ(again.size(), first.size());
    size_t differing = 0;
    // The comparison is exact, without tolerance. Differences are counted so that a failing round
    // gives one message and not up to 7680.
    for (size_t i = 0; i < first.size(); ++i)
      differing += again[i] != first[i];
    EXPECT_EQ(differing, 0u) << "round " << round;
  }
}

TEST_F(HostConformance, EveryProcessMode)
{
  for (const int32 mode : {kRealtime, kPrefetch, kOffline})
  {
    // Set up step by step instead of through Start, because the mode is the fourth argument of
    // setupProcessing.
    ASSERT_EQ(P().setupProcessing(48000., 256, kSample32, mode), kResultOk) << mode;
    ASSERT_EQ(P().setActive(true), kResultOk);
    ASSERT_EQ(P().setProcessing(true), kResultOk);
    for (int block = 0; block < 4; ++block)
    {
      Feed(256, block * 256);
      ASSERT_EQ(P().process(256), kResultOk) << mode;
      ASSERT_NO_FATAL_FAILURE(ExpectFiniteOutput(256, "process mode"));
    }
    Stop();
  }
}
