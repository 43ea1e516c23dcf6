/*
 * Builds the editor on a fixed canvas 720 units wide: a temporary Layout object makes the text and
 * vector styles from the accent, then attaches the controls section by section. The order and
 * model parameters are read once; they decide where the two blocks stand and which parameters the
 * left one shows, and are handed back to the caller. Attach order matters, since later controls
 * are drawn over earlier ones: panels come before what lies on them, and a block's shade after the
 * controls it dims.
 */
#include "SkelvaneLayout.h"

#include <cmath>
#include <vector>

#include "CornerScaleControl.h"
#include "GainReductionMeterControl.h"
#include "IControls.h"
#include "LevelMeterControl.h"
#include "ModelSwitchControl.h"
#include "PillToggleControl.h"
#include "RatioButtonsControl.h"
#include "RingKnobControl.h"
#include "SkelvaneIds.h"
#include "SkelvaneResources.h"
#include "SwapOrderControl.h"
#include "UpdatePillControl.h"
#include "ValueEntryControl.h"

namespace skelvane
{
using namespace iplug::igraphics;

namespace
{
// Run loads the fonts under these IDs and the text styles find them by the same strings, so both
// sides must use the same constants.
constexpr const char* kRegularFont = "Roboto-Regular";
constexpr const char* kCondensedBoldFont = "RobotoCondensed-Bold";
constexpr const char* kProductTitle = "SKELVANE";

// IColor takes alpha first: the knob ring is near-white at 36 of 255, about 14 percent, and the
// shade is the card colour at 173 of 255, so a bypassed block fades into its card.
constexpr IColor kBackgroundColor(255, 10, 10, 10);
constexpr IColor kCardColor(255, 20, 20, 20);
constexpr IColor kKnobRingColor(36, 250, 250, 250);
constexpr IColor kDividerColor(18, 250, 250, 250);
constexpr IColor kShadeColor(173, 20, 20, 20);
constexpr IColor kValueHoverColor(255, 250, 250, 250);
constexpr IColor kPrimaryText(255, 250, 250, 250);
constexpr IColor kSecondaryText(107, 250, 250, 250);
constexpr IColor kTertiaryText(77, 250, 250, 250);
constexpr IColor kSeparatorText(51, 250, 250, 250);
constexpr IColor kUpdatePillFill(255, 252, 120, 92);
constexpr IColor kUpdatePillHoverFill(255, 253, 146, 124);
constexpr IColor kUpdatePillText(255, 10, 10, 10);

struct Styles
{
  IText title, blockTitle, modelSeparator, modeName, modeSeparator, button, blockPill, presetBar, caption,
      knobLabel, knobValue, readout, grScale, levelScale, status, logoText;
  IVStyle knob, meter;
};

IText Text(const char* font, float size, const IColor& color, EAlign align = EAlign::Center)
{
  return IText(size, color, font, align, EVAlign::Middle);
}

hollowmere::controls::PresetBarStyle PresetBarStyleFor(const IText& text)
{
  hollowmere::controls::PresetBarStyle style;
  style.nameFill = IColor(255, 20, 20, 20);
  style.nameBorder = IColor(77, 250, 250, 250);
  style.text = IColor(255, 250, 250, 250);
  style.dimText = IColor(107, 250, 250, 250);
  style.hover = IColor(20, 250, 250, 250);
  style.warn = IColor(255, 255, 157, 46);
  style.textStyle = text;
  style.scale = 1.f;
  style.caption = "";
  style.background = IColor(255, 17, 17, 17);
  style.divider = IColor(26, 250, 250, 250);
  style.leftInset = 28.f;
  style.rightInset = 24.f;
  return style;
}

Styles MakeStyles(const IColor& accent)
{
  Styles s;
  s.title = Text(kCondensedBoldFont, 25.f, kPrimaryText, EAlign::Near);
  s.blockTitle = Text(kCondensedBoldFont, 19.f, kPrimaryText, EAlign::Near);
  s.modelSeparator = Text(kRegularFont, 19.f, kSeparatorText, EAlign::Near);
  s.modeName = Text(kCondensedBoldFont, 13.f, kPrimaryText, EAlign::Near);
  s.modeSeparator = Text(kRegularFont, 13.f, kSeparatorText, EAlign::Near);
  s.button = Text(kRegularFont, 11.5f, kPrimaryText);
  s.blockPill = Text(kRegularFont, 11.f, kPrimaryText);
  s.presetBar = IText(11.f, kPrimaryText, kRegularFont, EAlign::Center, EVAlign::Middle, 0.f,
                      IColor(255, 30, 30, 30), IColor(255, 250, 250, 250));
  s.caption = Text(kRegularFont, 12.f, kSecondaryText);
  s.knobLabel = Text(kRegularFont, 13.5f, kPrimaryText);
  s.knobValue = Text(kRegularFont, 12.5f, kSecondaryText);
  s.readout = Text(kRegularFont, 12.f, kPrimaryText);
  s.grScale = Text(kRegularFont, 10.f, kTertiaryText);
  s.levelScale = Text(kRegularFont, 10.f, kTertiaryText, EAlign::Near);
  s.status = Text(kRegularFont, 12.f, kTertiaryText, EAlign::Far);
  s.logoText = Text(kCondensedBoldFont, 15.f, kSecondaryText, EAlign::Near);
  // The knob's own label and value are off because AddKnob attaches separate controls for them.
  // RingKnobControl sets the widget fraction again itself, so changing 0.92 here alone does not
  // reach the knobs.
  s.knob = DEFAULT_STYLE.WithHideCursor(false)
               .WithShowLabel(false)
               .WithShowValue(false)
               .WithDrawFrame(false)
               .WithDrawShadows(false)
               .WithWidgetFrac(0.92f)
               .WithColor(kBG, COLOR_TRANSPARENT)
               .WithColor(kFG, IColor(255, 19, 19, 19))
               .WithColor(kPR, IColor(255, 34, 34, 34))
               .WithColor(kFR, kPrimaryText)
               .WithColor(kX1, accent);
  s.meter = DEFAULT_STYLE.WithShowLabel(false)
                .WithShowValue(false)
                .WithDrawFrame(false)
                .WithDrawShadows(false)
                .WithColor(kBG, COLOR_TRANSPARENT)
                .WithColor(kFG, accent)
                .WithColor(kFR, kPrimaryText)
                .WithColor(kHL, IColor(18, 250, 250, 250));
  return s;
}

// Where the two blocks stand for an Order value: the left block (300 wide) at x0, the ZI-3R block
// (212 wide) at x1, the middle divider and the swap button at cx.
struct BlockPlaces
{
  float x0, x1, cx;
};

// The blocks and the middle divider, 1 wide, fill the space from 113 to 626 without gaps. In the
// first order 113 + 300 = 413 is the divider and the ZI-3R block runs from 414 to 626; swapped,
// 113 + 212 = 325 is the divider and the left block runs from 326 to 626. A new block width must
// be carried through both rows. An unknown order value gives the first order.
BlockPlaces PlacesFor(int order)
{
  if (order == kOrderHm3aFirst)
    return {326.f, 113.f, 325.f};
  return {113.f, 414.f, 413.f};
}

// The parameters of the left block by model.
struct LeftBlock
{
  const char* name;
  int ratio, drive, attack, release;
  std::vector<RatioButton> buttons;
};

// The RA-DE row shows "2" first although its index is the last, 4, so its buttons name their
// indexes: a press on "2" sets 4 / 4 = 1. The DI-76 row stands in the order of ERatio and can use
// -1. An unknown model value gives DI-76.
LeftBlock LeftBlockFor(int leftModel)
{
  if (leftModel == kLeftModelHmDs)
    return {"RA-DE",
            kHmDsRatio,
            kHmDsDrive,
            kHmDsAttack,
            kHmDsRelease,
            {{"2", 44.f, kHmDsRatio2},
             {"4", 44.f, kHmDsRatio4},
             {"6", 44.f, kHmDsRatio6},
             {"10", 44.f, kHmDsRatio10},
             {"NUKE", 44.f, kHmDsRatioNuke}}};
  // clang-format off
  return {"DI-76", kRatio, kDrive, kAttack, kRelease,
          {{"4", 44.f, -1}, {"8", 44.f, -1}, {"12", 44.f, -1}, {"20", 44.f, -1}, {"ALL", 44.f, -1}}};
  // clang-format on
}

// A missing parameter counts as 0, which gives the DI-76 model, placed first.
int ParamInt(const IGraphics& g, int param)
{
  const iplug::IParam* p = g.GetDelegate()->GetParam(param);
  return p ? p->Int() : 0;
}

// The layout's local functions: they capture the graphics and the styles of this layout. Their y
// values lie 32 units above the final places.
class Layout
{
public:
  Layout(IGraphics& graphics, const LayoutInputs& inputs)
      : g(graphics), in(inputs), s(MakeStyles(inputs.accent)), accent(inputs.accent)
  {
  }

