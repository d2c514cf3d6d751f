#pragma once

// Open connections counted overall and per client address, so that one host cannot take the
// connections (and the file descriptors) of the others. Thread-safe.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace trivane {

class THttpConnectionCounter {
 public:
  THttpConnectionCounter(std::size_t PerAddress, std::size_t Total);
  // Counts one more connection from Address; false, counting nothing, when a limit is reached.
  bool Acquire(const std::string& Address);
  void Release(const std::string& Address);
  std::size_t Total() const;

 private:
  const std::size_t perAddress_;
  const std::size_t total_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, std::size_t> byAddress_;
  std::size_t open_ = 0;
};

}  // namespace trivane
