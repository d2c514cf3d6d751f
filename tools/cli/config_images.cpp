/*
 * Thin overloads that pass an edition's image pair to the matching coder or decoder call. Code
 * always passes version "4.1.0" and board 'C', and gives append to two coder parameters at once.
 * Decode passes the caller's version and board through unchanged.
 */
#include "cli/config_images.h"

#include "config/coder.h"
#include "config/decoder.h"

namespace trivane::cli {

bool Code(KVAImagePair& i, std::u16string_view text, bool append) {
  return CodeKVATrivane(u"4.1.0", u'C', text, *i.config, *i.vars, i.dRemap, i.aRemap, append,
                        append);
}

bool Code(KVBImagePair& i, std::u16string_view text, bool append) {
  return CodeKVBTrivane(u"4.1.0", u'C', text, *i.config, *i.vars, i.dRemap, i.aRemap, append,
                        append);
}

std::u16string Decode(const KVAImagePair& i, std::u16string_view version, char16_t pcb,
                      bool noEmpty) {
  return DecodeKVATrivane(version, pcb, *i.config, *i.vars, noEmpty);
}

std::u16string Decode(const KVBImagePair& i, std::u16string_view version, char16_t pcb,
                      bool noEmpty) {
  return DecodeKVBTrivane(version, pcb, *i.config, *i.vars, noEmpty);
}

}  // namespace trivane::cli
