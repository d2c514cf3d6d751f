// Firmware image loading and flash image assembly as the update and factory tools run them:
// a full enciphered firmware image (about 22 000 lines, each with its own key derivation and
// decryption), and a whole F405 assembly over resources of the sizes the controller carries.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "images/flash_images.h"

namespace {

using trivane::TFlashImages;
using trivane::TResourceMap;

constexpr std::size_t kRecordBytes = 16;

std::string HexByte(unsigned value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string Record(unsigned type, unsigned address, const std::vector<std::uint8_t>& data) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string text = ":" + HexByte(static_cast<unsigned>(data.size())) + HexByte(address >> 8) +
                     HexByte(address) + HexByte(type);
  for (std::uint8_t b : data) {
    text += HexByte(b);
    sum += b;
  }
  return text + HexByte(0x100 - (sum & 0xFF)) + "\r\n";
}

// `records` data records of 16 bytes from `address` on, with a base record at every 64 KiB,
// then the end record; enciphered as the embedded images are.
std::string FirmwareImage(std::uint32_t address, std::size_t records, std::size_t* lines) {
  std::string hex;
  std::vector<std::uint8_t> data(kRecordBytes);
  for (std::size_t i = 0; i < records; ++i, address += kRecordBytes) {
    if (i == 0 || (address & 0xFFFF) == 0) {
      hex += Record(
          0x04, 0,
          {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16)});
    }
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint8_t>(i * 31 + k);
    hex += Record(0x00, address & 0xFFFF, data);
  }
  hex += Record(0x01, 0, {});
  if (lines) *lines = static_cast<std::size_t>(std::count(hex.begin(), hex.end(), '\n'));
  return trivane::EncipherHexText(hex).Text;
}

// A page of the controller's kind: indented markup with a script in a comment block.
std::string Page(std::size_t bytes) {
  std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<script>\r\n<!--\r\n";
  for (int i = 0; page.size() < bytes / 2; ++i) {
    page += "  function f" + std::to_string(i) + "(x) { return x * 2; }\r\n";
  }
  page += "-->\r\n</script>\r\n</head>\r\n<body>\r\n";
  for (int i = 0; page.size() < bytes; ++i) {
    page +=
        "    <div class=\"row\">\r\n      <span>Wej\x9C"
        "cie " +
        std::to_string(i) + "</span>\r\n    </div>\r\n\r\n";
  }
  return page + "</body>\r\n</html>\r\n";
}

std::vector<std::uint8_t> Blob(std::size_t bytes, std::uint8_t seed) {
  std::vector<std::uint8_t> blob(bytes);
  for (std::size_t i = 0; i < bytes; ++i) blob[i] = static_cast<std::uint8_t>(seed + i * 13);
  return blob;
}

void BM_LoadHexImage(benchmark::State& state) {
  TResourceMap resources;
  std::size_t lines = 0;
  // 21 990 data records, their base records and the end: a 352 KB firmware in 21 997 lines.
  resources.Add("re_voza_405_hex", FirmwareImage(0x08020000, 21990, &lines));
  TFlashImages images(resources.Source());
  for (auto _ : state) {
    const bool loaded = images.Buf_STM_LoadHexFromStream("re_voza_405_hex");
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["per_line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadHexImage)->Unit(benchmark::kMillisecond);

void BM_PrepareF405(benchmark::State& state) {
  TResourceMap resources;
  // The boot program fills its 16 KB sector; the firmware most of its 384 KB.
  resources.Add("re_voza_bootloader_405_hex", FirmwareImage(0x08000000, 1000, nullptr));
  resources.Add("re_voza_405_hex", FirmwareImage(0x08020000, 21000, nullptr));
  std::size_t bytes = 0;
  for (const trivane::TItemRange& row : trivane::ItemRanges(trivane::TBoard::F405)) {
    for (std::size_t k = 0; k < row.Count; ++k) {
      const std::string name = trivane::ItemResourceName(row, k);
      const auto seed = static_cast<std::uint8_t>(row.FirstItem + k);
      std::vector<std::uint8_t> content;
      if (name.ends_with("_html_pl")) {
        const std::string page = Page(name.starts_with("n") ? 6000 : 3000);
        content.assign(page.begin(), page.end());
      } else if (name.ends_with("_css")) {
        content = Blob(4000, seed);
      } else if (name.ends_with("_gif")) {
        content = Blob(1500, seed);
      } else {
        content = Blob(1000, seed);
      }
      bytes += content.size();
      resources.Add(name, std::move(content));
    }
  }
  TFlashImages images(resources.Source());
  const trivane::TResCfg cfg;
  std::int32_t freeFlash = 0;
  for (auto _ : state) {
    const bool prepared =
        images.Buf_STM_Buf_DB_Prepare(u"F405", false, std::nullopt, freeFlash, cfg);
    if (!prepared) state.SkipWithError("assembly failed");
    benchmark::DoNotOptimize(prepared);
  }
  state.counters["resource_kb"] = static_cast<double>(bytes) / 1024;
  state.counters["free_kb"] = static_cast<double>(freeFlash) / 1024;
}
BENCHMARK(BM_PrepareF405)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
