// Images of any bytes must decode without a crash or a read outside them, into text whose every
// line ends in CR LF and holds no other line break; and what the coder makes of that text must
// decode to a text that codes back to itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/coder.h"
#include "config/decoder.h"
#include "config/fuzz_checks.h"

namespace {

// The image bytes come from the input, repeated to fill the image, so that short inputs still
// reach every table; bytes past what the input holds are the input again, not zeros.
template <typename T>
std::unique_ptr<T> Fill(const std::uint8_t* data, std::size_t size) {
  auto record = std::make_unique<T>();
  auto* p = reinterpret_cast<std::uint8_t*>(record.get());
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = size == 0 ? 0 : data[i % size];
  return record;
}

template <typename TConfig, typename TVars, typename TDecode, typename TCode>
void Run(const std::uint8_t* data, std::size_t size, std::u16string_view version, char16_t pcb,
         bool noEmpty, bool recode, TDecode decode, TCode code) {
  const auto config = Fill<TConfig>(data, size);
  const auto vars = Fill<TVars>(data + size / 2, size - size / 2);
  const std::u16string text = decode(version, pcb, *config, *vars, noEmpty);
  trivane::fuzzing::CheckLines(text);
  if (!recode) return;
  auto config2 = std::make_unique<TConfig>();
  auto vars2 = std::make_unique<TVars>();
  trivane::TDCircuitRemap dRemap{};
  trivane::TACircuitRemap aRemap{};
  if (!code(text, *config2, *vars2, dRemap, aRemap)) return;
  trivane::fuzzing::CheckSettles(
      *config2, *vars2,
      [&](const TConfig& c, const TVars& v) { return decode(u"V4.1.0", u'C', c, v, noEmpty); },
      [&](std::u16string_view t, TConfig& c, TVars& v) { return code(t, c, v, dRemap, aRemap); });
}

}  // namespace

// First byte: bit 0 edition, bit 1 NoEmpty, bits 2-3 version (V4.1.0, V4.0.1, V4.1.2, V3.9.9),
// bits 4-5 board (C, D, X, B), bit 6 code the text and check the round trip from there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  constexpr std::u16string_view kVersions[] = {u"V4.1.0", u"V4.0.1", u"V4.1.2", u"V3.9.9"};
  constexpr char16_t kBoards[] = {u'C', u'D', u'X', u'B'};
  const std::u16string_view version = kVersions[(mode >> 2) & 3];
  const char16_t pcb = kBoards[(mode >> 4) & 3];
  const bool noEmpty = (mode & 2) != 0;
  const bool recode = (mode & 0x40) != 0;
  if ((mode & 1) == 0) {
    Run<trivane::TTrivaneKVAConfig, trivane::TTrivaneKVAText>(
        data, size, version, pcb, noEmpty, recode, trivane::DecodeKVATrivane,
        [](std::u16string_view text, auto& c, auto& v, auto& d, auto& a) {
          return trivane::CodeKVATrivane(u"4.1.0", u'C', text, c, v, d, a, false, false);
        });
  } else {
    Run<trivane::TTrivaneKVBConfig, trivane::TTrivaneKVBVars>(
        data, size, version, pcb, noEmpty, recode, trivane::DecodeKVBTrivane,
        [](std::u16string_view text, auto& c, auto& v, auto& d, auto& a) {
          return trivane::CodeKVBTrivane(u"4.1.0", u'C', text, c, v, d, a, false, false);
        });
  }
  return 0;
}
