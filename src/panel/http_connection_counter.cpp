/*
 * Counts open connections overall and per address under one mutex. Acquire checks the total first
 * and then the address's own count; Release undoes one Acquire and drops an address that reaches
 * zero.
 */
#include "panel/http_connection_counter.h"

namespace trivane {

THttpConnectionCounter::THttpConnectionCounter(std::size_t PerAddress, std::size_t Total)
    : perAddress_(PerAddress), total_(Total) {}

bool THttpConnectionCounter::Acquire(const std::string& Address) {
  std::lock_guard guard(lock_);
  if (open_ >= total_) return false;
  std::size_t& mine = byAddress_[Address];
  if (mine >= perAddress_) {
    // This happens only with a per-address limit of 0: operator[] has just inserted this entry,
    // and it must not stay.
    if (mine == 0) byAddress_.erase(Address);
    return false;
  }
  ++mine;
  ++open_;
  return true;
}

void THttpConnectionCounter::Release(const std::string& Address) {
  std::lock_guard guard(lock_);
  const auto it = byAddress_.find(Address);
  if (it == byAddress_.end()) return;
  // Addresses with no connection are dropped, so the map holds only live clients.
  if (--it->second == 0) byAddress_.erase(it);
  --open_;
}

std::size_t THttpConnectionCounter::Total() const {
  std::lock_guard guard(lock_);
  return open_;
}

}  // namespace trivane
