/*
 * Reads and writes the files of the configuration commands through std::ifstream and
 * std::ofstream. ReadWhole loads a file as bytes for two readers. ReadImageFile demands an exact
 * size, and ReadTextFile decodes and normalizes the text. WriteFilesWhole writes scratch files
 * first and renames them onto their targets in a second pass.
 */
#include "cli/config_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "images/text_file.h"

namespace trivane::cli {
namespace {

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "Błąd: nie można odczytać pliku " + path + ".";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Reaching the end of the file sets eof and fail, which are expected here; only bad marks a real
  // read error.
  if (file.bad()) {
    error = "Błąd: nie można odczytać pliku " + path + ".";
    return false;
  }
  return true;
}

}  // namespace

bool ReadImageFile(const std::string& path, std::span<std::uint8_t> image, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(path, bytes, error)) return false;
  // The size is checked before copying: a 1000-byte file for a 1024-byte image fails with both
  // sizes in the message and leaves image as it was.
  if (bytes.size() != image.size()) {
    error = "Błąd: niewłaściwy rozmiar pliku. " + path + ": " + std::to_string(bytes.size()) +
            " bajtów, oczekiwano " + std::to_string(image.size()) + ".";
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), image.begin());
  return true;
}

bool ReadTextFile(const std::string& path, std::u16string& text, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(path, bytes, error)) return false;
  text = NormalizeLineEnds(DecodeTextFile(bytes).Text);
  return true;
}

bool WriteFilesWhole(const std::vector<OutputFile>& files, std::string& error) {
  std::vector<std::string> scratch;
  auto discard = [&] {
    for (const std::string& s : scratch) std::remove(s.c_str());
  };
  for (const OutputFile& f : files) {
    // The process id in the scratch name, as in cfg.bin.part4242, keeps two runs that write the
    // same target from sharing a scratch file.
    const std::string temp = f.path + ".part" + std::to_string(getpid());
    scratch.push_back(temp);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()),
              static_cast<std::streamsize>(f.bytes.size()));
    // Closing before the check makes a failure while flushing count as a failed write.
    out.close();
    if (!out) {
      error = "Błąd: nie można zapisać pliku " + f.path + ".";
      discard();
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    std::filesystem::rename(scratch[i], files[i].path, ec);
    if (ec) {
      error = "Błąd: nie można zapisać pliku " + files[i].path + ".";
      discard();
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> TextFileBytes(std::u16string_view text) {
  // An empty optional means Windows-1250 cannot hold some character. If UTF-8 fails too, the
  // result is an empty vector.
  if (auto ansi = EncodeTextFile(text, TTextEncoding::Ansi1250)) return *ansi;
  return EncodeTextFile(text, TTextEncoding::Utf8Bom).value_or(std::vector<std::uint8_t>{});
}

}  // namespace trivane::cli
