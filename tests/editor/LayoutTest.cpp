// The editor as laid out, in process: every control against the layout's table for both left models
// and both orders, the pictures at four draw scales, and the colours where the design names them.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../plugin/TestSupport.h"
#include "CairoImages.h"
#include "CornerScaleControl.h"
#include "GainReductionMeterControl.h"
#include "ISender.h"
#include "IControls.h"
#include "IGraphics.h"
#include "IGraphicsResources.h"
#include "LevelMeterControl.h"
#include "ModelSwitchControl.h"
#include "PillToggleControl.h"
#include "RatioButtonsControl.h"
#include "RingKnobControl.h"
#include "SettingsMenuControl.h"
#include "SkelvaneIdle.h"
#include "SkelvaneLayout.h"
#include "PresetBarControl.h"
#include "SwapOrderControl.h"
#include "UpdatePillControl.h"
#include "ValueEntryControl.h"

namespace
{
using namespace skelvane;
using namespace iplug::igraphics;

// One value for each control class that the layout table names, so a row can state which class
// must stand at its index.
enum class Kind
{
  Panel,
  Text,
  Pill,
  Menu,
  UpdatePill,
  PresetBar,
  LevelMeter,
  Knob,
  ValueBox,
  Switch,
  Ratio,
  GrMeter,
  Swap,
  Logo,
  Grip,
  // No row of the table asks for this, so a control of a class that KindOf does not know fails the
  // comparison of kinds.
  Other
};

// The first cast that succeeds decides. When a new class derives from one that is tested here, its
// own test must come before that of its base, or it would be reported as the base.
Kind KindOf(IControl* c)
{
  if (dynamic_cast<ValueEntryControl*>(c))
    return Kind::ValueBox;
  if (dynamic_cast<ITextControl*>(c))
    return Kind::Text;
  if (dynamic_cast<IPanelControl*>(c))
    return Kind::Panel;
  if (dynamic_cast<PillToggleControl*>(c))
    return Kind::Pill;
  if (dynamic_cast<SettingsMenuControl*>(c))
    return Kind::Menu;
  if (dynamic_cast<LevelMeterControl*>(c))
    return Kind::LevelMeter;
  if (dynamic_cast<RingKnobControl*>(c))
    return Kind::Knob;
  if (dynamic_cast<ModelSwitchControl*>(c))
    return Kind::Switch;
  if (dynamic_cast<RatioButtonsControl*>(c))
    return Kind::Ratio;
  if (dynamic_cast<GainReductionMeterControl*>(c))
    return Kind::GrMeter;
  if (dynamic_cast<SwapOrderControl*>(c))
    return Kind::Swap;
  if (dynamic_cast<ISVGControl*>(c))
    return Kind::Logo;
  if (dynamic_cast<CornerScaleControl*>(c))
    return Kind::Grip;
  if (dynamic_cast<hollowmere::controls::UpdatePillControl*>(c))
    return Kind::UpdatePill;
  if (dynamic_cast<hollowmere::controls::PresetBarControl*>(c))
    return Kind::PresetBar;
  return Kind::Other;
}

// A row's position in the vector is the control's index in the editor. ExpectedRows fills rows by
// brace initialisation, so the field order here must match the order of the values there.
struct Row
{
  Kind kind;
  IRECT rect;
  int param = iplug::kNoParameter;
  int tag = iplug::kNoTag;
  std::string group;
  std::string text; // for text controls
};

// The layout's table, written out for one Order and Left Model.
std::vector<Row> ExpectedRows(int order, int leftModel)
{
  // The two blocks trade places: the left model's block is 300 wide, the other 212, with a divider
  // one unit wide between them. Order 0: 113 + 300 = 413 for the divider, then 414 + 212 = 626.
  // Order 1: 113 + 212 = 325 for the divider, then 326 + 300 = 626. Both end at the same fixed
  // divider.
  const float x0 = order == 1 ? 326.f : 113.f, x1 = order == 1 ? 113.f : 414.f,
              cx = order == 1 ? 325.f : 413.f;
  // The left model changes three things in the table: which parameters the left block's controls
  // carry, whether the three distortion pills exist, and how low the gain-reduction meter sits.
  const bool hmDs = leftModel == 1;
  std::vector<Row> rows;
  // Appends in call order, and that order is compared with the attach order of the controls.
  // Moving a call below moves an expected index, even when no rectangle changes.
  auto add = [&](Kind k, IRECT r, int param = iplug::kNoParameter, int tag = iplug::kNoTag,
                 std::string group = "", std::string text = "") {
    rows.push_back({k, r, param, tag, std::move(group), std::move(text)});
  };
  // A box 120 wide and 15 high, centred on x. The y passed to label and knob leaves out the 32
  // units that the preset bar takes at the top, and the 32 is added here; rectangles written out
  // in full already include it.
  auto label = [&](float x, float y, const char* text)
  { add(Kind::Text, IRECT(x - 60, y + 32, x + 60, y + 47), -1, -1, "", text); };
  // Adds three controls in a fixed order: knob, caption, value box. The knob and its value box
  // share the parameter; the caption has none. INPUT, for example, gives the knob (36, 346, 88,
  // 398), the caption (2, 404, 122, 419) and the value box (2, 422, 122, 436).
  auto knob = [&](int param, float x, float y, float d, float labelY, const char* text)
  {
    add(Kind::Knob, IRECT(x - d / 2, y + 32 - d / 2, x + d / 2, y + 32 + d / 2), param);
    label(x, labelY, text);
    add(Kind::ValueBox, IRECT(x - 60, labelY + 50, x + 60, labelY + 64), param);
  };
  auto divider = [&](float x) { add(Kind::Panel, IRECT(x, 112, x + 1, 440)); };
  add(Kind::Panel, IRECT(0, 0, 720, 508));                                          // background
  add(Kind::Panel, IRECT(14, 96, 706, 456));                                        // 1
  add(Kind::Text, IRECT(28, 48, 560, 82), -1, kCtrlTagTitle, "", "SKELVANE");       // 2
  add(Kind::Pill, IRECT(590, 47, 696, 77), kBypass);                                // 3
  // The menu has an empty rectangle, yet it takes an index that the rows after it count on.
  add(Kind::Menu, IRECT());                                                         // 4
  add(Kind::UpdatePill, IRECT(420, 47, 580, 77));                                   // 5
  add(Kind::PresetBar, IRECT(0, 0, 720, 32));                                       // 6
  label(62, 78, "IN");                                                              // 7
  add(Kind::LevelMeter, IRECT(22, 132, 82, 328), -1, kCtrlTagInputMeter);           // 8
  // From here on the numbers at the line ends are table rows and no longer control indices,
  // because one knob row stands for three controls. The divider in row 10, for example, is control
  // 12.
  knob(kInput, 62, 340, 52, 372, "INPUT");                                          // 9
  divider(112);                                                                     // 10
  add(Kind::Switch, IRECT(x0 + 24, 108, x0 + 200, 134), kLeftModel);                // 11
  label(x0 + 37, 116, "RATIO");                                                     // 12
  // The model picks the parameter only; the row of buttons keeps its rectangle.
  add(Kind::Ratio, IRECT(x0 + 24, 164, x0 + 268, 190), hmDs ? kHmDsRatio : kRatio); // 13
  knob(hmDs ? kHmDsDrive : kDrive, x0 + 58, 232, 64, 272, "DRIVE");                 // 14
  knob(hmDs ? kHmDsAttack : kAttack, x0 + 150, 232, 64, 272, "ATTACK");             // 15
  knob(hmDs ? kHmDsRelease : kRelease, x0 + 242, 232, 64, 272, "RELEASE");          // 16
  // Three pills 78 wide at steps of 87, so 9 units lie between neighbours. Their parameters must
  // be consecutive from kHmDsDistortion. They make this model's editor three controls longer, 53
  // instead of 50, and shift the later indices.
  if (hmDs)                                                                         // 17
    for (int i = 0; i < 3; ++i)
      add(Kind::Pill, IRECT(x0 + 24 + 87 * i, 344, x0 + 102 + 87 * i, 368), kHmDsDistortion + i);
  // The pills end at 368, so the meter moves down to 384 when they are present.
  const float grTop = hmDs ? 384 : 362;
  add(Kind::GrMeter, IRECT(x0 + 14, grTop, x0 + 286, grTop + 54), -1, kCtrlTagGrLeft); // 18
  // Attached after the controls of its block, so it is drawn over them. It starts at 136, below
  // the model switch and the bypass pill, which both end at 134 and so stay undimmed.
  add(Kind::Panel, IRECT(x0, 136, x0 + 300, 456), -1, -1, "hm76-shade");               // 19
  add(Kind::Pill, IRECT(x0 + 194, 110, x0 + 280, 134), kLeftBypass);                   // 20
  add(Kind::Text, IRECT(x1 + 22, 108, x1 + 150, 134), -1, -1, "", "ZI-3R");            // 21
  add(Kind::Switch, IRECT(x1 + 22, 138, x1 + 150, 156), kHm3aMode);                    // 22
  knob(kPeakReduction, x1 + 106, 218, 92, 272, "PEAK REDUCTION");                      // 23
  add(Kind::GrMeter, IRECT(x1 + 12, 362, x1 + 200, 416), -1, kCtrlTagGrHm3a);          // 24
  add(Kind::Panel, IRECT(x1, 136, x1 + 212, 456), -1, -1, "hm3a-shade");               // 25
  add(Kind::Pill, IRECT(x1 + 108, 110, x1 + 194, 134), kHm3aBypass);                   // 26
  divider(cx);                                                                         // 27
  // A square of 28 centred on cx + 0.5, the middle of the one-unit divider, and on 276, halfway
  // down it.
  add(Kind::Swap, IRECT(cx - 13.5f, 262, cx + 14.5f, 290), kOrder);                    // 28
  divider(626);                                                                        // 29
  label(658, 78, "OUT");                                                               // 30
  add(Kind::LevelMeter, IRECT(638, 132, 698, 236), -1, kCtrlTagOutputMeter);           // 31
  knob(kMix, 658, 244, 44, 272, "MIX");                                                // 32
  knob(kOutput, 658, 340, 52, 372, "OUTPUT");                                          // 33
  // The width follows from a height of 22 and the proportions 289.97 to 64: about 99.68, which
  // puts the right edge near 127.68.
  add(Kind::Logo, IRECT(28, 472, 28 + 22.f * 289.97f / 64.f, 494));                    // 34
  // The status text is expected to be empty in a newly opened editor.
  add(Kind::Text, IRECT(300, 475, 696, 491), -1, kCtrlTagStatus, "", "");              // 35
  add(Kind::Grip, IRECT(706, 494, 718, 506));                                          // 36
  return rows;
}

// Compares with a tolerance because some edges, such as the logo's right one, come from float
// arithmetic.
bool SameRect(const IRECT& a, const IRECT& b)
{
  return std::fabs(a.L - b.L) < 0.01f && std::fabs(a.T - b.T) < 0.01f && std::fabs(a.R - b.R) < 0.01f &&
         std::fabs(a.B - b.B) < 0.01f;
}

std::string Describe(const IRECT& r)
{
  return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ", " + std::to_string(r.R) + ", " +
         std::to_string(r.B) + ")";
}

class LayoutTest : public PluginTest
{
protected:
  // Parameters and size are set before CreateUI, so the layout is built from them. The draw scale
  // follows from the editor's size: 1.5 gives 1080 by 762 and 0.75 gives 540 by 381, both whole
  // numbers, so the casts lose nothing. The returned reference is good only until CloseUI, which a
  // test must call before it opens another editor.
  IGraphics& Open(int order, int leftModel, float drawScale = 1.f)
  {
    mPlugin->GetParam(kOrder)->Set(order);
    mPlugin->GetParam(kLeftModel)->Set(leftModel);
    mPlugin->SetEditorSize(static_cast<int>(720 * drawScale), static_cast<int>(508 * drawScale));
    EXPECT_TRUE(mPlugin->CreateUI());
    return *mPlugin->GetUI();
  }
};

TEST_F(LayoutTest, EveryControlStandsWhereTheTableSays)
{
  for (int order : {0, 1})
    for (int leftModel : {0, 1})
    {
      SCOPED_TRACE("order " + std::to_string(order) + ", left model " + std::to_string(leftModel));
      IGraphics& ui = Open(order, leftModel);
      const std::vector<Row> rows = ExpectedRows(order, leftModel);
      // Must stop the test on a mismatch: the loop below indexes rows by control number and would
      // run past the end if the editor had more controls.
      ASSERT_EQ(ui.NControls(), static_cast<int>(rows.size()));
      for (int i = 0; i < ui.NControls(); ++i)
      {
        IControl* c = ui.GetControl(i);
        const Row& row = rows[static_cast<size_t>(i)];
        // Names the index and the actual rectangle in each failure, since the expected rectangle
        // alone would not tell which control moved.
        SCOPED_TRACE("control " + std::to_string(i) + " at " + Describe(c->GetRECT()));
        EXPECT_EQ(KindOf(c), row.kind);
        EXPECT_TRUE(SameRect(c->GetRECT(), row.rect)) << "expected " << Describe(row.rect);
        EXPECT_EQ(c->GetParamIdx(), row.param);
        EXPECT_EQ(c->GetTag(), row.tag);
        EXPECT_EQ(std::string(c->GetGroup()), row.group);
        if (row.kind == Kind::Text)
        {
          EXPECT_EQ(std::string(static_cast<ITextControl*>(c)->GetStr()), row.text);
        }
      }
      mPlugin->CloseUI();
    }
}

TEST_F(LayoutTest, ShadesShowWhileTheirSlotIsBypassedWithoutARebuild)
{
  // Set before the editor opens, so this shade has to be visible from the layout itself; the other
  // one is switched later while the editor is open.
  mPlugin->GetParam(kHm3aBypass)->Set(1.);
  IGraphics& ui = Open(0, 1);
  // Searches the group anew on each call and returns null when the group is empty, so a rebuilt
  // control would be found under its new address.
  auto shade = [&](const char* group)
  {
    IControl* found = nullptr;
    ui.ForControlInGroup(group, [&](IControl* c) { found = c; });
    return found;
  };
  ASSERT_NE(shade("hm76-shade"), nullptr);
  EXPECT_TRUE(shade("hm76-shade")->IsHidden());
  EXPECT_FALSE(shade("hm3a-shade")->IsHidden()) << "bypassed at layout time";
  // The shade covers the block's controls, so it must let the mouse through for them to stay
  // usable while bypassed.
  EXPECT_TRUE(shade("hm76-shade")->GetIgnoreMouse());
  // Kept only to compare addresses at the end; the same pointer shows that the shade was shown and
  // hidden, not replaced.
  IControl* before = shade("hm76-shade");
  // Goes through the plug-in's host-facing parameter call, unlike the direct Set above, so the
  // open editor has to follow a change that comes from outside.
  ASSERT_EQ(mPlugin->setParamNormalized(kLeftBypass, 1.), Steinberg::kResultOk);
  EXPECT_FALSE(shade("hm76-shade")->IsHidden());
  ASSERT_EQ(mPlugin->setParamNormalized(kHm3aBypass, 0.), Steinberg::kResultOk);
  EXPECT_TRUE(shade("hm3a-shade")->IsHidden());
  EXPECT_FALSE(mPlugin->IsEditorRebuildPending());
  EXPECT_EQ(shade("hm76-shade"), before);
}

TEST_F(LayoutTest, TheRaDeRatioRowShowsTwoFirstAndSetsItsOwnIndex)
{
  IGraphics& ui = Open(0, 1);
  // x is the block's left edge 113, plus 24 to the button row, plus 22 into the first button: 159.
  // y 177 is the middle of the row, which spans 164 to 190.
  ui.OnMouseDown(113 + 24 + 22, 177, iplug::igraphics::IMouseMod(true)); // the first button, "2"
  ui.OnMouseUp(113 + 24 + 22, 177, iplug::igraphics::IMouseMod(true));
  EXPECT_EQ(mPlugin->GetParam(kHmDsRatio)->Int(), kHmDsRatio2);
  // Buttons follow each other at steps of 50, so the same spot in the second one is at 209.
  ui.OnMouseDown(113 + 24 + 50 + 22, 177, iplug::igraphics::IMouseMod(true)); // the second, "4"
  ui.OnMouseUp(113 + 24 + 50 + 22, 177, iplug::igraphics::IMouseMod(true));
  EXPECT_EQ(mPlugin->GetParam(kHmDsRatio)->Int(), kHmDsRatio4);
}

TEST_F(LayoutTest, ALogoThatCannotBeDrawnGivesWayToTheProductName)
{
  // One text that is not SVG at all, one image without width, one without height, and one whose
  // width of 1e39 is beyond the largest float, about 3.4e38.
  const std::string bad[] = {
      "not an image",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="64"/>)",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="0"/>)",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e39" height="64"/>)",
  };
  for (const std::string& svg : bad)
  {
    SCOPED_TRACE(svg);
    IGraphics& ui = Open(0, 0);
    // Taken before the replacement, so that the real logo can be registered again at the end of
    // each round.
    const IResource embedded = FindResource(kLogoResource);
    ASSERT_TRUE(embedded);
    RegisterResource(kLogoResource, svg.data(), svg.size()); // replaces the embedded one for the next layout
    // Runs the layout again in the open editor, because the first layout in Open already used the
    // embedded logo. Controls are removed first, or the new ones would be added behind the old and
    // the count from the end would still hold while the editor held two layouts.
    ui.RemoveAllControls();
    mPlugin->mLayoutFunc(&ui);
    // The logo, the status text and the grip are the last three controls, so the logo's place is
    // counted from the end, whatever the number of controls before it.
    IControl* logo = ui.GetControl(ui.NControls() - 3);
    // Has to hold before the cast below, which is valid only for a text control.
    ASSERT_EQ(KindOf(logo), Kind::Text);
    EXPECT_TRUE(SameRect(logo->GetRECT(), IRECT(28, 474, 300, 492)));
    EXPECT_EQ(std::string(static_cast<ITextControl*>(logo)->GetStr()), "SKELVANE");
    mPlugin->CloseUI();
    // Restores the embedded logo, so the next round starts from a normal layout.
    RegisterResource(kLogoResource, embedded.data, embedded.size);
  }
}
} // namespace

