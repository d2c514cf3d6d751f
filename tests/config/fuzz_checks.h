#pragma once

// What the configuration fuzz targets check, shared so that every target judges a text and a
// coding alike. A failed check aborts: libFuzzer then keeps the input, and the replay tests
// die with it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/coder.h"

namespace trivane::fuzzing {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Where each line of Text starts, checking on the way that every line ends in CR LF and holds
// no other CR or LF. The line breaks are found with memchr on the text's bytes: a loop over
// the characters, traced for the fuzzer like any code, cost as much as the decoding.
inline std::vector<std::size_t> LineStarts(std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size() * sizeof(char16_t);
  auto breaks = [&](char16_t c, auto onBreak) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < size;) {
      const void* found = std::memchr(bytes + at, c, size - at);
      if (found == nullptr) break;
      const auto k = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
      at = k + 1;
      // The byte may be half of another character.
      if (k % sizeof(char16_t) != 0 || text[k / sizeof(char16_t)] != c) continue;
      onBreak(k / sizeof(char16_t));
      ++count;
    }
    return count;
  };
  std::vector<std::size_t> starts{0};
  starts.reserve(text.size() / 16);
  const std::size_t lineFeeds = breaks(u'\n', [&](std::size_t i) {
    Check(i > 0 && text[i - 1] == u'\r');
    starts.push_back(i + 1);
  });
  // Each LF follows its own CR, so equal counts leave no CR elsewhere.
  Check(breaks(u'\r', [](std::size_t) {}) == lineFeeds);
  Check(starts.back() == text.size());
  starts.pop_back();
  return starts;
}

// What the first byte of a decoder target's input chooses: bit 0 the edition (KVB when set),
// bit 1 NoEmpty, bits 2-3 the firmware version (V4.1.0, V4.0.1, V4.1.2, V3.9.9), bits 4-5 the
// board (C, D, X, B), bit 6 the target's own choice.
struct DecodeMode {
  explicit DecodeMode(std::uint8_t mode)
      : Kvb((mode & 1) != 0),
        NoEmpty((mode & 2) != 0),
        Version(kVersions[(mode >> 2) & 3]),
        Pcb(kBoards[(mode >> 4) & 3]),
        Flag((mode & 0x40) != 0) {}

  bool Kvb;
  bool NoEmpty;
  std::u16string_view Version;
  char16_t Pcb;
  bool Flag;

 private:
  static constexpr std::u16string_view kVersions[] = {u"V4.1.0", u"V4.0.1", u"V4.1.2", u"V3.9.9"};
  static constexpr char16_t kBoards[] = {u'C', u'D', u'X', u'B'};
};

inline void CheckLines(std::u16string_view text) {
  LineStarts(text);
}

// A coding ends in true with no error, or in false with an error code and its message.
inline void CheckOutcome(bool ok) {
  const std::int32_t info = LastInfo();
  Check(ok ? info == 0 : info <= -1 && info >= -27);
  Check(ok == CodeLastError().empty());
}

// Images the coder built from some text decode to a text that codes back and decodes to itself:
// what the settings window reads it can write back unchanged. Decode(config, vars) gives the
// text; Code(text, config, vars) codes it fresh.
template <typename TConfig, typename TVars, typename TDecode, typename TCode>
void CheckSettles(const TConfig& config, const TVars& vars, TDecode decode, TCode code) {
  const std::u16string first = decode(config, vars);
  CheckLines(first);
  auto config2 = std::make_unique<TConfig>();
  auto vars2 = std::make_unique<TVars>();
  Check(code(first, *config2, *vars2));
  Check(decode(*config2, *vars2) == first);
}

}  // namespace trivane::fuzzing
