// The plug-in's editor window off screen: graphics creation, the size roads, window scales, themes,
// the accent colour and the grip.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../plugin/TestSupport.h"
#include "HostTrackFakes.h"
#include "IGraphics.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;
using namespace Steinberg;

// Every ordered comparison with NaN is false, so a check such as "below the minimum" does not
// catch it. The tests pass it as a platform scale and as a window scale.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class EditorTest : public PluginTest
{
protected:
  IGraphics& OpenEditor()
  {
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions. The returned reference is good until CloseUI, and each later opening needs a
    // fresh one.
    EXPECT_TRUE(mPlugin->CreateUI());
    return *mPlugin->GetUI();
  }
  // The sizes the editor asks of the host.
  std::vector<std::string> mAsked;
  // Has to be called by each test that looks at mAsked; until then nothing is recorded. Returning
  // true tells the plug-in that the host accepted the size.
  void RecordHostResizes()
  {
    mPlugin->mResizeHostWindowFunc = [this](int w, int h) {
      mAsked.push_back(std::to_string(w) + "x" + std::to_string(h));
      return true;
    };
  }
};

TEST_F(EditorTest, GraphicsTakeTheDrawScaleOfTheStoredSize)
{
  struct Case
  {
    int width, height;
    float drawScale;
  };
  // The design size is 720 x 508 and the smaller ratio decides: 1080 x 762 gives 1.5 both ways,
  // while 1080 x 508 gives 1.5 and 1, so 1. Zero and negative sizes fall back to 1.
  const Case cases[] = {{720, 508, 1.f}, {1080, 762, 1.5f}, {1080, 508, 1.f}, {0, 0, 1.f}, {-720, -508, 1.f}};
  for (const Case& c : cases)
  {
    mPlugin->SetEditorSize(c.width, c.height);
    IGraphics& ui = OpenEditor();
    EXPECT_EQ(ui.Width(), 720);
    EXPECT_EQ(ui.Height(), 508);
    EXPECT_EQ(ui.FPS(), 60);
    EXPECT_FLOAT_EQ(ui.GetDrawScale(), c.drawScale) << c.width << " x " << c.height;
    mPlugin->CloseUI();
    mPlugin->mClosedEditor = {}; // each case as a first editor
  }
}

TEST_F(EditorTest, ConstrainFollowsThePlatformScaleOfTheOpenEditor)
{
  // Four times the design size. At platform scale 1 the limit is 2, so the width is cut to 1440
  // and the result is false. At platform scale 2 the same size is just within the limit and passes
  // unchanged. Both values are changed in place, so they are set again before each call.
  int w = 2880, h = 2032;
  EXPECT_FALSE(mPlugin->ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 1440);
  IGraphics& ui = OpenEditor();
  ui.SetPlatformWindowScale(2.f);
  w = 2880, h = 2032;
  EXPECT_TRUE(mPlugin->ConstrainEditorResize(w, h));
  ui.SetPlatformWindowScale(kNaN); // whatever the graphics make of it, the policy uses a sane scale
  w = 2880, h = 2032;
  mPlugin->ConstrainEditorResize(w, h);
  EXPECT_LE(w, 2880 * 2);
  EXPECT_GE(w, 1440);
}

