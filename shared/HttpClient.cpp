/*
 * Performs one blocking GET by driving a curl easy handle through a multi handle, which lets the
 * calling thread look up between short waits. HttpGet turns exceptions into an empty result and
 * leaves the work to Get, which checks the URL with SplitUrl, sets the options in Configure and
 * runs the loop in Transfer. During that loop curl hands the data to CollectBody. All of them
 * share one Request on Get's stack, whose destructor cleans up after every early return.
 */
#include "HttpClient.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <strings.h>

namespace hollowmere
{
namespace
{
constexpr const char* kUserAgent = "Hollowmere plug-in";
constexpr const char* kAcceptHeader = "Accept: application/json";
constexpr size_t kMaxHostLength = 255;
constexpr size_t kMaxPathLength = 2047;
// How often a running request looks at its cancel flag and its deadline.
constexpr int kPollMilliseconds = 20;

using Clock = std::chrono::steady_clock;

struct CurlFree
{
  // Strings that curl allocates must go back through curl_free, not delete or free.
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlFree>;

// Everything one request opens; released on every path, in the order curl needs.
struct Request
{
  CURLU* url = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;
  std::string body;
  bool overLimit = false;

  // The easy handle has to leave the multi handle before either is cleaned up. It also borrows the
  // header list and the URL handle without copying them, so those two go last. A Request must not
  // be copied, or its handles would be released twice.
  ~Request()
  {
    if (added)
      curl_multi_remove_handle(multi, easy);
    if (easy)
      curl_easy_cleanup(easy);
    if (multi)
      curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    if (url)
      curl_url_cleanup(url);
  }
};

void InitCurlOnce()
{
  // Calls on several threads may arrive first together; call_once makes the others wait until curl
  // is set up.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t PartLength(CURLU* url, CURLUPart part)
{
  char* raw = nullptr;
  // A part that the URL lacks is reported as an error and counts as length 0.
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK)
    return 0;
  CurlText text(raw);
  return std::char_traits<char>::length(text.get());
}

// Accepts only a whole http or https URL (nothing guessed) whose host and path fit the client's bounds.
bool SplitUrl(const std::string& text, Request& request)
{
  // The handle is stored in request at once, so the destructor frees it on each return below.
  if (text.empty() || !(request.url = curl_url()))
    return false;
  if (curl_url_set(request.url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return false;
  char* raw = nullptr;
  if (curl_url_get(request.url, CURLUPART_SCHEME, &raw, 0) != CURLUE_OK)
    return false;
  CurlText scheme(raw);
  if (strcasecmp(scheme.get(), "http") != 0 && strcasecmp(scheme.get(), "https") != 0)
    return false;
  // The request is made of the scheme, host, port and path alone: credentials in the URL are dropped.
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
    if (curl_url_set(request.url, part, nullptr, 0) != CURLUE_OK)
      return false;
  const size_t host = PartLength(request.url, CURLUPART_HOST);
  const size_t query = PartLength(request.url, CURLUPART_QUERY);
  // The bound covers path and query together, plus one for the "?": "/a?b=1" counts 2 + 3 + 1 = 6.
  const size_t path = PartLength(request.url, CURLUPART_PATH) + (query ? query + 1 : 0);
  return host > 0 && host <= kMaxHostLength && path <= kMaxPathLength;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
  auto& request = *static_cast<Request*>(user);
  const size_t n = size * count;
  // curl delivers the body in pieces, so the sum is tested before appending. Exactly
  // kHttpBodyLimit bytes still pass; one more ends the request.
  if (request.body.size() + n > kHttpBodyLimit)
  {
    request.overLimit = true;
    return 0; // ends the transfer with a write error
  }
  // An exception must not travel through curl's C code; returning fewer bytes than offered stops
  // the transfer instead.
  try
  {
    request.body.append(data, n);
  }
  catch (const std::exception&)
  {
    return 0;
  }
  return n;
}

bool Configure(Request& request, int timeoutSeconds, std::chrono::milliseconds deadline,
               const HttpGetOptions& options)
{
  CURL* easy = request.easy;
  request.headers = curl_slist_append(nullptr, kAcceptHeader);
  if (!request.headers)
    return false;
  // Every result is gathered in ok, so one refused option fails the request rather than letting it
  // run with a default.
  bool ok = curl_easy_setopt(easy, CURLOPT_CURLU, request.url) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  // Keeps curl from using signals, which would affect the whole process and its other threads.
  ok &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075700
  // A cancelled request must not wait for a name lookup still running in curl's resolver thread.
  ok &= curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif
  ok &= curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headers) == CURLE_OK;
  // The body stays as sent, so the size limit applies to the received bytes and nothing is
  // unpacked.
  ok &= curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  // Per phase: resolving, connecting and the TLS handshake; then every wait for data.
  ok &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutSeconds) * 1000L) == CURLE_OK;
  // Aborts after timeoutSeconds spent below one byte per second. A server that trickles faster
  // than that is stopped by the deadline.
  ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(timeoutSeconds)) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(deadline.count())) == CURLE_OK;
  // Refuses a body whose announced length is too large before it is read; CollectBody catches
  // those without an announced length.
  ok &= curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kHttpBodyLimit)) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request) == CURLE_OK;
  if (!options.caFile.empty())
  {
    ok &= curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str()) == CURLE_OK;
    // CAINFO replaces only the bundle file. Without clearing CAPATH, authorities from curl's
    // built-in folder could still be accepted.
    ok &= curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  return ok;
}

