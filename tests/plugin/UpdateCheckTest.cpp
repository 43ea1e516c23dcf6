#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

#include "DataFolders.h"
#include "FreshUpdateCache.h"
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "UnixTime.h"

namespace
{
// The tests' data homes must switch the checks off in the very folder that the plug-in uses.
TEST_F(PluginTest, TestDataHomesSwitchTheUpdateCheckOff)
{
  const auto* check = mPlugin->GetUpdateCheck();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Config().folder, hollowmere::MakerDataFolder(mHome.Path().string()));
  EXPECT_FALSE(check->IsEnabled());
}

TEST(PluginUpdateCheck, PublishesTheSharedCacheAtOnceAndStopsPromptly)
{
  TempDataHome home;
  ScopedEnv feed("HOLLOWMERE_UPDATES_URL", std::nullopt);
  // Checked just now by another plug-in: not due, so nothing is asked of the network.
  WriteFreshUpdateCache(hollowmere::MakerDataFolder(home.Path().string()));

  Instance plugin = MakeInstance();
  const auto* check = plugin->GetUpdateCheck();
  EXPECT_EQ(check->Config().product, "skelvane");
  EXPECT_EQ(check->Config().version, "0.12.11");
  EXPECT_EQ(check->Config().feedUrl, hollowmere::updates::kDefaultFeedUrl);
  EXPECT_TRUE(check->IsEnabled());
  ASSERT_TRUE(check->GetUpdate());
  EXPECT_EQ(check->GetUpdate()->version, "0.13.0");

  const auto before = std::chrono::steady_clock::now();
  plugin.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}
} // namespace
