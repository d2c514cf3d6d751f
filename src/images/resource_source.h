#pragma once

// Where the flash image assembly finds the resources the program carries. The program plugs in
// its embedded table; tests and tools plug in resources they make in memory. Names are looked
// up without regard to case, so "re_voza_405_hex" finds "RE_VOZA_405_HEX".

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trivane {

// The bytes of the named resource, or nothing when there is no such resource. The bytes must
// stay valid until the next call.
using TResourceSource =
    std::function<std::optional<std::span<const std::uint8_t>>(std::string_view name)>;

// The name in lower case; resource names are plain ASCII identifiers.
std::string ResourceKey(std::string_view name);

// Resources held in memory, for tests, tools and the benchmark.
class TResourceMap final {
 public:
  // Replaces a resource of the same name in any case.
  void Add(std::string_view name, std::vector<std::uint8_t> bytes);
  void Add(std::string_view name, std::string_view text);
  void Remove(std::string_view name);

  std::optional<std::span<const std::uint8_t>> Find(std::string_view name) const;

  // A source reading this map, which must outlive it.
  TResourceSource Source() const;

 private:
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> items_;
};

}  // namespace trivane
