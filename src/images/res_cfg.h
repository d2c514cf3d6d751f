#pragma once

// The user's own pages and graphics that replace the built-in ones in the web resource area,
// kept between runs in "Res.txt": sixteen lines "u1=" … "u8=", then "s1=" … "s8=", each followed
// by a file name that may be empty, every line ended by CR LF.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace trivane {

constexpr std::size_t kUserSlots = 8;

// Slot k (1 to 8) is element k − 1. An empty name means the built-in page or graphic.
struct TResCfg {
  std::array<std::u16string, kUserSlots> U_Cgi;  // user pages
  std::array<std::u16string, kUserSlots> S_Gif;  // user graphics
};

// The name of the list file in the start directory.
inline constexpr char16_t kResCfgFileName[] = u"Res.txt";

// Empties all sixteen names, then reads the file when it can be read: with a UTF-8 or UTF-16
// byte-order mark, else as Windows-1250. A line "uK=name" or "sK=name" (lower-case letter, K
// from 1 to 8) sets that slot to the rest of the line; other lines are skipped, and a later line
// for the same slot wins.
void ResCfg_Load(TResCfg& ResCfg, const std::filesystem::path& FileName);

// Creates or truncates the file and writes the sixteen lines in Windows-1250. Names with a
// character that Windows-1250 lacks make the whole file UTF-8 with a byte-order mark, which
// ResCfg_Load reads back, rather than losing the character. False, with nothing written, when
// the file cannot be written or a name holds a line break (it would split its line and so set
// other slots when read back).
bool ResCfg_Save(const TResCfg& ResCfg, const std::filesystem::path& FileName);

// A file name as the user gave it, for opening. Nothing on the platform throws from here.
std::filesystem::path UserFilePath(std::u16string_view name);

}  // namespace trivane
