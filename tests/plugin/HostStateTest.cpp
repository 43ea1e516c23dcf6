/*
 * Saves and restores the plug-in's state as bytes, then compares bytes, values and editor sizes.
 * Save and Values take the snapshots that show whether a load changed anything, and IntAt picks
 * single integers out of the saved block. Good states must come back bit for bit, while short,
 * oversized or misreported ones must be refused whole and leave the instance as it was. Random
 * bytes need only leave it usable. The last tests build small states by hand to see how a restored
 * editor size settles.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "HostSupport.h"
#include "pluginterfaces/base/ibstream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using Bytes = std::vector<char>;

// The copy avoids an unaligned read and takes the bytes in the machine's own order. Nothing checks
// pos, so the caller must know that four bytes follow it.
int32_t IntAt(const Bytes& b, size_t pos)
{
  int32_t v = 0;
  std::memcpy(&v, b.data() + pos, 4);
  return v;
}
} // namespace

class HostState : public HostTest
{
protected:
  Bytes Save()
  {
    auto saved = P().saveComponentState();
    EXPECT_TRUE(saved.has_value());
    return saved.value_or(Bytes());
  }
  // Values in list order, which is also ID order, so index i belongs to parameter i.
  std::vector<ParamValue> Values()
  {
    std::vector<ParamValue> v;
    for (const auto& info : P().parameters())
      v.push_back(P().normalized(info.id));
    return v;
  }
};

TEST_F(HostState, FramingEndsWithTheFrameworksBypass)
{
  const Bytes fresh = Save();
  // Eight 32-bit fields take 32 bytes, the name being empty, and 22 doubles take 176, which ends
  // the values at 208. Four more integers make 224. The size is asserted first because IntAt reads
  // up to the end.
  ASSERT_EQ(fresh.size(), 224u);
  EXPECT_EQ(std::memcmp(fresh.data(), "1SVS", 4), 0);
  EXPECT_EQ(IntAt(fresh, 208), 0);
  EXPECT_EQ(IntAt(fresh, 220), 0);

  ASSERT_EQ(P().setNormalized(Id("Host Bypass"), 1.), kResultOk);
  const Bytes bypassed = Save();
  ASSERT_EQ(bypassed.size(), 224u);
  EXPECT_EQ(IntAt(bypassed, 208), 1);
  EXPECT_EQ(IntAt(bypassed, 212), 0);
  EXPECT_EQ(IntAt(bypassed, 216), 1);
  // The last integer follows Host Bypass: 0 in a fresh state, 1 here.
  EXPECT_EQ(IntAt(bypassed, 220), 1);
}

TEST_F(HostState, RoundTripIsBitExactAndRestoresEveryParameterElsewhere)
{
  std::mt19937 rng(7);
  for (const auto& info : P().parameters())
  {
    // The fixed seed repeats the same values in every run. Stepped parameters get an exact step,
    // such as 3 / 4 = 0.75, because anything between steps would be rounded when set.
    const ParamValue v = info.stepCount > 0
                             ? static_cast<double>(rng() % (info.stepCount + 1)) / info.stepCount
                             : std::uniform_real_distribution<double>(0., 1.)(rng);
    ASSERT_EQ(P().setNormalized(info.id, v), kResultOk) << info.title;
  }
  const std::vector<ParamValue> values = Values();
  const Bytes first = Save();

  // A second instance from the same module starts at the defaults, so matching values can only
  // have come from the state.
  auto other = CreatePlugin(*mLoaded.module);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->loadComponentState(first.data(), first.size()), kResultOk);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_DOUBLE_EQ(other->normalized(static_cast<ParamID>(i)), values[i]) << i;
  const auto second = other->saveComponentState();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, first);

  ASSERT_EQ(P().loadComponentState(first.data(), first.size()), kResultOk);
  EXPECT_EQ(Save(), first);
  EXPECT_EQ(P().saveControllerState(), std::optional<Bytes>(first)) << "one object: one state";
}

TEST_F(HostState, TruncatedEmptyRandomAndOversizedStreams)
{
  ASSERT_EQ(P().setNormalized(Id("Drive"), 0.75), kResultOk);
  const Bytes good = Save();
  // Runs one block and then checks the ranges. A NaN fails too, since both of its comparisons are
  // false.
  const auto expectUsable = [this]
  {
    Start(kSample32, 64);
    EXPECT_EQ(P().process(64), kResultOk);
    P().setProcessing(false);
    P().setActive(false);
    for (ParamValue v : Values())
      ASSERT_TRUE(v >= 0. && v <= 1.);
  };

  for (size_t n = 0; n < good.size(); ++n)
  {
    // The full state is loaded anew for each length, because a cut at 208 bytes or later may be
    // accepted and would change the starting point of the next round.
    ASSERT_EQ(P().loadComponentState(good.data(), good.size()), kResultOk);
    const Bytes before = Save();
    const tresult result = P().loadComponentState(good.data(), n);
    if (n < 208) // from 208 bytes on the values are complete and the tail is optional
    {
      EXPECT_NE(result, kResultOk) << n;
      EXPECT_EQ(Save(), before) << "a refused state changes nothing (" << n << " bytes)";
    }
  }
  expectUsable();

  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round)
  {
    Bytes junk(rng() % 600);
    for (char& c : junk)
      c = static_cast<char>(rng());
    // Every third round starts with the right four bytes, so that the junk is not turned away at
    // the first check. The result is ignored, since some junk may happen to be acceptable.
    if (round % 3 == 0 && junk.size() >= 4)
      std::memcpy(junk.data(), "1SVS", 4);
    P().loadComponentState(junk.data(), junk.size());
  }
  expectUsable();

  ASSERT_EQ(P().loadComponentState(good.data(), good.size()), kResultOk);
  // A valid state stands at the front, so it is the length of 64 KiB that gets this refused, not
  // the content.
  Bytes huge(64 * 1024, 0);
  std::memcpy(huge.data(), good.data(), good.size());
  EXPECT_EQ(P().loadComponentState(huge.data(), huge.size()), kResultFalse);
  EXPECT_EQ(Save(), good);
  EXPECT_EQ(P().component()->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(P().component()->getState(nullptr), kInvalidArgument);
  expectUsable();
}

TEST_F(HostState, LegacyPlainValuesAreAccepted)
{
  // This form is 22 plain doubles in parameter order with nothing in front: index 1 is Drive at 12
  // dB, index 20 is Mix at 30 percent. The other zeros must not spoil the load, even for Attack,
  // whose range starts at 1.
  Bytes legacy(22 * 8);
  for (int k = 0; k < 22; ++k)
  {
    const double v = k == 1 ? 12. : k == 20 ? 30. : 0.;
    std::memcpy(legacy.data() + 8 * k, &v, 8);
  }
  ASSERT_EQ(P().loadComponentState(legacy.data(), legacy.size()), kResultOk);
  EXPECT_EQ(P().displayText(Id("Drive"), P().normalized(Id("Drive"))), "+12.0");
  EXPECT_EQ(P().displayText(Id("Mix"), P().normalized(Id("Mix"))), "30");
}

// A host stream that reports more bytes than it was asked for.
class OverreportingStream : public IBStream
{
public:
  explicit OverreportingStream(Bytes state) : mState(std::move(state)) {}
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    // Copies only what it has, then reports 100 bytes more than were requested. The bytes are
    // dropped after the first read, so the next read reports 0, the end of the stream.
    const int32 n = std::min<int32>(numBytes, static_cast<int32>(mState.size()));
    std::memcpy(buffer, mState.data(), static_cast<size_t>(n));
    mState.clear();
    if (numBytesRead)
      *numBytesRead = n > 0 ? numBytes + 100 : 0;
    return kResultOk;
  }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
  tresult PLUGIN_API tell(int64*) override { return kResultFalse; }
  tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
  // The object lives on the test's stack, so the counts are constant and release never deletes it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

private:
  Bytes mState;
};

TEST_F(HostState, AStreamThatReportsMoreThanItWasAskedIsRefused)
{
  // The stream holds Mix at 0.3 while the live value is 0.9, so any use of the stream's bytes
  // would show.
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.3), kResultOk);
  const Bytes good = Save();
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.9), kResultOk);
  OverreportingStream stream(good);
  EXPECT_EQ(P().component()->setState(&stream), kResultFalse);
  EXPECT_DOUBLE_EQ(P().normalized(Id("Mix")), 0.9);
}

namespace
{
// A version-2 state with theme 0, the given editor size, no name and no values, framed as a host keeps it.
Bytes SizeOnlyState(int32_t width, int32_t height)
{
  // The order is magic, version, theme, width, height, name length, modified flag and value count,
  // then three closing zeros. Width and height therefore start at bytes 12 and 16, where SavedSize
  // reads them.
  const int32_t fields[] = {0x53565331, 2, 0, width, height, 0, 0, 0, 0, 0, 0};
  Bytes b(sizeof(fields));
  std::memcpy(b.data(), fields, sizeof(fields));
  return b;
}

std::pair<int32_t, int32_t> SavedSize(const Bytes& state) { return {IntAt(state, 12), IntAt(state, 16)}; }
} // namespace

// A restored size passes the size policy once; saving and restoring it again changes nothing more.
TEST_F(HostState, AnEditorSizeSettlesAfterOneRestore)
{
  struct Case
  {
    int32_t width, height, wantWidth, wantHeight;
  };
  // The editor's shape is 720 by 508. For 715 the height is 715 * 508 / 720 = 504.47, saved as
  // 504; for 541 x 381 the height decides and the width becomes 540. Sizes that already fit after
  // rounding stay, such as 1000 x 706. Each cycle loads what the last one saved.
  for (const Case c : {Case{715, 508, 715, 504}, Case{714, 504, 714, 504}, Case{1000, 706, 1000, 706},
                       Case{541, 381, 540, 381}, Case{1439, 1016, 1439, 1015}})
  {
    Bytes state = SizeOnlyState(c.width, c.height);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
      ASSERT_EQ(P().loadComponentState(state.data(), state.size()), kResultOk);
      state = Save();
      EXPECT_EQ(SavedSize(state), std::make_pair(c.wantWidth, c.wantHeight))
          << c.width << " x " << c.height << " after " << cycle + 1 << " restores";
    }
  }
}

// Sizes beyond any screen are held to the largest editor, and never wrap round to the smallest.
TEST_F(HostState, HugeEditorSizesRestoreAsTheLargest)
{
  // These pairs keep roughly the editor's shape, so the limit of 1440 x 1016, twice 720 x 508, is
  // what decides. Multiplying such a width by 508 does not fit in 32 bits.
  for (const auto& [width, height] : {std::pair{2147483647, 1515169000}, std::pair{2000000000, 1411111128},
                                       std::pair{1440000000, 1016000000}})
  {
    const Bytes state = SizeOnlyState(width, height);
    ASSERT_EQ(P().loadComponentState(state.data(), state.size()), kResultOk);
    EXPECT_EQ(SavedSize(Save()), std::make_pair(1440, 1016)) << width << " x " << height;
  }
}
