// The update pill as a user meets it: the built bundle's editor in a real X11 window, the feed served
// over http on 127.0.0.1, a stand-in `xdg-open` on PATH as the system's opener and real input through
// XTest. Skipped without a display (the test command starts Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../plugin/TempDataHome.h"
#include "JsonValue.h"
#include "ScopedEnv.h"
#include "TestServer.h"
#include "UnixTime.h"
#include "UpdateCheck.h"
#include "UpdateWorker.h"
#include "vsthost/EditorSession.h"
#include "vsthost/Plugin.h"

// Last: Xlib's macros would break the headers above.
#include "XTestSupport.h"

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned kPillFill = 0xFC785C;  // (252, 120, 92)
constexpr unsigned kPillHover = 0xFD927C; // (253, 146, 124)
constexpr int kPillX = 570, kPillY = 62;  // inside the pill at the window's scale 1, whatever its width
constexpr const char* kFeed = R"({"skelvane":{"version":"0.13.0","page":"/skelvane"}})";

// A stand-in `xdg-open` first on PATH: it writes its arguments, one per line, to a file.
class FakeOpener
{
public:
  FakeOpener() : mDir(fs::temp_directory_path() / ("skelvane-pill-opener-" + std::to_string(::getpid())))
  {
    fs::create_directories(mDir);
    const fs::path script = mDir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                          << Log().string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    mOldPath = path ? path : "";
    setenv("PATH", (mDir.string() + ":" + mOldPath).c_str(), 1);
  }
  ~FakeOpener()
  {
    setenv("PATH", mOldPath.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(mDir, ignored);
  }
  fs::path Log() const { return mDir / "opened"; }
  std::string Opened() const
  {
    std::ifstream in(Log());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  fs::path mDir;
  std::string mOldPath;
};

class UpdatePillWindow : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display (the test command starts Xvfb)";
    fs::remove(MakerFolder() / "updates-off"); // checks on
    PrepareDataHome();
    mErrorsBefore = vsthost::XErrorCount();
    std::string error;
    mModule = vsthost::Module::Open(SKELVANE_BUNDLE, error);
    ASSERT_TRUE(mModule) << error;
    mPlugin = vsthost::Plugin::Create(*mModule, nullptr, error);
    ASSERT_TRUE(mPlugin) << error;
    mEditor = vsthost::EditorSession::Open(mPlugin->controller(), error);
    ASSERT_TRUE(mEditor) << error;
    skelvane_test::MoveToOrigin(XDisplay(), mEditor->window().id());
    Run(100);
  }
  void TearDown() override
  {
    mEditor.reset();
    mPlugin.reset();
    mModule.reset();
    EXPECT_EQ(vsthost::XErrorCount(), mErrorsBefore);
  }
  virtual void PrepareDataHome() {}
  fs::path MakerFolder() const { return hollowmere::MakerDataFolder(mHome.Path().string()); }
  void Run(int ms) { mEditor->runLoop().runFor(ms); }
  Display* XDisplay() const { return mEditor->window().display(); }
  unsigned PixelNow(int x, int y)
  {
    std::string error;
    vsthost::Surface shot = vsthost::CaptureWindow(XDisplay(), mEditor->window().id(), error);
    EXPECT_TRUE(shot) << error;
    return shot ? vsthost::PixelAt(shot.get(), x, y) : 0u;
  }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
  {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
      Run(50);
    return done();
  }
  void Click(unsigned button)
  {
    skelvane_test::MovePointer(XDisplay(), kPillX, kPillY);
    Run(30);
    skelvane_test::FakeButton(XDisplay(), button, true);
    Run(30);
    skelvane_test::FakeButton(XDisplay(), button, false);
    Run(50);
  }

  TempDataHome mHome;
  TestServer mServer{[](const std::string&) { return Reply{Response(200, kFeed)}; }};
  ScopedEnv mFeedUrl{hollowmere::updates::kFeedUrlVariable, mServer.Url("/updates.json")};
  ScopedEnv mFirstRun{hollowmere::updates::kFirstRunDelayVariable, "1500"};
  FakeOpener mOpener;
  int mErrorsBefore = 0;
  std::unique_ptr<vsthost::Module> mModule;
  std::unique_ptr<vsthost::Plugin> mPlugin;
  std::unique_ptr<vsthost::EditorSession> mEditor;
};

TEST_F(UpdatePillWindow, AppearsAfterTheFirstCheckAndAPressOpensThePage)
{
  EXPECT_NE(PixelNow(kPillX, kPillY), kPillFill) << "no pill before the first check";
  EXPECT_TRUE(mServer.Requests().empty());

  ASSERT_TRUE(RunUntil([this] { return !mServer.Requests().empty(); }, 10s)) << "no check reached the feed";
  EXPECT_EQ(mServer.Requests()[0].rfind("GET /updates.json HTTP/1.1\r\n", 0), 0u) << mServer.Requests()[0];
  ASSERT_TRUE(RunUntil([this] { return PixelNow(kPillX, kPillY) == kPillFill; }, 5s))
      << "the pill did not appear after the first check";
  EXPECT_EQ(mServer.Requests().size(), 1u);
  if (const char* dir = std::getenv("SKELVANE_SCREENSHOT_DIR"))
  {
    std::string error;
    vsthost::Surface shot = vsthost::CaptureWindow(XDisplay(), mEditor->window().id(), error);
    vsthost::SavePng(shot.get(), (fs::path(dir) / "editor-update-pill.png").string(), error);
  }

  // The wheel over the pill is no press.
  for (unsigned wheel : {4u, 5u})
    Click(wheel);
  Run(300);
  EXPECT_FALSE(fs::exists(mOpener.Log()));

  Click(1);
  const std::string page = std::string(hollowmere::updates::kMakerSiteBase) + "/skelvane\n";
  EXPECT_TRUE(RunUntil([this, &page] { return mOpener.Opened() == page; }, 5s)) << mOpener.Opened();
  Run(300);
  EXPECT_EQ(mOpener.Opened(), page) << "exactly the page, once";
}

// The shared cache already announces the release (checked just now, so no request is due): the pill
// shows from the editor's first frame.
class CachedUpdatePillWindow : public UpdatePillWindow
{
protected:
  void PrepareDataHome() override
  {
    std::ofstream(MakerFolder() / "updates.json")
        << R"({"version":1,"checked_at":)" << hollowmere::NowUnixSeconds()
        << ",\"feed\":" << hollowmere::QuoteJsonString(kFeed) << "}\n";
  }
};

// A host that lets the plug-in go while its editor is still open: the view keeps the plug-in object,
// and with it the update check, alive for as long as it draws frames; closing the view then closes the
// editor before the check goes. (The sanitizer build of this test sees any use after free.)
TEST_F(CachedUpdatePillWindow, APlugInReleasedBeforeItsViewKeepsTheCheckForThePill)
{
  ASSERT_EQ(PixelNow(kPillX, kPillY), kPillFill);
  mPlugin.reset();
  for (int i = 0; i < 5; ++i)
  {
    Click(5); // input and frames keep reaching the editor
    Run(50);
  }
  EXPECT_EQ(PixelNow(kPillX, kPillY), kPillHover) << "the pointer rests on the pill";
  mEditor.reset();
  EXPECT_TRUE(mServer.Requests().empty());
}
} // namespace
