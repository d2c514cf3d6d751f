/*
 * Maps a version record's realization code to a controller edition, and converts between editions
 * and their combo box texts. EditionNamed inverts EditionName by comparing the text with each
 * named edition in turn.
 */
#include "workflow/edition.h"

#include <algorithm>
#include <array>

namespace trivane {
namespace {

// Only the first three of the eight bytes are compared, so realizations "KVAC" and "KVAD" both
// match {'K','V','A'}.
bool StartsWith(const std::uint8_t (&field)[8], std::array<std::uint8_t, 3> prefix) {
  return std::equal(prefix.begin(), prefix.end(), field);
}

}  // namespace

TEdition EditionOf(const TTrivaneVersion& version) {
  if (StartsWith(version.Realization, {'K', 'V', 'A'})) return TEdition::KVA;
  if (StartsWith(version.Realization, {'K', 'V', 'B'})) return TEdition::KVB;
  return TEdition::None;
}

std::u16string_view EditionName(TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return u"KVA";
    case TEdition::KVB:
      return u"KVB";
    case TEdition::None:
      break;
  }
  return {};
}

TEdition EditionNamed(std::u16string_view name) {
  // None is left out of the list, so an empty name never maps back to it through EditionName's
  // empty text.
  for (const TEdition edition : {TEdition::KVA, TEdition::KVB}) {
    if (name == EditionName(edition)) return edition;
  }
  return TEdition::None;
}

}  // namespace trivane
