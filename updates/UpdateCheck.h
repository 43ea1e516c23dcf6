#pragma once
// The update check: asks the maker's feed at most every kMinCheckInterval across all the maker's
// plug-ins that share one folder, keeps the last good feed in "updates.json" there, honours the shared
// opt-out marker "updates-off", and publishes a newer release of this product, if any, under its mutex.
// Every failure is silent: nothing changes that the user sees, and the next attempt comes later.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "HttpClient.h"

namespace hollowmere::updates
{
using namespace std::chrono_literals;

inline constexpr int64_t kMinCheckInterval = 600; // seconds of wall-clock time between network checks
inline constexpr size_t kFeedLimit = 65536;       // largest feed body, cache file and cached feed
inline constexpr int kRequestTimeoutSeconds = 8;  // per phase of the request
inline constexpr const char* kCacheFileName = "updates.json";
inline constexpr const char* kMarkerFileName = "updates-off";
inline constexpr const char* kMarkerText =
    "The Hollowmere plug-ins do not check for updates while this file is here.\n";
// The environment variable whose value replaces the configured feed address.
inline constexpr const char* kFeedUrlVariable = "HOLLOWMERE_UPDATES_URL";

// Build settings: the feed address (https, path "/updates.json") and the web site on the same host,
// without a trailing slash, that release pages are opened on.
extern const char kDefaultFeedUrl[];
extern const char kMakerSiteBase[];

struct UpdateCheckConfig
{
  std::string product;            // this plug-in's key in the feed
  std::string version;            // the running version, "major.minor.patch"
  std::filesystem::path folder;   // the maker's shared data folder (absolute; else nothing is touched)
  std::string feedUrl;            // replaced by a valid HOLLOWMERE_UPDATES_URL
  std::function<int64_t()> clock; // Unix seconds; default NowUnixSeconds
  std::function<HttpResult(const std::string&)> httpGet; // default DefaultHttpGet, cancellable
  std::function<bool()> checksAllowed;                   // default AlwaysAllowChecks
};

// A newer release: its version text as the feed gives it and the page to open.
struct UpdateInfo
{
  std::string version;
  std::string url;
};

// The contents of "updates.json".
struct UpdateCache
{
  int64_t checkedAt = 0; // Unix seconds of the last network attempt by any plug-in; 0 for none
  std::string feed;      // the last feed body that was a JSON object, verbatim; empty for none
};

struct VersionTriple
{
  int major = 0;
  int minor = 0;
  int patch = 0;
};

// Exactly three "."-separated fields of one to four ASCII digits each, nothing around them.
std::optional<VersionTriple> ParseVersion(const std::string& text);

// An address that HOLLOWMERE_UPDATES_URL may give: https to any host, or http to 127.0.0.1 (tests),
// printable ASCII only. Anything else (other schemes, other plain-http hosts) is refused.
bool IsAllowedFeedOverride(const std::string& url);

// An http address on 127.0.0.1 (optionally with a port), as tests serve the feed.
bool IsLoopbackHttpUrl(const std::string& url);

// An address that FindUpdate can publish: kMakerSiteBase followed by a page path on the maker's site
// (see FindUpdate). The update pill opens nothing else.
bool IsReleasePageUrl(const std::string& url);

// One GET with kRequestTimeoutSeconds per phase; ends early with status 0 once *cancel turns true.
HttpResult DefaultHttpGet(const std::string& url, const std::atomic<bool>* cancel = nullptr);
bool AlwaysAllowChecks();

class UpdateCheck
{
public:
  // [constructing thread] Fills empty hooks with their defaults, applies HOLLOWMERE_UPDATES_URL (a
  // refused value leaves no address, so no request can succeed) and publishes what the cache holds.
  explicit UpdateCheck(UpdateCheckConfig config);
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // [update worker] One network check when the marker is absent, checks are allowed and the last
  // attempt recorded in the cache is kMinCheckInterval old (or lies in the future).
  void FetchIfDue();
  // [any thread] Publishes what the folder says now: enabled when the marker is absent, and the update
  // that the cached feed announces. Of refreshes that overlap, the one that began last is published.
  void Refresh();

  // [ui-thread] Copies of the published state.
  bool IsEnabled() const;
  std::optional<UpdateInfo> GetUpdate() const;
  int GetChangeCount() const;
  // [ui-thread] Writes or deletes the marker (failures ignored), then refreshes. Does not fetch.
  void SetEnabled(bool enabled);

  // [any thread] Ends a request in progress (of the default hook) and makes no further ones. For the
  // worker's stop, so that destroying a plug-in never waits for the network.
  void CancelRequests();

  UpdateCache LoadCache() const;
  bool SaveCache(const UpdateCache& cache) const;
  std::optional<UpdateInfo> FindUpdate(const UpdateCache& cache) const;

  const UpdateCheckConfig& Config() const { return mConfig; }

private:
  std::filesystem::path FileInFolder(const char* name) const;
  bool MarkerPresent() const;

  UpdateCheckConfig mConfig;
  mutable std::mutex mMutex;
  std::optional<UpdateInfo> mUpdate;
  bool mEnabled = true;
  int mChangeCount = 0;
  uint64_t mRefreshesBegun = 0;   // under mMutex: tickets of refreshes
  uint64_t mRefreshPublished = 0; // under mMutex: ticket of the refresh last published
  std::atomic<bool> mCancel{false};
};
} // namespace hollowmere::updates
