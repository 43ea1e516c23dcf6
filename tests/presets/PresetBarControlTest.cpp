// The preset bar off screen: its zones, stepping, the preset menu, Save, Save as, the two-press delete,
// name fitting and its drawing, driven with mouse and keys through the editor.
#include "PresetBarControl.h"

#include <chrono>
#include <cstdlib>

#include "OverlayTestSupport.h"

namespace
{
using namespace graphics_test;
using namespace hollowmere::controls;

// The three UTF-8 bytes of one character, so a check on the end of a shortened name has to compare
// three bytes.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The plug-in side as the bar sees it: preset lists, a current preset and a log of the calls.
struct FakePresets
{
  std::vector<std::string> user = {"Bass", "Lead", "Pad"};
  std::vector<std::string> factory = {"Live vocals"};
  std::string current;
  bool currentIsFactory = false;
  bool modified = false;
  std::vector<std::string> log;
  int userListReads = 0;

  // The hooks hold this object's address, so it must stay in place while a bar uses them. Setting
  // its fields, or assigning a whole new FakePresets to it, reaches the attached bar without
  // attaching again. Save and delete only log and leave the lists and the current preset alone, so
  // a test can repeat the same press.
  PresetBarCallbacks Hooks()
  {
    PresetBarCallbacks h;
    // The comma operator counts the read before the list is returned, which shows whether the bar
    // asked for it again.
    h.getUserPresetNames = [this] { return ++userListReads, user; };
    h.getPresetName = [this] { return current; };
    h.onLoadUserPreset = [this](const std::string& n) { Load(n, false); };
    h.onSavePresetAs = [this](const std::string& n) { log.push_back("save " + n); };
    h.onDeletePreset = [this](const std::string& n) { log.push_back("delete " + n); };
    h.isModified = [this] { return modified; };
    h.getFactoryPresetNames = [this] { return factory; };
    h.onLoadFactoryPreset = [this](const std::string& n) { Load(n, true); };
    h.isFactoryPreset = [this] { return currentIsFactory; };
    return h;
  }
  // Loading also moves the current preset, so the next step or menu starts from the entry just
  // loaded unless the test sets another.
  void Load(const std::string& name, bool isFactory)
  {
    log.push_back(std::string(isFactory ? "factory " : "user ") + name);
    current = name;
    currentIsFactory = isFactory;
  }
  // Leaves the log empty, so a check sees only the calls made since the previous one.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
};

// Expected positions and colours below rest on these values: the insets 28 and 24 place the two
// ends of the row, and grey 17 with a divider alpha of 26 gives the pixels read from the drawn
// frame.
PresetBarStyle EditorStyle(float scale = 1.f)
{
  PresetBarStyle s;
  s.nameFill = IColor(255, 20, 20, 20);
  s.nameBorder = IColor(77, 250, 250, 250);
  s.text = IColor(255, 250, 250, 250);
  s.dimText = IColor(107, 250, 250, 250);
  s.hover = IColor(20, 250, 250, 250);
  s.warn = IColor(255, 255, 157, 46);
  s.textStyle = IText(11.f, IColor(255, 250, 250, 250), "Roboto-Regular", EAlign::Center, EVAlign::Middle,
                      0.f, IColor(255, 30, 30, 30), IColor(255, 250, 250, 250));
  s.scale = scale;
  s.background = IColor(255, 17, 17, 17);
  s.divider = IColor(26, 250, 250, 250);
  s.leftInset = 28.f;
  s.rightInset = 24.f;
  return s;
}

class PresetBarTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadRoboto(g);
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
    g.EnableMouseOver(true);
    Attach(EditorStyle(), IRECT(0, 0, 720, 32), true);
  }
  // Puts a new bar in place of the old one, so no armed delete, hover or fitted name carries over,
  // and rectangles read earlier may no longer apply. Without settings the bar receives an empty
  // function, which is its sign to leave out the settings zone.
  void Attach(PresetBarStyle style, const IRECT& bounds, bool withSettings)
  {
    g.RemoveAllControls();
    // Removing all controls took the background with it, so it goes back in before the bar.
    g.AttachPanelBackground(IColor(255, 10, 10, 10));
    std::function<void(const IRECT&)> settings;
    if (withSettings)
      settings = [this](const IRECT& r) { settingsAt.push_back(r); };
    bar = static_cast<PresetBarControl*>(
        g.AttachControl(new PresetBarControl(bounds, style, p.Hooks(), settings)));
  }
  // Zone numbers start at 1 and the rectangles at 0: Save is zone 4 and stands at index 3.
  IRECT Zone(int zone) const { return bar->GetZoneRects()[static_cast<size_t>(zone - 1)]; }
  // Moves the pointer before pressing, so leaving the former zone takes effect first. Two presses
  // on one zone use the same point, so nothing is left between them; the two-press delete relies
  // on this.
  void Press(int zone, bool right = false)
  {
    const IRECT r = Zone(zone);
    g.OnMouseOver(r.MW(), r.MH(), {});
    g.OnMouseDown(r.MW(), r.MH(), IMouseMod(!right, right));
    g.OnMouseUp(r.MW(), r.MH(), IMouseMod(!right, right));
  }
  // Flattens one menu level into strings: "---" for a separator, " [x]" for a checked entry, " >"
  // for one with a submenu. Level 1 is the submenu of the first entry, so the menu must have an
  // entry; if that entry has no submenu the result is empty.
  std::vector<std::string> MenuTexts(int level) const
  {
    std::vector<std::string> texts;
    const IPopupMenu* menu = &bar->GetMenu();
    if (level == 1)
      menu = menu->GetItem(0)->GetSubmenu();
    for (int i = 0; menu && i < menu->NItems(); ++i)
    {
      const IPopupMenu::Item* item = menu->GetItem(i);
      texts.push_back(std::string(item->GetIsSeparator() ? "---" : item->GetText()) +
                      (item->GetChecked() ? " [x]" : "") + (item->GetSubmenu() ? " >" : ""));
    }
    return texts;
  }

  // The graphics object is built on the delegate, so the delegate has to be declared before it.
  TestDelegate dlg;
  IGraphics g{dlg, 720, 508};
  FakePresets p;
  PresetBarControl* bar = nullptr;
  std::vector<IRECT> settingsAt;
};

