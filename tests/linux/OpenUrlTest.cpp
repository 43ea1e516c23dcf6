/*
 * Checks which addresses IsOpenableUrl accepts and how OpenUrlWithXdgOpen hands an accepted one to
 * the system's opener. The first tests compare verdicts on strings and start no process. The
 * Opener tests put a script first on PATH, open an address and read back the arguments a real
 * child process wrote to a file. PATH belongs to the whole process, so the fixture saves it before
 * each test and puts it back afterwards.
 */
#include "OpenUrl.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

struct UrlCase
{
  const char* url;
  bool openable;
};

class Url : public testing::TestWithParam<UrlCase>
{
};

TEST_P(Url, IsOpenedOnlyWhenHttpsWithAHost)
{
  EXPECT_EQ(iplug::IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Cases, Url,
                         testing::Values(UrlCase{"https://example.invalid/page", true},
                                         UrlCase{"HTTPS://example.invalid", true},
                                         UrlCase{"https://example.invalid/a?b=c&d=$(e);f'g\"", true},
                                         UrlCase{"http://example.invalid", false},
                                         UrlCase{"file:///etc/passwd", false},
                                         UrlCase{"javascript:alert(1)", false},
                                         UrlCase{"https://", false}, UrlCase{"https:///path", false},
                                         UrlCase{"https://example.invalid/a b", false},
                                         UrlCase{"https://example.invalid/\n--help", false},
                                         UrlCase{"https://example.invalid/\x7f", false},
                                         UrlCase{" https://example.invalid", false}, UrlCase{"", false}));

TEST(Url, TooLongIsRefused)
{
  // The prefix has 18 characters, so 2018 in all must pass and 2118 must not.
  EXPECT_TRUE(iplug::IsOpenableUrl("https://a.invalid/" + std::string(2000, 'x')));
  EXPECT_FALSE(iplug::IsOpenableUrl("https://a.invalid/" + std::string(2100, 'x')));
}

// A stand-in `xdg-open` on PATH writes each argument it gets on a line of its own.
class Opener : public testing::Test
{
protected:
  void SetUp() override
  {
    mDir = fs::temp_directory_path() / ("skelvane-opener-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
    mOut = mDir / "args";
    const fs::path script = mDir / "xdg-open";
    // The script renames its finished file into place, so WaitForArgs, which polls for the name,
    // cannot read half an argument list. The temporary stream closes at the end of this statement;
    // a script still open for writing could not be executed.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << mOut.string()
                          << ".tmp'\nmv '" << mOut.string() << ".tmp' '" << mOut.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    mOldPath = path ? path : "";
    // The old entries stay behind the new one because the script itself needs mv.
    setenv("PATH", (mDir.string() + ":" + mOldPath).c_str(), 1);
  }
  void TearDown() override
  {
    setenv("PATH", mOldPath.c_str(), 1);
    iplug::ReapUrlOpeners();
    fs::remove_all(mDir);
  }
  std::string WaitForArgs()
  {
    // Gives up after 500 waits of 10 ms, about 5 s; the text is then empty and the caller's
    // comparison fails instead of hanging.
    for (int i = 0; i < 500 && !fs::exists(mOut); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(mOut);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path mDir, mOut;
  std::string mOldPath;
};

TEST_F(Opener, GetsTheAddressAsItsOnlyArgumentUntouchedByAnyShell)
{
  // ${IFS} would become a blank in a shell, yet the address holds no literal blank that
  // IsOpenableUrl would refuse.
  const std::string url = "https://example.invalid/a?b=$(touch${IFS}pwned)&c=`id`;d|e";
  ASSERT_TRUE(iplug::OpenUrlWithXdgOpen(url));
  EXPECT_EQ(WaitForArgs(), url + "\n");
  EXPECT_FALSE(fs::exists(mDir / "pwned"));
}

TEST_F(Opener, LeavesNoZombieBehind)
{
  ASSERT_TRUE(iplug::OpenUrlWithXdgOpen("https://example.invalid/"));
  WaitForArgs();
  bool childrenLeft = true;
  for (int i = 0; i < 500 && childrenLeft; ++i)
  {
    iplug::ReapUrlOpeners();
    siginfo_t info{};
    // WNOWAIT leaves an exited child unreaped, so this probe cannot do the work ReapUrlOpeners is
    // tested for. With WNOHANG the call also returns 0 while a child is still running.
    childrenLeft = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0; // ECHILD once all are reaped
    if (childrenLeft)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(childrenLeft);
}

TEST_F(Opener, IsNotStartedForARefusedAddress)
{
  EXPECT_FALSE(iplug::OpenUrlWithXdgOpen("file:///etc/passwd"));
  // A script started by mistake would write its file a little later, so its absence means
  // something only after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(mOut));
}

TEST_F(Opener, MissingOpenerIsAFailure)
{
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(iplug::OpenUrlWithXdgOpen("https://example.invalid/"));
}
} // namespace
