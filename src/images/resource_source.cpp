/*
 * Holds resources in memory under lower-cased names. Add, Remove and Find all pass the name
 * through ResourceKey first, so any spelling in case reaches the same entry. Source wraps Find in
 * a closure over this map.
 */
#include "images/resource_source.h"

namespace trivane {

std::string ResourceKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    // Only ASCII 'A' to 'Z' are folded; every other byte is kept as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

void TResourceMap::Add(std::string_view name, std::vector<std::uint8_t> bytes) {
  items_[ResourceKey(name)] = std::move(bytes);
}

void TResourceMap::Add(std::string_view name, std::string_view text) {
  Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TResourceMap::Remove(std::string_view name) {
  items_.erase(ResourceKey(name));
}

std::optional<std::span<const std::uint8_t>> TResourceMap::Find(std::string_view name) const {
  const auto found = items_.find(ResourceKey(name));
  if (found == items_.end()) return std::nullopt;
  // The span points into the stored vector, so replacing or removing that entry makes it dangle.
  return std::span<const std::uint8_t>(found->second);
}

TResourceSource TResourceMap::Source() const {
  return [this](std::string_view name) { return Find(name); };
}

}  // namespace trivane
