#pragma once

// What the parts of the decoder share while one pair of images is decoded: read-only views of
// the image's constant tables, how each constant text must be written, and the numbering of
// circuits in the text. Nothing here outlives one call of a decoder entry point.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trivane {

// TextMax constant texts of TextSize bytes each, back to back.
struct TConstTexts {
  const std::uint8_t* First = nullptr;
  std::int32_t TextSize = 0;
  std::int32_t TextMax = 0;

  // Entry Index, or nullptr past the table: an image may name any entry.
  const std::uint8_t* Entry(std::int32_t Index) const {
    return Index >= 0 && Index < TextMax ? First + Index * TextSize : nullptr;
  }
};

template <std::size_t Size, std::size_t Count>
TConstTexts ConstTextsOf(const std::array<std::array<std::uint8_t, Size>, Count>& Texts) {
  static_assert(sizeof Texts == Size * Count);
  return {Texts.data()->data(), static_cast<std::int32_t>(Size), static_cast<std::int32_t>(Count)};
}

// Characters that a constant text must carry escaped wherever it is written. A text that is
// also a digital circuit's alias must not show the quotes that the circuit line reads its logic
// and multiplier between; the coder shares an entry only between equal written forms, so the
// text is written the same way in the logic lines too.
enum TTextEscape : std::uint8_t {
  teNone = 0,
  teApostrophe = 1,   // '
  teExclamation = 2,  // !
};

// Circuit numbers of the text. The coder numbers the circuits of a text in the order the
// "#logic" section first uses them; the decoder numbers them the same way, so that decoding
// what the coder built gives back the numbers it was built from, however the image had them.
// Circuits the logic does not use follow in the image's order.
class TCircuitNumbering {
 public:
  // Circuits 1..Count.
  explicit TCircuitNumbering(std::int32_t Count);

  // The text number of image circuit Image (1..Count), given the next free number on first
  // use; 0 and numbers past Count are returned unchanged.
  std::int32_t Use(std::int32_t Image);

  // Gives the circuits not used so far the remaining numbers in increasing order.
  void Complete();

  // The image circuit of text number Text (after Complete); 0 when there is none.
  std::int32_t ImageOf(std::int32_t Text) const;

  // Whether text number Text went to a circuit the logic uses (after Complete).
  bool Used(std::int32_t Text) const { return Text > 0 && Text < firstUnused_; }

 private:
  std::vector<std::uint8_t> textOf_;   // by image circuit; 0 = not numbered yet
  std::vector<std::uint8_t> imageOf_;  // by text number
  std::int32_t next_ = 1;
  std::int32_t firstUnused_ = 1;
};

struct TDecodeTables {
  std::span<const std::int32_t, 16> Param_Cell;
  TConstTexts Set_Text;
  std::span<const std::int32_t> Set_Numer;
  // Each Set_Text entry through CharNToString, made once: texts are written many times.
  std::span<const std::u16string> RawTexts;
  // The same as they are written, with the escapes AliasEscapes asks for.
  std::span<const std::u16string> Texts;
  TCircuitNumbering& DNumbers;
  TCircuitNumbering& ANumbers;
  // By Set_Text entry, 1 once a "#logic" line has shown it: escapes found after the logic was
  // written change its text only where it shows an escaped entry.
  std::span<std::uint8_t> LogicTexts;
};

// Records that the logic shows constant text Index.
void MarkLogicText(const TDecodeTables& Tables, std::int32_t Index);

std::vector<std::u16string> RenderConstTexts(const TConstTexts& Texts);

// Raw with the characters that Escapes (TTextEscape bits by entry) names escaped.
std::vector<std::u16string> EscapeConstTexts(std::span<const std::u16string> Raw,
                                             std::span<const std::uint8_t> Escapes);

// hh(x): exactly two upper-case hexadecimal digits.
void AppendHex2(std::u16string& Out, std::uint32_t Value);

// Text with each of Chars written as a backslash and two hexadecimal digits. Text must be an
// escaped byte text (CharNToString), which holds none of Chars inside an escape.
std::u16string EscapeChars(std::u16string Text, std::u16string_view Chars);

// Constant text Index as it is written everywhere; empty past the table.
const std::u16string& ConstantText(const TDecodeTables& Tables, std::int32_t Index);

// Constant text Index through CharNToString; empty past the table.
const std::u16string& RawConstantText(const TDecodeTables& Tables, std::int32_t Index);

}  // namespace trivane