TEST_F(PresetBarTest, ZonesOfTheEditorsRow)
{
  // For a row 32 high the margins are 18 percent, 5.76, which leaves zones 20.48 high. The small
  // buttons are square, so previous runs from 22.2656 to 42.7456. The name field is 210 wide, the
  // space before Save is half a zone height, 10.24, and Save, Save as and Delete are 69.632 wide
  // each.
  const float kExpected[7][2] = {{22.2656f, 42.7456f},   {42.7456f, 252.7456f},  {252.7456f, 273.2256f},
                                 {283.4656f, 353.0976f}, {356.3744f, 426.0064f}, {429.2832f, 498.9152f},
                                 {681.0496f, 701.5296f}};
  const std::vector<IRECT> zones = bar->GetZoneRects();
  ASSERT_EQ(zones.size(), 7u);
  for (size_t i = 0; i < 7; ++i)
  {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(zones[i].L, kExpected[i][0], 1e-3);
    EXPECT_NEAR(zones[i].R, kExpected[i][1], 1e-3);
    EXPECT_NEAR(zones[i].T, 5.76f, 1e-4);
    EXPECT_NEAR(zones[i].B, 26.24f, 1e-4);
  }
  // Left and top edges belong to a zone, right and bottom edges do not; gaps and margins are no zone.
  EXPECT_EQ(bar->GetZoneAt(zones[3].L, zones[3].T), kZoneSave);
  EXPECT_EQ(bar->GetZoneAt(zones[3].R, 10.f), kZoneNone); // the spacing before Save as
  EXPECT_EQ(bar->GetZoneAt(zones[3].L, zones[3].B), kZoneNone);
  EXPECT_EQ(bar->GetZoneAt(275.f, 16.f), kZoneNone); // between next and Save
  EXPECT_EQ(bar->GetZoneAt(100.f, 3.f), kZoneNone);  // in the top margin
  EXPECT_EQ(bar->GetZoneAt(690.f, 16.f), kZoneSettings);
  // The name field and next touch, so their shared edge must belong to next alone.
  EXPECT_EQ(bar->GetZoneAt(zones[1].R, 16.f), kZoneNext);
}