TEST_F(EditorTest, HostResizesApplyTheDrawScaleBeyondTheTolerance)
{
  struct Case
  {
    float platformScale;
    int width, height;
    float drawScale; // afterwards
    int storedWidth, storedHeight;
  };
  // For 1000 x 1000 the ratios are 1.389 and 1.969. The smaller one wins, and 508 x 1.389 = 705.6
  // is stored as 706. In the fourth case 1441 / (720 x 2) = 1.0007, too near the current scale to
  // be applied.
  const Case cases[] = {
    {1.f, 1000, 1000, 1000.f / 720.f, 1000, 706},  // corrected, then applied (the narrower side)
    {1.f, 900, 635, 1.25f, 900, 635},             //
    {1.f, 100, 100, 0.75f, 540, 381},             // the minimum
    {2.f, 1441, 1017, 1.f, 1441, 1017},           // 0.0007 from 1: only the stored size changes
    {2.f, 2880, 2032, 2.f, 2880, 2032},           //
  };
  for (const Case& c : cases)
  {
    IGraphics& ui = OpenEditor();
    ui.SetPlatformWindowScale(c.platformScale);
    mPlugin->OnParentWindowResize(c.width, c.height);
    EXPECT_NEAR(ui.GetDrawScale(), c.drawScale, 1e-6) << c.width << " x " << c.height;
    EXPECT_EQ(mPlugin->GetEditorWidth(), c.storedWidth);
    EXPECT_EQ(mPlugin->GetEditorHeight(), c.storedHeight);
    mPlugin->CloseUI();
    mPlugin->mClosedEditor = {};
    // The next case must open at scale 1. The fourth one expects the scale to stay there, and the
    // third has just stored 540 x 381.
    mPlugin->SetEditorSize(720, 508);
  }
}

TEST_F(EditorTest, HostResizeWithoutAnEditorDoesNothing)
{
  mPlugin->SetEditorSize(720, 508);
  mPlugin->OnParentWindowResize(1000, 706);
  EXPECT_EQ(mPlugin->GetEditorWidth(), 720);
}

TEST_F(EditorTest, SetWindowScaleAsksTheHostForTheScaledSize)
{
  IGraphics& ui = OpenEditor();
  RecordHostResizes();
  mPlugin->SetWindowScale(1.25f);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.25f);
  EXPECT_FLOAT_EQ(mPlugin->CurrentWindowScale(), 1.25f);
  mPlugin->SetWindowScale(3.f); // beyond the maximum
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f);
  // None of these may be clamped into the range: 0 or -1 taken as the minimum would show as 0.75
  // and as a third request in mAsked.
  for (float bad : {0.f, -1.f, kNaN, std::numeric_limits<float>::infinity()})
    mPlugin->SetWindowScale(bad);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 2.f);
  EXPECT_EQ(mAsked, (std::vector<std::string>{"900x635", "1440x1016"}));
}

TEST_F(EditorTest, SetWindowScaleWithoutAnEditorKeepsTheStoredSize)
{
  mPlugin->SetEditorSize(720, 508);
  mPlugin->SetWindowScale(1.5f);
  EXPECT_EQ(mPlugin->GetEditorWidth(), 720);
  EXPECT_EQ(mPlugin->GetEditorHeight(), 508);
}

TEST_F(EditorTest, CurrentWindowScaleWithoutAnEditor)
{
  mPlugin->SetEditorSize(0, 0);
  EXPECT_FLOAT_EQ(mPlugin->CurrentWindowScale(), 1.f);
  IGraphics& ui = OpenEditor(); // the platform scale reaches the plug-in through a host resize
  ui.SetPlatformWindowScale(1.5f);
  mPlugin->OnParentWindowResize(1080, 762);
  mPlugin->CloseUI();
  // The platform scale of 1.5 outlives the closed editor: 1080 / 720 / 1.5 = 1. Without it the
  // answer would be 1.5.
  mPlugin->SetEditorSize(1080, 762);
  EXPECT_FLOAT_EQ(mPlugin->CurrentWindowScale(), 1.f);
}

TEST(SelectTheme, RebuildsOnlyOnAChange)
{
  struct Case
  {
    int index, theme;
    bool rebuild;
  };
  // Each on a fresh instance, whose theme is 5 ("DAW color").
  const Case cases[] = {{5, 5, false}, {2, 2, true}, {0, 0, true}, {6, 0, true}, {-1, 0, true}, {1000, 0, true}};
  TempDataHome home;
  for (const Case& c : cases)
  {
    Instance plugin = MakeInstance();
    plugin->SelectTheme(c.index);
    EXPECT_EQ(plugin->GetThemeIndex(), c.theme) << c.index;
    EXPECT_EQ(plugin->IsEditorRebuildPending(), c.rebuild) << c.index;
  }
}

using skelvane_test::ChannelContext;
using skelvane_test::ReaperTrack;

