#pragma once

// Bounded random edits of a fuzz input for the replay tests: each edit overwrites a byte,
// deletes one, inserts a token of the configuration language or (when cuts are allowed) cuts
// up to 63 bytes. The first byte, the target's mode, is never touched.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace trivane::fuzzing {

inline void Mutate(std::vector<std::uint8_t>& input, std::mt19937& random,
                   std::span<const std::string_view> tokens, int maxEdits, bool cuts) {
  const int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(maxEdits));
  for (int e = 0; e < edits && input.size() > 1; ++e) {
    const std::size_t at = 1 + random() % (input.size() - 1);
    const auto where = input.begin() + static_cast<std::ptrdiff_t>(at);
    switch (random() % (cuts ? 4 : 3)) {
      case 0:
        input[at] = static_cast<std::uint8_t>(random());
        break;
      case 1:
        input.erase(where);
        break;
      case 2: {
        const std::string_view t = tokens[random() % tokens.size()];
        input.insert(where, t.begin(), t.end());
        break;
      }
      default:
        input.erase(where, input.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(input.size(), at + random() % 64)));
    }
  }
}

}  // namespace trivane::fuzzing
