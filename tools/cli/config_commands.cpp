#include "cli/config_commands.h"

#include <ostream>

#include "cli/config_files.h"
#include "cli/config_images.h"
#include "config/coder_errors.h"
#include "link/utf16.h"

namespace trivane::cli {
namespace {

template <typename TImages>
ExitCode DecodeImages(const DecodeOptions& o, CommandStreams io) {
  TImages images;
  std::string error;
  if (!ReadImageFile(o.configImage, BytesOf(*images.config), error) ||
      !ReadImageFile(o.varsImage, BytesOf(*images.vars), error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  const std::u16string board = Utf8ToUtf16(o.board);
  const std::u16string text = Decode(images, Utf8ToUtf16(o.firmware), board[0], !o.all);
  io.out << Utf16ToUtf8(text) << std::flush;
  return kExitOk;
}

template <typename TImages>
ExitCode CodeTexts(const CodeOptions& o, CommandStreams io) {
  TImages images;
  for (std::size_t k = 0; k < o.texts.size(); ++k) {
    std::u16string text;
    std::string error;
    if (!ReadTextFile(o.texts[k], text, error)) {
      io.err << error << '\n';
      return kExitUsage;
    }
    // The first text fresh and placed by its cell prefixes, as a file loaded in the settings
    // window; each further one on top of it, as a file appended there.
    if (!Code(images, text, k > 0)) {
      io.err << Utf16ToUtf8(CodeLastError()) << '\n';
      return kExitCodingError;
    }
  }
  std::string error;
  if (!WriteFilesWhole(
          {{o.outputs[0], CopyOf(*images.config)}, {o.outputs[1], CopyOf(*images.vars)}}, error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

ExitCode RunDecode(const DecodeOptions& o, CommandStreams io) {
  if (Utf8ToUtf16(o.board).size() != 1) {
    io.err << "Błąd: --board przyjmuje jedną literę.\n";
    return kExitUsage;
  }
  return o.edition == Edition::KVA ? DecodeImages<KVAImagePair>(o, io)
                                   : DecodeImages<KVBImagePair>(o, io);
}

ExitCode RunCode(const CodeOptions& o, CommandStreams io) {
  if (o.texts.empty() || o.outputs.size() != 2) return kExitUsage;
  return o.edition == Edition::KVA ? CodeTexts<KVAImagePair>(o, io)
                                   : CodeTexts<KVBImagePair>(o, io);
}

}  // namespace trivane::cli
