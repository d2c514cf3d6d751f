#pragma once

// Files of the configuration commands: binary images of an exact size, text configurations in
// the encodings of the field, and outputs that appear whole or not at all.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace trivane::cli {

// The whole file into Image, which it must fill exactly. On failure a message for standard
// error in Error, Image unchanged.
bool ReadImageFile(const std::string& path, std::span<std::uint8_t> image, std::string& error);

// A text configuration as the settings window loads one: a byte-order mark chooses UTF-8 or
// UTF-16, no mark means Windows-1250; line ends become CR LF.
bool ReadTextFile(const std::string& path, std::u16string& text, std::string& error);

// Writes every file or none: each is written beside its target under a scratch name and renamed
// over it only when all were written. Existing targets are untouched on failure.
struct OutputFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
bool WriteFilesWhole(const std::vector<OutputFile>& files, std::string& error);

// Text for a file: Windows-1250 without a byte-order mark, as the settings window saves when no
// file was loaded; a text that code page cannot hold goes as UTF-8 with its mark.
std::vector<std::uint8_t> TextFileBytes(std::u16string_view text);

}  // namespace trivane::cli
