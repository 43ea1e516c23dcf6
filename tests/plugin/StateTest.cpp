/*
 * Checks how the plug-in writes its state and reads it back, by building chunks byte by byte and
 * comparing positions, values and fields afterwards. StateBuilder puts the fields together in
 * their stored order, so a test can change one of them, cut the chunk or leave the tail off.
 * UnserializeState returns the position where reading stopped, or -1 when a state is refused, and
 * a refused state must leave everything as it was. The last tests feed random bytes and restore
 * while a second thread reads a parameter.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "TestSupport.h"

using namespace skelvane;
using iplug::IByteChunk;

namespace
{
// Builds state bytes field by field.
struct StateBuilder
{
  IByteChunk chunk;
  // Returns the builder so that a line of calls reads like the layout itself; the order of the
  // calls is the order of the bytes.
  StateBuilder& Int(int32_t v)
  {
    chunk.Put(&v);
    return *this;
  }
  StateBuilder& Double(double v)
  {
    chunk.Put(&v);
    return *this;
  }
  // The length in bytes comes first and no terminator follows, so an empty text still takes four
  // bytes.
  StateBuilder& Text(const std::string& s)
  {
    Int(static_cast<int32_t>(s.size()));
    chunk.PutBytes(s.data(), static_cast<int>(s.size()));
    return *this;
  }
  // Magic, version, theme, size, name, modified flag, count and count values (index + 0.5 for Mix's sake).
  StateBuilder& Header(int version, const std::string& name, int count, int theme = 2, int w = 720,
                       int h = 508)
  {
    Int(kStateMagic).Int(version).Int(theme).Int(w).Int(h).Text(name).Int(1).Int(count);
    for (int k = 0; k < count; ++k)
      Double(ValueFor(k));
    return *this;
  }
  // Drive, Mix and Attack get values of their own among zeros, so values read from a shifted
  // position show up.
  static double ValueFor(int k) { return k == kMix ? 50. : k == kDrive ? 6. : k == kAttack ? 2. : 0.; }
};

int32_t IntAt(const IByteChunk& c, int pos)
{
  int32_t v = 0;
  c.Get(&v, pos);
  return v;
}

// Written out here in parameter order, so a default changed in the plug-in makes a test fail.
std::vector<double> Defaults()
{
  return {0, -24, 0, 5, 4, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 5, 5, 0, 0, 0, 100, 0};
}
} // namespace

using StateTest = PluginTest;

TEST_F(StateTest, FreshInstanceWritesTheDocumentedLayout)
{
  IByteChunk chunk;
  ASSERT_TRUE(mPlugin->SerializeState(chunk));
  // 4 bytes of magic, 7 fields of 4, 22 values of 8 and a tail of 3 fields: 4 + 28 + 176 + 12 =
  // 220.
  ASSERT_EQ(chunk.Size(), 220);
  EXPECT_EQ(std::memcmp(chunk.GetData(), "1SVS", 4), 0);
  const int32_t header[] = {2, 5, 720, 508, 0, 0, 22};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(IntAt(chunk, 4 + 4 * i), header[i]) << "field " << i;
  const std::vector<double> defaults = Defaults();
  for (int k = 0; k < kNumParams; ++k)
  {
    double v = 0.;
    chunk.Get(&v, 32 + 8 * k);
    EXPECT_EQ(v, defaults[static_cast<size_t>(k)]) << k;
  }
  // The tail is host bypass, factory flag and host bypass again, starting right after the values
  // at 32 + 176 = 208.
  EXPECT_EQ(IntAt(chunk, 208), 0);
  EXPECT_EQ(IntAt(chunk, 212), 0);
  EXPECT_EQ(IntAt(chunk, 216), 0);
}

TEST_F(StateTest, RoundTripRestoresEverythingInAnotherInstance)
{
  mPlugin->GetParam(kDrive)->Set(11.3);
  mPlugin->GetParam(kRatio)->Set(3);
  mPlugin->GetParam(kMix)->Set(42.);
  mPlugin->GetParam(kHmDsWarmth)->Set(1.);
  StateBuilder named;
  named.Header(2, "Vocal \xC3\xA9", kNumParams, 3);
  ASSERT_GT(mPlugin->UnserializeState(named.chunk, 0), 0);
  // The restore above has set Drive to the builder's 6, so it is moved again to have the next
  // state carry a value that no builder wrote.
  mPlugin->GetParam(kDrive)->Set(11.3);
  IByteChunk first;
  ASSERT_TRUE(mPlugin->SerializeState(first));

  Instance other = MakeInstance();
  // Reading stops before the last field, the host bypass, which is left to the caller. The name
  // takes 8 bytes, so the size is 228 and the position 224.
  EXPECT_EQ(other->UnserializeState(first, 0), first.Size() - 4);
  EXPECT_EQ(other->GetParamValues(), mPlugin->GetParamValues());
  EXPECT_EQ(other->GetPresetName(), "Vocal \xC3\xA9");
  EXPECT_EQ(other->GetThemeIndex(), 3);
  IByteChunk second;
  ASSERT_TRUE(other->SerializeState(second));
  ASSERT_EQ(second.Size(), first.Size());
  EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(), static_cast<size_t>(first.Size())), 0);
}

TEST_F(StateTest, VersionsAndCountsReturnThePositionOfAHostBypassField)
{
  struct Case
  {
    int version;
    std::string name;
    int count;
    bool tail; // host bypass, factory flag, host bypass
    int expected;
  };
  // A plain version-2 state has its values end at 208 and its last bypass field at 216. A name of
  // 3 bytes and two extra values move that to 235; without a tail, or with version 0, the position
  // stays behind the values.
  const Case cases[] = {
      {1, "Eleven char", 22, false, 211}, // 212 + N bytes without its only bypass field: cut
      {2, "", 22, true, 216},
      {2, "abc", 24, true, 216 + 3 + 16},
      {2, "", 20, true, 216 - 16},
      {3, "", 22, true, 216},
      {0, "", 22, true, 208},
      {2, "", 22, false, 208},
  };
  for (const Case& c : cases)
  {
    Instance p = MakeInstance();
    StateBuilder b;
    b.Header(c.version, c.name, c.count);
    if (c.version == 1 && c.name.size() == 11)
      b.Int(0); // the version-1 state of 223 bytes ends with its host bypass
    if (c.tail)
      b.Int(0).Int(1).Int(0);
    // Version 1 has one bypass field after the values: 32 + 11 + 176 = 219 is its position in a
    // state of 223 bytes.
    const int expected = c.version == 1 && c.name.size() == 11 ? 219 : c.expected;
    EXPECT_EQ(p->UnserializeState(b.chunk, 0), expected) << "version " << c.version << " count " << c.count;
    EXPECT_EQ(p->GetPresetName(), c.name);
    const std::vector<double> values = p->GetParamValues();
    EXPECT_EQ(values[kDrive], 6.);
    // Mix has index 20, so a state of 20 values ends just before it.
    EXPECT_EQ(values[kMix], c.count > kMix ? 50. : 100.) << "missing values keep their defaults";
  }
}

TEST_F(StateTest, ThemeAndSizeAreChecked)
{
  struct Case
  {
    int theme, w, h;
    int expectedTheme, expectedW, expectedH;
  };
  // An unknown theme becomes 0 and a size that does not fit becomes 720 x 508, each without
  // affecting the other. 1440 x 1016 is exactly double and stays; 1000 x 508 has the wrong
  // proportions.
  const Case cases[] = {
      {7, 720, 508, 0, 720, 508},     {-1, 720, 508, 0, 720, 508}, {4, 1000, 508, 4, 720, 508},
      {1, 1440, 1016, 1, 1440, 1016}, {1, 0, 0, 1, 720, 508},
  };
  for (const Case& c : cases)
  {
    Instance p = MakeInstance();
    StateBuilder b;
    b.Header(2, "", kNumParams, c.theme, c.w, c.h).Int(0).Int(0).Int(0);
    ASSERT_GT(p->UnserializeState(b.chunk, 0), 0);
    EXPECT_EQ(p->GetThemeIndex(), c.expectedTheme);
    EXPECT_EQ(p->GetEditorWidth(), c.expectedW) << c.w << "x" << c.h;
    EXPECT_EQ(p->GetEditorHeight(), c.expectedH);
  }
}

TEST_F(StateTest, DamagedStatesApplyNothing)
{
  StateBuilder good;
  good.Header(2, "Kept", kNumParams).Int(0).Int(0).Int(0);
  ASSERT_GT(mPlugin->UnserializeState(good.chunk, 0), 0);
  // Input now differs from the good state as well, so falling back to that state would be noticed
  // too.
  mPlugin->GetParam(kInput)->Set(4.);
  const std::vector<double> before = mPlugin->GetParamValues();
  const int themeBefore = mPlugin->GetThemeIndex();

  std::vector<IByteChunk> damaged;
  // The cuts are counted for an empty name, and the 5 bytes of "Other" are added below. They end
  // inside the theme, the height, the name, the count and the eleventh value, and one byte before
  // the end of the last value.
  for (int cut : {5, 12, 23, 30, 32 + 8 * 10 + 3, 32 + 8 * 22 - 1}) // header, name, values
  {
    StateBuilder b;
    b.Header(2, "Other", kNumParams, 1);
    b.chunk.Resize(cut + 5);
    damaged.push_back(b.chunk);
  }
  StateBuilder negativeName;
  // A length of -8 would move the reader backwards if it were simply added to the position.
  negativeName.Int(kStateMagic).Int(2).Int(1).Int(720).Int(508).Int(-8).Int(0).Int(22);
  for (int k = 0; k < kNumParams; ++k)
    negativeName.Double(1.);
  damaged.push_back(negativeName.chunk);
  StateBuilder negativeCount;
  negativeCount.Int(kStateMagic).Int(2).Int(1).Int(720).Int(508).Int(0).Int(0).Int(-1);
  for (int k = 0; k < kNumParams; ++k)
    negativeCount.Double(1.);
  damaged.push_back(negativeCount.chunk);
  StateBuilder hugeCount;
  // Eight times this count does not fit into 32 bits, so comparing the needed bytes with the bytes
  // left must not wrap round.
  hugeCount.Int(kStateMagic).Int(2).Int(1).Int(720).Int(508).Int(0).Int(0).Int(0x7FFFFFFF).Double(1.);
  damaged.push_back(hugeCount.chunk);

  for (size_t i = 0; i < damaged.size(); ++i)
  {
    EXPECT_EQ(mPlugin->UnserializeState(damaged[i], 0), -1) << "case " << i;
    EXPECT_EQ(mPlugin->GetParamValues(), before) << "case " << i;
    EXPECT_EQ(mPlugin->GetPresetName(), "Kept");
    EXPECT_EQ(mPlugin->GetThemeIndex(), themeBefore);
  }
}

TEST_F(StateTest, LegacyLayoutIsPlainDoubles)
{
  StateBuilder legacy;
  for (int k = 0; k < kNumParams; ++k)
    legacy.Double(k == kOutput ? -3. : k == kHm3aMode ? 1. : StateBuilder::ValueFor(k));
  // Without the magic the chunk is read as values from its first byte: 22 x 8 = 176.
  EXPECT_EQ(mPlugin->UnserializeState(legacy.chunk, 0), 176);
  std::vector<double> values = mPlugin->GetParamValues();
  EXPECT_EQ(values[kOutput], -3.);
  EXPECT_EQ(values[kHm3aMode], 1.);
  EXPECT_EQ(values[kMix], 50.);

  IByteChunk cut;
  // Five whole values and 3 bytes. The five must not be applied either, so the length has to be
  // checked before the first value is set.
  cut.PutBytes(legacy.chunk.GetData(), 8 * 5 + 3);
  Instance other = MakeInstance();
  EXPECT_EQ(other->UnserializeState(cut, 0), -1);
  EXPECT_EQ(other->GetParamValues(), Defaults()) << "a cut legacy state sets nothing";
}

TEST_F(StateTest, NonFiniteAndOutOfRangeValuesAreConstrained)
{
  StateBuilder b;
  b.Int(kStateMagic).Int(2).Int(5).Int(720).Int(508).Int(0).Int(0).Int(kNumParams);
  for (int k = 0; k < kNumParams; ++k)
    b.Double(k == kInput    ? std::nan("")
             : k == kDrive  ? INFINITY
             : k == kOutput ? 1e9
             : k == kRatio  ? 2.7
                            : 0.);
  b.Int(0).Int(0).Int(0);
  ASSERT_EQ(mPlugin->UnserializeState(b.chunk, 0), 216);
  const std::vector<double> values = mPlugin->GetParamValues();
  EXPECT_EQ(values[kInput], 0.);
  // Infinity is not cut to the upper limit as the finite 1e9 is for Output, and the stepped Ratio
  // rounds 2.7 to 3.
  EXPECT_EQ(values[kDrive], -24.);
  EXPECT_EQ(values[kOutput], 24.);
  EXPECT_EQ(values[kRatio], 3.);

  StateBuilder legacy;
  // The legacy layout must treat values that are not numbers in the same way: Mix returns to its
  // default of 100.
  for (int k = 0; k < kNumParams; ++k)
    legacy.Double(k == kMix ? -std::nan("") : 0.);
  mPlugin->UnserializeState(legacy.chunk, 0);
  EXPECT_EQ(mPlugin->GetParamValues()[kMix], 100.);
}

TEST_F(StateTest, RandomBytesNeverCrash)
{
  // The fixed seed makes a failing round come back in the next run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round)
  {
    IByteChunk chunk;
    const int size = static_cast<int>(rng() % 400);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (auto& byte : bytes)
      byte = static_cast<uint8_t>(rng());
    // Every second round starts with the magic, if there is room, so that the random bytes reach
    // the header checks; the others take the legacy path.
    if (round % 2 == 0 && size >= 4)
      std::memcpy(bytes.data(), "1SVS", 4);
    chunk.PutBytes(bytes.data(), size);
    const int pos = mPlugin->UnserializeState(chunk, 0);
    EXPECT_LE(pos, size);
    for (double v : mPlugin->GetParamValues())
      EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_EQ(mPlugin->UnserializeState(IByteChunk(), 0), -1);
  EXPECT_EQ(mPlugin->UnserializeState(IByteChunk(), -5), -1);
}

TEST_F(StateTest, ARestoreNeverShowsTheAudioThreadADefaultInBetween)
{
  StateBuilder b;
  b.Header(2, "", kNumParams).Int(0).Int(0).Int(0);
  // Drive already stands at 6 before the thread starts. From then on the same state is restored
  // again and again, so another value could only be one set in between.
  ASSERT_GT(mPlugin->UnserializeState(b.chunk, 0), 0);
  const iplug::IParam* drive = mPlugin->GetParam(kDrive);
  ASSERT_NE(drive, nullptr);
  std::atomic<bool> done{false};
  std::atomic<long> defaultsSeen{0};
  std::thread audio(
      [&]
      {
        while (!done.load())
          if (drive->Value() != StateBuilder::ValueFor(kDrive))
            defaultsSeen.fetch_add(1);
      });
  for (int i = 0; i < 3000; ++i)
    mPlugin->UnserializeState(b.chunk, 0);
  // The thread has to be told to stop before the join, or the join would wait for ever; the
  // counter is read after it, when nothing adds to it any more.
  done = true;
  audio.join();
  EXPECT_EQ(defaultsSeen.load(), 0) << "each value is replaced once, by the value of the state";
}
