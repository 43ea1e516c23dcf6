// The update pill on an off-screen editor, fed by a real update check whose clock and network are the
// test's own, on a temporary folder.
#include "UpdatePillControl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "GraphicsTestSupport.h"
#include "IControls.h"
#include "JsonValue.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

namespace
{
using namespace hollowmere::updates;
using hollowmere::HttpResult;
using hollowmere::controls::UpdatePillControl;
using hollowmere::controls::UpdatePillLabel;
using hollowmere::controls::UpdatePillStyle;
using namespace graphics_test;
namespace fs = std::filesystem;

// Start of the fake clock. In the fixture only FetchFeed moves it, so results don't depend on the
// real time.
constexpr int64_t kStart = 1'700'000'000;
// 160 wide and 30 high. The height matters: at 30 the pill adds 20 to the width of its text, the
// number the width checks below use.
constexpr IRECT kBounds(420, 47, 580, 77);
constexpr IColor kBeneath(255, 40, 60, 200);
constexpr IColor kFill(255, 252, 120, 92);
// Differs from kFill by 1 in red, 26 in green and 32 in blue, so the hover checks rest on green
// and blue.
constexpr IColor kHoverFill(255, 253, 146, 124);
constexpr IColor kTextColor(255, 10, 10, 10);
const IText kButtonText(11.5f, IColor(255, 250, 250, 250), "Roboto-Regular", EAlign::Center);

// Both values are quoted as JSON strings, so odd characters in them don't break the document
// around them. Feed("0.13.0", "/skelvane") gives
// {"skelvane":{"version":"0.13.0","page":"/skelvane"}}.
std::string Feed(const std::string& version, const std::string& page)
{
  return R"({"skelvane":{"version":)" + hollowmere::QuoteJsonString(version) + R"(,"page":)" +
         hollowmere::QuoteJsonString(page) + "}}";
}

UpdatePillStyle Style()
{
  return {kFill, kHoverFill, kTextColor, kButtonText};
}

// One editor with a control beneath the pill's bounds, the pill above it and a test opener.
class UpdatePillTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // Must come before anything is measured: the pill and LabelWidth both depend on this font.
    LoadRoboto(mUI);
    mUI.AttachPanelBackground(IColor(255, 10, 10, 10));
    mUI.EnableMouseOver(true);
    // Records the addresses instead of starting a browser, so tests can compare exactly what would
    // have been opened.
    mUI.SetURLOpener(
        [this](const char* url)
        {
          mOpened.emplace_back(url);
          return true;
        });
    // Attached before any pill, so it lies underneath and receives the presses that a pill lets
    // through.
    mBeneath = static_cast<ProbeControl*>(mUI.AttachControl(new ProbeControl(kBounds, kBeneath, &mLog)));
  }

  // Called while mCheck is being initialised. The callbacks keep this and read the members at call
  // time, so a test changes the clock or the reply just by assigning to mNow or mReply.
  UpdateCheckConfig Config()
  {
    return {"skelvane",
            "0.12.11",
            mFolder / "Shared",
            "https://feed.example.invalid/updates.json",
            [this] { return mNow; },
            [this](const std::string&)
            {
              // Counted so that tests can prove both that a fetch took place and that none did.
              ++mRequests;
              return mReply;
            },
            [] { return true; }};
  }
  // The worker's task, once the feed says version and page.
  void FetchFeed(const std::string& version, const std::string& page = "/skelvane")
  {
    mReply = {200, Feed(version, page)};
    // A full interval ahead, so that the fetch is due each time; otherwise a second feed in the
    // same test would not be requested.
    mNow += kMinCheckInterval;
    mCheck.FetchIfDue();
    mCheck.Refresh();
  }
  // The graphics object takes ownership of the pill, so the reference is valid as long as mUI
  // keeps it. Every rectangle the pill reports is appended to mRects, which lets tests check the
  // number and order of reports too.
  UpdatePillControl& AttachPill(const IRECT& bounds = kBounds)
  {
    auto* pill =
        new UpdatePillControl(bounds, Style(), &mCheck, [this](const IRECT& r) { mRects.push_back(r); });
    mUI.AttachControl(pill);
    return *pill;
  }
  void Frame() { mUI.DrawFrame(); }
  void Press(float x, float y, const IMouseMod& mod = IMouseMod(true))
  {
    mUI.OnMouseDown(x, y, mod);
    mUI.OnMouseUp(x, y, mod);
  }
  // Measured with the same engine as the pill, so expected widths follow the font instead of being
  // fixed numbers.
  float LabelWidth(const std::string& label, const IText& text = kButtonText)
  {
    IRECT r;
    return mUI.MeasureText(text, label.c_str(), r);
  }
  IColor Pixel(float x, float y) { return PixelAt(mUI, x, y); }
  // Presses that reached the control beneath.
  int PressesBeneath() const { return static_cast<int>(std::count(mLog.begin(), mLog.end(), "down ")); }

  // The order of these members matters. Config() reads mFolder at once and its callbacks use mNow,
  // mReply and mRequests, so they stand before mCheck. mUI stands after mCheck, so it is destroyed
  // first and no pill outlives the check it points to.
  TempFolder mFolder;
  // Keeps the variable unset while the fixture lives, so the developer's own environment cannot
  // influence a test.
  ScopedEnv mNoOverride{kFeedUrlVariable, std::nullopt};
  int64_t mNow = kStart;
  HttpResult mReply{404, ""};
  int mRequests = 0;
  UpdateCheck mCheck{Config()};
  TestDelegate mDelegate;
  IGraphics mUI{mDelegate, 720, 508};
  ProbeControl* mBeneath = nullptr;
  std::vector<std::string> mLog;
  std::vector<std::string> mOpened;
  std::vector<IRECT> mRects;
};