TEST_F(PresetBarTest, ZonesOfOtherRows)
{
  // 10 units high: the minimum margin 2 and zones 6 high.
  Attach(EditorStyle(), IRECT(0, 0, 720, 10), true);
  // 18 percent of 10 would be 1.8, below the minimum of 2.
  EXPECT_FLOAT_EQ(Zone(kZoneName).T, 2.f);
  EXPECT_FLOAT_EQ(Zone(kZoneName).H(), 6.f);
  // A caption moves the row 120 right and the name field shrinks where the row no longer fits.
  PresetBarStyle captioned = EditorStyle();
  captioned.caption = "PRESET";
  Attach(captioned, IRECT(0, 0, 720, 32), true);
  EXPECT_NEAR(Zone(kZonePrevious).L, 142.2656f, 1e-3);
  EXPECT_NEAR(Zone(kZoneName).W(), 210.f, 1e-3);
  Attach(captioned, IRECT(0, 0, 500, 32), true);
  // The row must stop half a zone height before settings: 461.0496 - 10.24 = 450.8096. With a full
  // name field it would end at 618.9152, so the field gives up about 168 of its 210 units.
  const float rowEnd = Zone(kZoneSettings).L - 0.5f * 20.48f;
  EXPECT_NEAR(Zone(kZoneDelete).R, rowEnd, 1e-3);
  // When not even a square name field fits, the row runs on past its end.
  Attach(captioned, IRECT(0, 0, 300, 32), true);
  // The field stops shrinking at the zone height, which makes it square.
  EXPECT_NEAR(Zone(kZoneName).W(), 20.48f, 1e-3);
  EXPECT_GT(Zone(kZoneDelete).R, 300.f);
  // Without a settings action there is no settings zone and the row reaches the right inset.
  Attach(EditorStyle(), IRECT(0, 0, 360, 32), false);
  EXPECT_TRUE(Zone(kZoneSettings).Empty());
  // The right inset alone sets the end here: 360 - 24 = 336.
  EXPECT_NEAR(Zone(kZoneDelete).R, 336.f, 1e-3);
  EXPECT_EQ(bar->GetZoneAt(330.f, 16.f), kZoneDelete);
  EXPECT_EQ(bar->GetZoneAt(0.f, 0.f), kZoneNone);
}

// Stepping finds the current preset by name and kind together, then moves one place with
// wrap-around. A preset that is not found, or no preset, makes next start at the first entry and
// previous at the last. The user preset "Live vocals" proves the kind counts: matched by name
// alone, next would load Bass.
TEST_F(PresetBarTest, SteppingWrapsAroundTheWholeList)
{
  // The list: factory "Live vocals", then Bass, Lead, Pad.
  struct Case
  {
    const char* current;
    bool isFactory;
    int zone;
    const char* loads;
  };
  const Case cases[] = {
      {"Pad", false, kZoneNext, "factory Live vocals"},
      {"Live vocals", true, kZonePrevious, "user Pad"},
      {"Bass", false, kZoneNext, "user Lead"},
      {"Bass", false, kZonePrevious, "factory Live vocals"},
      {"", false, kZoneNext, "factory Live vocals"},
      {"", false, kZonePrevious, "user Pad"},
      {"Live vocals", false, kZoneNext, "factory Live vocals"}, // a user preset not in the list
      {"Gone", false, kZonePrevious, "user Pad"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.current) + (c.zone == kZoneNext ? " next" : " previous"));
    // The press before has changed the current preset, so the start is set anew for each case.
    p.current = c.current;
    p.currentIsFactory = c.isFactory;
    Press(c.zone);
    EXPECT_EQ(p.TakeLog(), std::vector<std::string>{c.loads});
  }
  // In a list of one, both directions wrap to the same entry and load it again. An empty list
  // makes no call.
  p.user = {};
  p.factory = {"Only"};
  p.current = "Only";
  p.currentIsFactory = true;
  Press(kZoneNext);
  Press(kZonePrevious, true); // the right button acts as the left one
  EXPECT_EQ(p.TakeLog(), (std::vector<std::string>{"factory Only", "factory Only"}));
  p.factory = {};
  Press(kZoneNext);
  EXPECT_TRUE(p.TakeLog().empty());
}

