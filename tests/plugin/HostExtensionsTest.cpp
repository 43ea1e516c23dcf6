#include "ParseTypedNumber.h"
#include "TestSupport.h"
#include "Utf16.h"

using namespace skelvane;
using namespace Steinberg;

// A number is read as far as it goes and the rest is ignored: "1.2.3" gives 1.2 and "1e3" gives 1,
// since exponents are not part of the grammar. Comma and dot both serve as the decimal sign. White
// space may come before the sign but not between sign and digits, and at least one digit is
// required.
TEST(ParseTypedNumber, LenientGrammar)
{
  struct Case
  {
    const char* text;
    std::optional<double> value;
  };
  // The bytes E2 88 92 are the UTF-8 form of the minus sign U+2212. The literal is split before
  // the 6 because a hex escape takes in every hex digit that follows it. The last case holds only
  // the first two of the three bytes.
  const Case cases[] = {
      {"3", 3.},
      {" -6 dB", -6.},
      {"\xE2\x88\x92"
       "6",
       -6.},
      {"+2.5", 2.5},
      {"1,5", 1.5},
      {".5", 0.5},
      {"5.", 5.},
      {"1.2.3", 1.2},
      {"1e3", 1.},
      {"50%", 50.},
      {"\t\r\n 7", 7.},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"\xE2\x88\x92", std::nullopt},
      {"abc", std::nullopt},
      {"- 6", std::nullopt},
      {".", std::nullopt},
      {"\xE2\x88", std::nullopt},
  };
  for (const Case& c : cases)
  {
    const std::optional<double> got = ParseTypedNumber(c.text, std::strlen(c.text));
    // Checked with ASSERT so that *c.value below is read only when both sides hold a value.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got)
    {
      EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
    }
  }
  // A null pointer gives no value even when the length claims four bytes.
  EXPECT_FALSE(ParseTypedNumber(nullptr, 4));
  EXPECT_EQ(ParseTypedNumber("12", 1), 1.) << "the length bounds the text";
}

using HostExtensionsTest = PluginTest;

TEST_F(HostExtensionsTest, TypedValuesForContinuousParameters)
{
  struct Case
  {
    int idx;
    std::u16string text;
    tresult result;
    double plain;
  };
  // Numbers outside the range are limited, not refused: 30 becomes 18 and -30 dB becomes -18.
  // Refused are text without a number, a lone surrogate, which is not valid UTF-16, and 400 nines,
  // which exceed the largest double of about 1.8e308.
  const Case cases[] = {
      {kInput, u"3", kResultOk, 3.},
      {kInput, u"\u22126", kResultOk, -6.},
      {kInput, u"30", kResultOk, 18.},
      {kInput, u"-30 dB", kResultOk, -18.},
      {kInput, u"abc", kResultFalse, 0.},
      {kInput, u"+ 3", kResultFalse, 0.},
      {kInput, std::u16string(1, u'\xD800'), kResultFalse, 0.},
      {kInput, std::u16string(400, u'9'), kResultFalse, 0.},
      {kMix, u"50%", kResultOk, 50.},
      {kAttack, u"2,5", kResultOk, 2.5},
  };
  for (const Case& c : cases)
  {
    // The call takes a pointer to non-const characters, so each case works on its own copy.
    std::u16string text = c.text;
    // -1 lies outside the normalized range of 0 to 1, so it shows whether the call wrote to the
    // value.
    Vst::ParamValue normalized = -1.;
    EXPECT_EQ(mPlugin->getParamValueByString(static_cast<Vst::ParamID>(c.idx), text.data(), normalized),
              c.result);
    if (c.result == kResultOk)
      EXPECT_DOUBLE_EQ(mPlugin->GetParam(c.idx)->FromNormalized(normalized), c.plain);
    else
      EXPECT_EQ(normalized, -1.) << "a refused text leaves the value alone";
  }
}

TEST_F(HostExtensionsTest, SwitchesAndChoicesUseTheirDisplayTexts)
{
  ASSERT_EQ(mPlugin->initialize(nullptr), kResultOk);
  struct Case
  {
    Vst::ParamID id;
    std::u16string text;
    tresult result;
    double normalized;
  };
  // The refused cases expect -1, the value set before the call. One comparison therefore covers
  // both the converted values and the rule that a refusal writes nothing, for an unknown text as
  // well as for an unknown ID.
  const Case cases[] = {
      {kBypass, u"on", kResultTrue, 1.},
      {kBypass, u"off", kResultTrue, 0.},
      {kRatio, u"All", kResultTrue, 1.},
      {kHmDsRatio, u"Nuke", kResultTrue, 0.75},
      {kOrder, u"ZI-3R > DI-76", kResultTrue, 1.},
      {kBypass, u"maybe", kResultFalse, -1.},
      {mPlugin->GetBypassParamID(), u"on", kResultTrue, 1.},
      {999, u"1", kResultFalse, -1.},
  };
  for (const Case& c : cases)
  {
    std::u16string text = c.text;
    Vst::ParamValue normalized = -1.;
    EXPECT_EQ(mPlugin->getParamValueByString(c.id, text.data(), normalized), c.result) << c.id;
    EXPECT_DOUBLE_EQ(normalized, c.normalized) << c.id;
  }
  mPlugin->terminate();
}

TEST_F(HostExtensionsTest, GainReductionInterfaceSharesTheObjectsReferenceCount)
{
  void* obj = nullptr;
  ASSERT_EQ(mPlugin->queryInterface(IGainReductionInfo::iid, &obj), kResultOk);
  auto* info = static_cast<IGainReductionInfo*>(obj);
  EXPECT_EQ(info->getGainReductionValueInDb(), 0.) << "no block processed yet";
  // The test's instance holds one reference and the query added a second, so this one is the
  // third. After the two releases at the end the count is back at one.
  EXPECT_EQ(info->addRef(), 3u);
  EXPECT_EQ(info->release(), 2u);
  EXPECT_EQ(mPlugin->addRef(), 3u) << "the interface's reference is the object's";
  mPlugin->release();
  info->release();
}

