// Writes the placeholder firmware images into the folder named on the command line: each as
// the enciphered resource the program embeds, and as the plain Intel HEX text it was made from.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "firmware/intel_hex_writer.h"
#include "firmware/placeholder_image.h"
#include "images/hex_cipher.h"

namespace {

bool WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trivane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const firmware::TPlaceholderImage& image : firmware::kPlaceholderImages) {
    const auto bytes = firmware::PlaceholderBytes(image);
    const std::string hex =
        firmware::IntelHexText(image.Start, bytes, image.Start + firmware::kCodeOffset + 1);
    const THexTextResult enciphered = EncipherHexText(hex);
    if (enciphered.Fault != TCipherFault::None) {
      std::fprintf(stderr, "%s: cannot encipher line %zu of %s\n", argv[0], enciphered.Line,
                   image.Resource);
      return 1;
    }
    for (const auto& [name, text] :
         {std::pair{image.PlainFile, std::string_view(hex)},
          std::pair{image.Resource, std::string_view(enciphered.Text)}}) {
      if (!WriteText(folder / name, text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / name).string().c_str());
        return 1;
      }
    }
  }
  return 0;
}
