// The decoder alone, on images that are mostly plausible: the input patches a few places of an
// image the coder built, so every input reaches the logic, the circuits and the texts with
// bytes that mean something, and one input costs one decoding. Any image must decode without a
// crash or a read outside it, into lines that end in CR LF and sections in their order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/decoder.h"
#include "config/fuzz_checks.h"
#include "config/random_images.h"
#include "images/text_file.h"

namespace {

using trivane::fuzzing::Check;

std::u16string ReadSample(const char* name) {
  std::ifstream file(std::filesystem::path(TRIVANE_CODER_DATA_DIR) / name, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return trivane::DecodeTextFile(bytes).Text;
}

template <typename TConfig, typename TVars>
struct TImagePair {
  std::unique_ptr<TConfig> Config = std::make_unique<TConfig>();
  std::unique_ptr<TVars> Vars = std::make_unique<TVars>();
};

using TKVAPair = TImagePair<trivane::TTrivaneKVAConfig, trivane::TTrivaneKVAText>;
using TKVBPair = TImagePair<trivane::TTrivaneKVBConfig, trivane::TTrivaneKVBVars>;

// The images the patches start from: the sample configurations as the coder builds them, and
// seeded images shaped like the coder's whose texts are full of quote characters.
struct TBases {
  TKVAPair KVASample;
  TKVBPair KVBSample;
  TKVAPair KVAShaped;
  TKVBPair KVBShaped;
};

// Frees all but eight macro cells, clears all but every eighth constant text and cuts those
// to 24 bytes.
template <typename TConfig>
void Thin(TConfig& config) {
  const std::size_t step = config.CellType.size() / 8;
  for (std::size_t m = 0; m < config.CellType.size(); ++m) {
    if (m % step != 0) config.CellType[m] = 0;
  }
  for (std::size_t k = 0; k < config.Set_Text.size(); ++k) {
    auto& text = config.Set_Text[k];
    std::fill(text.begin() + (k % 8 == 0 ? 24 : 0), text.end(), 0);
  }
}

const TBases& Bases() {
  static const TBases bases = [] {
    TBases b;
    trivane::TDCircuitRemap dRemap{};
    trivane::TACircuitRemap aRemap{};
    // Without the samples every input would patch an empty image: stop rather than fuzz that.
    Check(trivane::CodeKVATrivane(u"4.1.0", u'C', ReadSample("kva_sample.tvnx"),
                                  *b.KVASample.Config, *b.KVASample.Vars, dRemap, aRemap, false,
                                  false));
    Check(trivane::CodeKVBTrivane(u"4.1.0", u'C', ReadSample("kvb_sample.tvnx"),
                                  *b.KVBSample.Config, *b.KVBSample.Vars, dRemap, aRemap, false,
                                  false));
    trivane::testing::Random random(20240612);
    trivane::testing::RandomShapedImage(random, trivane::cnKVA410, 31, *b.KVAShaped.Config);
    trivane::testing::RandomShapedImage(random, trivane::cnKVB410, 253, *b.KVBShaped.Config);
    // A few elements and texts, as a configuration has: every one costs each decoding, and
    // the patches can still fill the others.
    Thin(*b.KVAShaped.Config);
    Thin(*b.KVBShaped.Config);
    for (std::size_t k = 0; k < 8; ++k) {
      trivane::testing::RandomConstText(random, b.KVAShaped.Vars->Var_Text[k * 16]);
      trivane::testing::RandomConstText(random, b.KVBShaped.Vars->Var_Text[k * 8]);
      b.KVBShaped.Vars->Var_Numer[k * 8] = trivane::testing::RandomInt(random);
    }
    return b;
  }();
  return bases;
}

// Patches: two bytes of offset (low first), a head byte, then data. Head bit 7 picks the second
// image (texts or variables), bit 6 a fill: the one data byte written 8 × count times, long
// enough to take a text's terminator away; otherwise count data bytes are written as they are.
// Bits 0-5 are the count. The offset wraps at the image's size; writing stops at its end.
// Patches past the first kMaxPatches are ignored: more would make an image of anything at all,
// which the whole-image target covers, and make each decoding as slow as that one's.
class TPatches {
 public:
  TPatches(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <typename TConfig, typename TVars>
  void ApplyTo(TConfig& config, TVars& vars) {
    for (int patch = 0; patch < kMaxPatches && pos_ + 3 <= size_; ++patch) {
      const std::size_t offset = data_[pos_] | (data_[pos_ + 1] << 8);
      const std::uint8_t head = data_[pos_ + 2];
      pos_ += 3;
      const bool second = (head & 0x80) != 0;
      auto* image = second ? reinterpret_cast<std::uint8_t*>(&vars)
                           : reinterpret_cast<std::uint8_t*>(&config);
      const std::size_t imageSize = second ? sizeof vars : sizeof config;
      Write(image + offset % imageSize, imageSize - offset % imageSize, head);
    }
  }

 private:
  static constexpr int kMaxPatches = 16;

  void Write(std::uint8_t* at, std::size_t room, std::uint8_t head) {
    const std::size_t count = head & 0x3F;
    if ((head & 0x40) != 0) {
      if (pos_ >= size_) return;
      std::memset(at, data_[pos_++], std::min(room, count * 8));
      return;
    }
    const std::size_t given = std::min(count, size_ - pos_);
    std::memcpy(at, data_ + pos_, std::min(room, given));
    pos_ += given;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Every line ends in CR LF and is an entry (after a tab) or the next section head, in the
// order the heads come.
void CheckText(std::u16string_view text, bool kvb) {
  constexpr std::u16string_view kHeads[] = {u"#version=", u"#settings", u"#logic", u"#dcircuit",
                                            u"#acircuit", u"#text",     u"#numer"};
  const std::size_t heads = kvb ? std::size(kHeads) : std::size(kHeads) - 1;
  std::size_t next = 0;
  const std::vector<std::size_t> starts = trivane::fuzzing::LineStarts(text);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (text[starts[k]] == u'\t') {
      Check(next > 0);
      continue;
    }
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    const std::u16string_view line = text.substr(starts[k], end - 2 - starts[k]);
    // The version line goes on with the version; the others are the head alone.
    Check(next < heads && (next == 0 ? line.starts_with(kHeads[0]) : line == kHeads[next]));
    ++next;
  }
  Check(next == heads);
}

// The images each input patches, kept between inputs: a fresh allocation of an image per input
// costs more than the decoding under AddressSanitizer.
template <typename TPair>
TPair& Scratch() {
  static TPair scratch;
  return scratch;
}

template <typename TPair, typename TDecode>
void DecodePatched(const TPair& base, TPatches patches, std::u16string_view version, char16_t pcb,
                   bool noEmpty, bool kvb, TDecode decode) {
  TPair& images = Scratch<TPair>();
  *images.Config = *base.Config;
  *images.Vars = *base.Vars;
  patches.ApplyTo(*images.Config, *images.Vars);
  CheckText(decode(version, pcb, *images.Config, *images.Vars, noEmpty), kvb);
}

}  // namespace

// First byte: see DecodeMode; its flag starts from the shaped image instead of the sample.
// Then the patches.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const trivane::fuzzing::DecodeMode mode(data[0]);
  const TPatches patches(data + 1, size - 1);
  const TBases& bases = Bases();
  if (!mode.Kvb) {
    DecodePatched(mode.Flag ? bases.KVAShaped : bases.KVASample, patches, mode.Version, mode.Pcb,
                  mode.NoEmpty, false, trivane::DecodeKVATrivane);
  } else {
    DecodePatched(mode.Flag ? bases.KVBShaped : bases.KVBSample, patches, mode.Version, mode.Pcb,
                  mode.NoEmpty, true, trivane::DecodeKVBTrivane);
  }
  return 0;
}
