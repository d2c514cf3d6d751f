// Any text, however malformed, must end in true or false with an error code, and must leave
// the fields the coder never writes untouched.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "config/coder.h"
#include "config/fuzz_checks.h"

namespace {

using trivane::TTrivaneKVAConfig;
using trivane::TTrivaneKVBConfig;

template <typename T>
bool IsZero(const T& field) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&field);
  for (std::size_t i = 0; i < sizeof field; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

using trivane::fuzzing::Check;
using trivane::fuzzing::CheckOutcome;

template <typename TConfig>
void CheckCarriedFieldsUntouched(const TConfig& c) {
  Check(c.TimeStamp == 0 && c.CrcConf == 0);
}

}  // namespace

// First byte: bit 0 edition, bit 1 a second appending coding of the same text, bit 2
// AutoAlloc. The rest: one character per byte, or per byte pair when bit 3 is set, so that
// characters above U+00FF reach the coder too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::u16string text;
  if ((mode & 8) != 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
  } else {
    for (std::size_t i = 1; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
  }
  const bool append = (mode & 2) != 0;
  const bool autoAlloc = (mode & 4) != 0;
  trivane::TDCircuitRemap dRemap{};
  trivane::TACircuitRemap aRemap{};

  if ((mode & 1) == 0) {
    auto config = std::make_unique<TTrivaneKVAConfig>();
    auto texts = std::make_unique<trivane::TTrivaneKVAText>();
    CheckOutcome(trivane::CodeKVATrivane(u"4.1.0", u'C', text, *config, *texts, dRemap, aRemap,
                                         false, autoAlloc));
    if (append) {
      CheckOutcome(trivane::CodeKVATrivane(u"4.1.0", u'C', text, *config, *texts, dRemap, aRemap,
                                           true, true));
    }
    CheckCarriedFieldsUntouched(*config);
    Check(IsZero(config->Alligment0) && IsZero(config->Alligment1) && IsZero(config->Alligment2));
    Check(IsZero(config->Param_Cell[0]));
  } else {
    auto config = std::make_unique<TTrivaneKVBConfig>();
    auto vars = std::make_unique<trivane::TTrivaneKVBVars>();
    CheckOutcome(trivane::CodeKVBTrivane(u"4.1.0", u'C', text, *config, *vars, dRemap, aRemap,
                                         false, autoAlloc));
    if (append) {
      CheckOutcome(trivane::CodeKVBTrivane(u"4.1.0", u'C', text, *config, *vars, dRemap, aRemap,
                                           true, true));
    }
    CheckCarriedFieldsUntouched(*config);
    Check(IsZero(config->Alligment) && IsZero(config->Param_Cell[0]));
  }
  for (std::size_t r = 31; r < aRemap.ACircuitConns.size(); ++r) {
    Check(aRemap.ACircuitConns[r].Conn == 0);
  }
  return 0;
}
