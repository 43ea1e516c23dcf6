/*
 * Checks how time points become whole Unix seconds and which data folders follow from the
 * environment. The folder tests compare returned paths, with ScopedEnv setting the variables for
 * one case and putting them back before the next.
 */
#include "DataFolders.h"
#include "ScopedEnv.h"
#include "UnixTime.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace
{
TEST(UnixTime, WholeSecondsTruncatedTowardZero)
{
  using std::chrono::system_clock;
  EXPECT_EQ(hollowmere::UnixSecondsAt(system_clock::time_point(1900ms)), 1);
  EXPECT_EQ(hollowmere::UnixSecondsAt(system_clock::time_point(0ms)), 0);
  // Tells truncation from flooring: -0.5 s becomes 0 here, where flooring would give -1.
  EXPECT_EQ(hollowmere::UnixSecondsAt(system_clock::time_point(-500ms)), 0);
  EXPECT_EQ(hollowmere::UnixSecondsAt(system_clock::time_point(1700000000s + 999ms)), 1700000000);
  const int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                             system_clock::now().time_since_epoch()).count();
  const int64_t now = hollowmere::NowUnixSeconds();
  EXPECT_GE(now, before);
  // Five seconds of slack keep a slow machine from failing the test.
  EXPECT_LE(now, before + 5);
}

TEST(DataFolders, UserDataFolderFollowsXdgDataHome)
{
  // The XDG standard has relative paths ignored, so "relative/data" falls back to .local/share
  // below the home folder, just as an unset variable does.
  const struct
  {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
  } cases[] = {
      {"/tmp/data-home", "/home/someone", "/tmp/data-home"},
      {"relative/data", "/home/someone", "/home/someone/.local/share"},
      {"", "/home/someone", "/home/someone/.local/share"},
      {std::nullopt, "/home/someone", "/home/someone/.local/share"},
  };
  for (const auto& c : cases)
  {
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(hollowmere::UserDataFolder(), c.expected) << c.dataHome.value_or("(unset)");
  }
  // Without a usable $HOME the user database gives the home folder, never a relative path.
  ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "not/absolute");
  const std::string fallback = hollowmere::UserDataFolder();
  // The outcome depends on the machine's user database, so only its form is checked: empty or
  // absolute.
  EXPECT_TRUE(fallback.empty() || fallback.front() == '/') << fallback;
}

TEST(DataFolders, MakerDataFolderIsBelowHollowmere)
{
  EXPECT_EQ(hollowmere::MakerDataFolder("/tmp/data"),
            std::filesystem::path("/tmp/data/Hollowmere") / hollowmere::kMakerSharedSubfolder);
  // A trailing slash on the base must not change the result.
  EXPECT_EQ(hollowmere::MakerDataFolder("/tmp/data/"),
            std::filesystem::path("/tmp/data/Hollowmere") / hollowmere::kMakerSharedSubfolder);
  // No base, or a relative one, must not become a folder below the host's current folder.
  EXPECT_TRUE(hollowmere::MakerDataFolder("").empty());
  EXPECT_TRUE(hollowmere::MakerDataFolder("relative/base").empty());
}
} // namespace
