/*
 * Drives an update check with a scripted clock, network reply and permission, and checks what it
 * asks, what it stores and what it announces. The config's callbacks read the fixture's members,
 * so a test changes the time or the answer between calls on the same check. FetchIfDue asks the
 * network and rewrites the shared cache file; the tests then call Refresh before they read the
 * result with GetUpdate. A new check publishes from that cache at once, unless the marker file
 * beside it switches checks off. The last test swaps the scripted network for the built-in client
 * and a local server.
 */
#include "UpdateCheck.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "JsonValue.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TestServer.h"

namespace fs = std::filesystem;
using namespace hollowmere::updates;
using hollowmere::HttpResult;

namespace
{
constexpr int64_t kNow = 1'700'000'000;
const std::string kFeedAddress = "https://feed.example.invalid/updates.json";

// The entry for "other" has the higher version 99.0.0, so a check that read the wrong entry would
// announce that instead. Both arguments go through QuoteJsonString, so odd bytes in a test case
// stay data and cannot break the JSON around them.
std::string Feed(const std::string& version, const std::string& page = "/skelvane")
{
  return R"({"other":{"version":"99.0.0","page":"/other"},"skelvane":{"version":)" +
         hollowmere::QuoteJsonString(version) + R"(,"page":)" + hollowmere::QuoteJsonString(page) + "}}";
}

// The feed is stored as a quoted string, not as a nested object. Tests compare the whole file with
// this text, so key order, spacing and the final newline all count.
std::string CacheText(int64_t checkedAt, const std::string& feed)
{
  return R"({"version":1,"checked_at":)" + std::to_string(checkedAt) + R"(,"feed":)" +
         hollowmere::QuoteJsonString(feed) + "}\n";
}

// An update check on a folder of its own, with a scripted clock, network and permission.
class UpdateCheckTest : public testing::Test
{
protected:
  // The callbacks capture the fixture and read its members when called, so a check must not
  // outlive the test. The folder is not created here: on a first fetch the check has to make it
  // itself.
  UpdateCheckConfig Config()
  {
    return {"skelvane",
            "0.12.11",
            mFolder / "Hollowmere" / "Shared",
            kFeedAddress,
            [this] { return mNow; },
            [this](const std::string& url)
            {
              mRequests.push_back(url);
              // Read while the request is under way, because the finished fetch rewrites the file
              // and the state in between can no longer be seen.
              mCacheAtRequest = ReadTextFile(CacheFile());
              return mReply;
            },
            [this] { return mAllowed; }};
  }
  std::unique_ptr<UpdateCheck> Make() { return std::make_unique<UpdateCheck>(Config()); }
  fs::path CacheFile() { return mFolder / "Hollowmere" / "Shared" / "updates.json"; }
  fs::path MarkerFile() { return mFolder / "Hollowmere" / "Shared" / "updates-off"; }
  // Creates the folder first, since no check may have run in it yet.
  void WriteCache(const std::string& text)
  {
    fs::create_directories(CacheFile().parent_path());
    WriteTextFile(CacheFile(), text);
  }

