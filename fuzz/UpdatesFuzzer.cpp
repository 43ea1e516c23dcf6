// The update check with an arbitrary cache file, an arbitrary feed answer and an arbitrary clock: it
// never publishes a page off the maker's site or a version that does not parse, and a cache that was
// loaded saves and loads again unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FileUtils.h"
#include "FuzzSupport.h"
#include "UpdateCheck.h"

using namespace hollowmere::updates;

namespace
{
void CheckPublished(const UpdateCheck& check)
{
  const auto update = check.GetUpdate();
  if (!update)
    return;
  const std::string site = std::string(kMakerSiteBase) + "/";
  fuzz::Check(update->url.compare(0, site.size(), site) == 0, "a published page lies on the maker's site");
  fuzz::Check(ParseVersion(update->version).has_value(), "a published version parses");
}

void CheckCacheRoundTrip(const UpdateCheck& check)
{
  const UpdateCache loaded = check.LoadCache();
  fuzz::Check(check.SaveCache(loaded), "saving a loaded cache");
  const UpdateCache again = check.LoadCache();
  fuzz::Check(again.checkedAt == loaded.checkedAt && again.feed == loaded.feed, "a saved cache loads unchanged");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::filesystem::path folder = fuzz::DataHome() / "Updates";
  FuzzedDataProvider in(data, size);
  const int64_t now = in.ConsumeIntegral<int64_t>();
  const int status = in.ConsumeBool() ? 200 : in.ConsumeIntegralInRange(0, 599);
  const std::string cacheText = in.ConsumeRandomLengthString(70000);
  const std::string feedBody = in.ConsumeRemainingBytesAsString();

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  if (!cacheText.empty())
    fuzz::Check(hollowmere::WriteSharedFileAtomic(folder / kCacheFileName, cacheText), "writing the cache");

  UpdateCheckConfig config;
  config.product = "skelvane";
  config.version = "0.12.11";
  config.folder = folder;
  config.feedUrl = kDefaultFeedUrl;
  config.clock = [now] { return now; };
  config.httpGet = [&](const std::string&) { return hollowmere::HttpResult{status, feedBody}; };
  UpdateCheck check(config);
  CheckPublished(check);
  check.FetchIfDue();
  check.Refresh();
  CheckPublished(check);
  CheckCacheRoundTrip(check);
  return 0;
}