// Runs as one sequence: what a click loads is the current preset for the menu opened next, and the
// check marks depend on that.
TEST_F(PresetBarTest, TheMenuListsFactoryPresetsInASubmenu)
{
  p.current = "Lead";
  Press(kZoneName);
  ASSERT_TRUE(g.IsPopupMenuOpen());
  EXPECT_EQ(MenuTexts(0), (std::vector<std::string>{"Factory presets >", "---", "Bass", "Lead [x]", "Pad"}));
  EXPECT_EQ(MenuTexts(1), std::vector<std::string>{"Live vocals"});
  g.DrawFrame();
  EXPECT_TRUE(Snapshot(g, "preset-bar-menu"));
  // Indexes count the separator too: 0 is the submenu entry, 1 the separator, 2 Bass, 3 Lead and 4
  // Pad.
  ClickRect(g, g.GetPopupMenuItemRect(0, 4));
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"user Pad"});

  Press(kZoneName);
  const IRECT parent = g.GetPopupMenuItemRect(0, 0);
  // Hovering over the parent entry is enough to open the submenu; no click is needed.
  g.OnMouseOver(parent.MW(), parent.MH(), {});
  ASSERT_EQ(g.GetPopupMenuDepth(), 2);
  ClickRect(g, g.GetPopupMenuItemRect(1, 0));
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"factory Live vocals"});

  // A factory and a user preset of one name are different entries.
  p.user = {"Live vocals"};
  Press(kZoneName);
  EXPECT_EQ(MenuTexts(0), (std::vector<std::string>{"Factory presets >", "---", "Live vocals"}));
  EXPECT_EQ(MenuTexts(1), std::vector<std::string>{"Live vocals [x]"});
  Key(g, kVK_ESCAPE);

  p.factory = {};
  Press(kZoneName);
  EXPECT_EQ(MenuTexts(0), std::vector<std::string>{"Live vocals"});
  Key(g, kVK_ESCAPE);
  // With no user presets the separator goes too, as nothing would follow it.
  p.factory = {"A", "B"};
  p.user = {};
  Press(kZoneName);
  EXPECT_EQ(MenuTexts(0), std::vector<std::string>{"Factory presets >"});
  Key(g, kVK_ESCAPE);
  // With both lists empty there is nothing to show, and the press opens no menu.
  p.factory = {};
  Press(kZoneName);
  EXPECT_FALSE(g.IsPopupMenuOpen());
}

TEST_F(PresetBarTest, AMenuOfHundredsOfPresetsScrollsAndChoosesFromTheListItShowed)
{
  p.user.clear();
  // Counting from 1000 keeps the numbers at four digits, so entry 3 is "Preset 1003".
  for (int i = 0; i < 600; ++i)
    p.user.push_back("Preset " + std::to_string(1000 + i));
  p.factory = {};
  Press(kZoneName);
  ASSERT_TRUE(g.IsPopupMenuOpen());
  EXPECT_TRUE(g.GetPopupMenuItemRect(0, 599).Empty()); // out of view until scrolled
  g.DrawFrame();
  EXPECT_TRUE(Snapshot(g, "preset-bar-long-menu"));
  // The click must use the names read at opening. Looking up index 3 in the new list of one name
  // would run past its end.
  p.user = {"Changed"}; // the folder changed while the menu was open
  ClickRect(g, g.GetPopupMenuItemRect(0, 3));
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"user Preset 1003"});
}

TEST_F(PresetBarTest, SaveAndDeleteActOnlyOnACurrentUserPreset)
{
  p.current = "Live vocals";
  p.currentIsFactory = true;
  Press(kZoneSave);
  Press(kZoneDelete);
  Press(kZoneDelete);
  EXPECT_TRUE(p.TakeLog().empty());
  // Save as needs no current user preset, since the name comes from the entry. Escape closes it
  // without saving, which the empty log after the next press confirms.
  Press(kZoneSaveAs); // still opens the entry
  EXPECT_TRUE(g.IsTextEntryOpen());
  Key(g, kVK_ESCAPE);
  p.current = "";
  p.currentIsFactory = false;
  Press(kZoneSave);
  EXPECT_TRUE(p.TakeLog().empty());
  p.current = "Lead";
  Press(kZoneSave);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"save Lead"});
}

