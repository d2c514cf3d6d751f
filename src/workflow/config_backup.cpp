/*
 * Keeps a controller's configuration as files before it is overwritten. BackupStem builds a
 * file-name stem from the trimmed serial number and the local time, and SaveConfigBackup creates
 * the folder, then writes the text file and the two images in that order. It stops at the first
 * file that fails and fills the error with a message naming that file or folder. The edition
 * chooses the images and their names: KVA as .tvc and .tvt, anything else as the KVB images with
 * "-config.bin" and "-vars.bin".
 */
#include "workflow/config_backup.h"

#include <ctime>
#include <fstream>

#include "images/conversions.h"
#include "link/utf16.h"
#include "workflow/local_time.h"
#include "workflow/status_messages.h"
#include "workflow/text_file_io.h"

namespace trivane {
namespace {

constexpr std::u16string_view kMsgCannotCreate = u"Błąd: nie można utworzyć pliku";
constexpr std::u16string_view kMsgCannotWrite = u"Błąd: nie można zapisać pliku";

// Only ASCII digits, letters, '-', '_' and '.' pass; after the UTF-8 conversion each byte of a
// non-ASCII character is replaced, so "Zóm" becomes "Z__m".
bool FitsFileName(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
         c == '_' || c == '.';
}

// The stream is closed before it is tested, so a failure to open, write or flush on close all give
// false.
bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return static_cast<bool>(file);
}

std::u16string NameOf(const std::filesystem::path& path) {
  return Utf8ToUtf16(path.string());
}

}  // namespace

std::string BackupStem(const TTrivaneVersion& version, const std::string& fallback,
                       std::chrono::system_clock::time_point when) {
  // The serial field is fixed-size, so trailing spaces and NULs are trimmed: "AB12" padded with
  // blanks and NULs becomes "AB12", and a field of only padding falls back.
  std::string serial = Utf16ToUtf8(CharNToString(version.Serial, sizeof version.Serial));
  while (!serial.empty() && (serial.back() == ' ' || serial.back() == '\0')) serial.pop_back();
  if (serial.empty()) serial = fallback;
  for (char& c : serial) {
    if (!FitsFileName(c)) c = '_';
  }
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm local = LocalTime(seconds);
  char stamp[32];
  // The stamp is 15 characters (8 date digits, '-', 6 time digits), well inside the 32-byte
  // buffer.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return serial + "-" + stamp;
}

bool SaveConfigBackup(const std::filesystem::path& folder, const std::string& stem,
                      TEdition edition, const TSettingsImages& images, std::u16string_view text,
                      TConfigBackup& written, std::u16string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = FileMessage(kMsgCannotCreate, NameOf(folder));
    return false;
  }
  // The names are filled in before any file is written, so after a failure some of them name files
  // that were never written.
  written.Folder = folder;
  written.Text = folder / (stem + ".tvnx");
  std::span<const std::uint8_t> config;
  std::span<const std::uint8_t> vars;
  if (edition == TEdition::KVA) {
    written.Config = folder / (stem + ".tvc");
    written.Vars = folder / (stem + ".tvt");
    config = ImageBytes(images.TrivaneKVAConfig);
    vars = ImageBytes(images.TrivaneKVAText);
  } else {
    written.Config = folder / (stem + "-config.bin");
    written.Vars = folder / (stem + "-vars.bin");
    config = ImageBytes(images.TrivaneKVBConfig);
    vars = ImageBytes(images.TrivaneKVBVars);
  }
  // The text as the settings window saves one when no file was loaded: Windows-1250, or UTF-8
  // with its mark when that code page cannot hold it.
  if (SaveTextFile(written.Text, text, TTextEncoding::Ansi1250) == TTextSave::NotWritten) {
    error = FileMessage(kMsgCannotWrite, NameOf(written.Text));
    return false;
  }
  // The configuration image goes before the variables image; a failure leaves the files written
  // before it in place.
  for (const auto& [path, bytes] :
       {std::pair{written.Config, config}, std::pair{written.Vars, vars}}) {
    if (!WriteBytes(path, bytes)) {
      error = FileMessage(kMsgCannotWrite, NameOf(path));
      return false;
    }
  }
  return true;
}

}  // namespace trivane