  LaidOutBlocks Run();

private:
  void AttachHeader();
  void AttachInputColumn();
  void AttachLeftBlock(const BlockPlaces& at, int leftModel);
  void AttachHm3aBlock(const BlockPlaces& at);
  void AttachMiddle(const BlockPlaces& at, int leftModel);
  void AttachOutputColumn();
  void AttachFooter();
  void AttachLogo();

  void AddLabel(float x, float y, const char* text, const IText& style)
  {
    g.AttachControl(
        new ITextControl(IRECT(x - 60.f, y + 32.f, x + 60.f, y + 47.f), text, style, DEFAULT_BGCOLOR));
  }
  // Makes three controls: the knob, its name and its editable value. y is the knob's centre and
  // labelY the top of its name, both before the shift of 32. With y = 340, d = 52 and labelY = 372
  // the knob spans 346 to 398, the name 404 to 419 and the value 422 to 436.
  void AddKnob(int param, float x, float y, float d, float labelY, const char* label,
               bool centreAnchored = false)
  {
    const float cy = y + 32.f;
    g.AttachControl(new RingKnobControl(IRECT(x - d / 2.f, cy - d / 2.f, x + d / 2.f, cy + d / 2.f), param,
                                        s.knob, centreAnchored, kKnobRingColor));
    AddLabel(x, labelY, label, s.knobLabel);
    g.AttachControl(new ValueEntryControl(IRECT(x - 60.f, labelY + 50.f, x + 60.f, labelY + 64.f), param,
                                          s.knobValue, kValueHoverColor, ParseValueEntryText));
  }
  void AddDivider(float x)
  {
    g.AttachControl(new IPanelControl(IRECT(x, 112.f, x + 1.f, 440.f), kDividerColor));
  }
  // Call this after attaching what the shade is to dim. It ignores the mouse, so the dimmed
  // controls can still be operated.
  void AddShade(float x1, float x2, const char* group, int param)
  {
    IControl* shade =
        g.AttachControl(new IPanelControl(IRECT(x1, 136.f, x2, 456.f), kShadeColor), iplug::kNoTag, group);
    shade->SetIgnoreMouse(true);
    // Sets the first state from the parameter; without this a block that is already bypassed would
    // open with the wrong shading.
    ShowShadeIfBypassed(shade, param);
  }