// The first press arms the delete for the current name and the second carries it out. The fake
// keeps "Lead" in its list and current, so the rounds below can all use it.
TEST_F(PresetBarTest, DeleteNeedsTwoPressesWithoutLeaving)
{
  p.current = "Lead";
  Press(kZoneDelete);
  EXPECT_TRUE(p.TakeLog().empty());
  const int reads = p.userListReads;
  Press(kZoneDelete);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"delete Lead"});
  EXPECT_GT(p.userListReads, reads); // the list is read again

  // Each of these between the two presses disarms, and the next press asks again.
  const std::vector<std::pair<const char*, std::function<void()>>> disarms = {
      {"moving to Save", [&] { g.OnMouseOver(Zone(kZoneSave).MW(), 16.f, {}); }},
      {"leaving the bar", [&] { g.OnMouseOver(360.f, 200.f, {}); }},
      {"pressing a gap", [&] { Click(g, 278.f, 16.f); }},
      {"pressing the name field", [&] { Press(kZoneName), Key(g, kVK_ESCAPE); }},
  };
  for (const auto& [name, disarm] : disarms)
  {
    SCOPED_TRACE(name);
    Press(kZoneDelete);
    disarm();
    Press(kZoneDelete);
    EXPECT_TRUE(p.TakeLog().empty());
    Press(kZoneDelete);
    EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"delete Lead"});
  }
  // Armed for one name, pressed for another: it arms again with the new name.
  Press(kZoneDelete);
  // The name can change without any mouse movement. Remembering only that delete is armed would
  // remove Pad after a question about Lead.
  p.current = "Pad";
  Press(kZoneDelete);
  EXPECT_TRUE(p.TakeLog().empty());
  Press(kZoneDelete);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"delete Pad"});
}

TEST_F(PresetBarTest, SaveAsStartsFromTheNameOnOneLineAndTakesTheTypedNameTrimmed)
{
  // CR and LF as spaces, other control characters left out: the name as it is shown and saved.
  p.current = "Old\tna\x01me\r";
  Press(kZoneSaveAs);
  ASSERT_TRUE(g.IsTextEntryOpen());
  EXPECT_EQ(g.GetTextEntryText(), "Oldname ");
  EXPECT_EQ(bar->GetTextEntryLength(), 80);
  Key(g, kVK_END);
  Type(g, "  x");
  Key(g, kVK_RETURN);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"save Oldname   x"});

  // Whatever else reaches the bar is trimmed of spaces and tabs only; the plug-in makes it one line.
  const struct
  {
    const char* typed;
    std::vector<std::string> log;
  } cases[] = {
      {"  Vox\t", {"save Vox"}},
      {" \t \t", {}},
      {"Two\r\nLines", {"save Two\r\nLines"}},
      {"A\xC2\xA0", {"save A\xC2\xA0"}}, // a non-breaking space is no control character
  };
  for (const auto& c : cases)
  {
    bar->OnTextEntryCompletion(c.typed, 0);
    EXPECT_EQ(p.TakeLog(), c.log) << c.typed;
  }
  bar->OnTextEntryCompletion(nullptr, 0);
  EXPECT_TRUE(p.TakeLog().empty());
}

TEST_F(PresetBarTest, APressAwayFromTheSaveAsEntrySavesNothingAndStillActs)
{
  p.current = "Lead";
  const struct
  {
    const char* where;
    float x, y;
    std::vector<std::string> log;
  } cases[] = {
      {"the gap after next", 278.f, 16.f, {}},
      {"the editor below the bar", 360.f, 200.f, {}},
      {"Save", Zone(kZoneSave).MW(), 16.f, {"save Lead"}}, // the press still reaches the bar
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.where);
    Press(kZoneSaveAs);
    ASSERT_TRUE(g.IsTextEntryOpen());
    Type(g, "Changed");
    Click(g, c.x, c.y);
    EXPECT_FALSE(g.IsTextEntryOpen());
    EXPECT_EQ(p.TakeLog(), c.log);
  }
}

