#include "link/host_resolver.h"

#include "link/host_lookup.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace trivane {

SocketAddresses SystemHostLookup(const std::string& host, std::uint16_t port) {
  bool found = false;
  return AddressesOf(host, port, false, found);
}

std::optional<SocketAddresses> NumericHostAddresses(const std::string& host, std::uint16_t port) {
  bool numeric = false;
  SocketAddresses addresses = AddressesOf(host, port, true, numeric);
  if (!numeric) return std::nullopt;
  return addresses;
}

// Shared by the resolver and the helper thread of one lookup; whichever lets go last frees it.
struct HostResolver::PendingLookup {
  std::string host;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  SocketAddresses addresses;
};

HostResolver::HostResolver(HostLookup lookup)
    : lookup_(lookup ? std::move(lookup) : HostLookup(SystemHostLookup)) {}

HostResolver::~HostResolver() = default;

bool HostResolver::StartLookup(const std::string& host, std::uint16_t port) {
  try {
    auto state = std::make_shared<PendingLookup>();
    state->host = host;
    state->port = port;
    // The helper holds its own copies of the state and the lookup, so neither this resolver nor
    // its client has to outlive it.
    std::thread([state, lookup = lookup_] {
      SocketAddresses found;
      try {
        found = lookup(state->host, state->port);
      } catch (...) {  // a lookup that breaks its promise not to throw finds nothing
        found.clear();
      }
      std::lock_guard guard(state->mutex);
      state->addresses = std::move(found);
      state->done = true;
      state->answered.notify_all();
    }).detach();
    pending_ = std::move(state);
    return true;
  } catch (...) {  // no thread or no memory to be had: the host stays unresolved this time
    return false;
  }
}

SocketAddresses HostResolver::Resolve(const std::string& host, std::uint16_t port,
                                      std::chrono::steady_clock::time_point deadline) {
  if (auto numeric = NumericHostAddresses(host, port)) return std::move(*numeric);
  const bool samePending = pending_ && pending_->host == host && pending_->port == port;
  if (!samePending && !StartLookup(host, port)) return {};
  PendingLookup& lookup = *pending_;
  std::unique_lock lock(lookup.mutex);
  if (!lookup.answered.wait_until(lock, deadline, [&] { return lookup.done; })) return {};
  SocketAddresses addresses = std::move(lookup.addresses);
  lock.unlock();
  pending_.reset();  // the next connect asks again: names may move
  return addresses;
}

}  // namespace trivane
