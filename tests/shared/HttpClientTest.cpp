/*
 * Runs HttpGet against small servers on the loopback address and compares what the client returns
 * with what the server saw. A TestServer passes the head of a request to the given function and
 * sends the Reply it returns; its request list and connection count let a test prove that
 * something was not sent. Failures of any kind tested here come back as status 0, so the timing
 * tests also measure elapsed time to tell a time-out, a deadline and a cancel apart. The TLS tests
 * reuse one set of generated certificates through a fixture built on the plain one.
 */
#include "HttpClient.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "TempFolder.h"
#include "TestServer.h"

using hollowmere::HttpGet;
using hollowmere::HttpGetOptions;
using hollowmere::HttpResult;
using hollowmere::kHttpBodyLimit;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// The request path, from the request line "GET <path> HTTP/1.1".
std::string PathOf(const std::string& head)
{
  const size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

// "/<n>"; built by appending, as g++ 12 warns falsely on "/" + std::to_string(n).
std::string NumberPath(int n)
{
  std::string path = "/";
  path += std::to_string(n);
  return path;
}

size_t Count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches are counted as well.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// A proxy from the environment must not turn requests to 127.0.0.1 into traffic elsewhere.
class Http : public testing::Test
{
protected:
  // Runs before each test starts its servers and threads, as the environment is shared by the
  // whole process. The variables stay unset afterwards.
  void SetUp() override
  {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
  }
};

// One row serves both sides: the server builds its reply from it, and the client's result is
// compared with it. Extra headers are raw text, so each one brings its own line end.
struct StatusCase
{
  int status;
  std::string body;
  std::string headers;
};

TEST_F(Http, StatusAndBodyComeBackAndRedirectsAreNotFollowed)
{
  const StatusCase cases[] = {{200, "{\"skelvane\":{}}", ""},
                              {404, "not here", ""},
                              {500, "", ""},
                              {204, "", ""},
                              {301, "moved", "Location: /followed\r\n"},
                              {302, "found", "Location: /followed\r\n"},
                              {307, "temporary", "Location: /followed\r\n"},
                              {308, "permanent", "Location: http://127.0.0.1:1/followed\r\n"}};
  // A path outside the table answers 200 "followed", so a client that followed one of the first
  // three redirects would show the wrong status and body. The 308 row points at another port,
  // where this server would not see the second request.
  TestServer server([&](const std::string& head) {
    for (const auto& c : cases)
      if (PathOf(head) == NumberPath(c.status))
        return Reply{Response(c.status, c.body, c.headers)};
    return Reply{Response(200, "followed")};
  });
  for (const auto& c : cases)
  {
    const HttpResult result = HttpGet(server.Url(NumberPath(c.status)), 8);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body) << c.status;
  }
  EXPECT_EQ(server.Requests().size(), std::size(cases)); // nothing followed
}

