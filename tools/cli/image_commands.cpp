/*
 * Implements the image, encipher and decipher commands. RunImage checks the board and the --texts
 * combination, loads the optional texts image and resource list, and has TFlashImages assemble the
 * flash window and the web area. It then writes whichever outputs were named and prints the free
 * flash count. Convert serves both cipher directions: it reads a file, applies the given
 * conversion, reports a damaged line with its source and line number, and writes the result. Every
 * error goes to standard error with an exit status.
 */
#include "cli/image_commands.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "cli/config_files.h"
#include "images/file_bytes.h"
#include "images/flash_images.h"
#include "images/hex_cipher.h"
#include "images/res_cfg.h"
#include "link/utf16.h"
#include "workflow/status_messages.h"

namespace trivane::cli {
namespace {

std::u16string NoAccess(const std::string& path) {
  return FileMessage(kMsgNoFileAccess, Utf8ToUtf16(path));
}

// The list as the resources window keeps it, with relative names taken from the list's own
// folder rather than from wherever the script happens to run.
bool LoadResourceList(const std::string& path, TResCfg& list, CommandStreams io) {
  const std::filesystem::path file(path);
  // The read only checks access; its bytes are discarded and ResCfg_Load reads the file itself.
  if (!ReadFileBytes(file)) {
    io.err << Utf16ToUtf8(NoAccess(path)) << '\n';
    return false;
  }
  ResCfg_Load(list, file);
  const std::filesystem::path folder = file.parent_path();
  // Only the U_Cgi and S_Gif names are rebased. Empty names are skipped, and absolute ones are
  // kept: for a list in /bench, "pages/a.cgi" becomes "/bench/pages/a.cgi".
  for (auto* names : {&list.U_Cgi, &list.S_Gif}) {
    for (std::u16string& name : *names) {
      if (name.empty()) continue;
      const std::filesystem::path user = UserFilePath(name);
      if (user.is_relative()) name = (folder / user).u16string();
    }
  }
  return true;
}

// Copies the image into an owned vector for writing.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> image) {
  return {image.begin(), image.end()};
}

// The conversion is passed as a function pointer, so both directions share the reading, error and
// writing steps.
ExitCode Convert(const std::string& in, const std::string& out, CommandStreams io,
                 THexTextResult (*convert)(std::string_view)) {
  const std::optional<std::vector<std::uint8_t>> input = ReadFileBytes(std::filesystem::path(in));
  if (!input) {
    io.err << Utf16ToUtf8(NoAccess(in)) << '\n';
    return kExitUsage;
  }
  const THexTextResult result =
      convert(std::string_view(reinterpret_cast<const char*>(input->data()), input->size()));
  // Any cipher fault becomes a damaged-line error that names the input file and the line, with
  // exit 4, and no output is written.
  if (result.Fault != TCipherFault::None) {
    const TImageError error{.Fault = TImageFault::DamagedLine,
                            .Cipher = result.Fault,
                            .Source = in,
                            .Line = result.Line};
    io.err << Utf16ToUtf8(ImageErrorText(error)) << '\n';
    return kExitCodingError;
  }
  std::string error;
  if (!WriteFilesWhole({{out, std::vector<std::uint8_t>(result.Text.begin(), result.Text.end())}},
                       error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

ExitCode RunImage(const ImageOptions& o, const TResourceSource& resources, CommandStreams io) {
  // The board name must be exactly lowercase "f101" or "f405".
  const bool f101 = o.board == "f101";
  if (!f101 && o.board != "f405") {
    io.err << "Błąd: płyta f101 albo f405.\n";
    return kExitUsage;
  }
  // The texts image rides in item 4 of the F101 area only; elsewhere it would be dropped unseen.
  if (!o.texts.empty() && (!f101 || o.update)) {
    io.err << "Błąd: --texts dotyczy tylko obrazu f101 bez --update.\n";
    return kExitUsage;
  }
  // The buffer always has the full texts size; textBlock is set only when --texts is given, so the
  // assembly otherwise sees nullopt.
  std::vector<std::uint8_t> texts(kKvaTextBytes);
  std::optional<std::span<const std::uint8_t, kKvaTextBytes>> textBlock;
  if (!o.texts.empty()) {
    std::string error;
    if (!ReadImageFile(o.texts, texts, error)) {
      io.err << error << '\n';
      return kExitUsage;
    }
    textBlock.emplace(texts.data(), kKvaTextBytes);
  }
  TResCfg list;
  // With no --res the list stays default-constructed.
  if (!o.res.empty() && !LoadResourceList(o.res, list, io)) return kExitUsage;

  auto images = std::make_unique<TFlashImages>(resources);
  std::int32_t freeFlash = 0;
  // The board goes to the assembly as "F101" or "F405"; freeFlash is filled in as an output.
  if (!images->Buf_STM_Buf_DB_Prepare(f101 ? u"F101" : u"F405", o.update, textBlock, freeFlash,
                                      list)) {
    io.err << Utf16ToUtf8(kMsgNoProgramResources) << '\n';
    // The detailed reason follows the general message only when LastError yields some text.
    const std::u16string reason = ImageErrorText(images->LastError());
    if (!reason.empty()) io.err << Utf16ToUtf8(reason) << '\n';
    return kExitCodingError;
  }
  // Only the outputs that were named are written; with neither named, nothing is written but the
  // free count is still printed.
  std::vector<OutputFile> outputs;
  if (!o.flash.empty()) outputs.push_back({o.flash, Bytes(images->Buf_STM())});
  if (!o.area.empty()) outputs.push_back({o.area, Bytes(images->Buf_DB())});
  std::string error;
  if (!WriteFilesWhole(outputs, error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  // The free count is printed only after every requested file has been written.
  io.out << "free=" << freeFlash << '\n' << std::flush;
  return kExitOk;
}

ExitCode RunEncipher(const std::string& in, const std::string& out, CommandStreams io) {
  return Convert(in, out, io, EncipherHexText);
}

ExitCode RunDecipher(const std::string& in, const std::string& out, CommandStreams io) {
  return Convert(in, out, io, DecipherHexText);
}

}  // namespace trivane::cli
