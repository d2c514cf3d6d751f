// The coder on one line at a time: the input becomes a line of one section of a small valid
// configuration (or a section of its own after it), so that every input is read by the reader
// of that section with everything around it in place. Any line must end the coding in true or
// false with an error code; and when the text codes, its images must decode to a text that
// codes back to itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/coder.h"
#include "config/decoder.h"
#include "config/fuzz_checks.h"

namespace {

using trivane::fuzzing::Check;

// One section: its head and its entry lines (each with its leading tab).
struct TSection {
  std::u16string_view Head;
  std::array<std::u16string_view, 6> Lines;
};

using TConfiguration = std::array<TSection, 6>;

// Both editions share what the logic holds but the elements only KVB has, and KVA ignores the
// number section. The texts carry every quote character escaped as the decoder writes it.
constexpr TConfiguration kKVA = {{
    {u"#settings",
     {u"\tip_0=192.168.0.177", u"\tmac=02-4F-7C-00-00-24", u"\tnetname=TRIVANE_1",
      u"\ttext16_0=1234", u"\tnumer16_1=7080", u"\tbit8_0=10"}},
    {u"#logic",
     {u"\tM00:RELAY*4-1(I \"d01\")TXT10C`it\\27s`",
      u"\tM01:PORTN*8-1(I \"d03\" '/')[O \"d04\" '^1.5;0.05~']BITS00`70`TXT10C`Brama`",
      u"\tM02:OR2*4-1(I1 \"d03\",I2 \"d05\")[O \"d01\",O]",
      u"\tM03:ABUFOR*8-1{I \"a01\"}<O \"a02\">VAR003C`1.25`VAR103V`0A`",
      u"\tM04:CLOCK*8-1[O \"d05\"]VAR000C`06:30:00`VAR100C`22:00:00`",
      u"\tM05:DAY*4-4[O \"d07\",O]BITS00`0`BITS01`71`"}},
    {u"#dcircuit",
     {u"\tdcirc_01=\"pompa\" `it\\27s` 'OR' !X4!", u"\tdcirc_03=\"a\\21b\" 'XOR'",
      u"\tdcirc_05=\"zegar\" `two!!` 'AND' !X64!"}},
    {u"#acircuit", {u"\tacirc_01=\"temp1\"", u"\tacirc_02=\"out\" `Wyj\\B6cie`"}},
    {u"#text", {u"\ttext_00=Dzie\\F1 dobry", u"\ttext_7E=\\\\koniec"}},
    {u"#numer", {u"\tnumer_00=5"}},
}};

constexpr TConfiguration kKVB = {{
    kKVA[0],
    {u"#logic",
     {u"\tM00:RELAY*4-1(I \"d01\")TXT10C`it\\27s`",
      u"\tM01:ASTROCLK*2-1(IA1 \"d04\",IA2,IU1,IU2)[NULL '~',F1 \"d05\",F2]VAR001C`10`"
      u"VAR103C`52.2297`BYTE12`1`",
      u"\tM02:WEATHER*1-1<TEMP \"a01\",A1,A2>[NULL '/m0;1.5',F1 \"d06\",F2,F3,F4]TXT00C`Warszawa`"
      u"VAR031C`5`BYTE11`2`",
      u"\tM03:GRADIENT_A*2-2{I \"a02\"}<G \"a03\">[F1 "
      u"\"d08\",F2,F3]VAR001C`3`VAR013C`0.5`BYTE11`4`",
      u"\tM04:STEP_MOT_1*1-1(R \"d07\",L,E,S1,S2,S3,S4,S5)BYTE00`1`VAR021C`100`VAR101C`-100`",
      u"\tM3F:CONVERTER_CA*8-8(I \"d0B\")<O \"a04\">TXT00V`3E`"}},
    kKVA[2],
    {u"#acircuit", {u"\tacirc_01=\"temp\" `Temperatura`", u"\tacirc_04=\"dac\""}},
    {u"#text", {u"\ttext_00=start", u"\ttext_3F=end"}},
    {u"#numer", {u"\tnumer_00=-5", u"\tnumer_3F=1000000"}},
}};

// The configuration with Line put into section Place (0 to 5): inserted before its first entry
// line, or in its place. Place 6 puts Line after the whole configuration, as the text of a
// section of its own; place 7 makes Line the whole text.
std::u16string Compose(const TConfiguration& base, std::size_t place, bool replace,
                       std::u16string_view line) {
  if (place == 7) return std::u16string(line);
  std::u16string text;
  for (std::size_t s = 0; s < base.size(); ++s) {
    text += base[s].Head;
    text += u"\r\n";
    bool skip = false;
    if (s == place) {
      text += u'\t';
      text += line;
      text += u"\r\n";
      skip = replace;
    }
    for (const std::u16string_view l : base[s].Lines) {
      if (l.empty()) break;
      if (skip) {
        skip = false;
        continue;
      }
      text += l;
      text += u"\r\n";
    }
  }
  if (place == 6) text += line;
  return text;
}

// The round trip decodes with NoEmpty: the full listing would add some 500 lines of unused
// circuits to every input, and the whole-image target covers it.
template <typename TConfig, typename TVars, typename TCode, typename TDecode>
void CodeAndSettle(std::u16string_view text, bool autoAlloc, TCode code, TDecode decode) {
  auto config = std::make_unique<TConfig>();
  auto vars = std::make_unique<TVars>();
  trivane::TDCircuitRemap dRemap{};
  trivane::TACircuitRemap aRemap{};
  const bool ok = code(text, *config, *vars, dRemap, aRemap, autoAlloc);
  trivane::fuzzing::CheckOutcome(ok);
  if (!ok) return;
  trivane::fuzzing::CheckSettles(
      *config, *vars,
      [&](const TConfig& c, const TVars& v) { return decode(u"V4.1.0", u'C', c, v, true); },
      [&](std::u16string_view t, TConfig& c, TVars& v) {
        trivane::TDCircuitRemap d{};
        trivane::TACircuitRemap a{};
        return code(t, c, v, d, a, false);
      });
}

}  // namespace

// First byte: bit 0 edition, bits 1-3 the place of the line (see Compose), bit 4 the line
// replaces the section's first entry line, bit 5 one character per byte pair (so that
// characters above U+00FF reach the coder), bit 6 AutoAlloc. The rest is the line; a line
// break in it makes more lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::u16string line;
  if ((mode & 0x20) != 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
  } else {
    for (std::size_t i = 1; i < size; ++i) line.push_back(static_cast<char16_t>(data[i]));
  }
  const std::size_t place = (mode >> 1) & 7;
  const bool replace = (mode & 0x10) != 0;
  const bool autoAlloc = (mode & 0x40) != 0;
  if ((mode & 1) == 0) {
    CodeAndSettle<trivane::TTrivaneKVAConfig, trivane::TTrivaneKVAText>(
        Compose(kKVA, place, replace, line), autoAlloc,
        [](std::u16string_view t, auto& c, auto& v, auto& d, auto& a, bool alloc) {
          return trivane::CodeKVATrivane(u"4.1.0", u'C', t, c, v, d, a, false, alloc);
        },
        trivane::DecodeKVATrivane);
  } else {
    CodeAndSettle<trivane::TTrivaneKVBConfig, trivane::TTrivaneKVBVars>(
        Compose(kKVB, place, replace, line), autoAlloc,
        [](std::u16string_view t, auto& c, auto& v, auto& d, auto& a, bool alloc) {
          return trivane::CodeKVBTrivane(u"4.1.0", u'C', t, c, v, d, a, false, alloc);
        },
        trivane::DecodeKVBTrivane);
  }
  return 0;
}
