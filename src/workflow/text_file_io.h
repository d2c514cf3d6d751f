#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "images/text_file.h"

namespace trivane {

// The preview shows a text file's lines; the file holds each of them ended by CR LF, the last
// one too. The preview separates lines with LF; a line break at the very end of the file ends
// the last line rather than starting an empty one, so text survives any number of loads and
// saves unchanged.
std::u16string PreviewTextOf(std::u16string_view fileText);

// The preview's lines as file text: every line ended by CR LF. Any break the editor may hold
// (LF, CR LF, CR, U+2028 and U+2029) ends a line. Empty when the preview holds no line.
std::u16string FileTextOf(std::u16string_view previewText);

// The file's text and the encoding it was found in; nothing when it cannot be read.
std::optional<TDecodedText> ReadTextFile(const std::filesystem::path& path);

// How a save went. A text that Windows-1250 cannot hold is never cut down to what it can: it
// goes to the file as UTF-8 with a byte-order mark, which every reader of these files detects.
enum class TTextSave {
  Saved,        // in the encoding asked for
  SavedAsUtf8,  // Windows-1250 asked for, but some character has no byte there
  NotWritten,   // the file cannot be written
};

TTextSave SaveTextFile(const std::filesystem::path& path, std::u16string_view fileText,
                       TTextEncoding encoding);

}  // namespace trivane