TEST_F(Http, RequestIsAGetWithTheAgentAndOneAcceptHeader)
{
  TestServer server([](const std::string&) { return Reply{Response(200, "ok")}; });
  // The query string has to reach the server as part of the request path.
  ASSERT_EQ(HttpGet(server.Url("/feed/updates.json?x=1"), 8).status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = server.Requests()[0];
  EXPECT_EQ(head.rfind("GET /feed/updates.json?x=1 HTTP/1.1\r\n", 0), 0u) << head;
  // The line breaks on both sides make this match a whole header line, not a piece of a longer
  // one.
  EXPECT_EQ(Count(head, "\r\nUser-Agent: Hollowmere plug-in\r\n"), 1u) << head;
  // This counts Accept headers with any value, and the next check counts the JSON one. Both being
  // 1 rules out a second, default Accept header beside it.
  EXPECT_EQ(Count(head, "\r\nAccept:"), 1u) << head;
  EXPECT_EQ(Count(head, "\r\nAccept: application/json\r\n"), 1u) << head;
  EXPECT_EQ(Count(head, "\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), 1u) << head;
  // The client must not offer compression, since it hands bodies back undecoded, as the "raw bytes
  // kept" case in BodyBound shows.
  EXPECT_EQ(Count(head, "Accept-Encoding"), 0u) << head;
}

// Only the scheme, host, port and path of a URL make the request: credentials in it are not sent.
TEST_F(Http, CredentialsInTheUrlAreNotSent)
{
  TestServer server([](const std::string&) { return Reply{Response(200, "ok")}; });
  const std::string port = std::to_string(server.Port());
  // A name with a password, a name alone, a password alone, and a password followed by a login
  // option. Each must still reach the server, just without the credentials.
  for (const char* userInfo : {"user:secret@", "user@", ":secret@", "user:secret;auth=basic@"})
    EXPECT_EQ(HttpGet(std::string("http://") + userInfo + "127.0.0.1:" + port + "/x", 8).status, 200)
        << userInfo;
  for (const std::string& head : server.Requests())
  {
    EXPECT_EQ(head.rfind("GET /x HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_EQ(Count(head, "Authorization"), 0u) << head;
    EXPECT_EQ(Count(head, "secret"), 0u) << head;
  }
  // Keeps the loop above from passing on an empty or short list: four URLs must have made four
  // requests.
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(Http, NoCookieIsKeptOrSent)
{
  TestServer server([](const std::string&) {
    return Reply{Response(200, "ok", "Set-Cookie: session=abc; Path=/\r\nSet-Cookie: other=1\r\n")};
  });
  ASSERT_EQ(HttpGet(server.Url("/first"), 8).status, 200);
  ASSERT_EQ(HttpGet(server.Url("/second"), 8).status, 200);
  ASSERT_EQ(server.Requests().size(), 2u);
  // The word is searched for anywhere in the second request, so neither of the two cookies set by
  // the first reply may come back under any header.
  EXPECT_EQ(Count(server.Requests()[1], "Cookie"), 0u) << server.Requests()[1];
}

TEST_F(Http, BodyBound)
{
  const std::string atLimit(kHttpBodyLimit, 'x');
  const std::string overLimit(kHttpBodyLimit + 1, 'x');
  // Sends the body as two equal chunks, plus a chunk of one 'x' if the size is odd: five bytes go
  // out as 2, 2 and 1. The first half is sent twice, so this works only for bodies made of the
  // letter x throughout.
  auto chunked = [](const std::string& body) {
    char size[32];
    snprintf(size, sizeof size, "%zx", body.size() / 2);
    const std::string half = body.substr(0, body.size() / 2);
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + half + "\r\n" +
           std::string(size) + "\r\n" + half + "\r\n" + (body.size() % 2 ? "1\r\nx\r\n" : "") + "0\r\n\r\n";
  };
  // The bound is tried with the three ways a body can end: by Content-Length, by closing the
  // connection and by a last empty chunk. One byte too many gives status 0 and no body, even where
  // the server said 404. The last row claims gzip for bytes that are not gzip, so a client that
  // tried to decode them could not return them unchanged.
  const struct
  {
    const char* name;
    std::string response;
    int status;
    std::string body;
  } cases[] = {
      {"length at limit", Response(200, atLimit), 200, atLimit},
      {"length over limit", Response(200, overLimit), 0, ""},
      {"404 over limit", Response(404, overLimit), 0, ""},
      {"close at limit", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + atLimit, 200, atLimit},
      {"close over limit", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + overLimit, 0, ""},
      {"chunked at limit", chunked(atLimit), 200, atLimit},
      {"chunked over limit", chunked(overLimit), 0, ""},
      {"raw bytes kept", Response(200, std::string("\0\xFF\r\n", 4), "Content-Encoding: gzip\r\n"), 200,
       std::string("\0\xFF\r\n", 4)},
  };
  for (const auto& c : cases)
  {
    TestServer server([&](const std::string&) { return Reply{c.response}; });
    const HttpResult result = HttpGet(server.Url("/"), 8);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.body, c.body) << c.name;
  }
}

TEST_F(Http, BrokenResponsesGiveStatusZero)
{
  const std::string cases[] = {
      "",                                                           // closed without a word
      "hello there\r\n\r\n",                                        // not HTTP
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", // cut short
      "HTTP/1.1 abc OK\r\n\r\n",                                    // no status number
  };
  for (const std::string& response : cases)
  {
    TestServer server([&](const std::string&) { return Reply{response}; });
    const HttpResult result = HttpGet(server.Url("/"), 8);
    EXPECT_EQ(result.status, 0) << response;
    // Even the eleven bytes that did arrive in the cut-short case are dropped. A caller never gets
    // part of a body.
    EXPECT_EQ(result.body, "") << response;
  }
}

// Refused before any traffic: a later good request is the only one the server ever sees.
TEST_F(Http, BadUrlsAreRefusedWithoutTraffic)
{
  TestServer server([](const std::string&) { return Reply{Response(200, "ok")}; });
  const std::string port = std::to_string(server.Port());
  // In order: no text, no scheme, schemes other than http and https, a space in the path, a host
  // name of 256 characters, and a path of 2048 characters counting its slash.
  const std::string refused[] = {
      "",
      "127.0.0.1:" + port + "/x",
      "//127.0.0.1:" + port + "/x",
      "ftp://127.0.0.1:" + port + "/x",
      "file:///etc/hostname",
      "gopher://127.0.0.1:" + port + "/x",
      "telnet://127.0.0.1:" + port,
      "http://127.0.0.1:" + port + "/a b",
      "http://" + std::string(256, 'a') + ":" + port + "/",
      "http://127.0.0.1:" + port + "/" + std::string(2047, 'p'),
  };
  for (const std::string& url : refused)
  {
    const HttpResult result = HttpGet(url, 8);
    // Shortened because two of the URLs are very long.
    EXPECT_EQ(result.status, 0) << url.substr(0, 80);
    EXPECT_EQ(result.body, "");
  }
  // 2047 characters with the slash, one fewer than the refused path above, so the two together fix
  // the limit exactly.
  const std::string longestPath = "/" + std::string(2046, 'p');
  EXPECT_EQ(HttpGet(server.Url(longestPath), 8).status, 200);
  // The scheme is matched without regard to case.
  EXPECT_EQ(HttpGet("HTTP://127.0.0.1:" + port + "/upper", 8).status, 200);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(PathOf(server.Requests()[0]), longestPath);
  // Connections are counted apart from requests, so a refused URL that only opened a connection
  // and sent nothing would still be noticed.
  EXPECT_EQ(server.Connections(), 2);
}

TEST_F(Http, ClosedPortGivesStatusZero)
{
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is still zero, so the system picks a free one, and getsockname then
  // reads back which. Closing the socket leaves a port number where a connection should be
  // refused.
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe); // nothing listens on that port now
  const HttpResult result = HttpGet("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 8);
  EXPECT_EQ(result.status, 0);
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A server that accepts and never answers is given up after the per-phase time-out.
TEST_F(Http, SilentServerTimesOut)
{
  TestServer server([](const std::string&) { return Reply{"", Reply::Pace::kSilent}; });
  const auto start = Clock::now();
  HttpGetOptions options;
  options.deadline = 30s; // only the per-phase time-out can end it in time
  const HttpResult result = HttpGet(server.Url("/"), 1, options);
  EXPECT_EQ(result.status, 0);
  // The lower bound shows that the client really waited about a second instead of failing at once.
  // The upper one is far below the 30 s deadline, so the deadline cannot have ended the call.
  EXPECT_GE(SecondsSince(start), 0.9);
  EXPECT_LT(SecondsSince(start), 6.);
}

// A dripping server never trips a per-phase time-out; the whole-request deadline ends it.
TEST_F(Http, DeadlineEndsADrippingServer)
{
  const std::string slow = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n" + std::string(400, 'd');
  TestServer server([&](const std::string&) { return Reply{slow, Reply::Pace::kDrip, 20ms}; });
  const struct
  {
    int timeoutSeconds;
    std::chrono::milliseconds deadline;
    double within;
  } cases[] = {{8, 400ms, 4.}, {1, 0ms, 6.}}; // the second: twice the per-phase time-out by default
  for (const auto& c : cases)
  {
    HttpGetOptions options;
    // Zero does not mean an immediate end but selects the default deadline, here about 2 s for a
    // time-out of 1 s.
    options.deadline = c.deadline;
    const auto start = Clock::now();
    const HttpResult result = HttpGet(server.Url("/"), c.timeoutSeconds, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.body, "");
    EXPECT_LT(SecondsSince(start), c.within) << c.timeoutSeconds;
  }
}

TEST_F(Http, DeadlineEndsASilentServer)
{
  TestServer server([](const std::string&) { return Reply{"", Reply::Pace::kSilent}; });
  HttpGetOptions options;
  // Far shorter than the 8 s time-out passed below, so an end within 4 s can only come from the
  // deadline.
  options.deadline = 300ms;
  const auto start = Clock::now();
  EXPECT_EQ(HttpGet(server.Url("/"), 8, options).status, 0);
  EXPECT_GE(SecondsSince(start), 0.25);
  EXPECT_LT(SecondsSince(start), 4.);
}

TEST_F(Http, CancelEndsARunningRequest)
{
  TestServer server([](const std::string&) { return Reply{"", Reply::Pace::kSilent}; });
  std::atomic<bool> cancel{false};
  HttpGetOptions options;
  options.cancel = &cancel;
  std::thread stopper([&] {
    // Waits until the server has recorded the request, so the flag is raised while the client is
    // waiting for an answer and not before it has started.
    while (server.Requests().empty())
      std::this_thread::sleep_for(5ms);
    cancel = true;
  });
  const auto start = Clock::now();
  const HttpResult result = HttpGet(server.Url("/"), 8, options);
  // The thread uses the server and the flag by reference, so it has to end before either of them
  // is destroyed.
  stopper.join();
  EXPECT_EQ(result.status, 0);
  // Without the cancel the call would last for the 8 s time-out.
  EXPECT_LT(SecondsSince(start), 4.);
}

TEST_F(Http, CancelBeforeTheCallSendsNothing)
{
  TestServer server([](const std::string&) { return Reply{Response(200, "ok")}; });
  std::atomic<bool> cancel{true};
  HttpGetOptions options;
  options.cancel = &cancel;
  EXPECT_EQ(HttpGet(server.Url("/cancelled"), 8, options).status, 0);
  // A normal call afterwards proves that the server was reachable. The single connection is then
  // this one, so the cancelled call never connected.
  EXPECT_EQ(HttpGet(server.Url("/after"), 8).status, 200);
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(Http, CallsOnSeveralThreadsShareNothing)
{
  // Echoes the path, so an answer that reached the wrong thread would show in the body.
  TestServer server([](const std::string& head) { return Reply{Response(200, PathOf(head))}; });
  std::vector<std::thread> threads;
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<HttpResult> results(6);
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = HttpGet(server.Url(NumberPath(int(i))), 8); });
  for (auto& thread : threads)
    thread.join();
  for (size_t i = 0; i < results.size(); ++i)
  {
    EXPECT_EQ(results[i].status, 200);
    EXPECT_EQ(results[i].body, NumberPath(int(i)));
  }
}

class Https : public Http
{
protected:
  static void SetUpTestSuite()
  {
    // Made once for the suite, as creating certificates runs an external command. The certificates
    // live in the folder, so the folder is created first and deleted last.
    sFolder = new TempFolder;
    sCertificates = new TestCertificates(sFolder->Path());
  }
  static void TearDownTestSuite()
  {
    delete sCertificates;
    delete sFolder;
  }
  void SetUp() override
  {
    // This override replaces the base version, so the proxy variables are cleared only because of
    // this call. A fatal failure in the next line keeps the test body from running.
    Http::SetUp();
    ASSERT_TRUE(sCertificates->Ok()) << "the openssl command could not make the test certificates";
  }

  // One request to a server with the given certificate, trusting caFile (empty: the system's store).
  HttpResult Fetch(bool wrongHost, const std::filesystem::path& caFile)
  {
    SSL_CTX* context = sCertificates->ServerContext(wrongHost);
    // A fatal ASSERT works only in functions that return void, and this one returns the result.
    EXPECT_NE(context, nullptr);
    HttpResult result;
    {
      // The inner block ends the server before the TLS context it uses is freed below.
      TestServer server([](const std::string&) { return Reply{Response(200, "secure")}; }, context);
      HttpGetOptions options;
      options.caFile = caFile;
      result = HttpGet(server.Url("/updates.json"), 8, options);
    }
    SSL_CTX_free(context);
    return result;
  }

  // Static because GoogleTest creates a new fixture object for each test, while these must last
  // for the suite.
  static TempFolder* sFolder;
  static TestCertificates* sCertificates;
};
TempFolder* Https::sFolder = nullptr;
TestCertificates* Https::sCertificates = nullptr;

TEST_F(Https, TrustedCertificateWorks)
{
  const HttpResult result = Fetch(false, sCertificates->CaFile());
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "secure");
}

TEST_F(Https, UntrustedOrWrongHostGivesStatusZero)
{
  // Each row has one thing wrong: the first two do not trust the issuer although the host is
  // right, and the third trusts the issuer but the host is wrong.
  const struct
  {
    const char* name;
    bool wrongHost;
    std::filesystem::path caFile;
  } cases[] = {{"another authority", false, sCertificates->OtherCaFile()},
               {"system store", false, {}},
               {"wrong host name", true, sCertificates->CaFile()}};
  for (const auto& c : cases)
  {
    const HttpResult result = Fetch(c.wrongHost, c.caFile);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.body, "") << c.name;
  }
}

TEST_F(Https, SchemeMustMatchTheServer)
{
  TestServer plain([](const std::string&) { return Reply{Response(200, "plain")}; });
  HttpGetOptions options;
  options.caFile = sCertificates->CaFile();
  options.deadline = 1s; // the plain server waits for a request that never comes
  EXPECT_EQ(HttpGet("https://127.0.0.1:" + std::to_string(plain.Port()) + "/", 8, options).status, 0);

  // The reverse mismatch: plain HTTP sent to a TLS port must fail, not return whatever bytes the
  // server sends back.
  SSL_CTX* context = sCertificates->ServerContext(false);
  {
    TestServer secure([](const std::string&) { return Reply{Response(200, "secure")}; }, context);
    EXPECT_EQ(HttpGet("http://127.0.0.1:" + std::to_string(secure.Port()) + "/", 2).status, 0);
  }
  SSL_CTX_free(context);
}
} // namespace