TEST(AccentColor, FollowsTheThemeOrTheHostTrack)
{
  // Marks a case without REAPER: initialize then gets a null host context.
  constexpr double kNoTrackColor = -1.;
  constexpr int64 kNoChannelColor = 0;
  struct Case
  {
    const char* what;
    int theme;
    double reaperNative; // kNoTrackColor: not in REAPER
    bool colorFromNative;
    int64 channelColor;
    IColor accent;
  };
  // REAPER's native colour has red in the lowest byte, and bit 0x1000000 says that a custom colour
  // is set: (0, 0, 128) becomes 0x1800000. The channel colours below are ARGB instead, so
  // 0xFF3366CC is (51, 102, 204).
  const auto native = [](int r, int g, int b) { return static_cast<double>(0x1000000 | (b << 16) | (g << 8) | r); };
  // Themes other than 5 ignore the track. Theme 5 tries the REAPER track, then the channel, then
  // its own green (21, 232, 121). REAPER colours are brought into a visible range, as with grey 20
  // to 47 and 250 to 200. A black track is set but gives the green, even with a channel colour at
  // hand. A colour without the custom bit falls through to the channel.
  const Case cases[] = {
    {"Red", 1, native(20, 20, 20), true, 0xFF3366CC, {255, 233, 21, 90}},
    {"Purple", 4, kNoTrackColor, true, kNoChannelColor, {255, 134, 0, 255}},
    {"theme 5 alone", 5, kNoTrackColor, true, kNoChannelColor, {255, 21, 232, 121}},
    {"dark track", 5, native(20, 20, 20), true, kNoChannelColor, {255, 47, 47, 47}},
    {"light track", 5, native(250, 250, 250), true, kNoChannelColor, {255, 200, 200, 200}},
    {"black track", 5, native(0, 0, 0), true, 0xFF3366CC, {255, 21, 232, 121}},
    {"navy track", 5, native(0, 0, 128), true, kNoChannelColor, {255, 0, 0, 255}},
    {"nearly black", 5, native(1, 1, 1), true, kNoChannelColor, {255, 47, 47, 47}},
    {"REAPER track first", 5, native(250, 250, 250), true, 0xFF3366CC, {255, 200, 200, 200}},
    {"no custom colour: channel", 5, 0x00FFFFFF, true, 0xFF3366CC, {255, 51, 102, 204}},
    {"REAPER incomplete: channel", 5, native(20, 20, 20), false, 0xFF3366CC, {255, 51, 102, 204}},
    {"channel colour", 5, kNoTrackColor, true, 0xFF3366CC, {255, 51, 102, 204}},
    {"channel alpha 0", 5, kNoTrackColor, true, 0x003366CC, {255, 21, 232, 121}},
    {"not a number", 5, std::nan(""), true, kNoChannelColor, {255, 21, 232, 121}},
  };
  TempDataHome home;
  for (const Case& c : cases)
  {
    Instance plugin = MakeInstance();
    ReaperTrack reaper;
    // The fake's settings are static, so without a reset a case would start with those of the one
    // before.
    ReaperTrack::Reset();
    ReaperTrack::sColor = c.reaperNative;
    ReaperTrack::sOfferColorFromNative = c.colorFromNative;
    ASSERT_EQ(plugin->initialize(c.reaperNative == kNoTrackColor ? nullptr : &reaper), kResultOk);
    if (c.channelColor != kNoChannelColor)
    {
      // Lives only in this block, while the accent is read after it, so the plug-in has to take
      // the colour during the call.
      ChannelContext attributes(c.channelColor);
      plugin->setChannelContextInfos(&attributes);
    }
    plugin->SelectTheme(c.theme);
    EXPECT_EQ(plugin->GetAccentColor(255), c.accent) << c.what;
    EXPECT_EQ(plugin->GetAccentColor(64).A, 64) << c.what;
    // Ends the plug-in's use of the host while reaper still exists: it is declared after plugin
    // and therefore destroyed first.
    plugin->terminate();
  }
}
// The grip of the editor's layout at (706, 494, 718, 506), driven through the editor in design units.
class GripTest : public EditorTest
{
protected:
  void SetUp() override
  {
    mUI = &OpenEditor();
    RecordHostResizes();
  }
  void Press() { mUI->OnMouseDown(712.f, 500.f, IMouseMod(true)); }
  // The position is the press point plus this one step, not the sum of the steps, so over several
  // calls only the delta arguments carry the whole movement.
  void Drag(float dX, float dY) { mUI->OnMouseDrag(712.f + dX, 500.f + dY, dX, dY, IMouseMod(true)); }
  void Release() { mUI->OnMouseUp(712.f, 500.f, IMouseMod(true)); }
  IGraphics* mUI = nullptr;
};