  TempFolder mFolder;
  // Keeps a feed address set in the developer's own environment from replacing kFeedAddress. A
  // test that wants an override sets its own ScopedEnv on top.
  ScopedEnv mNoOverride{kFeedUrlVariable, std::nullopt};
  int64_t mNow = kNow;
  HttpResult mReply{200, Feed("0.13.0")};
  bool mAllowed = true;
  std::vector<std::string> mRequests;
  std::string mCacheAtRequest;
};

TEST_F(UpdateCheckTest, FirstCheckRecordsTheAttemptBeforeAsking)
{
  auto check = Make();
  EXPECT_TRUE(check->IsEnabled());
  EXPECT_FALSE(check->GetUpdate());
  EXPECT_EQ(check->GetChangeCount(), 0);
  check->FetchIfDue();
  EXPECT_EQ(mRequests, std::vector<std::string>{kFeedAddress});
  // Written out rather than built with CacheText, so the file format is pinned independently of
  // the helper. The feed is empty because there was no older one to keep.
  EXPECT_EQ(mCacheAtRequest, R"({"version":1,"checked_at":1700000000,"feed":""})"
                             "\n");
  EXPECT_EQ(ReadTextFile(CacheFile()), CacheText(kNow, Feed("0.13.0")));
  check->Refresh();
  ASSERT_TRUE(check->GetUpdate());
  EXPECT_EQ(check->GetUpdate()->version, "0.13.0");
  EXPECT_EQ(check->GetUpdate()->url, std::string(kMakerSiteBase) + "/skelvane");
  EXPECT_EQ(check->GetChangeCount(), 1);
  // A refresh that finds the same release is no change, so the count stays at 1.
  check->Refresh();
  EXPECT_EQ(check->GetChangeCount(), 1);
}

TEST_F(UpdateCheckTest, DueOnlyAfterTheIntervalOrWhenTheClockWentBack)
{
  // A check is due at an age of 600 seconds: 599 is too young, 600 asks. A time in the future,
  // even by one second, also asks, or a clock set back would block checks until it caught up. The
  // two limits cover overflow: kNow minus the smallest int64_t does not fit in an int64_t.
  const struct
  {
    int64_t checkedAt;
    bool asks;
  } cases[] = {{kNow - 599, false}, {kNow, false}, {kNow - 600, true}, {kNow + 1, true}, {0, true},
               {std::numeric_limits<int64_t>::min(), true}, {std::numeric_limits<int64_t>::max(), true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.checkedAt);
    WriteCache(CacheText(c.checkedAt, Feed("0.12.0")));
    mRequests.clear();
    Make()->FetchIfDue();
    EXPECT_EQ(mRequests.size(), c.asks ? 1u : 0u);
    // When nothing is asked the file must stay as it was, old time included.
    EXPECT_EQ(ReadTextFile(CacheFile()),
              c.asks ? CacheText(kNow, Feed("0.13.0")) : CacheText(c.checkedAt, Feed("0.12.0")));
  }
}

TEST_F(UpdateCheckTest, AnotherInstanceUsesTheSharedCache)
{
  Make()->FetchIfDue();
  mNow += 120;
  auto second = Make();
  ASSERT_TRUE(second->GetUpdate()); // published at once, from the cache
  EXPECT_EQ(second->GetUpdate()->version, "0.13.0");
  EXPECT_EQ(second->GetChangeCount(), 1);
  second->FetchIfDue();
  EXPECT_EQ(mRequests.size(), 1u);
  // 120 + 480 = 600 seconds after the first instance asked, so the second one is now due by the
  // shared time.
  mNow += 480;
  second->FetchIfDue();
  EXPECT_EQ(mRequests.size(), 2u);
}

TEST_F(UpdateCheckTest, RefusedAnswersKeepTheOldFeedAndTheNewAttemptTime)
{
  // The text around the padding is 8 + 2 = 10 characters, which gives 70000 in all. The JSON is
  // well formed, so the length is what is tested.
  const std::string big = R"({"pad":")" + std::string(70000 - 10, 'x') + "\"}";
  ASSERT_EQ(big.size(), 70000u);
  // The replies with 0.14.0 would announce a newer release if the status or the trailing "x" were
  // ignored, so the 0.13.0 expected below shows that they were refused.
  const HttpResult replies[] = {
      {404, Feed("0.14.0")},       {301, Feed("0.14.0")}, {200, "[]"}, {200, big}, {200, "not json"}, {0, ""},
      {200, Feed("0.14.0") + "x"},
  };
  for (const auto& reply : replies)
  {
    SCOPED_TRACE(reply.status);
    // 700 seconds old, so each round is due and really receives its reply.
    WriteCache(CacheText(kNow - 700, Feed("0.13.0")));
    mReply = reply;
    auto check = Make();
    check->FetchIfDue();
    // The new time is kept although the answer was refused, so a failing server is not asked again
    // before the interval is over.
    EXPECT_EQ(ReadTextFile(CacheFile()), CacheText(kNow, Feed("0.13.0")));
    check->Refresh();
    ASSERT_TRUE(check->GetUpdate());
    EXPECT_EQ(check->GetUpdate()->version, "0.13.0");
  }
}

