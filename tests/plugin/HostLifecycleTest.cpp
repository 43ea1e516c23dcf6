/*
 * Loads the built bundle as a host does and takes it through its life. The HostFactory tests open
 * the module themselves and check its identity, its exported symbols and the creation of instances
 * from several threads. The HostLifecycle tests start from the fixture's initialized instance and
 * move it through set-up, activation, processing and termination, with repeated and misplaced
 * calls in between. Set-up and bus arrangement can change only while the instance is inactive,
 * which fixes the order of the calls.
 */
#include <dlfcn.h>

#include <thread>

#include "HostSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(HostFactory, ModuleIdentityAndOneSharedFactory)
{
  TempDataHome home;
  auto module = OpenBundle();
  ASSERT_NE(module, nullptr);
  const vsthost::FactoryInfo info = module->factoryInfo();
  EXPECT_EQ(info.vendor, "Hollowmere");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  const auto classes = module->classes();
  ASSERT_EQ(classes.size(), 1u);
  const vsthost::ClassInfo& c = classes[0];
  EXPECT_EQ(c.cidText, "F2AEE70D00DE4F4E486D7265486D536B");
  EXPECT_EQ(c.name, "Skelvane");
  EXPECT_EQ(c.category, "Audio Module Class");
  EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
  EXPECT_EQ(c.subCategories, "Fx|Dynamics");
  EXPECT_EQ(c.vendor, "");
  EXPECT_EQ(c.version, "0.12.11");
  EXPECT_EQ(c.sdkVersion, "VST 3.8.1");
  EXPECT_EQ(c.classFlags, 2u);

  // The module is loaded already: a second GetPluginFactory gives the same factory with one more reference.
  void* handle = dlopen(module->libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing and gives null for a library that is not in the process yet, so a
  // handle proves that this is the module opened above. It also counts as one more opening, which
  // dlclose gives back at the end.
  ASSERT_NE(handle, nullptr);
  auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, module->factory());
  // One reference belongs to the module, one came from getFactory and one from this addRef. The
  // two releases below leave the module's own.
  EXPECT_EQ(again->addRef(), 3u);
  again->release();
  again->release();
  // ModuleEntry is the counter-check: it must be found, which shows that the lookup works and that
  // null for the other two names means they are not exported.
  for (const char* hidden : {"CreatePluginInstance", "_ZN8skelvane20CreatePluginInstanceEPv", "ModuleEntry"})
    EXPECT_EQ(dlsym(handle, hidden) != nullptr, std::string(hidden) == "ModuleEntry") << hidden;
  dlclose(handle);
}

TEST(HostFactory, InstancesFromSeveralThreadsAtOnce)
{
  TempDataHome home;
  auto module = OpenBundle();
  ASSERT_NE(module, nullptr);
  const auto cls = module->classes().at(0);
  constexpr int kThreads = 8;
  // Sized before the threads start. Each thread writes only its own slot, so the vector needs no
  // lock.
  std::vector<IAudioProcessor*> made(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(
        [&, t]
        {
          void* obj = nullptr;
          if (module->factory()->createInstance(cls.cid, IAudioProcessor::iid, &obj) == kResultOk)
            made[static_cast<size_t>(t)] = static_cast<IAudioProcessor*>(obj);
        });
  // All threads are joined before the results are read, which makes their writes visible here.
  for (auto& t : threads)
    t.join();
  for (IAudioProcessor* p : made)
  {
    ASSERT_NE(p, nullptr);
    // This pointer and the one to the component hold references of their own until the end of the
    // loop body, so p->release() below does not yet give up the last one.
    FUnknownPtr<IEditController> controller(p);
    ASSERT_TRUE(controller);
    FUnknownPtr<IComponent> component(p);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 23);
    component->terminate();
    p->release();
  }
}

using HostLifecycle = HostTest;

