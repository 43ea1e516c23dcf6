#pragma once
// A scripted HTTP or HTTPS server on 127.0.0.1 for the client's tests. Every connection gets its own
// thread: the TLS handshake when the server has a TLS context, then the request head is read and
// recorded, and the reply chosen for it is sent at once, dripped, or never sent.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

struct Reply
{
  enum class Pace
  {
    kAtOnce, // send the bytes and close
    kDrip,   // send one byte per interval
    kSilent  // never answer; hold the connection until the client gives up
  };
  std::string bytes;
  Pace pace = Pace::kAtOnce;
  std::chrono::milliseconds interval{100};
};

// Status line, Content-Length and the given extra header lines (each CR LF ended), then the body.
std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");

class TestServer
{
public:
  using Handler = std::function<Reply(const std::string& requestHead)>;

  // tls: null for plain http; otherwise the server context (kept by the caller).
  explicit TestServer(Handler handler, SSL_CTX* tls = nullptr);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const { return mPort; }
  // "http://127.0.0.1:<port>" or "https://..." followed by path.
  std::string Url(const std::string& path) const;
  // The request heads received so far, in order of arrival.
  std::vector<std::string> Requests() const;
  int Connections() const { return mConnections; }

private:
  void AcceptLoop();
  void Serve(int fd);
  // Waits for data in short steps, so that stopping the server is never held up by a quiet client.
  bool WaitReadable(int fd) const;
  bool Send(int fd, SSL* ssl, const char* data, size_t size);

  Handler mHandler;
  SSL_CTX* mTls;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mConnections{0};
  mutable std::mutex mMutex;
  std::vector<std::string> mRequests;
  std::vector<std::thread> mWorkers;
  std::thread mAcceptor;
};

// A certificate authority of the test's own, and certificates for 127.0.0.1, made with the openssl
// command in a temporary folder.
class TestCertificates
{
public:
  explicit TestCertificates(const std::filesystem::path& folder);
  bool Ok() const { return mOk; }
  std::filesystem::path CaFile() const { return mFolder / "ca.pem"; }
  std::filesystem::path OtherCaFile() const { return mFolder / "other-ca.pem"; }
  // A server context for 127.0.0.1 signed by the authority, or for another name when wrongHost.
  SSL_CTX* ServerContext(bool wrongHost) const;

private:
  bool MakeAuthority(const std::string& name);
  bool MakeServer(const std::string& name, const std::string& altName);
  std::filesystem::path mFolder;
  bool mOk = false;
};