  IGraphics& g;
  // Kept as a reference, so a Layout must not outlive the inputs it was given.
  const LayoutInputs& in;
  const Styles s;
  const IColor accent;
};

LaidOutBlocks Layout::Run()
{
  RegisterSkelvaneResources();
  g.LoadFont(kRegularFont, "Roboto-Regular.ttf");
  g.LoadFont(kCondensedBoldFont, "RobotoCondensed-Bold.ttf");
  g.SetLayoutOnResize(false);
  g.AttachPanelBackground(kBackgroundColor);
  g.EnableMouseOver(true);
  AttachHeader();
  AttachInputColumn();
  // Read once, so that the places, the left block's content, the swap tooltip and the returned
  // values agree. Nothing here moves the blocks later; another order or model needs a new layout.
  const LaidOutBlocks laidOut{ParamInt(g, kOrder), ParamInt(g, kLeftModel)};
  const BlockPlaces at = PlacesFor(laidOut.order);
  AttachLeftBlock(at, laidOut.leftModel);
  AttachHm3aBlock(at);
  AttachMiddle(at, laidOut.leftModel);
  AttachOutputColumn();
  AttachFooter();
  return laidOut;
}

// Rows 1 to 6: the card, the title, the global bypass, the settings menu, the update pill, the preset bar.
void Layout::AttachHeader()
{
  g.AttachControl(new IPanelControl(IRECT(14, 96, 706, 456), kCardColor));
  g.AttachControl(new ITextControl(kTitleRect, in.title.empty() ? kProductTitle : in.title.c_str(), s.title,
                                   DEFAULT_BGCOLOR),
                  kCtrlTagTitle);
  g.AttachControl(new PillToggleControl(IRECT(590, 47, 696, 77), kBypass, "ACTIVE", "BYPASSED", s.button, 1.f,
                                        accent, true));
  // The update pill (row 5) is made here, before the menu whose last two hooks it serves.
  auto* pill = new hollowmere::controls::UpdatePillControl(
      IRECT(420, 47, 580, 77), {kUpdatePillFill, kUpdatePillHoverFill, kUpdatePillText, s.button},
      in.updateCheck, in.onUpdatePillRectChanged);
  // The inputs are constant, so the hooks are copied before the last two are replaced. The lambdas
  // hold the pill's bare pointer, which works because the pill and the menu are attached to the
  // same graphics and owned by it.
  SettingsMenuCallbacks settings = in.settings;
  settings.appendUpdateItems = [pill](IPopupMenu& menu) { pill->AddUpdateMenuItems(menu); };
  settings.onUpdateItem = [pill](int index) { pill->OnUpdateMenuSelection(index); };
  auto* menu = static_cast<SettingsMenuControl*>(
      g.AttachControl(new SettingsMenuControl(std::move(settings), in.versionText)));
  g.AttachControl(pill);
  g.AttachControl(new hollowmere::controls::PresetBarControl(IRECT(0, 0, 720, 32), PresetBarStyleFor(s.presetBar),
                                                             in.presetBar, OpenSettingsMenuAction(menu)));
}

// Rows 7 to 10: the input column.
void Layout::AttachInputColumn()
{
  AddLabel(62, 78, "IN", s.caption);
  g.AttachControl(new LevelMeterControl(IRECT(22, 132, 82, 328), s.meter, 16.f, 14.f, s.readout, s.levelScale,
                                        -60.f, 0.f, 1),
                  kCtrlTagInputMeter);
  AddKnob(kInput, 62, 340, 52, 372, "INPUT", true);
  AddDivider(112);
}

// Rows 11 to 20: the left block, DI-76 or RA-DE.
void Layout::AttachLeftBlock(const BlockPlaces& at, int leftModel)
{
  const float x0 = at.x0;
  const bool hmDs = leftModel == kLeftModelHmDs;
  LeftBlock block = LeftBlockFor(leftModel);
  g.AttachControl(new ModelSwitchControl(IRECT(x0 + 24, 108, x0 + 200, 134), kLeftModel, "DI-76", "RA-DE",
                                         s.blockTitle, s.modelSeparator, 6.f));
  AddLabel(x0 + 37, 116, "RATIO", s.caption);
  // Five buttons of 44 and four gaps of 6 make 244, the width from 24 to 268; a sixth button or a
  // wider one would run past this rectangle.
  g.AttachControl(new RatioButtonsControl(IRECT(x0 + 24, 164, x0 + 268, 190), block.ratio,
                                          std::move(block.buttons), s.button, accent, 6.f));
  AddKnob(block.drive, x0 + 58, 232, 64, 272, "DRIVE");
  AddKnob(block.attack, x0 + 150, 232, 64, 272, "ATTACK");
  AddKnob(block.release, x0 + 242, 232, 64, 272, "RELEASE");
  if (hmDs)
  {
    // RA-DE alone has these three switches. Each is 78 wide and they start 87 apart, so the gaps
    // are 9 and the last one ends at x0 + 276.
    const int stages[3] = {kHmDsDistortion, kHmDsSaturation, kHmDsWarmth};
    const char* names[3] = {"DIST", "SAT", "WARMTH"};
    for (int i = 0; i < 3; ++i)
      g.AttachControl(new PillToggleControl(IRECT(x0 + 24 + 87 * i, 344, x0 + 102 + 87 * i, 368), stages[i],
                                            names[i], names[i], s.blockPill, 1.f, accent, false));
  }
  // RA-DE needs the room from 344 to 368 for its switches, so its meter sits 22 lower and ends at
  // 438; the DI-76 meter is level with that of the ZI-3R block.
  const float grTop = hmDs ? 384.f : 362.f;
  g.AttachControl(new GainReductionMeterControl(IRECT(x0 + 14, grTop, x0 + 286, grTop + 54),
                                                IRECT(x0 + 24, grTop + 24, x0 + 276, grTop + 36), s.caption,
                                                s.readout, s.grScale),
                  kCtrlTagGrLeft);
  // Both models share one shade group and one bypass parameter. The bypass pill ends at 134, above
  // the shade's top at 136, so it keeps its full brightness.
  AddShade(x0, x0 + 300, kHm76ShadeGroup, kLeftBypass);
  g.AttachControl(new PillToggleControl(IRECT(x0 + 194, 110, x0 + 280, 134), kLeftBypass, "ACTIVE",
                                        "BYPASSED", s.blockPill, 1.f, accent, true));
}

// Rows 21 to 26: the ZI-3R block.
void Layout::AttachHm3aBlock(const BlockPlaces& at)
{
  const float x1 = at.x1;
  g.AttachControl(
      new ITextControl(IRECT(x1 + 22, 108, x1 + 150, 134), "ZI-3R", s.blockTitle, DEFAULT_BGCOLOR));
  g.AttachControl(new ModelSwitchControl(IRECT(x1 + 22, 138, x1 + 150, 156), kHm3aMode, "COMP", "LIMIT",
                                         s.modeName, s.modeSeparator, 5.f));
  AddKnob(kPeakReduction, x1 + 106, 218, 92, 272, "PEAK REDUCTION");
  g.AttachControl(new GainReductionMeterControl(IRECT(x1 + 12, 362, x1 + 200, 416),
                                                IRECT(x1 + 22, 386, x1 + 190, 398), s.caption, s.readout,
                                                s.grScale),
                  kCtrlTagGrHm3a);
  // The shade also dims the COMP and LIMIT switch, which starts at 138, but not the title row.
  AddShade(x1, x1 + 212, kHm3aShadeGroup, kHm3aBypass);
  g.AttachControl(new PillToggleControl(IRECT(x1 + 108, 110, x1 + 194, 134), kHm3aBypass, "ACTIVE",
                                        "BYPASSED", s.blockPill, 1.f, accent, true));
}

// Rows 27 and 28: the middle divider and the swap button.
void Layout::AttachMiddle(const BlockPlaces& at, int leftModel)
{
  const float cx = at.cx;
  AddDivider(cx);
  // The button is centred on cx + 0.5, the middle of the divider, and attached after it so that it
  // covers the line.
  IControl* swap =
      g.AttachControl(new SwapOrderControl(IRECT(cx - 13.5f, 262, cx + 14.5f, 290), kOrder, accent));
  swap->SetTooltip(leftModel == kLeftModelHmDs ? "Swap the order of RA-DE and ZI-3R"
                                               : "Swap the order of DI-76 and ZI-3R");
}

// Rows 29 to 33: the output column.
void Layout::AttachOutputColumn()
{
  AddDivider(626);
  AddLabel(658, 78, "OUT", s.caption);
  // This meter is 104 high where the input one has 196, which leaves room for the MIX knob, whose
  // top is at 254.
  g.AttachControl(new LevelMeterControl(IRECT(638, 132, 698, 236), s.meter, 16.f, 14.f, s.readout,
                                        s.levelScale, -60.f, 0.f, 2),
                  kCtrlTagOutputMeter);
  AddKnob(kMix, 658, 244, 44, 272, "MIX");
  AddKnob(kOutput, 658, 340, 52, 372, "OUTPUT", true);
}

// Rows 34 to 36: the logo, the status line and the grip.
void Layout::AttachFooter()
{
  AttachLogo();
  g.AttachControl(new ITextControl(IRECT(300, 475, 696, 491), "", s.status, DEFAULT_BGCOLOR), kCtrlTagStatus);
  // Attached last, so no other control of this layout lies over the grip.
  g.AttachControl(new CornerScaleControl(IRECT(706, 494, 718, 506)));
}

// The logo 22 units high at its own aspect; the product name in text when it cannot be drawn.
void Layout::AttachLogo()
{
  const ISVG logo = g.LoadSVG(kLogoResource, "px", 72.f);
  // A logo of 200 by 40 comes out 110 wide. One that failed to load gives 0, and a height of 0
  // gives infinity or NaN; the test below sends each of these to the text.
  const float width = logo.IsValid() ? 22.f * logo.W() / logo.H() : 0.f;
  if (std::isfinite(width) && width > 0.f && width < 720.f) // an absurd aspect cannot be a word mark either
    g.AttachControl(new ISVGControl(IRECT(28, 472, 28 + width, 494), logo));
  else
    g.AttachControl(new ITextControl(IRECT(28, 474, 300, 492), kProductTitle, s.logoText, DEFAULT_BGCOLOR));
}
} // namespace

LaidOutBlocks LayoutEditor(IGraphics& g, const LayoutInputs& in)
{
  return Layout(g, in).Run();
}

// A null shade, a missing delegate and a missing parameter are all allowed: with no parameter to
// ask, the shade is hidden.
void ShowShadeIfBypassed(IControl* shade, int bypassParam)
{
  const iplug::IParam* param =
      shade && shade->GetDelegate() ? shade->GetDelegate()->GetParam(bypassParam) : nullptr;
  if (shade)
    shade->Hide(!(param && param->Value() >= 0.5));
}
} // namespace skelvane