TEST_F(HostExtensionsTest, OtherInterfacesStillAnswered)
{
  const FUID* ids[] = {&Vst::IMidiMapping::iid,
                       &Vst::ChannelContext::IInfoListener::iid,
                       &Vst::IComponent::iid,
                       &Vst::IAudioProcessor::iid,
                       &Vst::IEditController::iid,
                       &IPluginBase::iid,
                       &FUnknown::iid};
  for (const FUID* id : ids)
  {
    void* obj = nullptr;
    ASSERT_EQ(mPlugin->queryInterface(id->toTUID(), &obj), kResultOk);
    // Each successful query adds a reference, which is given back at once.
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(mPlugin->queryInterface(Vst::IUnitData::iid, &obj), kNoInterface);
}

// A host context that offers REAPER's extension with only two of its functions. It declares the
// interface itself, in the slot order of REAPER's published header, so that the plug-in's declaration
// has to match it.
class FakeReaper : public FUnknown
{
public:
  static bool GetName(MediaTrack*, const char*, char*, bool) { return false; }
  static double GetValue(MediaTrack*, const char*) { return 0.; }
  virtual void* PLUGIN_API getReaperApi(CStringA name)
  {
    // Names are recorded before they are looked up, so the list also holds those answered with
    // null, in the order they were asked.
    asked.push_back(name);
    if (std::string(name) == "GetSetMediaTrackInfo_String")
      return reinterpret_cast<void*>(&GetName);
    if (std::string(name) == "GetMediaTrackInfo_Value")
      return reinterpret_cast<void*>(&GetValue);
    return nullptr;
  }
  virtual void* PLUGIN_API getReaperParent(uint32)
  {
    ++parentCalls;
    return nullptr;
  }
  virtual void* PLUGIN_API reaperExtended(uint32, void*, void*, void*) { return nullptr; }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IReaperHostApplication::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      *obj = this;
      // A successful query counts as a reference, as COM rules demand. The plug-in has to give it
      // back for the count to return to 1.
      ++refs;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }
  std::vector<std::string> asked;
  int parentCalls = 0;
  // The 1 stands for the test's own reference.
  int refs = 1;
};

TEST_F(HostExtensionsTest, InitializeFindsReapersExtensionOrWorksWithout)
{
  FakeReaper reaper;
  ASSERT_EQ(mPlugin->initialize(&reaper), kResultOk);
  EXPECT_TRUE(mPlugin->HasReaperHost());
  // The third name is answered with null, and HasReaperHost is true all the same: a missing
  // function does not make the plug-in drop the extension.
  EXPECT_EQ(reaper.asked, (std::vector<std::string>{"GetSetMediaTrackInfo_String", "GetMediaTrackInfo_Value",
                                                    "ColorFromNative"}));
  EXPECT_EQ(reaper.parentCalls, 0) << "the names went to getReaperApi, not to another slot";
  mPlugin->terminate();
  EXPECT_EQ(reaper.refs, 1) << "the extension is borrowed, not kept referenced";

  // A fresh instance, so nothing found by the first one can carry over.
  Instance other = MakeInstance();
  EXPECT_EQ(other->initialize(nullptr), kResultOk);
  EXPECT_FALSE(other->HasReaperHost());
  other->terminate();
}

TEST_F(HostExtensionsTest, ChannelContextIsKept)
{
  // A minimal attribute list with the three keys.
  class Attributes : public Vst::IAttributeList
  {
  public:
    tresult PLUGIN_API setInt(AttrID, int64) override { return kResultFalse; }
    tresult PLUGIN_API getInt(AttrID id, int64& value) override
    {
      // AttrID is a C string. Making a std::string compares the characters; comparing the pointers
      // would depend on where the key is stored.
      if (std::string(id) == Vst::ChannelContext::kChannelIndexKey)
        value = 2;
      else if (std::string(id) == Vst::ChannelContext::kChannelColorKey)
        value = 0xFF102030;
      else
        return kResultFalse;
      return kResultTrue;
    }
    tresult PLUGIN_API setFloat(AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat(AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString(AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API getString(AttrID id, Vst::TChar* string, uint32 sizeInBytes) override
    {
      if (std::string(id) != Vst::ChannelContext::kChannelNameKey)
        return kResultFalse;
      // The size arrives in bytes while the conversion counts UTF-16 units: 256 bytes are room for
      // 128. Passing the bytes on unchanged would allow writing past the end.
      iplug::Utf8ToUtf16("Bus \xC3\xA9", string, static_cast<int>(sizeInBytes / sizeof(Vst::TChar)));
      return kResultTrue;
    }
    tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
  } attributes;
  EXPECT_EQ(mPlugin->GetChannelName(), "");
  EXPECT_EQ(mPlugin->setChannelContextInfos(&attributes), kResultTrue);
  // The name goes out as UTF-16 and comes back as UTF-8; the two-byte character shows that both
  // conversions keep it whole.
  EXPECT_EQ(mPlugin->GetChannelName(), "Bus \xC3\xA9");
  EXPECT_EQ(mPlugin->GetChannelIndex(), 2);
  // The colour does not fit a signed 32-bit integer. It travels as int64 and is compared unsigned,
  // so the top byte must survive.
  EXPECT_EQ(mPlugin->GetChannelColor(), 0xFF102030u);
  EXPECT_EQ(mPlugin->setChannelContextInfos(nullptr), kInvalidArgument);
}
