/*
 * Each images struct owns its edition's config and variable images on the heap, together with the
 * two circuit remap tables. It clears the config once at construction and codes text into the same
 * objects with a fixed version and letter, so an appending call builds on the previous result.
 */
#pragma once

// Images of both editions on the heap (the KVB image is 64 KB), the renumbering tables, and a
// helper that joins lines into a text configuration.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "config/coder.h"
#include "config/logic_image.h"

namespace trivane::testing {

// Ends every line with CRLF, the last one included.
inline std::u16string Lines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (const std::u16string_view line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

struct KVAImages {
  std::unique_ptr<TTrivaneKVAConfig> Config = std::make_unique<TTrivaneKVAConfig>();
  std::unique_ptr<TTrivaneKVAText> Text = std::make_unique<TTrivaneKVAText>();
  TDCircuitRemap DRemap{};
  TACircuitRemap ARemap{};

  KVAImages() { ClearConfigImage(*Config); }

  // The append and autoAlloc flags are passed straight to the coder, and the remap tables are
  // updated in place for Logic() to read.
  bool Code(std::u16string_view text, bool append = false, bool autoAlloc = false) {
    return CodeKVATrivane(u"4.1.0", u'C', text, *Config, *Text, DRemap, ARemap, append, autoAlloc);
  }
  TLogicImage Logic() { return LogicImageOf(*Config, DRemap, ARemap); }
};

struct KVBImages {
  std::unique_ptr<TTrivaneKVBConfig> Config = std::make_unique<TTrivaneKVBConfig>();
  std::unique_ptr<TTrivaneKVBVars> Vars = std::make_unique<TTrivaneKVBVars>();
  TDCircuitRemap DRemap{};
  TACircuitRemap ARemap{};

  KVBImages() { ClearConfigImage(*Config); }

  bool Code(std::u16string_view text, bool append = false, bool autoAlloc = false) {
    return CodeKVBTrivane(u"4.1.0", u'C', text, *Config, *Vars, DRemap, ARemap, append, autoAlloc);
  }
  TLogicImage Logic() { return LogicImageOf(*Config, DRemap, ARemap); }
};

}  // namespace trivane::testing
