// Coding whole text configurations: the largest KVB configuration, and the growth of coding
// time with the number of lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/coder.h"

namespace {

// Gives the two uppercase hex digits of the low byte of v, high nibble first, so 253 gives "FD"
// and 10 gives "0A".
std::u16string Hex2(int v) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  return {kHex[(v >> 4) & 15], kHex[v & 15]};
}

// Widens std::to_string's ASCII digits one by one into UTF-16, so -7 becomes u"-7".
std::u16string Dec(int v) {
  std::u16string s;
  const std::string d = std::to_string(v);
  s.assign(d.begin(), d.end());
  return s;
}

// Digital circuits 01..FD of the text, handed out round robin so that all 253 are used.
struct CircuitSource {
  int next = 0;
  std::u16string Take() {
    // Maps the counter 0..252 onto circuits 1..253 and then wraps, so the 253rd call gives "dFD"
    // and the 254th gives "d01" again.
    const int c = next % 253 + 1;
    ++next;
    return u"\"d" + Hex2(c) + u"\"";
  }
};

// Every macro cell used, 128 constant texts, all 253 digital circuits named, 64 text and 64
// number variables.
std::u16string LargestKVB() {
  // One source is shared by all three cell sections, so circuit numbers carry on from section to
  // section. That is 128 + 512 + 160 = 800 takes, which wraps the 253 circuits more than three
  // times.
  CircuitSource circuits;
  std::u16string t = u"#version=V4.1.0KVBC\r\n#settings\r\n\tip_0=192.168.0.177\r\n";
  t += u"\tmac=02-4F-7C-00-00-24\r\n\tnetname=TRIVANE_1\r\n\tnumer16_0=80\r\n#logic\r\n";
  // Runs across all 16 display cells, eight texts each, so the constant texts are numbered 0 to
  // 127.
  int text = 0;
  for (int m = 0; m < 16; ++m) {
    t += u"\tM" + Hex2(m) + u":D_DISPLAY*1-1(";
    for (int k = 0; k < 8; ++k) t += (k ? u",I" : u"I") + Dec(k + 1) + u" " + circuits.Take();
    t += u")";
    for (int k = 0; k < 8; ++k) {
      // The backquotes enclose the constant text, and the two backslash sequences put escaped
      // bytes into it.
      t += u"TXT0" + Dec(k) + u"C`Komunikat stanu numer " + Dec(text++) + u" - opis \\B3\\B9`";
    }
    t += u"\r\n";
  }
  // Cells 16 to 47 each take eight input circuits and eight output circuits, which is 16 takes per
  // cell.
  for (int m = 16; m < 48; ++m) {
    t += u"\tM" + Hex2(m) + u":OR8*1-1(";
    for (int k = 0; k < 8; ++k) t += (k ? u",I" : u"I") + Dec(k + 1) + u" " + circuits.Take();
    t += u")[";
    for (int k = 0; k < 8; ++k) t += (k ? u",O " : u"O ") + circuits.Take() + u" '~'";
    t += u"]\r\n";
  }
  // Cells 48 to 63 each hold two elements, MONO*2-1 and MONO*2-2, and each element takes five
  // circuits. The m % 7 + 1 parameter stays within 1..7.
  for (int m = 48; m < 64; ++m) {
    for (int e = 1; e <= 2; ++e) {
      t += u"\tM" + Hex2(m) + u":MONO*2-" + Dec(e) + u"(C " + circuits.Take() + u" '/',R " +
           circuits.Take() + u",M " + circuits.Take() + u")[Q " + circuits.Take() + u" 'm" +
           Dec(m % 7 + 1) + u";0.5',Q " + circuits.Take() + u",Q,Q]VAR002C`" + Dec(m) + u"." +
           Dec(e) + u"`\r\n";
    }
  }
  t += u"#dcircuit\r\n";
  // Every third circuit (3, 6, …, 252) is given AND and all the others OR; for example, c = 4
  // gives OR.
  for (int c = 1; c <= 253; ++c) {
    t += u"\tdcirc_" + Hex2(c) + u"=\"obw_" + Hex2(c) + u"\" '" + (c % 3 ? u"OR" : u"AND") +
         u"' !X2!\r\n";
  }
  t += u"#acircuit\r\n#text\r\n";
  for (int v = 0; v < 64; ++v) t += u"\ttext_" + Hex2(v) + u"=Tekst startowy " + Dec(v) + u"\r\n";
  t += u"#numer\r\n";
  // Values run from -7 (v = 0) to 62993 (v = 63), so negative and positive numbers are both coded.
  for (int v = 0; v < 64; ++v) t += u"\tnumer_" + Hex2(v) + u"=" + Dec(v * 1000 - 7) + u"\r\n";
  return t;
}