TEST_F(UpdateCheckTest, DamagedCachesReadAsEmpty)
{
  const std::string oversized = R"({"checked_at":42,"feed":"{}","pad":")" + std::string(65537, 'x') + "\"}";
  // The two fields fail separately: 1.5 gives time 0 but keeps the feed, and a feed that is not
  // JSON is dropped while 42 stays. Of a repeated key the first counts, even when it is the
  // unusable one. Text that is no complete object, starts with a byte order mark or is too long
  // loses both fields.
  const struct
  {
    std::string text;
    int64_t checkedAt;
    std::string feed;
  } cases[] = {
      {R"({"version":1,"checked_at":42,"feed":"{\"a\":1}"})", 42, R"({"a":1})"},
      {R"({"checked_at":-42,"feed":"[1]"})", -42, "[1]"},
      {R"({"checked_at":1.5,"feed":"{}"})", 0, "{}"},
      {R"({"checked_at":"42"})", 0, ""},
      {R"({"checked_at":1e300})", 0, ""},
      {R"({"checked_at":"x","checked_at":42})", 0, ""},
      {R"({"feed":"not json","checked_at":42})", 42, ""},
      {R"({"checked_at":42,"feed":{}})", 42, ""},
      {R"({"checked_at":42,"feed":1,"feed":"{}"})", 42, ""},
      {"[42]", 0, ""},
      {R"({"checked_at":42)", 0, ""},
      {"\xEF\xBB\xBF{\"checked_at\":42}", 0, ""},
      {oversized, 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text.substr(0, 60));
    WriteCache(c.text);
    const UpdateCache cache = Make()->LoadCache();
    EXPECT_EQ(cache.checkedAt, c.checkedAt);
    EXPECT_EQ(cache.feed, c.feed);
  }
  // Time 0 is long past, so an unreadable cache leads to a new request instead of blocking checks.
  WriteCache(oversized);
  Make()->FetchIfDue();
  EXPECT_EQ(mRequests.size(), 1u);
}

TEST_F(UpdateCheckTest, NoRequestWhenNotAllowedOrTheCacheCannotBeWritten)
{
  mAllowed = false;
  Make()->FetchIfDue();
  EXPECT_TRUE(mRequests.empty());
  EXPECT_FALSE(fs::exists(CacheFile()));

  mAllowed = true;
  // With a file in the way the cache folder cannot be created. The attempt cannot be recorded, so
  // no request may go out; otherwise each new check would find no time and ask again.
  WriteTextFile(mFolder / "Hollowmere", "a file where the folder should be");
  Make()->FetchIfDue();
  EXPECT_TRUE(mRequests.empty());

  UpdateCheckConfig relative = Config();
  // A relative folder would depend on the process's current directory; the check asks nothing with
  // one.
  relative.folder = "Hollowmere/Shared";
  UpdateCheck(std::move(relative)).FetchIfDue();
  EXPECT_TRUE(mRequests.empty());
}

TEST_F(UpdateCheckTest, TheMarkerSwitchesChecksOff)
{
  // The marker counts by being there, whether it is a file or a folder. The cache is due and holds
  // a newer release, so the missing request and the missing update both come from the marker.
  for (bool asFolder : {false, true})
  {
    SCOPED_TRACE(asFolder ? "folder" : "file");
    WriteCache(CacheText(kNow - 700, Feed("0.13.0")));
    if (asFolder)
      fs::create_directory(MarkerFile());
    else
      WriteTextFile(MarkerFile(), "");
    auto check = Make();
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_FALSE(check->GetUpdate());
    check->FetchIfDue();
    EXPECT_TRUE(mRequests.empty());
    fs::remove(MarkerFile());
  }
}

TEST_F(UpdateCheckTest, SetEnabledWritesAndDeletesTheMarker)
{
  WriteCache(CacheText(kNow, Feed("0.13.0")));
  auto check = Make();
  EXPECT_EQ(check->GetChangeCount(), 1);
  // The count moves only when the published state does: 1 from the cache at construction, 2 when
  // switching off withdraws the release, 3 when switching on brings it back. Repeating a setting
  // adds nothing.
  const struct
  {
    bool enabled;
    int changeCount;
  } steps[] = {{true, 1}, {false, 2}, {false, 2}, {true, 3}, {true, 3}};
  for (const auto& step : steps)
  {
    check->SetEnabled(step.enabled);
    EXPECT_EQ(check->IsEnabled(), step.enabled);
    EXPECT_EQ(check->GetUpdate().has_value(), step.enabled);
    EXPECT_EQ(check->GetChangeCount(), step.changeCount);
    EXPECT_EQ(fs::exists(MarkerFile()), !step.enabled);
  }
  check->SetEnabled(false);
  EXPECT_EQ(ReadTextFile(MarkerFile()),
            "The Hollowmere plug-ins do not check for updates while this file is here.\n");
  EXPECT_EQ(ReadTextFile(MarkerFile()).size(), 74u);
  EXPECT_TRUE(mRequests.empty());
}