// The movement of larger magnitude counts, with its sign: inward shrinks, outward grows.
TEST_F(GripTest, DragSetsTheScaleFromTheLargerMovementWithinItsRange)
{
  struct Case
  {
    const char* what;
    std::vector<std::pair<float, float>> moves;
    float scale;
  };
  // The scale is (720 + m) / 720, where m is the larger of the summed movements, and 720 also
  // divides a vertical one. In "the whole drag decides" the sums are -20 and 16, so m = -20 and
  // the scale is 700 / 720; deciding step by step would give -4. The sum itself is not limited:
  // 1000 right and 900 back leaves 100.
  const Case cases[] = {
    {"right", {{90.f, 0.f}}, 810.f / 720.f},
    {"down", {{0.f, 72.f}}, 792.f / 720.f},
    {"diagonal: the larger only", {{30.f, 10.f}}, 750.f / 720.f},
    {"up and left shrink by the larger", {{-36.f, -72.f}}, 648.f / 720.f},
    {"straight left shrinks", {{-50.f, 0.f}}, 670.f / 720.f},
    {"straight up shrinks", {{0.f, -60.f}}, 660.f / 720.f},
    {"far left and a little down shrinks", {{-90.f, 30.f}}, 630.f / 720.f},
    {"300 left and 30 down stops at 0.75", {{-300.f, 30.f}}, 0.75f},
    {"right and a little up grows", {{60.f, -20.f}}, 780.f / 720.f},
    {"the whole drag decides, not each step", {{-10.f, 0.f}, {0.f, 8.f}, {-10.f, 0.f}, {0.f, 8.f}}, 700.f / 720.f},
    {"far right stops at 2", {{1000.f, 0.f}}, 2.f},
    {"far up and left stops at 0.75", {{-1000.f, -1000.f}}, 0.75f},
    {"coming back takes the same way back", {{1000.f, 0.f}, {-900.f, 0.f}}, 820.f / 720.f},
  };
  for (const Case& c : cases)
  {
    mUI->Resize(720, 508, 1.f, false);
    Press();
    // Each step changes the draw scale, so the division uses the scale of the moment to keep the
    // table in window pixels.
    for (auto [dX, dY] : c.moves)
      Drag(dX / mUI->GetDrawScale(), dY / mUI->GetDrawScale()); // the deltas are design units
    Release();
    EXPECT_NEAR(mUI->GetDrawScale(), c.scale, 1e-5) << c.what;
  }
}

TEST_F(GripTest, AsksTheHostForTheTruncatedWindowSize)
{
  Press();
  Drag(101.f, 0.f);
  Release();
  // 720 + 101 = 821. The expected size is computed in float and truncated like the real one, as
  // 720 * scale may land just below 821. The height is 579.26, cut to 579.
  const float scale = 821.f / 720.f;
  EXPECT_EQ(mAsked.back(), std::to_string(static_cast<int>(720 * scale)) + "x" +
                             std::to_string(static_cast<int>(508 * scale)));
}

TEST_F(GripTest, DoubleClickReturnsToOne)
{
  Press();
  Drag(300.f, 0.f);
  Release();
  ASSERT_GT(mUI->GetDrawScale(), 1.3f);
  // The same design coordinates still hit the grip at the new scale, because mouse input arrives
  // in design units.
  mUI->OnMouseDblClick(712.f, 500.f, IMouseMod(true));
  EXPECT_FLOAT_EQ(mUI->GetDrawScale(), 1.f);
  EXPECT_EQ(mAsked.back(), "720x508");
}

