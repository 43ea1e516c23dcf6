// Texts in other scripts in the built bundle's editor on the X server, at draw scales 1 and 2: a track
// name as the title, a user preset's name in the preset bar, its item in the preset menu and the
// save-as entry holding it. Each is drawn once with the text and once with as many characters that no
// font has (each the missing-glyph box): where the text's characters were boxes too, both would give
// the same pixels. Hebrew typed into the save-as entry key by key keeps the caret left of the last
// glyph typed. Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    EXPECT_TRUE(SaveAsUserPreset(*MakeInstance(), name));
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

// The save-as entry in a screenshot: its columns (where its background runs along a row above the
// text), the caret's column (bright in a row below the baseline) and the glyphs' ink (bright pixels
// off the caret).
struct EntryInk
{
  int entryL = -1, entryR = -1;
  float caret = -1.f;
  int inkL = 1 << 20, inkR = -1;
};

EntryInk FindEntryInk(cairo_surface_t* shot, int s)
{
  const auto rgb = [&](int x, int y) { return vsthost::PixelAt(shot, x, y) & 0xFFFFFFu; };
  const auto bright = [&](int x, int y) { return ((rgb(x, y) >> 8) & 0xFFu) > 150u; };
  EntryInk e;
  for (int x = 0, run = 0; x < 720 * s; ++x)
  {
    run = rgb(x, 7 * s) == 0x1E1E1Eu ? run + 1 : 0;
    if (run > e.entryR - e.entryL)
      e.entryL = x - run + 1, e.entryR = x + 1;
  }
  float sum = 0.f;
  int n = 0;
  for (int x = e.entryL; x < e.entryR; ++x)
    if (bright(x, (16 + 5) * s))
      sum += static_cast<float>(x) + 0.5f, ++n;
  e.caret = n ? sum / static_cast<float>(n) : -1.f;
  for (int y = 10 * s; y < 20 * s; ++y)
    for (int x = e.entryL; x < e.entryR; ++x)
      if (bright(x, y) && std::abs(static_cast<float>(x) + 0.5f - e.caret) > 1.5f * static_cast<float>(s))
        e.inkL = std::min(e.inkL, x), e.inkR = std::max(e.inkR, x + 1);
  return e;
}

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
// Typed through XTest one key at a time (each letter on a keycode of its own), שלום grows leftward
// and the caret stays at its left end, just left of the glyph typed last.
TEST_F(EditorScripts, HebrewTypedIntoSaveAsKeepsTheCaretLeftOfTheLastLetter)
{
  XSetLocaleModifiers(""); // Xlib's own input method
  const unsigned long letters[] = {0x10005E9, 0x10005DC, 0x10005D5, 0x10005DD}; // ש ל ו ם
  for (float scale : {1.f, 2.f})
  {
    std::filesystem::remove_all(skelvane::PresetFolder());
    Open(scale);
    std::vector<std::unique_ptr<skelvane_test::MappedKey>> keys;
    for (unsigned long keysym : letters)
    {
      keys.push_back(std::make_unique<skelvane_test::MappedKey>(XDisplay(), keysym));
      ASSERT_NE(keys.back()->Keycode(), 0) << "no keycode free";
    }
    Run(50); // the editor's connection hears of the new mappings
    Press(390, 16, scale); // "Save as": no current preset, an empty entry
    const int s = static_cast<int>(scale);
    float lastSpan = 0.f; // from the caret to the right end of the ink
    for (size_t i = 0; i < keys.size(); ++i)
    {
      keys[i]->Type();
      Run(120);
      const std::string name = "scripts-save-as-hebrew-" + std::to_string(i + 1) + (s == 1 ? "-1x.png" : "-2x.png");
      vsthost::Surface shot = Screenshot(i + 1 == keys.size() ? name.c_str() : nullptr);
      ASSERT_TRUE(shot);
      const EntryInk e = FindEntryInk(shot.get(), s);
      SCOPED_TRACE(name);
      ASSERT_GT(e.entryR - e.entryL, 100 * s);
      ASSERT_GT(e.inkR, e.inkL);
      EXPECT_LT(e.caret, static_cast<float>(e.inkL));
      EXPECT_GT(e.caret, static_cast<float>(e.inkL - 5 * s)) << "at the glyph's edge";
      EXPECT_GT(static_cast<float>(e.inkR) - e.caret, lastSpan) << "each letter goes in on the left";
      lastSpan = static_cast<float>(e.inkR) - e.caret;
    }
    keys.clear(); // the mappings go before the display they are on
    Close();
  }
}
} // namespace