bool Cancelled(const HttpGetOptions& options)
{
  // Relaxed order is enough because the flag announces no other data.
  return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Runs the transfer, looking at the cancel flag and the deadline between short waits.
bool Transfer(Request& request, Clock::time_point end, const HttpGetOptions& options)
{
  int running = 1;
  for (;;)
  {
    if (Cancelled(options) || Clock::now() >= end)
      return false;
    // Does whatever is possible without waiting; the poll below then sleeps until a socket is
    // ready or kPollMilliseconds have passed.
    if (curl_multi_perform(request.multi, &running) != CURLM_OK)
      return false;
    if (running == 0)
      break;
    if (curl_multi_poll(request.multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK)
      return false;
  }
  int left = 0;
  // running == 0 means finished, not successful. The outcome is in the completion message, of
  // which there is one because the multi handle holds a single transfer.
  const CURLMsg* message = curl_multi_info_read(request.multi, &left);
  return message && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK && !request.overLimit;
}

HttpResult Get(const std::string& url, int timeoutSeconds, const HttpGetOptions& options)
{
  // Taken before any setup, so that the setup counts against the deadline too.
  const auto start = Clock::now();
  const int phaseSeconds = timeoutSeconds > 0 ? timeoutSeconds : 1;
  auto deadline = options.deadline;
  // With a time-out of 5 and no deadline given, the whole request gets 10000 ms; a time-out of 0
  // is raised to 1 and gets 2000 ms.
  if (deadline.count() <= 0)
    deadline = std::chrono::milliseconds(2000L * phaseSeconds);
  Request request;
  if (Cancelled(options) || !SplitUrl(url, request))
    return {};
  InitCurlOnce();
  if (!(request.easy = curl_easy_init()) || !(request.multi = curl_multi_init()))
    return {};
  if (!Configure(request, phaseSeconds, deadline, options))
    return {};
  if (curl_multi_add_handle(request.multi, request.easy) != CURLM_OK)
    return {};
  // Set only after the add succeeded, since the destructor removes the handle on the strength of
  // it.
  request.added = true;
  if (!Transfer(request, start + deadline, options))
    return {};
  long status = 0;
  if (curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status <= 0)
    return {};
  return {int(status), std::move(request.body)};
}
} // namespace

HttpResult HttpGet(const std::string& url, int timeoutSeconds)
{
  return HttpGet(url, timeoutSeconds, HttpGetOptions{});
}

HttpResult HttpGet(const std::string& url, int timeoutSeconds, const HttpGetOptions& options)
{
  try
  {
    return Get(url, timeoutSeconds, options);
  }
  catch (const std::exception&)
  {
    return {};
  }
}
} // namespace hollowmere