TEST_F(PresetBarTest, SteppingMovesByPositionThroughEntriesOfOneName)
{
  p.factory = {};
  p.user = {"Bass", "Twin", "Twin", "Zed"}; // a copy made by hand
  p.current = "Bass";
  std::vector<std::string> visited;
  for (int i = 0; i < 4; ++i)
  {
    Press(kZoneNext);
    visited.push_back(p.current);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Twin", "Twin", "Zed", "Bass"}));
  p.TakeLog();
  Press(kZonePrevious);
  Press(kZonePrevious);
  Press(kZonePrevious);
  EXPECT_EQ(p.TakeLog(), (std::vector<std::string>{"user Zed", "user Twin", "user Twin"}));
  Press(kZonePrevious);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"user Bass"});

  // Chosen from the menu: the step goes on from the entry chosen.
  Press(kZoneName);
  ClickRect(g, g.GetPopupMenuItemRect(0, 2)); // the second Twin
  Press(kZoneNext);
  EXPECT_EQ(p.TakeLog(), (std::vector<std::string>{"user Twin", "user Zed"}));
  // A current preset changed elsewhere is looked up again.
  p.current = "Twin";
  Press(kZoneNext);
  EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"user Twin"});
}

TEST_F(PresetBarTest, SettingsButtonGetsItsRectangle)
{
  Press(kZoneSettings);
  ASSERT_EQ(settingsAt.size(), 1u);
  EXPECT_EQ(settingsAt[0], Zone(kZoneSettings));
}

// The plain way of fitting: drop the last character until the rest and "…" fit.
std::string FitOneByOne(IGraphics& g, const IText& style, const std::string& name, float width)
{
  IRECT box;
  g.MeasureText(style, name.c_str(), box);
  if (width >= box.W())
    return name;
  std::string candidate = name;
  while (!candidate.empty())
  {
    // Continuation bytes have the form 10xxxxxx. They are dropped before the lead byte, so a cut
    // never leaves half a character: C3 9F loses 9F here and C3 below.
    while (!candidate.empty() && (static_cast<unsigned char>(candidate.back()) & 0xC0) == 0x80)
      candidate.pop_back();
    if (!candidate.empty())
      candidate.pop_back(); // the lead byte
    IRECT b;
    g.MeasureText(style, (candidate + kEllipsis).c_str(), b);
    if (width >= b.W())
      return candidate + kEllipsis;
  }
  return kEllipsis;
}

TEST_F(PresetBarTest, NamesAreFittedByWholeCharacters)
{
  const IText style = EditorStyle().textStyle;
  const std::string names[] = {"Lead", "A rather long preset name for a small field",
                               "Stra\xC3\x9F"
                               "e und Pl\xC3\xA4tze",
                               "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
                               // 日本語プリセット, שלום עולם, 🥁 Kit (glyphs of the system's fonts, kerned Latin)
                               "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88",
                               "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "\xF0\x9F\xA5\x81 Kit AVATAR"};
  for (const std::string& name : names)
    for (float width : {0.f, 3.f, 12.f, 30.f, 55.f, 80.f, 200.f})
    {
      PresetBarControl fresh(IRECT(0, 0, 720, 32), EditorStyle(), {}, nullptr);
      const std::string fitted = fresh.FitName(g, style, name, width);
      EXPECT_EQ(fitted, FitOneByOne(g, style, name, width)) << name << " at " << width;
    }
  // The cache: a change below 0.5 units keeps the fitted name, a larger one fits again.
  const std::string name = names[1];
  float width = 60.f;
  while (FitOneByOne(g, style, name, width) == FitOneByOne(g, style, name, width + 0.45f))
    width += 0.25f;
  EXPECT_EQ(bar->FitName(g, style, name, width), FitOneByOne(g, style, name, width));
  EXPECT_EQ(bar->FitName(g, style, name, width + 0.45f), FitOneByOne(g, style, name, width));
  EXPECT_EQ(bar->FitName(g, style, name, width + 0.5f), FitOneByOne(g, style, name, width + 0.5f));
}

TEST_F(PresetBarTest, AVeryLongNameIsFittedQuickly)
{
  // Shortening one character at a time would measure this name a hundred thousand times.
  std::string name;
  // Two-byte and one-byte characters alternate, 150000 bytes in all, so a cut at a guessed byte
  // position can fall inside a character.
  for (int i = 0; i < 100000; ++i)
    name += i % 2 ? "a" : "\xC3\xA9";
  const auto start = std::chrono::steady_clock::now();
  const std::string fitted = bar->FitName(g, EditorStyle().textStyle, name, 190.f);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_LT(fitted.size(), 100u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), kEllipsis);
}

