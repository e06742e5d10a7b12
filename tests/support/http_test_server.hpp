#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the web-request tests: one thread accepts, one thread
// per connection answers from a handler, and each reply can be held, cut into parts or withheld.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace egg::test {

// A socket bound to a port of 127.0.0.1 that never listens: connecting to it is refused.
class RefusingPort {
public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot bind a port on 127.0.0.1");
    port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  uint16_t port() const { return port_; }

private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

class HttpTestServer {
public:
  struct Reply {
    int status = 200;
    std::string body;
    bool withLength = true;                // Content-Length; without it the body ends with the connection
    size_t holdAfter = std::string::npos;  // send this many body bytes, then wait for release()
    bool silent = false;                   // read the request and never answer
    std::string location{};                // a Location header, for a redirect status
    bool endless = false;                  // a chunked body of `body` over and over, never ending
    std::string raw{};                     // sent as it is instead of a reply, then the connection closes
    std::chrono::milliseconds trickle{0};  // the whole reply one byte at a time, this long apart
  };
  using Handler = std::function<Reply(const std::string& target)>;

  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    if (::pipe(stopPipe_) != 0) throw std::runtime_error("pipe failed");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~HttpTestServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    char b = 1;
    (void)!::write(stopPipe_[1], &b, 1);  // never read: every poll on it sees it from now on
    acceptor_.join();
    std::vector<std::thread> conns;
    {
      std::lock_guard lock(mutex_);
      conns.swap(connections_);
    }
    for (auto& t : conns) t.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  uint16_t port() const { return port_; }
  std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(std::string_view target) const { return "http://" + hostAndPort() + std::string(target); }

  // Lets every held reply send the rest of its body.
  void release() {
    {
      std::lock_guard lock(mutex_);
      releasedFlag_ = true;
    }
    released_.notify_all();
  }
  // Request heads read so far, by their target ("/path").
  std::vector<std::string> targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  // Body bytes written to clients so far (every byte of a raw or trickled reply).
  size_t bytesSent() const { return bytesSent_.load(); }
  // Connections accepted and not yet closed (a silent reply closes when the client goes).
  int openConnections() const { return open_.load(); }

private:
  void acceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      ++open_;
      connections_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
        --open_;
      });
    }
  }

  // Waits for the socket to be readable; false when stopping.
  bool waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return !fds[1].revents;
  }

  bool sendAll(int fd, std::string_view data, bool isBody) {
    while (!data.empty()) {
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      if (isBody) bytesSent_ += static_cast<size_t>(n);
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  static const char* reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 204: return "No Content";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 307: return "Temporary Redirect";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  void serve(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!waitReadable(fd)) return;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    size_t sp1 = head.find(' ');
    size_t sp2 = head.find(' ', sp1 + 1);
    std::string target = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(target);
    }
    Reply r = handler_(target);
    if (!r.raw.empty()) {
      sendAll(fd, r.raw, true);
      return;
    }
    if (r.silent) {
      // Stays until the client gives up or the server stops.
      while (waitReadable(fd))
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    if (!r.location.empty()) out += "Location: " + r.location + "\r\n";
    if (r.endless)
      out += "Transfer-Encoding: chunked\r\n";
    else if (r.withLength)
      out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (r.trickle.count() > 0) {
      out += r.body;
      for (char c : out) {
        std::unique_lock lock(mutex_);
        if (released_.wait_for(lock, r.trickle, [&] { return stopping_; })) return;
        lock.unlock();
        if (!sendAll(fd, std::string_view(&c, 1), true)) return;
      }
      return;
    }
    if (!sendAll(fd, out, false)) return;
    if (r.endless) {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", r.body.size());
      const std::string chunk = size + r.body + "\r\n";
      // Ends only when the client hangs up (a send fails) or the server stops.
      while (sendAll(fd, chunk, true)) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      return;
    }
    std::string_view body = r.body;
    size_t first = std::min(r.holdAfter, body.size());
    if (!sendAll(fd, body.substr(0, first), true)) return;
    if (first < body.size()) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [&] { return releasedFlag_ || stopping_; });
      if (stopping_) return;
      lock.unlock();
      sendAll(fd, body.substr(first), true);
    }
  }

  Handler handler_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool releasedFlag_ = false;
  bool stopping_ = false;
  std::vector<std::thread> connections_;
  std::vector<std::string> targets_;
  std::atomic<size_t> bytesSent_{0};
  std::atomic<int> open_{0};
};

}  // namespace egg::test
