#include "resources/gif_writer.h"

#include <algorithm>
#include <map>

namespace trivane::resources {

namespace {

constexpr unsigned kMaxCodeBits = 12;
constexpr unsigned kCodeLimit = 1u << kMaxCodeBits;
constexpr std::size_t kSubBlockBytes = 255;

// Codes are packed least significant bit first, as the format defines.
class TBitWriter {
 public:
  void Put(unsigned code, unsigned bits) {
    buffer_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<std::uint8_t> Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t buffer_ = 0;
  unsigned count_ = 0;
};

// Variable-length LZW: a string table that grows up to 4096 codes, then starts again after a
// clear code. The code width follows the decoder's table, which adds each entry only when it
// reads the code after the one that made it, so it runs one entry behind the encoder's.
std::vector<std::uint8_t> LzwCode(const std::vector<std::uint8_t>& pixels, unsigned minBits) {
  const unsigned clear = 1u << minBits;
  const unsigned end = clear + 1;
  std::map<std::uint32_t, unsigned> table;  // (prefix code << 8 | next index) -> code
  unsigned next = end + 1;
  unsigned bits = minBits + 1;
  TBitWriter out;
  out.Put(clear, bits);

  auto restart = [&] {
    table.clear();
    next = end + 1;
    bits = minBits + 1;
  };

  unsigned prefix = pixels.front();
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixels[i];
    if (const auto found = table.find(key); found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Put(prefix, bits);
    table.emplace(key, next++);
    if (next == kCodeLimit) {
      out.Put(clear, bits);
      restart();
    } else if (next - 1 == (1u << bits)) {
      ++bits;
    }
    prefix = pixels[i];
  }
  out.Put(prefix, bits);
  // Reading that last code, a decoder adds one more entry, which may widen the end code.
  if (next == (1u << bits) && bits < kMaxCodeBits) ++bits;
  out.Put(end, bits);
  return out.Finish();
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const TIndexedImage& image) {
  const std::size_t pixelCount = std::size_t{image.Width} * image.Height;
  if (pixelCount == 0 || image.Pixels.size() != pixelCount || image.Palette.empty() ||
      image.Palette.size() > 256) {
    return {};
  }
  const std::uint8_t top = *std::max_element(image.Pixels.begin(), image.Pixels.end());
  if (top >= image.Palette.size()) return {};
  if (image.Transparent && *image.Transparent >= image.Palette.size()) return {};

  // The colour table holds a power of two of at least two colours.
  unsigned tableBits = 1;
  while ((1u << tableBits) < image.Palette.size()) ++tableBits;

  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutU16(out, image.Width);
  PutU16(out, image.Height);
  const auto sizeField = static_cast<std::uint8_t>(tableBits - 1);
  out.push_back(static_cast<std::uint8_t>(0x80 | sizeField << 4 | sizeField));  // global table
  out.push_back(0);                                                             // background
  out.push_back(0);                                                             // aspect ratio
  for (unsigned i = 0; i < (1u << tableBits); ++i) {
    const TColour colour = i < image.Palette.size() ? image.Palette[i] : TColour{0, 0, 0};
    out.insert(out.end(), colour.begin(), colour.end());
  }
  if (image.Transparent) {
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, *image.Transparent, 0x00});
  }
  out.push_back(0x2C);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, image.Width);
  PutU16(out, image.Height);
  out.push_back(0);  // no local table, not interlaced

  const unsigned minBits = std::max(2u, tableBits);
  out.push_back(static_cast<std::uint8_t>(minBits));
  const std::vector<std::uint8_t> data = LzwCode(image.Pixels, minBits);
  for (std::size_t at = 0; at < data.size(); at += kSubBlockBytes) {
    const std::size_t n = std::min(kSubBlockBytes, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);     // block terminator
  out.push_back(0x3B);  // trailer
  return out;
}

}  // namespace trivane::resources
