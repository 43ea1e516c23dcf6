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
    if (round % 3 == 0 && junk.size() >= 4)
      std::memcpy(junk.data(), "1SVS", 4);
    P().loadComponentState(junk.data(), junk.size());
  }
  expectUsable();

  ASSERT_EQ(P().setNormalized(Id("Drive"), 0.25), kResultOk);
  Bytes huge(64 * 1024, 0);
  std::memcpy(huge.data(), good.data(), good.size());
  EXPECT_EQ(P().loadComponentState(huge.data(), huge.size()), kResultOk)
      << "what follows the state is not read";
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

// A host's stream onto bytes: each read hands out at most `piece` bytes (a window onto a larger
// stream may); seek and tell work only when it is seekable. A stream that over-reports says it read
// 100 bytes more than it was asked for.
class HostStream : public IBStream
{
public:
  struct Kind
  {
    int32 piece = 1 << 30;
    bool seekable = true;
    bool overreport = false;
  };
  HostStream(Bytes bytes, Kind kind) : mBytes(std::move(bytes)), mKind(kind) {}
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    const int64 left = static_cast<int64>(mBytes.size()) - mPos;
    const auto n = static_cast<int32>(std::max<int64>(0, std::min<int64>({numBytes, mKind.piece, left})));
    std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(n));
    mPos += n;
    if (numBytesRead)
      *numBytesRead = mKind.overreport && n > 0 ? numBytes + 100 : n;
    return kResultOk;
  }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
  {
    const int64 base = mode == kIBSeekCur ? mPos : mode == kIBSeekEnd ? static_cast<int64>(mBytes.size()) : 0;
    if (!mKind.seekable || base + pos < 0)
      return kResultFalse;
    mPos = std::min(base + pos, static_cast<int64>(mBytes.size()));
    return tell(result);
  }
  tresult PLUGIN_API tell(int64* pos) override
  {
    if (!mKind.seekable)
      return kResultFalse;
    if (pos)
      *pos = mPos;
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  // Where the next read starts: how far the plug-in read or moved it.
  int64 Position() const { return mPos; }

private:
  Bytes mBytes;
  Kind mKind;
  int64 mPos = 0;
};

TEST_F(HostState, AStreamThatReportsMoreThanItWasAskedIsRefused)
{
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.3), kResultOk);
  const Bytes good = Save();
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.9), kResultOk);
  HostStream stream(good, {.overreport = true});
  EXPECT_EQ(P().component()->setState(&stream), kResultFalse);
  EXPECT_DOUBLE_EQ(P().normalized(Id("Mix")), 0.9);
}

namespace
{
Bytes Cut(const Bytes& b, size_t size)
{
  return Bytes(b.begin(), b.begin() + static_cast<long>(size));
}

// b followed by n bytes of something else in the host's stream.
Bytes Followed(Bytes b, size_t n)
{
  b.insert(b.end(), n, static_cast<char>(0xA5));
  return b;
}

Bytes WithInt(Bytes b, size_t pos, int32_t v)
{
  std::memcpy(b.data() + pos, &v, 4);
  return b;
}

// A state without a name, given one: its length at offset 20, its bytes at 24.
Bytes Named(const Bytes& state, const std::string& name)
{
  Bytes b = WithInt(state, 20, static_cast<int32_t>(name.size()));
  b.insert(b.begin() + 24, name.begin(), name.end());
  return b;
}
} // namespace

// Every state is read by the sizes it declares, through a seekable stream and through one that hands
// out a few bytes at a time and cannot seek. A state that loads leaves the stream right after its
// host-bypass field; one that is refused changes nothing, and the host hears no edit.
TEST_F(HostState, StatesAreReadByTheirDeclaredSizesAndARefusedOneChangesNothing)
{
  ASSERT_EQ(P().setNormalized(Id("Drive"), 0.75), kResultOk);
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.3), kResultOk);
  const Bytes good = Save(); // 220 bytes of state, then the framework's bypass
  ASSERT_EQ(P().setNormalized(Id("Drive"), 0.25), kResultOk);
  ASSERT_EQ(P().setNormalized(Id("Mix"), 0.9), kResultOk);
  ASSERT_EQ(P().setNormalized(Id("Host Bypass"), 1.), kResultOk);
  const Bytes before = Save();
  const Bytes named = Named(good, std::string(300, 'v'));
  const Bytes values(good.begin() + 32, good.begin() + 208); // the older layout: plain doubles
  // Without a host-bypass field after it the older layout leaves the host's bypass on.
  const Bytes valuesSave = WithInt(WithInt(WithInt(good, 208, 1), 216, 1), 220, 1);

  struct Case
  {
    const char* what;
    Bytes stream;
    Bytes saves; // empty: refused
    int64 end;   // where a state that loads leaves the stream
  };
  const Case cases[] = {
      {"a saved state", good, good, 220},
      {"followed by 16.5 KiB", Followed(good, 16 * 1024 + 512), good, 220},
      {"followed by 64 KiB", Followed(good, 64 * 1024), good, 220},
      {"a 300-byte name, followed by 8 KiB", Followed(named, 8 * 1024), named, 520},
      {"version 1, followed by 8 KiB", Followed(WithInt(Cut(good, 212), 4, 1), 8 * 1024), good, 212},
      {"the older layout, 176 bytes", values, valuesSave, 176},
      {"the older layout cut to 100 bytes", Cut(values, 100), {}, 0},
      {"cut within the values", Cut(good, 207), {}, 0},
      {"cut within the header", Cut(good, 23), {}, 0},
      {"cut within the name", Cut(named, 200), {}, 0},
      {"a name of 20000 bytes", Followed(Named(good, std::string(20000, 'n')), 1024), {}, 0},
      {"5000 values", Followed(WithInt(good, 28, 5000), 5000 * 8), {}, 0},
  };
  for (const HostStream::Kind kind : {HostStream::Kind{}, HostStream::Kind{.piece = 7, .seekable = false}})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(c.what) + (kind.seekable ? ", seekable" : ", in pieces"));
      ASSERT_EQ(P().loadComponentState(before.data(), before.size()), kResultOk);
      const std::vector<ParamValue> valuesBefore = Values();
      P().handler().clear();
      HostStream stream(c.stream, kind);
      const tresult result = P().component()->setState(&stream);
      if (c.saves.empty())
      {
        EXPECT_EQ(result, kResultFalse);
        EXPECT_EQ(Values(), valuesBefore);
        EXPECT_TRUE(P().handler().events().empty());
        EXPECT_EQ(Save(), before);
        continue;
      }
      EXPECT_EQ(result, kResultOk);
      EXPECT_EQ(stream.Position(), c.end);
      EXPECT_EQ(Save(), c.saves);
    }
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