// A "#logic" and "#text" heavy configuration of about Lines lines.
std::u16string LineHeavy(int Lines) {
  // Gives Lines / 2 logic lines and Lines / 2 text lines plus two section headers, so 2000 gives
  // 2002 lines; an odd count loses one line.
  std::u16string t = u"#logic\r\n";
  for (int k = 0; k < Lines / 2; ++k) {
    t += u"\tBUTTON*8-1(I)[O]TXT00C`Przycisk " + Dec(k % 50) + u"`\r\n";
  }
  t += u"#text\r\n";
  for (int k = 0; k < Lines / 2; ++k) {
    // k % 64 reuses text_00..text_3F once there are more than 64 lines, so later lines assign the
    // same variables again.
    t += u"\ttext_" + Hex2(k % 64) + u"=Tekst numer " + Dec(k) + u" ze znakami \\B3\\B9\r\n";
  }
  return t;
}

// Holds the coder's output images, which are allocated once; each call to Code writes into the
// same Config, Vars and remap tables.
struct KVB {
  std::unique_ptr<trivane::TTrivaneKVBConfig> Config =
      std::make_unique<trivane::TTrivaneKVBConfig>();
  std::unique_ptr<trivane::TTrivaneKVBVars> Vars = std::make_unique<trivane::TTrivaneKVBVars>();
  trivane::TDCircuitRemap DRemap{};
  trivane::TACircuitRemap ARemap{};

  bool Code(const std::u16string& text) {
    return trivane::CodeKVBTrivane(u"4.1.0", u'C', text, *Config, *Vars, DRemap, ARemap, false,
                                   false);
  }
};

void BM_CodeLargestKVB(benchmark::State& state) {
  const std::u16string text = LargestKVB();
  KVB images;
  // A first coding outside the timed loop makes sure the text codes. If it does not, the run is
  // skipped rather than timing a failing path.
  if (!images.Code(text)) {
    state.SkipWithError("the configuration does not code");
    return;
  }
  for (auto _ : state) {
    // Keeps the call and its writes into the images from being optimized away.
    benchmark::DoNotOptimize(images.Code(text));
    benchmark::ClobberMemory();
  }
  const auto& c = *images.Config;
  // The counters are read from the images left by the last coding: cells with a nonzero type,
  // texts whose first byte is nonzero, and digital circuits with a nonzero Conn.
  state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), u'\n'));
  state.counters["cells"] = static_cast<double>(
      std::count_if(c.CellType.begin(), c.CellType.end(), [](auto t) { return t != 0; }));
  state.counters["texts"] = static_cast<double>(
      std::count_if(c.Set_Text.begin(), c.Set_Text.end(), [](auto& t) { return t[0] != 0; }));
  state.counters["circuits"] = static_cast<double>(
      std::count_if(images.DRemap.DCircuitConns.begin(), images.DRemap.DCircuitConns.end(),
                    [](auto& r) { return r.Conn != 0; }));
}
BENCHMARK(BM_CodeLargestKVB)->Unit(benchmark::kMillisecond);

void BM_CodeLines(benchmark::State& state) {
  const std::u16string text = LineHeavy(static_cast<int>(state.range(0)));
  KVB images;
  if (!images.Code(text)) {
    state.SkipWithError("the configuration does not code");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(images.Code(text));
    benchmark::ClobberMemory();
  }
  // With Complexity(oN) this lets the library fit the time against the line count 2000, 8000 and
  // 32000.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CodeLines)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