namespace
{
// Where the pictures go: $IGRAPHICS_SNAPSHOT_DIR when set (to look at them), else nowhere.
void KeepPicture(const IGraphics& ui, const std::string& name)
{
  // Without the variable nothing is written; with it, a picture that cannot be written fails the
  // test.
  if (const char* dir = std::getenv("IGRAPHICS_SNAPSHOT_DIR"))
  {
    EXPECT_TRUE(ui.WritePNG((std::filesystem::path(dir) / (name + ".png")).c_str()));
  }
}

IColor At(const IGraphics& ui, float x, float y)
{
  // Layout units become pixels by the total scale, and the cast drops the fraction. At scale 1.5
  // the point (112.5, 200) is pixel (168, 300), inside the divider, which starts at pixel 168.
  const float s = ui.GetTotalScale();
  return ui.GetPixel(static_cast<int>(x * s), static_cast<int>(y * s));
}

::testing::AssertionResult Near(const IColor& a, const IColor& b, int tol = 2)
{
  // Alpha is not compared, only the three colour channels.
  if (std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol && std::abs(a.B - b.B) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.R << "," << a.G << "," << a.B << ") vs (" << b.R << "," << b.G << "," << b.B << ")";
}

// c seen through a layer of colour over at alpha a (0..255).
int Over(int c, int over, int a)
{
  // Worked example: 20 under 250 at alpha 18 is (20 * 237 + 250 * 18) / 255 = 36.2, rounded to 36,
  // the divider's grey on the card.
  return static_cast<int>(std::lround((c * (255 - a) + over * a) / 255.));
}

TEST_F(LayoutTest, DrawsAtEveryScaleInTheDesignsColours)
{
  for (float scale : {0.75f, 1.f, 1.5f, 2.f})
    for (int order : {0, 1})
      for (int leftModel : {0, 1})
      {
        const std::string name = "layout-order" + std::to_string(order) + "-model" +
                                 std::to_string(leftModel) + "-x" +
                                 std::to_string(static_cast<int>(scale * 100));
        SCOPED_TRACE(name);
        mPlugin->GetParam(kLeftBypass)->Set(order == 1 ? 1. : 0.); // one picture of each order with a shade
        IGraphics& ui = Open(order, leftModel, scale);
        EXPECT_FLOAT_EQ(ui.GetDrawScale(), scale);
        mPlugin->OnIdle();
        ui.DrawFrame();
        KeepPicture(ui, name);
        EXPECT_TRUE(graphics_test::SameAsCairoAlone(ui)) << "the frame's own fills are Cairo's pixels";
        const float x0 = order == 1 ? 326.f : 113.f;
        // Left of the card, which starts at x = 14, so only the background is there. The next
        // point lies on the card, left of the input meter and below the INPUT value box. Both are
        // opaque fills and are compared exactly.
        EXPECT_EQ(At(ui, 5, 300), IColor(255, 10, 10, 10));  // background
        EXPECT_EQ(At(ui, 20, 445), IColor(255, 20, 20, 20)); // card
        // At 0.75 a line one unit wide covers less than a pixel, so no pixel is sure to have its
        // full colour.
        if (scale >= 1.f)
        {
          EXPECT_TRUE(Near(At(ui, 112.5f, 200),
                           IColor(255, Over(20, 250, 18), Over(20, 250, 18), Over(20, 250, 18))));
          EXPECT_TRUE(Near(At(ui, 601.5f, 62), IColor(255, 21, 232, 121)))
              << "the accent dot of the lit pill";
        }
        // The selected ratio button's accent fill, dimmed by the shade while the slot is bypassed.
        const IColor fill(255, Over(20, 21, 56), Over(20, 232, 56), Over(20, 121, 56));
        // The selected button is the first for left model 0 and the third for left model 1, two
        // steps of 50 further right. The expected fill works out as (20, 67, 42).
        const IColor button = At(ui, x0 + 24 + 22 + (leftModel == 1 ? 100 : 0), 170); // "4" or "6"
        // The shade lays the card's grey of 20 over the fill at alpha 173, which pulls (20, 67,
        // 42) down to (20, 35, 27).
        const IColor shaded(255, Over(fill.R, 20, 173), Over(fill.G, 20, 173), Over(fill.B, 20, 173));
        EXPECT_TRUE(Near(button, order == 1 ? shaded : fill));
        mPlugin->CloseUI();
        // Emptied after closing, so that nothing kept there from this round reaches the next one.
        mPlugin->mClosedEditor = {};
      }
}
// While the meters move, each frame redraws only their changed parts, with the frame's own fills and
// kept text masks: after every frame the image is what Cairo alone draws of the whole editor.
TEST_F(LayoutTest, FramesOfMovingMetersAreCairosPixels)
{
  for (float scale : {0.75f, 1.f, 1.5f, 2.f})
    for (int order : {0, 1})
      for (int leftModel : {0, 1})
      {
        SCOPED_TRACE("scale " + std::to_string(scale) + ", order " + std::to_string(order) + ", left model " +
                     std::to_string(leftModel));
        IGraphics& ui = Open(order, leftModel, scale);
        mPlugin->OnIdle();
        ui.DrawFrame();
        // Read once and then advanced by hand, so the meters' movement depends on the frame number
        // and not on how fast the test runs.
        auto now = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 10; ++frame)
        {
          // 7 and 10 have no common factor, so ten frames visit the steps 0, 7, 4, 1, 8, 5, 2, 9,
          // 6, 3 once each. The level jumps up and down between 0.05 and 0.923 instead of
          // creeping, which makes both growing and shrinking bars redraw.
          const float level = 0.05f + 0.097f * static_cast<float>((frame * 7) % 10);
          for (int tag : {kCtrlTagInputMeter, kCtrlTagOutputMeter})
          {
            iplug::ISenderData<1> d;
            // Peak first, then average: at frame 1 the level is 0.729 and the average about 0.437,
            // so the marker stands apart from the bar.
            d.vals[0] = {level, 0.6f * level};
            ui.GetControlWithTag(tag)->OnMsgFromDelegate(iplug::kUpdateMessage, sizeof(d), &d);
          }
          now += std::chrono::milliseconds(20);
          // Frames 3 and 7 ask for no reduction, the others for up to about 16.6 dB, so the meters
          // are driven in both directions.
          for (int tag : {kCtrlTagGrLeft, kCtrlTagGrHm3a})
            MoveGainReductionMeter(*static_cast<GainReductionMeterControl*>(ui.GetControlWithTag(tag)),
                                   frame % 4 == 3 ? 0.f : 18.f * level, now);
          ui.DrawFrame();
          // Checked after each frame, not just at the end, since a later frame could paint over a
          // wrong pixel. The first bad frame ends the test.
          ASSERT_TRUE(graphics_test::SameAsCairoAlone(ui)) << "frame " << frame;
        }
        KeepPicture(ui, "meters-order" + std::to_string(order) + "-model" + std::to_string(leftModel) + "-x" +
                            std::to_string(static_cast<int>(scale * 100)));
        mPlugin->CloseUI();
        mPlugin->mClosedEditor = {};
      }
}

TEST_F(LayoutTest, ThePresetBarReachesThePresetsAndOpensTheSettingsMenu)
{
  IGraphics& ui = Open(0, 0);
  // Index 6 is the preset bar's row in ExpectedRows, before any row that depends on the order or
  // the model.
  auto* bar = dynamic_cast<hollowmere::controls::PresetBarControl*>(ui.GetControl(6));
  ASSERT_NE(bar, nullptr);
  const std::vector<IRECT> zones = bar->GetZoneRects();
  const auto press = [&](const IRECT& r)
  {
    // Moves the pointer onto the zone before pressing, as a real mouse would, then clicks its
    // centre.
    ui.OnMouseOver(r.MW(), r.MH(), {});
    ui.OnMouseDown(r.MW(), r.MH(), IMouseMod(true));
    ui.OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
  };
  press(zones[2]); // next: the first entry, the factory preset
  EXPECT_EQ(mPlugin->CurrentPresetName(), "Live vocals");
  EXPECT_TRUE(mPlugin->CurrentPresetIsFactory());
  press(zones[6]);
  // Must hold before the rectangle of a menu item is asked for.
  ASSERT_TRUE(ui.IsPopupMenuOpen());
  EXPECT_GE(ui.GetPopupMenuItemRect(0, 0).T, zones[6].B - 1.f); // the settings menu, under its button
}


// A loud passage with a drum's shape: a decaying tone every 6000 frames over a little noise.
void FillBlock(std::vector<double>& left, std::vector<double>& right, size_t& position)
{
  // The seed depends on the position alone, so the same position gives the same block in each run.
  // The shifts below would stay at zero for ever if they started there; with positions that are
  // multiples of 64 the product is even, so adding 1 keeps the seed odd and never zero.
  uint32_t noise = static_cast<uint32_t>(position) * 2654435761u + 1u;
  for (size_t i = 0; i < left.size(); ++i, ++position)
  {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    // Seconds since the last hit at 48 kHz: 6000 frames are 0.125 s, so eight hits a second.
    const double t = static_cast<double>(position % 6000) / 48000.;
    const double hit = std::exp(-t / 0.04) * std::sin(2. * 3.14159265358979 * 90. * t);
    // The noise, divided by 2 to the power 31 and less 1, lies between -1 and 1, so the sum stays
    // within 0.95 and below full scale. Both channels get the same sample.
    left[i] = right[i] = 0.9 * hit + 0.05 * (static_cast<double>(noise) / 2147483648. - 1.);
  }
}

// The frames drawn while audio plays redraw only what changed; what they leave on screen is what a
// full redraw of the same state draws.
TEST_F(LayoutTest, FramesWhileAudioPlaysLeaveWhatAFullRedrawDraws)
{
  mPlugin->GetParam(kDrive)->Set(12.); // the gain-reduction meters move too
  mPlugin->GetParam(kPeakReduction)->Set(6.);
  for (float scale : {0.75f, 1.f, 1.5f, 2.f})
  {
    SCOPED_TRACE(scale);
    IGraphics& ui = Open(0, 0, scale);
    // The rate and block size are set before OnReset so that the reset works with them. They match
    // the 48000 in FillBlock and the 64 frames of the buffers below.
    mPlugin->SetSampleRateAndBlockSize(48000., 64);
    mPlugin->OnReset();
    mPlugin->OnIdle();
    ui.DrawFrame();
    std::vector<double> left(64), right(64), outLeft(64), outRight(64);
    double* in[] = {left.data(), right.data()};
    double* out[] = {outLeft.data(), outRight.data()};
    // Starts over for each scale, so each one is fed the same audio.
    size_t position = 0;
    // Each tick plays 15 blocks of 64 frames, which is 960 frames or 20 ms; 60 ticks make 1.2 s
    // and reach into the tenth hit.
    for (int tick = 0; tick < 60; ++tick)
    {
      for (int block = 0; block < 15; ++block)
      {
        FillBlock(left, right, position);
        mPlugin->ProcessBuffers(in, 2, out, 2, 64);
      }
      // The idle call comes between audio and drawing so that the new meter readings reach the
      // controls before the frame is drawn.
      mPlugin->OnIdle();
      ui.DrawFrame();
    }
    const int w = ui.WindowWidthPixels(), h = ui.WindowHeightPixels();
    // Copied out before the full redraw, which overwrites the same image. Pixels are stored row by
    // row, so (x, y) is found at y * w + x.
    std::vector<IColor> partial;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        partial.push_back(ui.GetPixel(x, y));
    KeepPicture(ui, "playing-partial-x" + std::to_string(static_cast<int>(scale * 100)));
    // No audio and no idle call happen between the two pictures, so the state is the same and any
    // difference comes from what the partial frames left behind.
    ui.SetAllControlsDirty();
    ui.DrawFrame();
    KeepPicture(ui, "playing-full-x" + std::to_string(static_cast<int>(scale * 100)));
    int differ = 0;
    // The counter rises only when the pixels differ, because the comparison is evaluated first.
    // Only the first difference is reported with its place, which keeps a badly wrong frame from
    // flooding the log; the total is checked below.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!(partial[static_cast<size_t>(y * w + x)] == ui.GetPixel(x, y)) && differ++ == 0)
          ADD_FAILURE() << "first difference at pixel (" << x << ", " << y << ")";
    EXPECT_EQ(differ, 0) << "pixels that differ";
    mPlugin->CloseUI();
    mPlugin->mClosedEditor = {};
  }
}

} // namespace
