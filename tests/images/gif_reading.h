#pragma once

// A small GIF reader for the tests of the built-in graphics: it walks the blocks a browser
// walks and decodes the LZW data of the first image, so that a graphic that would show broken
// or not at all fails here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trivane::testing {

struct GifImage {
  std::uint16_t width = 0, height = 0;
  std::size_t colours = 0;           // entries of the colour table in use
  std::vector<std::uint8_t> pixels;  // decoded indices
};

class GifReader {
 public:
  explicit GifReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The image, or nothing with `error` saying what is wrong.
  std::optional<GifImage> Read() {
    GifImage image;
    if (!Expect("GIF89a")) return Fail("no GIF89a header");
    std::uint16_t screenWidth = 0, screenHeight = 0;
    std::uint8_t flags = 0;
    if (!U16(screenWidth) || !U16(screenHeight) || !Byte(flags) || !Skip(2)) {
      return Fail("short logical screen descriptor");
    }
    std::size_t colours = 0;
    if (flags & 0x80) {
      colours = std::size_t{2} << (flags & 7);
      if (!Skip(3 * colours)) return Fail("short global colour table");
    }
    for (;;) {
      std::uint8_t introducer = 0;
      if (!Byte(introducer)) return Fail("no image");
      if (introducer == 0x21) {
        if (!Skip(1) || !SubBlocks(nullptr)) return Fail("unterminated extension");
        continue;
      }
      if (introducer != 0x2C) return Fail("unknown block " + std::to_string(introducer));
      std::uint16_t left = 0, top = 0;
      std::uint8_t imageFlags = 0;
      if (!U16(left) || !U16(top) || !U16(image.width) || !U16(image.height) || !Byte(imageFlags)) {
        return Fail("short image descriptor");
      }
      if (left + image.width > screenWidth || top + image.height > screenHeight) {
        return Fail("image outside the logical screen");
      }
      if (imageFlags & 0x80) {
        colours = std::size_t{2} << (imageFlags & 7);
        if (!Skip(3 * colours)) return Fail("short local colour table");
      }
      if (colours == 0) return Fail("no colour table");
      image.colours = colours;
      std::uint8_t minBits = 0;
      std::vector<std::uint8_t> data;
      if (!Byte(minBits) || minBits < 2 || minBits > 8) return Fail("bad LZW code size");
      if (!SubBlocks(&data)) return Fail("unterminated image data");
      if (!Decode(data, minBits, image.pixels)) return Fail("bad LZW data");
      std::uint8_t trailer = 0;
      if (!Byte(trailer) || trailer != 0x3B || at_ != bytes_.size()) {
        return Fail("no trailer at the end");
      }
      return image;
    }
  }

  const std::string& error() const { return error_; }

 private:
  std::optional<GifImage> Fail(std::string error) {
    error_ = std::move(error);
    return std::nullopt;
  }
  bool Byte(std::uint8_t& value) {
    if (at_ >= bytes_.size()) return false;
    value = bytes_[at_++];
    return true;
  }
  bool U16(std::uint16_t& value) {
    std::uint8_t low = 0, high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    value = static_cast<std::uint16_t>(low | high << 8);
    return true;
  }
  bool Skip(std::size_t count) {
    if (bytes_.size() - at_ < count) return false;
    at_ += count;
    return true;
  }
  bool Expect(std::string_view text) {
    for (char c : text) {
      std::uint8_t b = 0;
      if (!Byte(b) || b != static_cast<std::uint8_t>(c)) return false;
    }
    return true;
  }
  // Sub-blocks up to the empty one that ends them, their bytes appended to `out` when given.
  bool SubBlocks(std::vector<std::uint8_t>* out) {
    for (;;) {
      std::uint8_t size = 0;
      if (!Byte(size)) return false;
      if (size == 0) return true;
      if (bytes_.size() - at_ < size) return false;
      if (out) out->insert(out->end(), bytes_.begin() + at_, bytes_.begin() + at_ + size);
      at_ += size;
    }
  }

  // Variable-length LZW as a browser decodes it; false on a code that the table cannot yet
  // hold, or data that ends before the end code.
  static bool Decode(const std::vector<std::uint8_t>& data, unsigned minBits,
                     std::vector<std::uint8_t>& pixels) {
    const unsigned clear = 1u << minBits, end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    unsigned bits = minBits + 1;
    auto reset = [&] {
      table.clear();
      for (unsigned i = 0; i < clear + 2; ++i) table.push_back({static_cast<std::uint8_t>(i)});
      bits = minBits + 1;
    };
    reset();
    std::size_t bitAt = 0;
    // The code before this one; none right after a clear code.
    constexpr unsigned kNone = ~0u;
    unsigned previous = kNone;
    for (;;) {
      if (bitAt + bits > 8 * data.size()) return false;
      unsigned code = 0;
      for (unsigned i = 0; i < bits; ++i, ++bitAt) {
        code |= ((data[bitAt / 8] >> (bitAt % 8)) & 1u) << i;
      }
      if (code == clear) {
        reset();
        previous = kNone;
        continue;
      }
      if (code == end) return true;
      std::vector<std::uint8_t> entry;
      if (code < table.size()) {
        entry = table[code];
      } else if (code == table.size() && previous != kNone) {
        entry = table[previous];
        entry.push_back(entry.front());
      } else {
        return false;
      }
      if (previous != kNone && table.size() < 4096) {
        auto added = table[previous];
        added.push_back(entry.front());
        table.push_back(std::move(added));
      }
      if (table.size() == (1u << bits) && bits < 12) ++bits;
      pixels.insert(pixels.end(), entry.begin(), entry.end());
      previous = code;
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace trivane::testing
