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

#include "JsonValue.h"
#include "ScopedEnv.h"
#include "TestServer.h"
#include "UnixTime.h"
#include "UpdateCheck.h"
#include "UpdateWorker.h"

// Last: Xlib's macros would break the headers above.
#include "EditorWindowSupport.h"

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

class UpdatePillWindow : public skelvane_test::BundleWindowTest
{
protected:
  void SetUp() override
  {
    SKIP_WITHOUT_DISPLAY();
    fs::remove(MakerFolder() / "updates-off"); // checks on
    PrepareDataHome();
    ASSERT_NO_FATAL_FAILURE(OpenBundle());
  }
  virtual void PrepareDataHome() {}
  fs::path MakerFolder() const { return hollowmere::MakerDataFolder(mHome.Path().string()); }
  unsigned PixelNow(int x, int y)
  {
    vsthost::Surface shot = Screenshot();
    return shot ? vsthost::PixelAt(shot.get(), x, y) : 0u;
  }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
  {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
      Run(50);
    return done();
  }
  void Click(unsigned button) { BundleWindowTest::Click(kPillX, kPillY, button, {30, 30, 50}); }

  TestServer mServer{[](const std::string&) { return Reply{Response(200, kFeed)}; }};
  ScopedEnv mFeedUrl{hollowmere::updates::kFeedUrlVariable, mServer.Url("/updates.json")};
  ScopedEnv mFirstRun{hollowmere::updates::kFirstRunDelayVariable, "1500"};
  FakeOpener mOpener;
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
  Screenshot("editor-update-pill.png");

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
