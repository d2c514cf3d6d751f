/*
 * Runs the offline configuration commands. RunDecode loads a configuration image and a texts or
 * variables image, each of an exact size, into cleared settings images and prints the decoder's
 * text. RunCode codes text files one after another into cleared images and hands both images to
 * WriteFilesWhole.
 */
#include "cli/config_commands.h"

#include <memory>
#include <ostream>

#include "cli/config_files.h"
#include "config/coder_errors.h"
#include "link/utf16.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_transfer.h"

namespace trivane::cli {

ExitCode RunDecode(const DecodeOptions& o, CommandStreams io) {
  const std::u16string board = Utf8ToUtf16(o.board);
  // The size is counted in UTF-16 units: "C" passes, while "" or "CD" is a usage error.
  if (board.size() != 1) {
    io.err << "Błąd: --board przyjmuje jedną literę.\n";
    return kExitUsage;
  }
  auto images = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*images);
  std::string error;
  if (!ReadImageFile(o.configImage, ConfigImageOf(*images, o.edition), error) ||
      !ReadImageFile(o.varsImage, VarsImageOf(*images, o.edition), error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  const std::u16string text =
      DecodeSettings(*images, o.edition, Utf8ToUtf16(o.firmware), board[0], !o.all);
  io.out << Utf16ToUtf8(text) << std::flush;
  return kExitOk;
}

ExitCode RunCode(const CodeOptions& o, CommandStreams io) {
  // Returns the usage code without a message; the parser already enforces both conditions.
  if (o.texts.empty() || o.outputs.size() != 2) return kExitUsage;
  auto images = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*images);
  for (std::size_t k = 0; k < o.texts.size(); ++k) {
    std::u16string text;
    std::string error;
    if (!ReadTextFile(o.texts[k], text, error)) {
      io.err << error << '\n';
      return kExitUsage;
    }
    // The first text fresh and placed by its cell prefixes, as a file loaded in the settings
    // window; each further one on top of it, as a file appended there.
    if (!CodeSettings(*images, o.edition, text, k > 0 ? TCodeMode::Append : TCodeMode::Fresh)) {
      const std::string message = Utf16ToUtf8(CodeLastError());
      io.err << message << '\n';
      // The FILE:LINE line is added only when the coder reports a line number above zero.
      if (LastLineNumber() > 0) {
        io.err << o.texts[k] << ':' << LastLineNumber() << ": " << message << '\n';
      }
      return kExitCodingError;
    }
  }
  // Copies each span into a vector, because OutputFile owns its bytes.
  const auto bytes = [](std::span<std::uint8_t> image) {
    return std::vector<std::uint8_t>(image.begin(), image.end());
  };
  std::string error;
  if (!WriteFilesWhole({{o.outputs[0], bytes(ConfigImageOf(*images, o.edition))},
                        {o.outputs[1], bytes(VarsImageOf(*images, o.edition))}},
                       error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace trivane::cli
