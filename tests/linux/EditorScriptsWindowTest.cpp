// Texts in other scripts in the built bundle's editor on the X server, at draw scales 1 and 2: a track
// name as the title, a user preset's name in the preset bar, its item in the preset menu and the
// save-as entry holding it. Each is drawn once with the text and once with as many characters that no
// font has (each the missing-glyph box): where the text's characters were boxes too, both would give
// the same pixels. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IByteChunk.h"
#include "PresetFile.h"
#include "PresetLibrary.h"
#include "Utf8.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"

#include "../editor/HostTrackFakes.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"

namespace
{
using namespace Steinberg;

constexpr skelvane_test::ClickPauses kPress{40, 0, 150};
constexpr const char* kBox = "\xCD\xB8"; // U+0378, assigned to nothing

// The text with each character but the spaces and Latin letters made a box.
std::string BoxesFor(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size();)
  {
    const size_t start = i;
    const char32_t c = iplug::utf8::Decode(text, i);
    out += c < 0x80 ? text.substr(start, i - start) : std::string(kBox);
  }
  return out;
}

struct Box
{
  int l, t, r, b;
};

int DifferentPixels(cairo_surface_t* a, cairo_surface_t* b, const Box& box)
{
  int n = 0;
  for (int y = box.t; y < box.b; ++y)
    for (int x = box.l; x < box.r; ++x)
      n += vsthost::PixelAt(a, x, y) != vsthost::PixelAt(b, x, y);
  return n;
}

class EditorScripts : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override { SKIP_WITHOUT_DISPLAY(); }
  void Open(float scale)
  {
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
    Reopen(scale, false);
  }
  void Reopen(float scale, bool again)
  {
    if (again)
    {
      mEditor.reset();
      ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }
    if (scale != 1.f)
    {
      ASSERT_EQ(mEditor->setContentScale(scale), kResultTrue);
    }
    Run(150);
  }
  void Close()
  {
    mEditor.reset();
    mPlugin.reset();
    mModule.reset();
  }
  void Press(float x, float y, float scale)
  {
    Click(static_cast<int>(x * scale), static_cast<int>(y * scale), 1, kPress);
  }
  // The editor with the host's track named so.
  vsthost::Surface Title(const std::string& name, float scale, const char* keepAs)
  {
    Open(scale);
    skelvane_test::ChannelContext context(name, 1);
    FUnknownPtr<Vst::ChannelContext::IInfoListener> listener(mPlugin->controller());
    EXPECT_TRUE(listener);
    if (listener)
    {
      EXPECT_EQ(listener->setChannelContextInfos(&context), kResultTrue);
    }
    Run(300); // the idle tick takes the name
    vsthost::Surface shot = Screenshot(keepAs);
    Close();
    return shot;
  }
  struct PresetShots
  {
    vsthost::Surface bar, menu, entry;
  };
  // The editor with a user preset of this name loaded, its preset menu open, and its save-as entry.
  PresetShots Preset(const std::string& name, float scale, const std::string& keepAs)
  {
    std::filesystem::remove_all(skelvane::PresetFolder());
    Instance maker = MakeInstance();
    iplug::IByteChunk chunk;
    EXPECT_TRUE(maker->SerializeState(chunk));
    std::string error;
    EXPECT_TRUE(skelvane::WritePresetFile(skelvane::kPresetFormat, skelvane::PresetFolder(), name,
                                          {chunk.GetData(), chunk.GetData() + chunk.Size()}, error))
        << error;
    PresetShots shots;
    Open(scale);
    Press(32, 16, scale); // "previous" from no preset: the last entry, the user preset
    skelvane_test::MovePointer(XDisplay(), static_cast<int>(700 * scale), static_cast<int>(300 * scale));
    Run(150);
    shots.bar = Screenshot((keepAs + "-bar.png").c_str());
    Press(147, 16, scale); // the name field opens the preset menu
    shots.menu = Screenshot((keepAs + "-menu.png").c_str());
    Reopen(scale, true);
    Press(390, 16, scale); // "Save as"
    shots.entry = Screenshot((keepAs + "-entry.png").c_str());
    Close();
    return shots;
  }
};

struct Case
{
  const char* name;
  const char* title;
  const char* preset;
};
constexpr Case kCases[] = {{"japanese", "\xE3\x83\x9C\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB", // ボーカル
                            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xBB\xE3\x83"
                            "\x83\xE3\x83\x88"}, // 日本語プリセット
                           {"hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},                       // שלום
                           {"emoji", "\xF0\x9F\xA5\x81 Kit", "\xF0\x9F\xA5\x81 Kit"}}; // 🥁 Kit

TEST_F(EditorScripts, ATrackNameInAnyScriptIsDrawnAsTheTitle)
{
  for (float scale : {1.f, 2.f})
    for (const Case& c : kCases)
    {
      const std::string prefix = std::string("scripts-title-") + c.name + (scale == 1.f ? "-1x" : "-2x");
      vsthost::Surface text = Title(c.title, scale, (prefix + ".png").c_str());
      vsthost::Surface boxes = Title(BoxesFor(c.title), scale, (prefix + "-boxes.png").c_str());
      ASSERT_TRUE(text && boxes);
      const int s = static_cast<int>(scale);
      EXPECT_GT(DifferentPixels(text.get(), boxes.get(), Box{28 * s, 48 * s, 560 * s, 82 * s}), 20 * s * s)
          << c.name << " at " << scale;
    }
}

TEST_F(EditorScripts, APresetNameInAnyScriptIsDrawnInTheBarTheMenuAndTheEntry)
{
  for (float scale : {1.f, 2.f})
    for (const Case& c : kCases)
    {
      const std::string prefix = std::string("scripts-preset-") + c.name + (scale == 1.f ? "-1x" : "-2x");
      const PresetShots text = Preset(c.preset, scale, prefix);
      const PresetShots boxes = Preset(BoxesFor(c.preset), scale, prefix + "-boxes");
      ASSERT_TRUE(text.bar && text.menu && text.entry && boxes.bar && boxes.menu && boxes.entry);
      const int s = static_cast<int>(scale);
      const Box bar{0, 0, 720 * s, 32 * s}, below{0, 32 * s, 720 * s, 508 * s};
      EXPECT_GT(DifferentPixels(text.bar.get(), boxes.bar.get(), bar), 20 * s * s)
          << c.name << " at " << scale;
      EXPECT_GT(DifferentPixels(text.menu.get(), boxes.menu.get(), below), 20 * s * s) << c.name << " menu";
      EXPECT_GT(DifferentPixels(text.entry.get(), boxes.entry.get(), bar), 20 * s * s) << c.name << " entry";
    }
}
} // namespace
