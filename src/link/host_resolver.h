#pragma once

// Turning a host text into socket addresses within a deadline. A numeric address is parsed on
// the spot; a name goes to a lookup that may block far longer than any time-out (the system
// resolver waits on its name servers and cannot be interrupted), so the lookup runs on a helper
// thread and the caller waits for it only until its deadline.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trivane {

// A socket address as the system's resolver gives it, kept in bytes so that this header needs
// no system socket header; 128 bytes is the size of sockaddr_storage on every system we build for.
struct SocketAddress {
  int family = 0;
  int socktype = 0;
  int protocol = 0;
  alignas(8) std::array<unsigned char, 128> storage{};
  int length = 0;
};
using SocketAddresses = std::vector<SocketAddress>;

// A blocking lookup of a host name for TCP: the addresses to try in order, empty when there are
// none. It may take as long as it likes; it must not throw.
using HostLookup = std::function<SocketAddresses(const std::string& host, std::uint16_t port)>;

// The system resolver.
SocketAddresses SystemHostLookup(const std::string& host, std::uint16_t port);

// The address of a numeric host text (IPv4 or IPv6) without asking any resolver; nullopt when
// the text is not a numeric address.
std::optional<SocketAddresses> NumericHostAddresses(const std::string& host, std::uint16_t port);

// Resolves host texts for one client, used by one thread. A lookup that outlives the caller's
// deadline goes on by itself on its detached helper thread, which shares only its own state;
// the next Resolve of the same host and port waits for that same lookup (and takes its late
// answer) instead of starting another, so a resolver that never answers parks one thread per
// client, not one per connect. Nothing here throws.
class HostResolver {
 public:
  explicit HostResolver(HostLookup lookup = {});  // empty: the system resolver
  ~HostResolver();                                // never waits for a lookup
  HostResolver(const HostResolver&) = delete;
  HostResolver& operator=(const HostResolver&) = delete;

  // Empty when the host has no address, or none was found by `deadline`.
  SocketAddresses Resolve(const std::string& host, std::uint16_t port,
                          std::chrono::steady_clock::time_point deadline);

 private:
  struct PendingLookup;
  bool StartLookup(const std::string& host, std::uint16_t port);

  HostLookup lookup_;
  std::shared_ptr<PendingLookup> pending_;
};

}  // namespace trivane
