#pragma once
// A SOCKS5 server on 127.0.0.1 for the tests: no authentication, CONNECT
// only, targets given as a domain name or an IPv4 address. It resolves the
// names it is told about itself (as socks5h asks of a proxy) and connects
// only to loopback. Each connection is recorded with its target and the
// number of HTTP requests that went through it. Every wait is bounded.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/web/LoopbackServers.h"

namespace mailvane::testing {

class Socks5Server {
 public:
  struct Connection {
    int addressType = 0;  // 1 IPv4, 3 domain name
    std::string host;     // as the client named it
    int port = 0;
    int requests = 0;     // HTTP requests carried through the tunnel
  };

  // names: the host names this server resolves, each to 127.0.0.1.
  explicit Socks5Server(std::vector<std::string> names) : names_(std::move(names)) {
    listenFd_ = ListenOnLoopback(&port_);
    if (::pipe(stopPipe_) != 0) throw std::runtime_error("pipe");
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~Socks5Server() {
    (void)!::write(stopPipe_[1], "x", 1);
    acceptor_.join();
    for (std::thread& t : sessions_) t.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }
  Socks5Server(const Socks5Server&) = delete;
  Socks5Server& operator=(const Socks5Server&) = delete;

  int port() const { return port_; }

  // Waits (bounded) until the tunnels have carried at least count requests,
  // then gives every connection seen.
  std::vector<Connection> Connections(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kServerWaitCap, [&] { return CarriedLocked() >= count; });
    return connections_;
  }

 private:
  int CarriedLocked() const {
    int total = 0;
    for (const Connection& c : connections_) total += c.requests;
    return total;
  }

  void Accept() {
    const auto deadline = std::chrono::steady_clock::now() + 5 * kServerWaitCap;
    while (WaitReadable(listenFd_, stopPipe_[0], deadline)) {
      const int client = ::accept(listenFd_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      sessions_.emplace_back([this, client] {
        Serve(client);
        ::close(client);
      });
    }
  }

  bool ReadExact(int fd, void* buffer, std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + kServerWaitCap;
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t done = 0; done < size;) {
      if (!WaitReadable(fd, stopPipe_[0], deadline)) return false;
      const ssize_t n = ::recv(fd, bytes + done, size - done, 0);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void Serve(int client) {
    unsigned char greeting[2];
    if (!ReadExact(client, greeting, 2) || greeting[0] != 5) return;
    std::string methods(greeting[1], '\0');
    if (!ReadExact(client, methods.data(), methods.size())) return;
    if (methods.find('\0') == std::string::npos) {
      SendAll(client, std::string("\x05\xFF", 2));
      return;
    }
    SendAll(client, std::string("\x05\x00", 2));

    unsigned char head[4];
    if (!ReadExact(client, head, 4) || head[0] != 5 || head[1] != 1) return;
    Connection connection;
    connection.addressType = head[3];
    if (head[3] == 1) {
      unsigned char address[4];
      if (!ReadExact(client, address, 4)) return;
      connection.host = std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
                        std::to_string(address[2]) + "." + std::to_string(address[3]);
    } else if (head[3] == 3) {
      unsigned char length = 0;
      if (!ReadExact(client, &length, 1)) return;
      connection.host.resize(length);
      if (!ReadExact(client, connection.host.data(), length)) return;
    } else {
      Reply(client, 8);  // address type not supported
      return;
    }
    unsigned char port[2];
    if (!ReadExact(client, port, 2)) return;
    connection.port = port[0] * 256 + port[1];

    bool known = connection.host == "127.0.0.1";
    for (const std::string& name : names_) known = known || connection.host == name;
    const int target = known ? ConnectToLoopback(connection.port) : -1;
    if (target < 0) {
      Reply(client, known ? 5 : 4);  // refused, or host unreachable
      return;
    }
    Reply(client, 0);
    std::size_t index;
    {
      std::lock_guard lock(mutex_);
      index = connections_.size();
      connections_.push_back(connection);
    }
    changed_.notify_all();
    Relay(client, target, index);
    ::close(target);
  }

  void Reply(int client, unsigned char status) {
    const unsigned char reply[10] = {5, status, 0, 1, 0, 0, 0, 0, 0, 0};
    SendAll(client, std::string(reinterpret_cast<const char*>(reply), sizeof reply));
  }

  // Copies both ways until a side closes, counting the requests that go
  // out: each has one Host header line.
  void Relay(int client, int target, std::size_t index) {
    const auto deadline = std::chrono::steady_clock::now() + kServerWaitCap;
    std::string outgoing;  // the end of what went out, for lines cut between reads
    char buffer[16384];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (::poll(fds, 3, 1000) < 0 && errno != EINTR) return;
      if (fds[2].revents & POLLIN) return;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0 || !SendAll(fds[1 - i].fd, std::string_view(buffer, std::size_t(n)))) return;
        if (i == 0) CountRequests(&outgoing, std::string_view(buffer, std::size_t(n)), index);
      }
    }
  }

  void CountRequests(std::string* outgoing, std::string_view data, std::size_t index) {
    static constexpr std::string_view kHost = "\r\nHost: ";
    outgoing->append(data);
    int found = 0;
    std::size_t searched = 0;  // after the last line counted
    for (std::size_t at; (at = outgoing->find(kHost, searched)) != std::string::npos;) {
      ++found;
      searched = at + kHost.size();
    }
    // Keeps only a tail that may begin a line the next read completes.
    const std::size_t tail = kHost.size() - 1;
    outgoing->erase(0, std::max(searched, outgoing->size() > tail ? outgoing->size() - tail : 0));
    if (found == 0) return;
    {
      std::lock_guard lock(mutex_);
      connections_[index].requests += found;
    }
    changed_.notify_all();
  }

  std::vector<std::string> names_;
  int listenFd_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> sessions_;
  std::vector<Connection> connections_;
};

}  // namespace mailvane::testing
