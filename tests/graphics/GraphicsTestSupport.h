#pragma once
// Shared pieces of the editor tests: a delegate that records what the editor tells the host, the
// fonts registered from Debian's Roboto files, a temporary folder, and snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/LastGlyph.h"
#include "IEditorDelegate.h"
#include "IGraphics.h"
#include "IGraphicsResources.h"
#include "IVStyle.h"

namespace graphics_test
{
using namespace iplug;
using namespace iplug::igraphics;

inline constexpr const char* kRobotoDir = "/usr/share/fonts/truetype/roboto/unhinted/";

// Records the host-facing calls as text: "begin 3", "send 3 0.500", "end 3", "menu 3".
class TestDelegate : public IEditorDelegate
{
public:
  explicit TestDelegate(int nParams = 4) : IEditorDelegate(nParams)
  {
    for (int i = 0; i < nParams; ++i)
    {
      char name[16];
      std::snprintf(name, sizeof(name), "P%d", i);
      GetParam(i)->InitDouble(name, 0., -10., 10., 0.1, "dB");
    }
  }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { Log("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { Log("end " + std::to_string(paramIdx)); }
  void SendParameterValueFromUI(int paramIdx, double normalized) override
  {
    GetParam(paramIdx)->SetNormalized(normalized);
    char text[64];
    std::snprintf(text, sizeof(text), "send %d %.3f", paramIdx, normalized);
    Log(text);
  }
  bool PromptHostContextMenu(int paramIdx, float, float) override
  {
    Log("menu " + std::to_string(paramIdx));
    return true;
  }
  bool EditorResizeFromUI(int w, int h, bool needsPlatformResize) override
  {
    Log("resize " + std::to_string(w) + "x" + std::to_string(h));
    return IEditorDelegate::EditorResizeFromUI(w, h, needsPlatformResize);
  }
  void Log(const std::string& s) { calls.push_back(s); }
  std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
};

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Registers the two Roboto files as the resources "Roboto-Regular.ttf" and "RobotoCondensed-Bold.ttf".
inline void RegisterRobotoResources()
{
  static const std::vector<uint8_t> regular = ReadFile(std::string(kRobotoDir) + "RobotoTTF/Roboto-Regular.ttf");
  static const std::vector<uint8_t> bold = ReadFile(std::string(kRobotoDir) + "RobotoCondensed-Bold.ttf");
  RegisterResource("Roboto-Regular.ttf", regular.data(), regular.size());
  RegisterResource("RobotoCondensed-Bold.ttf", bold.data(), bold.size());
}

inline void LoadRoboto(IGraphics& g)
{
  RegisterRobotoResources();
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  ASSERT_TRUE(g.LoadFont("RobotoCondensed-Bold", "RobotoCondensed-Bold.ttf"));
}

class TempDir
{
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "igraphics-test-XXXXXX").string();
    mPath = mkdtemp(pattern.data());
  }
  ~TempDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

// The first control of type T in the editor, or null.
template <class T> T* FindControl(IGraphics& g)
{
  T* found = nullptr;
  g.ForAllControls([&](IControl* c) { found = found ? found : dynamic_cast<T*>(c); });
  return found;
}

// Writes the editor's image; into $IGRAPHICS_SNAPSHOT_DIR when set (to look at), else into a temporary
// folder that is removed again. Returns whether the PNG could be written.
inline bool Snapshot(const IGraphics& g, const std::string& name)
{
  if (const char* dir = std::getenv("IGRAPHICS_SNAPSHOT_DIR"))
    return g.WritePNG((std::filesystem::path(dir) / (name + ".png")).c_str());
  TempDir tmp;
  return g.WritePNG((tmp.Path() / (name + ".png")).c_str());
}

// The pixel at design point (x, y).
inline IColor PixelAt(const IGraphics& g, float x, float y)
{
  return g.GetPixel(static_cast<int>(x * g.GetTotalScale()), static_cast<int>(y * g.GetTotalScale()));
}

// The last glyph of a text drawn light on dark in the design rectangle r; ink is a red component
// above minRed.
inline skelvane_test::LastGlyph FindLastGlyph(const IGraphics& g, const IRECT& r, int minRed)
{
  const float s = g.GetTotalScale();
  return skelvane_test::FindLastGlyph(static_cast<int>(r.L * s), static_cast<int>(r.T * s),
                                      static_cast<int>(r.R * s), static_cast<int>(r.B * s),
                                      [&](int x, int y) { return g.GetPixel(x, y).R > minRed; });
}

// Colours equal within tol per component (anti-aliasing and rounding).
inline ::testing::AssertionResult Near(const IColor& a, const IColor& b, int tol = 2)
{
  if (std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
      std::abs(a.B - b.B) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.A << "," << a.R << "," << a.G << "," << a.B << ") vs (" << b.A
                                       << "," << b.R << "," << b.G << "," << b.B << ")";
}

// A control that draws a filled rectangle and logs its events.
class ProbeControl : public IControl
{
public:
  ProbeControl(const IRECT& r, const IColor& color, std::vector<std::string>* log, int param = kNoParameter)
    : IControl(r, param), mColor(color), mLog(log)
  {
  }
  void Draw(IGraphics& g) override
  {
    ++draws;
    g.FillRect(mColor, mRECT, &mBlend);
  }
  void OnMouseDown(float x, float y, const IMouseMod& m) override { Log("down", x, y, m); }
  void OnMouseUp(float x, float y, const IMouseMod& m) override { Log("up", x, y, m); }
  void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& m) override
  {
    Log("drag", x, y, m);
    lastDX = dx;
    lastDY = dy;
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& m) override
  {
    Log("dbl", x, y, m);
    IControl::OnMouseDblClick(x, y, m);
  }
  void OnMouseWheel(float x, float y, const IMouseMod& m, float d) override
  {
    Log(d > 0 ? "wheel+" : "wheel-", x, y, m);
  }
  void OnMouseOver(float x, float y, const IMouseMod& m) override
  {
    if (!mMouseIsOver)
      Log("over", x, y, m);
    IControl::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override
  {
    Log("out", 0, 0, {});
    IControl::OnMouseOut();
  }
  void Log(const char* what, float x, float y, const IMouseMod& m)
  {
    if (std::string(what) != "out")
    {
      lastX = x;
      lastY = y;
      lastMod = m;
    }
    if (mLog)
      mLog->push_back(std::string(what) + " " + name);
  }

  std::string name;
  IColor mColor;
  std::vector<std::string>* mLog;
  int draws = 0;
  float lastX = 0, lastY = 0, lastDX = 0, lastDY = 0;
  IMouseMod lastMod;
};

// A knob and nothing around it: no label, value, frame or shadow, the cursor shown, no background.
inline IVStyle BareKnobStyle(const IColor& body)
{
  return DEFAULT_STYLE.WithShowLabel(false)
      .WithShowValue(false)
      .WithDrawFrame(false)
      .WithDrawShadows(false)
      .WithHideCursor(false)
      .WithColor(kBG, COLOR_TRANSPARENT)
      .WithColor(kFG, body);
}
} // namespace graphics_test