TEST_F(GripTest, CursorIsTheDiagonalArrowWhileOverAndGivenBack)
{
  mUI->SetMouseCursor(ECursor::HAND);
  mUI->OnMouseOver(712.f, 500.f, IMouseMod());
  EXPECT_EQ(mUI->GetMouseCursor(), ECursor::SIZENWSE);
  // The grip must not save its own arrow as the cursor to restore, or leaving would not bring the
  // hand back.
  mUI->OnMouseOver(713.f, 501.f, IMouseMod()); // entered again without leaving
  mUI->OnMouseOver(100.f, 100.f, IMouseMod());
  EXPECT_EQ(mUI->GetMouseCursor(), ECursor::HAND);
}

TEST_F(GripTest, ARebuildUnderTheMouseGivesTheCursorBack)
{
  mUI->OnMouseOver(712.f, 500.f, IMouseMod());
  ASSERT_EQ(mUI->GetMouseCursor(), ECursor::SIZENWSE);
  // Removes the grip while it is hovered. It gets no leave event from the mouse, so the cursor
  // must be restored by the removal itself.
  mUI->RemoveAllControls();
  EXPECT_EQ(mUI->GetMouseCursor(), ECursor::ARROW);
  mPlugin->mLayoutFunc(mUI);
  mUI->OnMouseOver(100.f, 100.f, IMouseMod());
  EXPECT_EQ(mUI->GetMouseCursor(), ECursor::ARROW);
}

TEST_F(GripTest, DrawsTheLowerRightHalfInItsIdleAndHoverColours)
{
  // Over the (10, 10, 10) background: 36 / 255 of 250 while idle, 90 / 255 while the mouse is over.
  mUI->DrawFrame();
  // 10 + 240 x 36 / 255 = 44 while idle, and 10 + 240 x 90 / 255 = 95 under the mouse. The
  // diagonal of the grip is x + y = 1212: this pixel sums to 1220 and lies below it, (708, 496)
  // sums to 1204 and lies above.
  EXPECT_NEAR(mUI->GetPixel(716, 504).R, 44, 1);
  EXPECT_EQ(mUI->GetPixel(708, 496), IColor(255, 10, 10, 10)); // above the diagonal
  EXPECT_EQ(mUI->GetPixel(5, 300), IColor(255, 10, 10, 10));
  mUI->OnMouseOver(712.f, 500.f, IMouseMod());
  mUI->DrawFrame();
  EXPECT_NEAR(mUI->GetPixel(716, 504).R, 95, 1);
}
} // namespace

namespace
{
std::pair<int32_t, int32_t> SavedSize(Skelvane& plugin)
{
  iplug::IByteChunk chunk;
  EXPECT_TRUE(plugin.SerializeState(chunk));
  int32_t w = 0, h = 0;
  // Width and height are read straight from bytes 12 and 16 of the saved state, so these offsets
  // must follow any change to what is written before them. A failed read leaves 0.
  chunk.Get(&w, 12);
  chunk.Get(&h, 16);
  return {w, h};
}
} // namespace

TEST_F(EditorTest, SavedStateHoldsTheLogicalSizeOfTheOpenOrClosedEditor)
{
  IGraphics& ui = OpenEditor();
  ui.SetPlatformWindowScale(2.f);
  mPlugin->SetWindowScale(1.25f); // the open editor: design size times draw scale, truncated
  // 720 x 1.25 and 508 x 1.25. The platform scale of 2 does not enter while the editor is open.
  EXPECT_EQ(SavedSize(*mPlugin), std::make_pair(900, 635));
  mPlugin->OnParentWindowResize(1442, 1018); // host-imposed size at platform scale 2
  mPlugin->CloseUI();
  // 1442 / 2 = 721 and 1018 / 2 = 509: the platform scale must still be known after CloseUI.
  EXPECT_EQ(SavedSize(*mPlugin), std::make_pair(721, 509)); // stored size over the screen scale
}
