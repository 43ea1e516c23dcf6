/*
 * Runs a loopback server on one acceptor thread plus a worker per connection, and has the openssl
 * command make certificates for its TLS mode. The acceptor passes each accepted descriptor to
 * Serve, which closes it at the end. mMutex guards the recorded heads and the worker list, while
 * mStop is the flag that the polling loops check about every 20 ms so that the destructor can join
 * the threads.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::string Response(int status, const std::string& body, const std::string& extraHeaders)
{
  // The last CR LF before the body is the blank line that ends the head, so extraHeaders must be
  // empty or end in CR LF itself. Response(404, "no") gives a Content-Length of 2.
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

TestServer::TestServer(Handler handler, SSL_CTX* tls) : mHandler(std::move(handler)), mTls(tls)
{
  std::signal(SIGPIPE, SIG_IGN); // a client that gives up must not end the test process
  mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, so the kernel picks a free one and getsockname reads it back. If a
  // step fails, mPort stays 0.
  if (::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(mListen, 16) == 0 && ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    mPort = ntohs(address.sin_port);
  mAcceptor = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer()
{
  mStop = true;
  // The acceptor is joined first: after that nothing adds to mWorkers, and the loop below can walk
  // it without the mutex. Holding the mutex here would block a worker that is about to record its
  // request.
  mAcceptor.join();
  for (auto& worker : mWorkers)
    worker.join();
  ::close(mListen);
}

std::string TestServer::Url(const std::string& path) const
{
  return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + path;
}

std::vector<std::string> TestServer::Requests() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mRequests;
}

void TestServer::AcceptLoop()
{
  while (!mStop)
  {
    pollfd ready{mListen, POLLIN, 0};
    if (::poll(&ready, 1, 20) <= 0)
      continue;
    const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    // Counted before any handshake, so a client that rejects the certificate shows up here but
    // leaves no entry in Requests().
    ++mConnections;
    timeval limit{5, 0}; // no read in a test waits longer
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::lock_guard<std::mutex> lock(mMutex);
    mWorkers.emplace_back([this, fd] { Serve(fd); });
  }
}

bool TestServer::WaitReadable(int fd) const
{
  // Adds up 20 ms steps, so a quiet client is given up after 250 polls, about 5 seconds.
  for (int waited = 0; waited < 5000 && !mStop; waited += 20)
  {
    pollfd peer{fd, POLLIN, 0};
    if (::poll(&peer, 1, 20) > 0)
      return true;
  }
  return false;
}

bool TestServer::Send(int fd, SSL* ssl, const char* data, size_t size)
{
  if (ssl)
    return SSL_write(ssl, data, int(size)) == int(size);
  return ::send(fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

void TestServer::Serve(int fd)
{
  SSL* ssl = nullptr;
  if (mTls)
  {
    ssl = SSL_new(mTls);
    SSL_set_fd(ssl, fd);
  }
  std::string head;
  if (!ssl || SSL_accept(ssl) == 1)
  {
    char buffer[4096];
    // The limit is checked before each read of at most 4096 bytes, so head can reach 65535 + 4096
    // bytes but no more.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
      // Bytes that OpenSSL has already decrypted no longer show on the descriptor; polling for
      // them would wait in vain, so SSL_pending is asked first.
      if ((!ssl || SSL_pending(ssl) == 0) && !WaitReadable(fd))
        break;
      const int n = ssl ? SSL_read(ssl, buffer, sizeof buffer) : int(::recv(fd, buffer, sizeof buffer, 0));
      if (n <= 0)
        break;
      head.append(buffer, size_t(n));
    }
  }
  if (head.find("\r\n\r\n") != std::string::npos)
  {
    {
      // Recorded before the handler runs, so a client that has its reply also finds its request
      // listed. The lock ends with this block, which lets the handler call Requests() itself.
      // Handlers of several connections may run at the same time.
      std::lock_guard<std::mutex> lock(mMutex);
      mRequests.push_back(head);
    }
    const Reply reply = mHandler(head);
    if (reply.pace == Reply::Pace::kAtOnce)
      Send(fd, ssl, reply.bytes.data(), reply.bytes.size());
    // Stopping is noticed between bytes, so it can take one interval. At the default 100 ms, a
    // 50-byte reply takes about 5 seconds.
    for (size_t i = 0; reply.pace == Reply::Pace::kDrip && i < reply.bytes.size() && !mStop; ++i)
    {
      if (!Send(fd, ssl, &reply.bytes[i], 1))
        break;
      std::this_thread::sleep_for(reply.interval);
    }
    // Silent: wait until the client closes or the server stops.
    while (reply.pace == Reply::Pace::kSilent && !mStop)
    {
      pollfd peer{fd, POLLIN | POLLRDHUP, 0};
      if (::poll(&peer, 1, 20) > 0)
        break;
    }
  }
  if (ssl)
  {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::close(fd);
}

namespace
{
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
} // namespace

TestCertificates::TestCertificates(const std::filesystem::path& folder) : mFolder(folder)
{
  // The order matters: MakeServer signs with the files of "ca". Nothing is signed by "other-ca",
  // so a client that trusts only that one must refuse the server.
  mOk = MakeAuthority("ca") && MakeAuthority("other-ca") && MakeServer("server", "IP:127.0.0.1") &&
        MakeServer("wrong-host", "DNS:elsewhere.test");
}

bool TestCertificates::MakeAuthority(const std::string& name)
{
  const std::string base = (mFolder / name).string();
  return Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj '/CN=Test " +
             name + "' -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign' -keyout '" +
             base + ".key' -out '" + base + ".pem'");
}

bool TestCertificates::MakeServer(const std::string& name, const std::string& altName)
{
  const std::string base = (mFolder / name).string();
  // The temporary stream is closed at the end of this statement, so the file is complete when
  // openssl reads it.
  std::ofstream(base + ".ext") << "subjectAltName=" << altName
                               << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  const std::string ca = (mFolder / "ca").string();
  return Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj '/CN=" + name + "' -keyout '" +
             base + ".key' -out '" + base + ".csr'") &&
         Run("openssl x509 -req -days 2 -set_serial 7 -in '" + base + ".csr' -CA '" + ca + ".pem' -CAkey '" + ca +
             ".key' -extfile '" + base + ".ext' -out '" + base + ".pem'");
}

// The caller owns the returned context and frees it after the server is gone. Null means that the
// context could not be made or its files not loaded.
SSL_CTX* TestCertificates::ServerContext(bool wrongHost) const
{
  const std::string base = (mFolder / (wrongHost ? "wrong-host" : "server")).string();
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context && SSL_CTX_use_certificate_chain_file(context, (base + ".pem").c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(context, (base + ".key").c_str(), SSL_FILETYPE_PEM) == 1)
    return context;
  SSL_CTX_free(context);
  return nullptr;
}
