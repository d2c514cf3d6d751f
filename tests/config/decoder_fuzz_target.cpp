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

// First byte: see DecodeMode; its flag codes the text and checks the round trip from there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const trivane::fuzzing::DecodeMode mode(data[0]);
  ++data;
  --size;
  if (!mode.Kvb) {
    Run<trivane::TTrivaneKVAConfig, trivane::TTrivaneKVAText>(
        data, size, mode.Version, mode.Pcb, mode.NoEmpty, mode.Flag, trivane::DecodeKVATrivane,
        [](std::u16string_view text, auto& c, auto& v, auto& d, auto& a) {
          return trivane::CodeKVATrivane(u"4.1.0", u'C', text, c, v, d, a, false, false);
        });
  } else {
    Run<trivane::TTrivaneKVBConfig, trivane::TTrivaneKVBVars>(
        data, size, mode.Version, mode.Pcb, mode.NoEmpty, mode.Flag, trivane::DecodeKVBTrivane,
        [](std::u16string_view text, auto& c, auto& v, auto& d, auto& a) {
          return trivane::CodeKVBTrivane(u"4.1.0", u'C', text, c, v, d, a, false, false);
        });
  }
  return 0;
}
