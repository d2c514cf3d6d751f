#pragma once

#include <string_view>

#include "link/version_record.h"

namespace trivane {

// The two controller editions, told apart by the start of the realization code.
enum class TEdition { None, KVA, KVB };

// "KVA" or "KVB" at the start of `Realization` (case-sensitive); anything else is None.
TEdition EditionOf(const TTrivaneVersion& version);

// The item text of the target-edition combo box; empty for None.
std::u16string_view EditionName(TEdition edition);

// The edition whose combo box item text is `name`; None for any other text.
TEdition EditionNamed(std::u16string_view name);

}  // namespace trivane