// The worker's refresh reads the marker, then spends a while on a large cached feed; meanwhile the menu
// turns checks off. Whatever the overlap, the marker as last seen is what stays published.
TEST_F(UpdateCheckTest, OverlappingRefreshesPublishTheMarkerAsLastSeen)
{
  // Each piece has 11 characters, so the loop stops at 3637 pieces, 40007 characters. The last
  // piece ends in a comma, which is why the array is closed with a 0.
  std::string pad;
  while (pad.size() < 40000)
    pad += "1234567890,";
  const std::string feed = R"({"skelvane":{"version":"0.13.0","page":"/p"},"pad":[)" + pad + "0]}";
  WriteCache(CacheText(kNow, feed));
  auto check = Make();
  ASSERT_TRUE(check->GetUpdate());
  int stale = 0;
  for (int trial = 0; trial < 60; ++trial)
  {
    check->SetEnabled(true);
    std::thread menu([&] { check->SetEnabled(false); });
    // The delay grows from 0 to 2950 microseconds over the trials, which moves the start of the
    // refresh across the menu thread's work.
    std::this_thread::sleep_for(std::chrono::microseconds(50 * trial));
    check->Refresh();
    menu.join();
    // Read after both sides have finished. The marker was written last, so a check that is still
    // enabled published an outdated reading.
    stale += check->IsEnabled();
  }
  EXPECT_EQ(stale, 0);
}

TEST_F(UpdateCheckTest, VersionsAgainstTheRunningOne)
{
  // Parts compare as numbers: 0.9.99 is older than 0.12.11, and 0.012.0011 equals it. Four digits
  // in a part are accepted, as in 0000.13.0, but 0.13.00000 is refused although its value would be
  // newer.
  const struct
  {
    const char* version;
    bool newer;
  } cases[] = {
      {"0.12.12", true},      {"0.13.0", true},      {"1.0.0", true},       {"0.12.0012", true},
      {"0000.13.0", true},    {"0.12.11", false},    {"0.012.0011", false}, {"0.12.10", false},
      {"0.9.99", false},      {"0.12.11.1", false},  {"0.13", false},       {"v0.13.0", false},
      {"0.13.0-beta", false}, {"0.13.00000", false}, {"0.13.", false},      {"", false},
      {" 0.13.0", false},     {"0.13.0 ", false},    {"+0.13.0", false},    {"0..13", false},
      {"0.-1.3", false},
  };
  auto check = Make();
  for (const auto& c : cases)
  {
    const auto update = check->FindUpdate({kNow, Feed(c.version)});
    EXPECT_EQ(update.has_value(), c.newer) << c.version;
    if (update)
    {
      // The version is handed on as the feed spelled it, leading zeros included.
      EXPECT_EQ(update->version, c.version);
    }
  }
  EXPECT_EQ(ParseVersion("012.0001.9").value().minor, 1);
}

TEST_F(UpdateCheckTest, PagesMustStayOnTheMakersSite)
{
  // The longest page accepted has 100 characters: a slash and 99 letters pass, a slash and 100 do
  // not.
  const struct
  {
    std::string page;
    bool shown;
  } cases[] = {
      {"/", true},
      {"/skelvane#download", true},
      {"/Az09-_/#x", true},
      {"/" + std::string(99, 'p'), true},
      {"/" + std::string(100, 'p'), false},
      {"", false},
      {"//evil.example/x", false},
      {"skelvane", false},
      {"/a b", false},
      {"/a?b", false},
      {"/a.html", false},
      {"/a%2F", false},
      {"/a:b", false},
      {"/\xC3\xA9", false},
      {"/a\\b", false},
  };
  auto check = Make();
  for (const auto& c : cases)
  {
    const auto update = check->FindUpdate({kNow, Feed("0.13.0", c.page)});
    EXPECT_EQ(update.has_value(), c.shown) << c.page;
    if (update)
    {
      // The address is the base with the page appended. A page without its leading slash would run
      // on into the host name.
      EXPECT_EQ(update->url, kMakerSiteBase + c.page);
    }
  }
}

TEST_F(UpdateCheckTest, MalformedFeedsAnnounceNothing)
{
  // In the second feed the first "version" is a number and counts, so the valid one after it does
  // not help. The name "Skelvane" shows that keys are case-sensitive, and the last object but one
  // lacks its closing brace.
  const char* feeds[] = {
      R"({"skelvane":{"version":13,"page":"/p"}})",
      R"({"skelvane":{"version":1,"version":"0.13.0","page":"/p"}})",
      R"({"skelvane":{"version":"0.13.0"}})",
      R"({"skelvane":{"page":"/p"}})",
      R"({"skelvane":{"version":"0.13.0","page":7}})",
      R"({"skelvane":"0.13.0"})",
      R"({"Skelvane":{"version":"0.13.0","page":"/p"}})",
      R"([{"skelvane":{"version":"0.13.0","page":"/p"}}])",
      R"({"skelvane":{"version":"0.13.0","page":"/p"})",
      "",
  };
  auto check = Make();
  for (const char* feed : feeds)
    EXPECT_FALSE(check->FindUpdate({kNow, feed})) << feed;
  // Unknown members, another order and a repeated valid key do no harm.
  EXPECT_TRUE(
      check->FindUpdate({kNow, R"({"skelvane":{"page":"/p","x":[],"version":"0.13.0","page":"/q"}})"}));
  // Trailing spaces are valid JSON, so this feed is refused for its length alone.
  EXPECT_FALSE(check->FindUpdate({kNow, Feed("0.13.0") + std::string(65537, ' ')}));
}

