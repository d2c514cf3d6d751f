#include "config/decoder.h"

namespace trivane {

// Placeholder until the decoder lands: an empty text, which codes to a cleared image.
std::u16string DecodeKVATrivane(std::u16string_view, char16_t, const TTrivaneKVAConfig&,
                                const TTrivaneKVAText&, bool) {
  return {};
}

std::u16string DecodeKVBTrivane(std::u16string_view, char16_t, const TTrivaneKVBConfig&,
                                const TTrivaneKVBVars&, bool) {
  return {};
}

}  // namespace trivane
