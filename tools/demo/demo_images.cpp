// trivane-demo-images: codes a text configuration into the two images of an edition, written
// as raw files that trivane-sim takes with --load.
//
//   trivane-demo-images KVA|KVB CONFIG.tvnx CONFIG_IMAGE VARS_IMAGE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/coder_errors.h"
#include "images/text_file.h"
#include "link/utf16.h"
#include "workflow/settings_coding.h"

namespace {

using trivane::TEdition;

// The stream is closed before it is checked, so a failure to flush on close also counts as a write
// failure.
bool WriteImage(const char* path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::fprintf(stderr, "trivane-demo-images: cannot write %s\n", path);
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: trivane-demo-images KVA|KVB CONFIG.tvnx CONFIG_IMAGE VARS_IMAGE\n");
    return 1;
  }
  // The name is widened byte by byte, which keeps ASCII names such as KVA or KVB intact; any name
  // EditionNamed does not know gives None.
  const std::string name = argv[1];
  const TEdition edition = trivane::EditionNamed(std::u16string(name.begin(), name.end()));
  if (edition == TEdition::None) {
    std::fprintf(stderr, "trivane-demo-images: edition must be KVA or KVB\n");
    return 1;
  }
  std::ifstream input(argv[2], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "trivane-demo-images: cannot read %s\n", argv[2]);
    return 1;
  }
  // The whole file is read as raw bytes; DecodeTextFile recognizes its text encoding, and the line
  // ends are normalized before coding.
  const std::vector<char> chars((std::istreambuf_iterator<char>(input)),
                                std::istreambuf_iterator<char>());
  const std::vector<std::uint8_t> bytes(chars.begin(), chars.end());
  const std::u16string text = trivane::NormalizeLineEnds(trivane::DecodeTextFile(bytes).Text);

  auto images = std::make_unique<trivane::TSettingsImages>();
  // The images are cleared before coding, so every byte the coder does not set is in its cleared
  // state in the written files.
  trivane::ClearSettingsImages(*images);
  // A failed coding exits with 4 and the coder's last message, the same status the CLI commands
  // use for a configuration that does not code.
  if (!trivane::CodeSettings(*images, edition, text, trivane::TCodeMode::Fresh)) {
    std::fprintf(stderr, "trivane-demo-images: %s\n",
                 trivane::Utf16ToUtf8(trivane::CodeLastError()).c_str());
    return 4;
  }
  // A KVA edition writes its configuration and text images, any other edition the KVB
  // configuration and variables images; because of &&, the second file is not written when the
  // first fails.
  const bool kva = edition == TEdition::KVA;
  const bool written = kva ? WriteImage(argv[3], trivane::ImageBytes(images->TrivaneKVAConfig)) &&
                                 WriteImage(argv[4], trivane::ImageBytes(images->TrivaneKVAText))
                           : WriteImage(argv[3], trivane::ImageBytes(images->TrivaneKVBConfig)) &&
                                 WriteImage(argv[4], trivane::ImageBytes(images->TrivaneKVBVars));
  return written ? 0 : 1;
}
