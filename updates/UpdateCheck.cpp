/*
 * Finds out whether a newer release exists, working from a feed cached in a shared folder.
 * FetchIfDue does the network side and only rewrites the cache file; Refresh reads the marker and
 * cache and publishes the result, so a fetched feed becomes visible only at the next Refresh. The
 * published fields are guarded by mMutex, which is not held during file or network work. Cached
 * data is validated again on each load, and FindUpdate checks the entry before building an
 * address.
 */
#include "UpdateCheck.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "FileUtils.h"
#include "JsonValue.h"
#include "LocaleFreeNumbers.h"
#include "UnixTime.h"

namespace hollowmere::updates
{
namespace
{
constexpr size_t kMaxPageLength = 100;
constexpr size_t kMaxVersionFieldDigits = 4;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The set has no '.', '%', '?' or ':', so a page cannot hold dot segments, escapes or a query.
bool IsPageByte(char c)
{
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '-' || c == '/' ||
         c == '_';
}

// A path on the maker's site: "/" first, never "//" (another host), a small safe alphabet.
bool IsSitePath(const std::string& page)
{
  if (page.empty() || page.size() > kMaxPageLength || page[0] != '/' || (page.size() > 1 && page[1] == '/'))
    return false;
  for (char c : page)
    if (!IsPageByte(c))
      return false;
  return true;
}

bool ParseVersionField(std::string_view field, int& value)
{
  // At most four digits keeps the value within 9999, so the sum below cannot overflow an int.
  // Leading zeros pass: "007" reads as 7.
  if (field.empty() || field.size() > kMaxVersionFieldDigits)
    return false;
  value = 0;
  for (char c : field)
  {
    if (!IsDigit(c))
      return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Due kMinCheckInterval after the last attempt, or at once when that lies in the future (the clock was
// set back). The difference is taken unsigned, so that no recorded time can overflow it.
bool IsDue(int64_t checkedAt, int64_t now)
{
  // With an interval of 600, an attempt at 1000 is not due at 1599 but is at 1600. The first test
  // also ensures the subtraction never wraps.
  return checkedAt > now || uint64_t(now) - uint64_t(checkedAt) >= uint64_t(kMinCheckInterval);
}

// Compares numerically, field by field, so 1.9.0 is older than 1.10.0, which a text comparison
// would get wrong.
bool IsOlder(const VersionTriple& a, const VersionTriple& b)
{
  return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}

// The number as int64 when it is whole and representable, else 0.
int64_t WholeSeconds(const JsonValue& value)
{
  // The range is tested before the cast because converting an out-of-range double is undefined;
  // the negated form also catches NaN. 2^63 itself is excluded, as int64 ends one below it.
  if (value.kind != JsonKind::Number || !(value.number >= -0x1p63 && value.number < 0x1p63))
    return 0;
  const auto whole = static_cast<int64_t>(value.number);
  return static_cast<double>(whole) == value.number ? whole : 0;
}

const std::string* StringMember(const JsonValue& object, const char* key)
{
  const JsonValue* value = object.FindMember(key);
  return value && value->kind == JsonKind::String ? &value->string : nullptr;
}

bool IsJsonObject(const std::string& text)
{
  const auto value = ParseJson(text);
  return value && value->kind == JsonKind::Object;
}

// "http://127.0.0.1", then nothing, a path, or a port and then nothing or a path.
bool IsLoopbackHttp(std::string_view url)
{
  constexpr std::string_view kPrefix = "http://127.0.0.1";
  if (!url.starts_with(kPrefix))
    return false;
  std::string_view rest = url.substr(kPrefix.size());
  if (rest.starts_with(':'))
  {
    // The count includes the colon, so ":8080/x" gives 5 and leaves "/x"; 1 means no port digits,
    // and 6 allows a five-digit port.
    size_t digits = 1;
    while (digits < rest.size() && IsDigit(rest[digits]))
      ++digits;
    if (digits == 1 || digits > 6)
      return false;
    rest = rest.substr(digits);
  }
  // Refuses a longer host name that merely begins with the loopback digits.
  return rest.empty() || rest.starts_with('/');
}
} // namespace

std::optional<VersionTriple> ParseVersion(const std::string& text)
{
  const size_t first = text.find('.');
  // A missing first dot is passed on as npos, so first + 1 is not computed from it.
  const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
  if (second == std::string::npos)
    return std::nullopt;
  const std::string_view view(text);
  VersionTriple version;
  if (!ParseVersionField(view.substr(0, first), version.major) ||
      !ParseVersionField(view.substr(first + 1, second - first - 1), version.minor) ||
      !ParseVersionField(view.substr(second + 1), version.patch))
    return std::nullopt;
  return version;
}

bool IsAllowedFeedOverride(const std::string& url)
{
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F)
      return false;
  constexpr std::string_view kHttps = "https://";
  if (std::string_view(url).starts_with(kHttps))
  {
    const size_t hostEnd = url.find_first_of("/?#", kHttps.size());
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > kHttps.size();
  }
  return IsLoopbackHttp(url);
}

HttpResult DefaultHttpGet(const std::string& url, const std::atomic<bool>* cancel)
{
  HttpGetOptions options;
  options.cancel = cancel;
  return HttpGet(url, kRequestTimeoutSeconds, options);
}

bool AlwaysAllowChecks()
{
  return true;
}

UpdateCheck::UpdateCheck(UpdateCheckConfig config) : mConfig(std::move(config))
{
  if (!mConfig.clock)
    mConfig.clock = NowUnixSeconds;
  // The hook captures this to reach mCancel, which stays valid because the class cannot be copied
  // or moved.
  if (!mConfig.httpGet)
    mConfig.httpGet = [this](const std::string& url) { return DefaultHttpGet(url, &mCancel); };
  if (!mConfig.checksAllowed)
    mConfig.checksAllowed = AlwaysAllowChecks;
  const char* overrideUrl = std::getenv(kFeedUrlVariable);
  // An empty variable counts as unset and keeps the configured address.
  if (overrideUrl && *overrideUrl)
    mConfig.feedUrl = IsAllowedFeedOverride(overrideUrl) ? overrideUrl : "";
  Refresh();
}

std::filesystem::path UpdateCheck::FileInFolder(const char* name) const
{
  // An empty path means there is no usable folder: the marker then counts as absent and SaveCache
  // fails, which stops FetchIfDue before any request.
  return mConfig.folder.is_absolute() ? mConfig.folder / name : std::filesystem::path();
}

bool UpdateCheck::MarkerPresent() const
{
  const auto marker = FileInFolder(kMarkerFileName);
  if (marker.empty())
    return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::status(marker, ec));
}

void UpdateCheck::FetchIfDue()
{
  if (MarkerPresent() || !mConfig.checksAllowed())
    return;
  UpdateCache cache = LoadCache();
  const int64_t now = mConfig.clock();
  if (!IsDue(cache.checkedAt, now))
    return;
  // The attempt is recorded before the request, with the old feed kept, so a failed or cancelled
  // one also waits out the interval.
  cache.checkedAt = now;
  if (!SaveCache(cache)) // no request while the attempt cannot be recorded
    return;
  if (mCancel.load() || mConfig.feedUrl.empty())
    return;
  HttpResult result = mConfig.httpGet(mConfig.feedUrl);
  // A failed or malformed answer leaves the previous feed in the cache.
  if (result.status != 200 || result.body.size() > kFeedLimit || !IsJsonObject(result.body))
    return;
  cache.feed = std::move(result.body);
  SaveCache(cache);
}

void UpdateCheck::Refresh()
{
  uint64_t ticket = 0;
  {
    std::lock_guard lock(mMutex);
    // Tickets order refreshes by when they began: if 2 publishes before 1 finishes, 1 finds its
    // ticket below 2 and drops its older view.
    ticket = ++mRefreshesBegun;
  }
  const bool enabled = !MarkerPresent();
  std::optional<UpdateInfo> update;
  if (enabled)
    update = FindUpdate(LoadCache());

  std::lock_guard lock(mMutex);
  if (ticket < mRefreshPublished)
    return; // a refresh that began later, and so saw the folder later, is already published
  mRefreshPublished = ticket;
  // Reading mUpdate here is valid because the preceding test has already established that both or
  // neither hold a value.
  const bool changed = enabled != mEnabled || update.has_value() != mUpdate.has_value() ||
                       (update && (update->version != mUpdate->version || update->url != mUpdate->url));
  mEnabled = enabled;
  mUpdate = std::move(update);
  if (changed)
    ++mChangeCount;
}

bool UpdateCheck::IsEnabled() const
{
  std::lock_guard lock(mMutex);
  return mEnabled;
}

std::optional<UpdateInfo> UpdateCheck::GetUpdate() const
{
  std::lock_guard lock(mMutex);
  return mUpdate;
}

int UpdateCheck::GetChangeCount() const
{
  std::lock_guard lock(mMutex);
  return mChangeCount;
}

void UpdateCheck::SetEnabled(bool enabled)
{
  const auto marker = FileInFolder(kMarkerFileName);
  if (!marker.empty())
  {
    std::error_code ignored;
    if (enabled)
      std::filesystem::remove(marker, ignored);
    else
      WriteSharedFileAtomic(marker, kMarkerText);
  }
  // Publishes what is really on disk, so a marker that could not be written or removed does not
  // show as changed.
  Refresh();
}

void UpdateCheck::CancelRequests()
{
  // Nothing resets the flag, so cancelling is final for this object.
  mCancel.store(true);
}

UpdateCache UpdateCheck::LoadCache() const
{
  // A missing or unreadable cache yields the defaults: no feed, and time 0, which makes a check
  // due under a normal clock.
  UpdateCache cache;
  const auto text = ReadSmallFile(FileInFolder(kCacheFileName));
  const auto value = text ? ParseJson(*text) : std::nullopt;
  if (!value || value->kind != JsonKind::Object)
    return cache;
  if (const JsonValue* checkedAt = value->FindMember("checked_at"))
    cache.checkedAt = WholeSeconds(*checkedAt);
  const std::string* feed = StringMember(*value, "feed");
  // An unusable feed is dropped on its own; the recorded time still holds back the next request.
  if (feed && feed->size() <= kFeedLimit && ParseJson(*feed))
    cache.feed = *feed;
  return cache;
}

bool UpdateCheck::SaveCache(const UpdateCache& cache) const
{
  // The feed is stored as a quoted string rather than nested JSON, so its exact text survives the
  // round trip.
  const std::string text = "{\"version\":1,\"checked_at\":" + numbers::FormatInteger(cache.checkedAt) +
                           ",\"feed\":" + QuoteJsonString(cache.feed) + "}\n";
  const auto file = FileInFolder(kCacheFileName);
  return !file.empty() && WriteSharedFileAtomic(file, text);
}

std::optional<UpdateInfo> UpdateCheck::FindUpdate(const UpdateCache& cache) const
{
  if (cache.feed.size() > kFeedLimit)
    return std::nullopt;
  const auto feed = ParseJson(cache.feed);
  const JsonValue* entry = feed ? feed->FindMember(mConfig.product) : nullptr;
  const std::string* version = entry ? StringMember(*entry, "version") : nullptr;
  const std::string* page = entry ? StringMember(*entry, "page") : nullptr;
  if (!version || !page || !IsSitePath(*page))
    return std::nullopt;
  const auto offered = ParseVersion(*version);
  const auto running = ParseVersion(mConfig.version);
  // An equal version is not an update, and an unparsable version on either side yields none.
  if (!offered || !running || !IsOlder(*running, *offered))
    return std::nullopt;
  // The base has no trailing slash and the page starts with one, so plain joining gives a single
  // slash.
  return UpdateInfo{*version, kMakerSiteBase + *page};
}
} // namespace hollowmere::updates
