/*
 * Whole-file reads and writes that turn platform failures and exceptions into results. The bounded
 * read rejects folders, checks the file size first, then reads in 64 KiB chunks and stops once the
 * total passes the limit. The optional overload applies kMaxFileBytes.
 */
#include "images/file_bytes.h"

#include <fstream>
#include <system_error>

namespace trivane {

TFileRead ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                        std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  try {
    std::error_code ec;
    // A folder opens as a stream on some systems and then reads as empty.
    if (std::filesystem::is_directory(path, ec)) return TFileRead::Unreadable;
    if (std::filesystem::is_regular_file(path, ec)) {
      const std::uintmax_t size = std::filesystem::file_size(path, ec);
      // If the size cannot be read, the chunked loop below still enforces the limit.
      if (!ec && size > maxBytes) return TFileRead::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return TFileRead::Unreadable;
    char chunk[65536];
    // A final short chunk sets failbit, but its positive gcount still gets it appended.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
      bytes.insert(bytes.end(), chunk, chunk + file.gcount());
      if (bytes.size() > maxBytes) {
        // Clearing here means TooLarge never leaves partial content.
        bytes.clear();
        return TFileRead::TooLarge;
      }
    }
    // bad() separates a read error from the ordinary end of file.
    if (file.bad()) return TFileRead::Unreadable;
    return TFileRead::Read;
  } catch (const std::exception&) {
    bytes.clear();
    return TFileRead::Unreadable;
  }
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadFileBytes(path, kMaxFileBytes, bytes) != TFileRead::Read) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  try {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, and a failed flush shows up in fail().
    file.close();
    return !file.fail();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace trivane