TEST_F(HostLifecycle, StateTransitionsInAndOutOfOrder)
{
  // The host initialized the instance: a second initialize is refused, terminating twice is harmless.
  EXPECT_EQ(P().component()->initialize(nullptr), kResultFalse);
  EXPECT_EQ(P().parameterCount(), 23);
  // The rounds run 44100 Hz with 256 samples in 32 bit, 96000 Hz with 256 in 64 bit, and 44100 Hz
  // with 33 in 32 bit. Each set-up differs from the one before and is accepted because the
  // previous round ended inactive.
  for (int round = 0; round < 3; ++round)
  {
    const double rate = round == 1 ? 96000. : 44100.;
    const int32 block = round == 2 ? 33 : 256;
    ASSERT_EQ(P().setupProcessing(rate, block, round == 1 ? kSample64 : kSample32), kResultOk);
    EXPECT_EQ(P().setActive(true), kResultOk);
    // Repeating a state that is already reached succeeds; the same holds for the repeated calls
    // that switch off below.
    EXPECT_EQ(P().setActive(true), kResultOk);
    EXPECT_EQ(P().setupProcessing(22050., 64, kSample32), kResultFalse) << "no set-up change while active";
    EXPECT_EQ(P().setProcessing(true), kResultOk);
    EXPECT_EQ(P().process(block), kResultOk);
    EXPECT_EQ(P().setProcessing(false), kResultOk);
    EXPECT_EQ(P().setProcessing(false), kResultOk);
    EXPECT_EQ(P().setActive(false), kResultOk);
    EXPECT_EQ(P().setActive(false), kResultOk);
  }
  EXPECT_EQ(P().component()->terminate(), kResultOk);
  EXPECT_EQ(P().component()->terminate(), kResultOk);
  // After terminate the same object can be initialized again. The counts of 23 parameters and one
  // input bus show that nothing was registered a second time.
  EXPECT_EQ(P().component()->initialize(nullptr), kResultOk);
  EXPECT_EQ(P().parameterCount(), 23);
  EXPECT_EQ(P().busCount(kAudio, kInput), 1);
  Start(kSample32, 128);
  EXPECT_EQ(P().process(128), kResultOk);
}

TEST_F(HostLifecycle, RefusesBadSetups)
{
  EXPECT_EQ(P().setupProcessing(0., 512, kSample32), kResultFalse);
  // 7 is neither kSample32 nor kSample64; set-up and the size query must agree in refusing it.
  EXPECT_EQ(P().setupProcessing(48000., 512, 7), kResultFalse);
  EXPECT_FALSE(P().canProcessSampleSize(7));
  EXPECT_TRUE(P().canProcessSampleSize(kSample32));
  EXPECT_TRUE(P().canProcessSampleSize(kSample64));
  EXPECT_EQ(P().latencySamples(), 0u);
}

TEST_F(HostLifecycle, BusArrangements)
{
  ASSERT_EQ(P().busCount(kAudio, kInput), 1);
  ASSERT_EQ(P().busCount(kAudio, kOutput), 1);
  EXPECT_EQ(P().busCount(kEvent, kInput), 0);
  EXPECT_EQ(P().busArrangement(kInput, 0), SpeakerArr::kStereo);
  struct Case
  {
    std::vector<SpeakerArrangement> in, out;
    tresult result;
  };
  // Accepted are only mono to mono and stereo to stereo, with exactly one bus on each side.
  const Case cases[] = {
      {{SpeakerArr::kMono}, {SpeakerArr::kMono}, kResultTrue},
      {{SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultTrue},
      {{SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultFalse},
      {{SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse},
      {{SpeakerArr::k51}, {SpeakerArr::k51}, kResultFalse},
      {{SpeakerArr::kEmpty}, {SpeakerArr::kStereo}, kResultFalse},
      {{}, {SpeakerArr::kStereo}, kResultFalse},
      {{SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
  };
  for (const Case& c : cases)
  {
    // Back to stereo before each case. Without this, the refusals after an accepted mono case
    // would keep mono and the expectation below would not hold.
    ASSERT_EQ(P().setBusArrangements({SpeakerArr::kStereo}, {SpeakerArr::kStereo}), kResultTrue);
    EXPECT_EQ(P().setBusArrangements(c.in, c.out), c.result);
    // c.in[0] is read only for accepted cases; one of the refused cases has an empty list.
    const SpeakerArrangement expected = c.result == kResultTrue ? c.in[0] : SpeakerArr::kStereo;
    EXPECT_EQ(P().busArrangement(kInput, 0), expected) << "a refusal keeps the arrangement";
    EXPECT_EQ(P().busInfo(kAudio, kOutput, 0)->channelCount, SpeakerArr::getChannelCount(expected));
  }
  EXPECT_EQ(P().activateBus(kAudio, kInput, 1, true), kInvalidArgument);
  EXPECT_EQ(P().activateBus(kEvent, kInput, 0, true), kInvalidArgument);
  Start(kSample32, 64);
  EXPECT_EQ(P().setBusArrangements({SpeakerArr::kMono}, {SpeakerArr::kMono}), kResultFalse)
      << "not while active";
}
