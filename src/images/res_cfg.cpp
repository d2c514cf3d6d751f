/*
 * Keeps the sixteen user page and graphic names of TResCfg in a text file of "uK=" and "sK="
 * lines. Loading clears the struct, reads the file bytes, decodes them by byte-order mark, splits
 * the text into lines and fills each slot named by a letter and a digit. Saving first rejects
 * names that hold a line break, then builds the page lines before the graphic lines and tries
 * Windows-1250 before UTF-8 with a mark. UserFilePath turns a UTF-16 name into a path through
 * UTF-8.
 */
#include "images/res_cfg.h"

#include <optional>
#include <vector>

#include "images/file_bytes.h"
#include "images/line_split.h"
#include "images/text_file.h"
#include "link/utf16.h"

namespace trivane {

namespace {

// The letter that opens a line of each list: pages first, graphics second.
constexpr char16_t kPageLetter = u'u';
constexpr char16_t kGraphicLetter = u's';

bool HoldsLineBreak(std::u16string_view name) {
  return name.find_first_of(u"\r\n") != std::u16string_view::npos;
}

void AppendLines(std::u16string& text, char16_t letter,
                 const std::array<std::u16string, kUserSlots>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += letter;
    // kUserSlots is 8, so i runs 0 to 7 and this gives the digits '1' to '8'; for example i = 2
    // writes "3".
    text += static_cast<char16_t>(u'1' + i);
    text += u'=';
    text += names[i];
    text += u"\r\n";
  }
}

}  // namespace

void ResCfg_Load(TResCfg& ResCfg, const std::filesystem::path& FileName) {
  // Clearing comes first, so a missing or unreadable file leaves every name empty.
  ResCfg = TResCfg{};
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(FileName);
  if (!bytes) return;
  const TDecodedText decoded = DecodeTextFile(*bytes);
  for (std::u16string_view line : SplitLines(std::u16string_view(decoded.Text))) {
    // A line needs a letter, a digit 1 to 8 and '='. "u9=x" and "u1" are skipped, while "u1="
    // (size 3) sets slot 0 to empty. Example: "s4=logo.gif" gives slot 3.
    if (line.size() < 3 || line[1] < u'1' || line[1] > u'8' || line[2] != u'=') continue;
    const std::size_t slot = static_cast<std::size_t>(line[1] - u'1');
    if (line[0] == kPageLetter) {
      // Everything after the first '=' is kept, including any later '='; a later line for the same
      // slot overwrites this one.
      ResCfg.U_Cgi[slot] = line.substr(3);
    } else if (line[0] == kGraphicLetter) {
      // Lines with any other first letter, upper-case 'U' or 'S' included, fall through and change
      // nothing.
      ResCfg.S_Gif[slot] = line.substr(3);
    }
  }
}

bool ResCfg_Save(const TResCfg& ResCfg, const std::filesystem::path& FileName) {
  for (std::size_t i = 0; i < kUserSlots; ++i) {
    // The check runs before anything is encoded or written, so a false result leaves the file as
    // it was.
    if (HoldsLineBreak(ResCfg.U_Cgi[i]) || HoldsLineBreak(ResCfg.S_Gif[i])) return false;
  }
  std::u16string text;
  AppendLines(text, kPageLetter, ResCfg.U_Cgi);
  AppendLines(text, kGraphicLetter, ResCfg.S_Gif);
  std::optional<std::vector<std::uint8_t>> bytes = EncodeTextFile(text, TTextEncoding::Ansi1250);
  // The Windows-1250 encoding comes back empty when a character has no byte, which is when UTF-8
  // is used.
  if (!bytes) bytes = EncodeTextFile(text, TTextEncoding::Utf8Bom);
  return bytes && WriteFileBytes(FileName, *bytes);
}

std::filesystem::path UserFilePath(std::u16string_view name) {
  // Any std::exception from the conversion or from building the path gives an empty path instead
  // of propagating.
  try {
    const std::string utf8 = Utf16ToUtf8(name);
    // Building the path from std::u8string makes the bytes count as UTF-8 rather than the native
    // narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace trivane
