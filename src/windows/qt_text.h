#pragma once

#include <QString>
#include <string_view>

namespace trivane {

// The core keeps texts as UTF-16; this is where they become Qt texts.
inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace trivane
