#pragma once
// An editor with parameters shaped like the plug-in's (a dB knob, a percentage, a switch, choices),
// the layout's text styles, and helpers to draw, press and look at the parameter controls.
#include <algorithm>
#include <cmath>
#include <string>

#include "GraphicsTestSupport.h"

namespace controls_test
{
using namespace graphics_test;
using Calls = std::vector<std::string>;

enum TestParam
{
  kInput = 0, // -18..18 dB, step 0.1, shown with a sign
  kMix,       // 0..100 %
  kBypass,    // switch
  kRatio,     // "4" "8" "12" "20" "All"
  kDsRatio,   // "4" "6" "10" "Nuke" "2"
  kModel,     // "DI-76" "RA-DE"
  kOrder,     // two choices
  kNumTestParams
};

inline constexpr IColor kBackground(255, 10, 10, 10);
inline constexpr IColor kAccent(255, 0, 184, 255);
inline constexpr IColor kPrimary(255, 250, 250, 250);

inline const IText kButtonStyle(11.5f, kPrimary, "Roboto-Regular", EAlign::Center);
inline const IText kKnobValueStyle(12.5f, IColor(107, 250, 250, 250), "Roboto-Regular", EAlign::Center);
inline const IText kBlockTitleStyle(19.f, kPrimary, "RobotoCondensed-Bold", EAlign::Near);
inline const IText kModelSeparatorStyle(19.f, IColor(51, 250, 250, 250), "Roboto-Regular", EAlign::Near);

class ParamDelegate : public TestDelegate
{
public:
  ParamDelegate() : TestDelegate(kNumTestParams)
  {
    GetParam(kInput)->InitDouble("Input", 0., -18., 18., 0.1, "dB", IParam::kFlagSignDisplay);
    GetParam(kMix)->InitPercentage("Mix", 100.);
    GetParam(kBypass)->InitBool("Bypass", false);
    GetParam(kRatio)->InitEnum("Ratio", 0, {"4", "8", "12", "20", "All"});
    GetParam(kDsRatio)->InitEnum("RA-DE Ratio", 1, {"4", "6", "10", "Nuke", "2"});
    GetParam(kModel)->InitEnum("Left Model", 0, {"DI-76", "RA-DE"});
    GetParam(kOrder)->InitEnum("Order", 0, {"DI-76 > ZI-3R", "ZI-3R > DI-76"});
  }
  double Plain(int p)
  {
    const IParam* param = GetParam(p);
    return param ? param->Value() : std::nan("");
  }
};

// An editor of the given design size at a draw scale, with the fonts, the background and mouse-over on.
struct ControlsEditor
{
  ParamDelegate dlg;
  IGraphics g;

  ControlsEditor(int width, int height, float scale = 1.f) : g(dlg, width, height, 60, scale)
  {
    LoadRoboto(g);
    g.AttachPanelBackground(kBackground);
    g.EnableMouseOver(true);
  }
  template <class C> C* Attach(C* control)
  {
    g.AttachControl(control);
    // Controls start at their parameter's value, as the framework sets them after a layout.
    for (int i = 0; i < control->NVals(); ++i)
      if (const IParam* p = control->GetParam(i))
        control->SetValueFromDelegate(p->GetNormalized(), i);
    return control;
  }
  // Sets a parameter as the host would, so that its controls show it.
  void HostSets(int param, double plain)
  {
    IParam* p = dlg.GetParam(param);
    ASSERT_NE(p, nullptr);
    p->Set(plain);
    g.SetParamValueFromDelegate(param, p->GetNormalized());
  }
  void Frame()
  {
    g.SetAllControlsDirty();
    g.Draw(IRECT(0.f, 0.f, static_cast<float>(g.Width()), static_cast<float>(g.Height())));
  }
  void Shot(const std::string& name)
  {
    Frame();
    EXPECT_TRUE(Snapshot(g, name + "@" + std::to_string(static_cast<int>(g.GetDrawScale())) + "x"));
  }
  // A left press and release at a design point.
  void Press(float x, float y, const IMouseMod& mod = IMouseMod(true))
  {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  // The same through the window entry points, in physical pixels.
  void PressPixels(float x, float y, uint32_t timeMs, int button = 1)
  {
    const float s = g.GetTotalScale();
    g.OnWindowMotion(x * s, y * s, {});
    g.OnWindowButtonPress(x * s, y * s, button, {}, timeMs);
    g.OnWindowButtonRelease(x * s, y * s, button, {});
  }
};

inline int Brightness(const IColor& c)
{
  return std::max({c.R, c.G, c.B});
}

// The brightest pixel in a design rectangle (text and strokes are found by their brightest pixel).
inline int BrightestIn(const IGraphics& g, const IRECT& r)
{
  const float s = g.GetTotalScale();
  int best = 0;
  for (int py = static_cast<int>(r.T * s); py < static_cast<int>(r.B * s); ++py)
    for (int px = static_cast<int>(r.L * s); px < static_cast<int>(r.R * s); ++px)
      best = std::max(best, Brightness(g.GetPixel(px, py)));
  return best;
}

// Columns of a design rectangle whose brightest pixel exceeds the threshold: the width of a text in it.
inline int LitColumns(const IGraphics& g, const IRECT& r, int threshold)
{
  const float s = g.GetTotalScale();
  int columns = 0;
  for (int px = static_cast<int>(r.L * s); px < static_cast<int>(r.R * s); ++px)
    for (int py = static_cast<int>(r.T * s); py < static_cast<int>(r.B * s); ++py)
      if (Brightness(g.GetPixel(px, py)) > threshold)
      {
        ++columns;
        break;
      }
  return columns;
}

// A colour at alpha a (0..255) laid over the editor's background, as Cairo composites it.
inline IColor Over(const IColor& c, int a = -1)
{
  const int alpha = a < 0 ? c.A : a;
  const auto mix = [alpha](int top, int bottom) { return bottom + (top - bottom) * alpha / 255; };
  return IColor(255, mix(c.R, kBackground.R), mix(c.G, kBackground.G), mix(c.B, kBackground.B));
}
} // namespace controls_test