TEST_F(UpdatePillTest, WithoutAReleaseItDrawsNothingAndPressesReachTheControlBeneath)
{
  FetchFeed("0.12.11"); // the running version: nothing newer
  UpdatePillControl& pill = AttachPill();
  Frame();
  // A second frame, to show that the pill stays hidden and silent after its first one.
  Frame();
  EXPECT_TRUE(pill.GetPillRect().Empty());
  EXPECT_TRUE(pill.GetLabel().empty());
  EXPECT_TRUE(pill.GetUrl().empty());
  EXPECT_TRUE(mRects.empty()) << "a pill that never showed tells nobody";
  // A pill is wider than 20 units and ends at 580, so if one were shown it would cover x = 560.
  EXPECT_TRUE(Near(Pixel(560, 62), kBeneath));
  Press(560, 62);
  EXPECT_EQ(PressesBeneath(), 1);
  EXPECT_TRUE(mOpened.empty());
}

TEST_F(UpdatePillTest, AReleaseAppearsOnTheNextFrameAndAPressOpensExactlyItsPage)
{
  UpdatePillControl& pill = AttachPill();
  Frame();
  FetchFeed("0.13.0");
  EXPECT_TRUE(pill.GetPillRect().Empty()) << "shown only from the next frame";
  Frame();
  EXPECT_EQ(pill.GetLabel(), "0.13.0 AVAILABLE");
  // The pill keeps the right edge of its bounds and grows to the left, so its left edge is 580
  // minus this width.
  const float width = 20.f + LabelWidth("0.13.0 AVAILABLE");
  EXPECT_EQ(pill.GetPillRect(), IRECT(580 - width, 47, 580, 77));
  EXPECT_EQ(mRects, std::vector<IRECT>{pill.GetPillRect()});
  // Four units in is still within the padding left of the text, so the plain fill shows there.
  EXPECT_TRUE(Near(Pixel(pill.GetPillRect().L + 4, 62), kFill));
  EXPECT_TRUE(Near(Pixel(pill.GetPillRect().L - 4, 62), kBeneath)) << "right-aligned: the rest stays";

  Press(570, 62);
  EXPECT_EQ(mOpened, std::vector<std::string>{std::string(kMakerSiteBase) + "/skelvane"});
  EXPECT_EQ(PressesBeneath(), 0) << "the pill takes the press";
  // Still inside the control's bounds, so the pill itself has to turn the press down by its drawn
  // width.
  Press(pill.GetPillRect().L - 2, 62);
  EXPECT_EQ(PressesBeneath(), 1) << "beside the pill presses go beneath";
  EXPECT_EQ(mOpened.size(), 1u);
}

