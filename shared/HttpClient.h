#pragma once
// The maker's minimal HTTP client: one synchronous GET over libcurl with a bounded body.
// Only http and https URLs are accepted, checked before any traffic (no scheme is guessed). The request
// carries the user agent "Hollowmere plug-in" and "Accept: application/json"; redirects come back as their
// own status and body, no cookie is stored or sent, and TLS always verifies the certificate and the host
// name. Every failure (bad URL, resolve, connect, TLS, a time-out, the deadline, a cancel, a body over
// kHttpBodyLimit bytes) gives status 0 and an empty body. Nothing is kept between calls, so calls on
// several threads share nothing.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace hollowmere
{
constexpr size_t kHttpBodyLimit = 65536;

struct HttpResult
{
  int status = 0;   // the response's status code; 0 when the request failed at any step
  std::string body; // bytes as received, at most kHttpBodyLimit; empty whenever status is 0
};

// What a caller may add to a request beyond the per-phase time-out.
struct HttpGetOptions
{
  // Bound on the whole request, from the call until the last body byte. Zero or less: twice the
  // per-phase time-out.
  std::chrono::milliseconds deadline{0};
  // When it turns true (from any thread) the request ends soon after with status 0; checked before
  // any traffic too.
  const std::atomic<bool>* cancel = nullptr;
  // Trust only the certificate authorities in this PEM file instead of the system's store. Only code
  // sets it (tests with their own authority); nothing from the environment reaches it.
  std::filesystem::path caFile;
};

// timeoutSeconds (at least 1) bounds each phase: resolving and connecting (with the TLS handshake) and
// every wait for data from the server. Blocks the calling thread; never throws.
HttpResult HttpGet(const std::string& url, int timeoutSeconds);
HttpResult HttpGet(const std::string& url, int timeoutSeconds, const HttpGetOptions& options);
} // namespace hollowmere