// A long name in another script, modified: cut to fit with "…" and the mark, and drawn inside its field.
TEST_F(PresetBarTest, ANameInAnotherScriptIsFittedInsideItsField)
{
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xBB"
                               "\xE3\x83\x83\xE3\x83\x88"; // 日本語プリセット
  for (float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    g.Resize(720, 508, scale, false);
    p.current = japanese + japanese + japanese + japanese;
    p.modified = true;
    Attach(EditorStyle(), IRECT(0, 0, 720, 32), true);
    g.DrawFrame();
    EXPECT_TRUE(Snapshot(g, std::string("preset-bar-japanese-") + (scale == 1.f ? "1x" : "2x")));
    const IRECT field = Zone(kZoneName);
    int left = -1, right = -1; // columns with the text's near-white ink
    for (int x = static_cast<int>(field.L * scale); x < static_cast<int>(field.R * scale); ++x)
      for (int y = static_cast<int>((field.T + 3.f) * scale); y < static_cast<int>((field.B - 3.f) * scale); ++y)
        if (g.GetPixel(x, y).R > 150)
        {
          left = left < 0 ? x : left;
          right = x;
          break;
        }
    ASSERT_GE(left, 0) << "the name is drawn";
    EXPECT_GT(left, static_cast<int>((field.L + 2.f) * scale));
    EXPECT_LT(right, static_cast<int>((field.R - 2.f) * scale));
    EXPECT_GT(right - left, static_cast<int>(0.8f * field.W() * scale)) << "the field is used";
  }
}

TEST_F(PresetBarTest, DrawnAtScalesOneAndTwo)
{
  for (float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    // Only the drawing scale changes; the bar's layout stays the same, so the same points are
    // probed at both scales.
    g.Resize(720, 508, scale, false);
    p.current = "A rather long preset name that needs to be shortened";
    p.modified = true;
    Attach(EditorStyle(), IRECT(0, 0, 720, 32), true);
    g.OnMouseOver(Zone(kZoneSaveAs).MW(), 16.f, {});
    g.DrawFrame();
    const std::string suffix = scale == 1.f ? "1x" : "2x";
    EXPECT_TRUE(Snapshot(g, "preset-bar-modified-" + suffix));
    EXPECT_TRUE(Near(PixelAt(g, 278.f, 16.f), IColor(255, 17, 17, 17)));     // background in a gap
    // The divider is blended over the background: 17 + (250 - 17) * 26 / 255 is about 41.
    EXPECT_TRUE(Near(PixelAt(g, 300.f, 31.5f), IColor(255, 41, 41, 41), 3)); // the faint divider

    const IRECT del = Zone(kZoneDelete);
    // A point just inside the top edge meets the outline and stays clear of the label.
    const IColor outline = PixelAt(g, del.MW(), del.T + 0.25f);
    EXPECT_EQ(outline.R, outline.G); // grey
    Press(kZoneDelete);              // armed: "Sure?" in the warning colour
    g.DrawFrame();
    EXPECT_TRUE(Snapshot(g, "preset-bar-armed-" + suffix));
    const IColor warning = PixelAt(g, del.MW(), del.T + 0.25f);
    // Antialiasing may mix the line with the dark background, so the check asks for the order of
    // the channels, red over green over blue, and not for exact values.
    EXPECT_GT(warning.R, warning.G + 15);
    EXPECT_GT(warning.G, warning.B + 15);

    p.current = "";
    p.currentIsFactory = false;
    p.user = {};
    p.factory = {};
    Attach(EditorStyle(), IRECT(0, 0, 720, 32), true);
    g.DrawFrame();
    EXPECT_TRUE(Snapshot(g, "preset-bar-empty-" + suffix));
    // Restores the lists and clears the modified flag for the next scale. The bar's hooks still
    // point at the same object.
    p = FakePresets();
  }
}
} // namespace