// Any button and modifier opens the page; the wheel over the pill is no press; both presses of a
// double click open it (the pill has no double click of its own: every press acts).
TEST_F(UpdatePillTest, EveryButtonButTheWheelOpensThePage)
{
  FetchFeed("1.0.0");
  AttachPill();
  Frame();
  const IMouseMod right(false, true), shiftCtrl(true, false, true, true);
  Press(570, 62, right);
  Press(570, 62, shiftCtrl);
  EXPECT_EQ(mOpened.size(), 2u);
  // X11 reports wheel steps as presses of buttons 4 to 7: two for vertical and two for horizontal
  // scrolling. The times are 10000 apart, so no two of these count as a double click.
  for (int button : {4, 5, 6, 7})
  {
    mUI.OnWindowButtonPress(570, 62, button, {}, 10'000u * button);
    mUI.OnWindowButtonRelease(570, 62, button, {});
  }
  EXPECT_EQ(mOpened.size(), 2u);
  // Two presses at one spot, 100 apart in time, form a double click; both must act, which takes
  // the count from 2 to 4.
  mUI.OnWindowButtonPress(570, 62, 1, {}, 100'000);
  mUI.OnWindowButtonRelease(570, 62, 1, {});
  mUI.OnWindowButtonPress(570, 62, 1, {}, 100'100);
  mUI.OnWindowButtonRelease(570, 62, 1, {});
  EXPECT_EQ(mOpened.size(), 4u);
  EXPECT_EQ(PressesBeneath(), 0);
}

// In bounds 30 units high the pill is 20 + the text's width wide, at most as wide as the bounds.
TEST_F(UpdatePillTest, WidthRule)
{
  // One measurement serves all cases, because the text keeps its size whatever the bounds. Only
  // the padding grows with the height: 20 at 30 high, 40 at 60.
  const float text = LabelWidth("0.13.0 AVAILABLE");
  struct Case
  {
    IRECT bounds;
    float expectedLeft;
  } cases[] = {
      {kBounds, 580 - (20 + text)},
      {IRECT(300, 10, 320 + text, 40), 300},         // exactly as wide as needed
      {IRECT(500, 47, 500 + text + 19, 77), 500},    // one unit short: covers the bounds
      {IRECT(540, 47, 580, 77), 540},                // far too narrow: covers the bounds
      {IRECT(420, 40, 580, 100), 580 - (40 + text)}, // 60 high: 40 of room
  };
  FetchFeed("0.13.0");
  for (const Case& c : cases)
  {
    // Pills from earlier cases stay attached; each case reads only the one it has just added.
    UpdatePillControl& pill = AttachPill(c.bounds);
    Frame();
    // The left edge comes from a sum of floats and gets a tolerance; the other three are taken
    // over from the bounds unchanged.
    EXPECT_NEAR(pill.GetPillRect().L, c.expectedLeft, 1e-3) << c.bounds.L << " " << c.bounds.R;
    EXPECT_EQ(pill.GetPillRect().R, c.bounds.R);
    EXPECT_EQ(pill.GetPillRect().T, c.bounds.T);
    EXPECT_EQ(pill.GetPillRect().B, c.bounds.B);
  }
}

// Drawn 10% shorter at the top and the bottom than it is hit; presses in those bands open the page.
TEST_F(UpdatePillTest, HitBandsAboveAndBelowTheDrawnPill)
{
  FetchFeed("0.13.0");
  UpdatePillControl& pill = AttachPill();
  Frame();
  const IRECT p = pill.GetPillRect();
  const float x = p.MW();
  // The pill is 30 high, so 3 units stay undrawn at each end and the fill runs from 50 to 74. The
  // samples lie just outside and just inside those edges.
  EXPECT_TRUE(Near(Pixel(x, 47.5f), kBeneath));
  EXPECT_TRUE(Near(Pixel(x, 49.5f), kBeneath));
  EXPECT_TRUE(Near(Pixel(x, 51), kFill));
  EXPECT_TRUE(Near(Pixel(x, 73), kFill));
  EXPECT_TRUE(Near(Pixel(x, 76.5f), kBeneath));

  struct Point
  {
    float x, y;
    // Left and top edges count as inside, right and bottom as outside: y = 47 opens the page and y
    // = 77 doesn't, x = 579.9 does and x = 580 doesn't.
    bool opens;
  } points[] = {
      {x, 47, true},  {x, 49.5f, true},  {x, 76.9f, true},        {p.L, 62, true},  {579.9f, 62, true},
      {x, 77, false}, {x, 46.9f, false}, {p.L - 0.1f, 62, false}, {580, 62, false},
  };
  for (const Point& pt : points)
  {
    // Both records are emptied, so that each point is judged by its own press alone.
    mOpened.clear();
    mLog.clear();
    Press(pt.x, pt.y);
    EXPECT_EQ(mOpened.size(), pt.opens ? 1u : 0u) << pt.x << "," << pt.y;
    // A miss reaches the control beneath only while it is still within kBounds. Here that is just
    // the point left of the pill; the others that miss lie outside both controls.
    EXPECT_EQ(PressesBeneath(), (pt.opens || !kBounds.Contains(pt.x, pt.y)) ? 0 : 1) << pt.x << "," << pt.y;
  }
}

TEST_F(UpdatePillTest, HoverChangesFillAndCursorAndOnlyItsChangesRedraw)
{
  FetchFeed("0.13.0");
  UpdatePillControl& pill = AttachPill();
  Frame();
  const float x = pill.GetPillRect().L + 4;
  mUI.OnMouseOver(x, 62, {});
  EXPECT_TRUE(pill.IsHovered());
  EXPECT_EQ(mUI.GetMouseCursor(), ECursor::HAND);
  Frame();
  EXPECT_TRUE(Near(Pixel(x, 62), kHoverFill));

  // The frame above cleared the dirty flag, so a redraw asked for by this move would be visible
  // here.
  mUI.OnMouseOver(x + 10, 60, {});
  EXPECT_FALSE(pill.IsDirty()) << "moving within the pill redraws nothing";

  mUI.OnMouseOver(300, 300, {}); // off the pill: the framework sends the mouse-out
  EXPECT_FALSE(pill.IsHovered());
  EXPECT_EQ(mUI.GetMouseCursor(), ECursor::ARROW);
  EXPECT_TRUE(pill.IsDirty());
  Frame();
  EXPECT_TRUE(Near(Pixel(x, 62), kFill));

  pill.OnMouseOut(); // every mouse-out asks for a redraw, hovered or not
  EXPECT_TRUE(pill.IsDirty());
}

TEST_F(UpdatePillTest, TheMenuEntryTogglesTheChecksAndThePill)
{
  FetchFeed("0.13.0");
  UpdatePillControl& pill = AttachPill();
  Frame();
  const IRECT shown = pill.GetPillRect();
  ASSERT_FALSE(shown.Empty());
  // Builds the menu anew on each call, since the check mark is set when the items are added. The
  // item put in first shows that the pill appends: one existing entry, the toggle and a separator
  // make three.
  auto menuItems = [&pill]
  {
    IPopupMenu menu;
    menu.AddItem("before");
    pill.AddUpdateMenuItems(menu);
    EXPECT_EQ(menu.NItems(), 3);
    EXPECT_STREQ(menu.GetItem(1)->GetText(), "Check for updates");
    EXPECT_EQ(menu.GetItem(1)->GetTag(), -1);
    EXPECT_TRUE(menu.GetItem(2)->GetIsSeparator());
    EXPECT_STREQ(menu.GetItem(2)->GetText(), "");
    EXPECT_EQ(menu.GetItem(2)->GetTag(), -1);
    return menu.GetItem(1)->GetFlags();
  };
  EXPECT_EQ(menuItems(), IPopupMenu::kChecked);

  // Taken after the feed was fetched, so any request from here on comes from toggling.
  const int requests = mRequests;
  // The index counts the pill's own items, so 0 is the toggle although it stands second in the
  // menu above.
  pill.OnUpdateMenuSelection(0);
  // Switching off leaves a marker file in the shared folder, so the setting is kept on disk and
  // not just in this check.
  EXPECT_TRUE(fs::exists(mFolder / "Shared" / "updates-off"));
  // The pill notices the changed setting when the next frame is drawn.
  Frame();
  EXPECT_TRUE(pill.GetPillRect().Empty());
  EXPECT_TRUE(Near(Pixel(570, 62), kBeneath));
  EXPECT_EQ(menuItems(), IPopupMenu::kNoFlags);
  Press(570, 62);
  EXPECT_TRUE(mOpened.empty());

  // The separator, no choice at all and an index past the pill's items. None may switch the checks
  // back on.
  for (int other : {1, -1, 2})
  {
    pill.OnUpdateMenuSelection(other);
    EXPECT_FALSE(mCheck.IsEnabled()) << other;
  }

  pill.OnUpdateMenuSelection(0);
  Frame();
  EXPECT_EQ(pill.GetPillRect(), shown) << "the cached release shows again at once";
  EXPECT_EQ(menuItems(), IPopupMenu::kChecked);
  EXPECT_EQ(mRequests, requests) << "toggling never asks the network";
  // One report per change: shown, hidden as an empty rectangle, then shown again in the same
  // place.
  EXPECT_EQ(mRects, (std::vector<IRECT>{shown, IRECT(), shown}));
}

TEST_F(UpdatePillTest, ALargerFontWidensThePillAndTellsTheNewRectangle)
{
  FetchFeed("0.13.0");
  UpdatePillControl& pill = AttachPill();
  Frame();
  const IRECT before = pill.GetPillRect();
  const IText larger = kButtonText.WithSize(15.f);
  pill.SetText(larger);
  // Holds without a frame in between, because SetText measures the label and reports the rectangle
  // itself.
  EXPECT_NEAR(pill.GetPillRect().W(), 20.f + LabelWidth("0.13.0 AVAILABLE", larger), 1e-3);
  EXPECT_LT(pill.GetPillRect().L, before.L);
  EXPECT_EQ(mRects, (std::vector<IRECT>{before, pill.GetPillRect()}));
  pill.SetText(larger); // the same rectangle, told again: the listener may have moved meanwhile
  EXPECT_EQ(mRects.size(), 3u);
}

TEST_F(UpdatePillTest, ResizeRemeasuresAndAHiddenPillStaysSilent)
{
  UpdatePillControl& pill = AttachPill();
  Frame();
  // A pill that has not been shown yet reports nothing when its bounds change.
  pill.SetTargetAndDrawRECTs(IRECT(400, 47, 560, 77));
  EXPECT_TRUE(mRects.empty());
  FetchFeed("0.13.0");
  Frame();
  ASSERT_EQ(mRects.size(), 1u);
  EXPECT_EQ(mRects.back().R, 560);
  // The release is withdrawn and the bounds change before the next frame: the pill hides and says so.
  FetchFeed("0.12.11");
  // No frame follows: the resize itself finds the release gone and reports the empty rectangle
  // instead of a new position.
  pill.SetTargetAndDrawRECTs(IRECT(420, 47, 580, 77));
  EXPECT_EQ(mRects, (std::vector<IRECT>{mRects.front(), IRECT()}));
}

// Whatever the feed holds, only a page on the maker's site reaches the opener, and only a version
// the check accepts becomes a label.
TEST_F(UpdatePillTest, NothingButAnAcceptedPageEverReachesTheOpener)
{
  // The first ten cases pair a good version with a bad page, the last three a bad version with a
  // good page, so each refusal has a single cause. The page with \x01 is split in two literals
  // because the b after it would otherwise be read as part of the hex escape.
  const std::pair<std::string, std::string> refused[] = {
      {"0.13.0", "//evil.example/x"},
      {"0.13.0", "https://evil.example/"},
      {"0.13.0", "/a b"},
      {"0.13.0", "/a\x01"
                 "b"},
      {"0.13.0", "@evil.example/x"},
      {"0.13.0", "/x@evil.example"},
      {"0.13.0", "/x:8080"},
      {"0.13.0", "/%2e%2e"},
      {"0.13.0", "/\xC3\xA9"},
      {"0.13.0", ""},
      {std::string(60'000, '9'), "/skelvane"},
      {"0.13.0\xFF", "/skelvane"},
      {"0.13.0 <b>", "/skelvane"},
  };
  // One pill lives through all the rounds, so something accepted by mistake in one would be seen
  // at once.
  UpdatePillControl& pill = AttachPill();
  for (const auto& [version, page] : refused)
  {
    FetchFeed(version, page);
    Frame();
    Press(570, 62);
    EXPECT_TRUE(pill.GetPillRect().Empty()) << page;
  }
  EXPECT_TRUE(mOpened.empty());
  // Shows that each of the 13 feeds was really fetched, so no case passed just because its request
  // was not due.
  EXPECT_EQ(mRequests, static_cast<int>(std::size(refused)));
}

TEST(UpdatePillLabel, IsTheVersionAndAvailableCutLongVersionsAtACharacter)
{
  EXPECT_EQ(UpdatePillLabel("0.13.0"), "0.13.0 AVAILABLE");
  EXPECT_EQ(UpdatePillLabel(""), " AVAILABLE");
  // 64 bytes is the longest version kept whole; the 70000 bytes of the next line are cut to that
  // length.
  EXPECT_EQ(UpdatePillLabel(std::string(64, 'x')), std::string(64, 'x') + " AVAILABLE");
  EXPECT_EQ(UpdatePillLabel(std::string(70'000, 'x')), std::string(64, 'x') + " AVAILABLE");
  // A two-byte character across the cut is left out whole.
  EXPECT_EQ(UpdatePillLabel(std::string(63, 'x') + "\xC3\xA9"
                                                   "yy"),
            std::string(63, 'x') + " AVAILABLE");
  // Invalid bytes pass through (the drawing replaces them); the cut steps back at most three bytes.
  EXPECT_EQ(UpdatePillLabel(std::string(70, '\xBF')), std::string(61, '\xBF') + " AVAILABLE");
}

TEST(IsReleasePageUrl, OnlyPagesOnTheMakersSite)
{
  const std::string base = kMakerSiteBase;
  // The slash after the host is required, and a bare root page is enough. A fragment is allowed, a
  // query is not.
  EXPECT_TRUE(IsReleasePageUrl(base + "/"));
  EXPECT_TRUE(IsReleasePageUrl(base + "/skelvane#download"));
  // Some of these begin with the whole base and still name another host, such as base followed by
  // @evil.example/, so a plain prefix comparison would not do. substr(5) drops the letters of
  // "https" to build the same address with http.
  for (const std::string& url :
       {base, base + "//evil.example", base + "@evil.example/", base + ".evil.example/", base + "/a b",
        base + "/a\n", base + "/?q", std::string("http") + base.substr(5) + "/x",
        std::string("https://evil.example/"), base + "/" + std::string(100, 'a'), std::string()})
    EXPECT_FALSE(IsReleasePageUrl(url)) << url;
}

// Pictures at draw scales 1 and 2 (look at them: IGRAPHICS_SNAPSHOT_DIR=/tmp/...).
TEST(UpdatePillPicture, DrawsAtScalesOneAndTwo)
{
  TempFolder folder;
  ScopedEnv noOverride{kFeedUrlVariable, std::nullopt};
  for (float scale : {1.f, 2.f})
  {
    UpdateCheckConfig config{"skelvane",
                             "0.12.11",
                             folder / "Shared",
                             "https://feed.example.invalid/updates.json",
                             [] { return kStart; },
                             [](const std::string&) {
                               return HttpResult{200, Feed("0.13.0", "/skelvane")};
                             },
                             {}};
    // Declared before the graphics object, so it is still alive when the pills pointing to it are
    // destroyed.
    UpdateCheck check(config);
    check.FetchIfDue();
    check.Refresh();
    TestDelegate delegate;
    IGraphics ui(delegate, 720, 120, 60, scale);
    LoadRoboto(ui);
    ui.AttachPanelBackground(IColor(255, 10, 10, 10));
    ui.AttachControl(
        new ITextControl(IRECT(28, 48, 560, 82), "SKELVANE",
                         IText(25, IColor(255, 250, 250, 250), "RobotoCondensed-Bold", EAlign::Near)));
    // No listener is passed, so the pill also has to draw without one.
    auto* pill = new UpdatePillControl(kBounds, Style(), &check, nullptr);
    ui.AttachControl(pill);
    // Spans 85 to 115, below the first pill's 47 to 77, so the pointer at y = 100 hovers only this
    // one and a single picture shows both states.
    auto* hovered = new UpdatePillControl(IRECT(420, 85, 580, 115), Style(), &check, nullptr);
    ui.AttachControl(hovered);
    ui.EnableMouseOver(true);
    // Placed before the frame is drawn, so that the hover fill is already in the picture.
    ui.OnMouseOver(570, 100, {});
    ui.DrawFrame();
    ASSERT_TRUE(Snapshot(ui, scale == 1.f ? "update-pill-1x" : "update-pill-2x"));
    const IRECT r = pill->GetPillRect();
    EXPECT_TRUE(Near(PixelAt(ui, r.L + 3, r.MH()), kFill));
    EXPECT_TRUE(Near(PixelAt(ui, hovered->GetPillRect().L + 3, hovered->GetPillRect().MH()), kHoverFill));
    // Some of the label is drawn in the text colour inside the pill.
    int dark = 0;
    // Samples a line at mid-height, leaving out 10 units of padding at each end. Half-unit steps
    // reach every pixel at scale 2. The text's red is 10 and the fill's 252, so values below 60
    // can only come from strokes of the label.
    for (float x = r.L + 10; x < r.R - 10; x += 0.5f)
      dark += PixelAt(ui, x, r.MH()).R < 60;
    EXPECT_GT(dark, 4);
  }
}
} // namespace