TEST_F(UpdateCheckTest, FeedAddressFromTheEnvironmentOnlyWhenSafe)
{
  const struct
  {
    const char* value;
    std::string feedUrl; // empty: refused, and nothing is asked
  } cases[] = {
      {"", kFeedAddress},
      {"http://127.0.0.1:8080/updates.json", "http://127.0.0.1:8080/updates.json"},
      {"http://127.0.0.1/updates.json", "http://127.0.0.1/updates.json"},
      {"https://mirror.example.invalid/updates.json", "https://mirror.example.invalid/updates.json"},
      {"https://127.0.0.1:4443/feed", "https://127.0.0.1:4443/feed"},
      {"file:///etc/passwd", ""},
      {"http://example.com/updates.json", ""},
      {"http://localhost/updates.json", ""},
      {"http://127.0.0.1.example.com/", ""},
      {"http://127.0.0.1@example.com/", ""},
      {"http://127.0.0.1:80@example.com/", ""},
      {"http://127.0.0.1:/", ""},
      {"ftp://127.0.0.1/updates.json", ""},
      {"HTTPS://example.com/", ""},
      {"https://", ""},
      {"https:///updates.json", ""},
      {"https://a b/", ""},
      {"https://example.com/\n", ""},
      {"updates.json", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    // The previous round recorded an attempt at the same kNow, and with that cache nothing would
    // be due.
    fs::remove(CacheFile());
    mRequests.clear();
    // Must be set before Make, because the check has settled on its address once it is built.
    ScopedEnv feed(kFeedUrlVariable, c.value);
    auto check = Make();
    EXPECT_EQ(check->Config().feedUrl, c.feedUrl);
    check->FetchIfDue();
    EXPECT_EQ(mRequests,
              c.feedUrl.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.feedUrl});
  }
}

TEST(UpdateSettings, SiteAndFeedShareTheirHost)
{
  const std::string feed = kDefaultFeedUrl;
  EXPECT_EQ(feed, std::string(kMakerSiteBase) + "/updates.json");
  EXPECT_TRUE(feed.starts_with("https://"));
}

// The real client against a feed served on 127.0.0.1, through the setting and through the environment.
TEST_F(UpdateCheckTest, FeedFromALocalServer)
{
  TestServer server([](const std::string&) { return Reply{Response(200, Feed("0.13.0", "/skelvane#get"))}; });
  for (bool throughEnvironment : {false, true})
  {
    SCOPED_TRACE(throughEnvironment ? "environment" : "setting");
    // The clock stands still, so without this the second round would use the first one's cache and
    // never reach the server.
    fs::remove(CacheFile());
    UpdateCheckConfig config = Config();
    // With no client given, the check uses its built-in one.
    config.httpGet = nullptr;
    // In the environment round the setting names the default feed, so a request that arrives at
    // the local server proves that the variable won.
    config.feedUrl = throughEnvironment ? kDefaultFeedUrl : server.Url("/updates.json");
    ScopedEnv feed(kFeedUrlVariable,
                   throughEnvironment ? std::optional(server.Url("/updates.json")) : std::nullopt);
    UpdateCheck check(std::move(config));
    check.FetchIfDue();
    check.Refresh();
    ASSERT_TRUE(check.GetUpdate());
    EXPECT_EQ(check.GetUpdate()->version, "0.13.0");
    EXPECT_EQ(check.GetUpdate()->url, std::string(kMakerSiteBase) + "/skelvane#get");
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& head : requests)
  {
    EXPECT_TRUE(head.starts_with("GET /updates.json HTTP/1.1\r\n")) << head;
    EXPECT_NE(head.find("User-Agent: Hollowmere plug-in\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Accept: application/json\r\n"), std::string::npos) << head;
  }
}
} // namespace
