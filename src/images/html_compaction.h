#pragma once

// The controller's flash is small and its web server sends pages as stored, so HTML pages are
// stored with their markup run together. Comment blocks keep their lines: in the pages they
// enclose the scripts, where a line break can end a statement.

#include <cstdint>
#include <span>
#include <vector>

namespace trivane {

// True when the bytes, read as Windows-1250 and lower-cased, begin with "<!doctype html" at the
// very first character. A page with a byte-order mark or a blank in front is not recognised and
// is stored as it is.
bool IsHtmlPage(std::span<const std::uint8_t> bytes);

// The page with every line trimmed of blanks and control characters at both ends, then joined:
// a line holding "<!--" stands on its own line and, without "-->" on it, opens a comment; a line
// holding "-->" ends its line and closes the comment; lines inside a comment keep their own
// line; every other line runs on into the next with no break, so empty lines vanish. Lines end
// at CR LF, LF or CR; breaks written are CR LF. Read and written as Windows-1250.
std::vector<std::uint8_t> CompactHtmlPage(std::span<const std::uint8_t> bytes);

}  // namespace trivane
