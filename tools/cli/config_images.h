#pragma once

// The two images of an edition and the coder's renumbering tables, as the settings window keeps
// them, with the coder and decoder calls the window makes on them.

#include <memory>
#include <string>
#include <string_view>

#include "config/records.h"

namespace trivane::cli {

template <typename TConfig, typename TVars>
struct ImagePair {
  std::unique_ptr<TConfig> config = std::make_unique<TConfig>();
  std::unique_ptr<TVars> vars = std::make_unique<TVars>();
  TDCircuitRemap dRemap{};
  TACircuitRemap aRemap{};
};

using KVAImagePair = ImagePair<TTrivaneKVAConfig, TTrivaneKVAText>;
using KVBImagePair = ImagePair<TTrivaneKVBConfig, TTrivaneKVBVars>;

// Append false: a fresh coding placed by cell prefixes (a loaded file, the check after a read).
// Append true: on top of what the images hold, placed anew (an appended file). Version "4.1.0"
// and board C, as the window always passes.
bool Code(KVAImagePair& images, std::u16string_view text, bool append);
bool Code(KVBImagePair& images, std::u16string_view text, bool append);

std::u16string Decode(const KVAImagePair& images, std::u16string_view version, char16_t pcb,
                      bool noEmpty);
std::u16string Decode(const KVBImagePair& images, std::u16string_view version, char16_t pcb,
                      bool noEmpty);

}  // namespace trivane::cli
