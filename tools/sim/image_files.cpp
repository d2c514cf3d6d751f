/*
 * Reads and writes memory image files whole, reporting failure through a false return and a
 * message. Reading insists on exactly the size of the image kind; writing checks both the write
 * and the close.
 */
#include "sim/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace trivane::sim {

namespace {

// Lets unique_ptr close the file on every early return.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Describe(ImageKind kind, const std::string& path) {
  return std::string(ImageKindName(kind)) + " image file '" + path + "'";
}

}  // namespace

bool ReadImageFile(const std::string& path, ImageKind kind, std::vector<std::uint8_t>& out,
                   std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + Describe(kind, path) + ": " + std::strerror(errno);
    return false;
  }
  // One byte more than wanted tells a longer file apart without reading all of it.
  const std::size_t want = ImageSize(kind);
  std::vector<std::uint8_t> bytes(want + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) {
    error = "cannot read " + Describe(kind, path);
    return false;
  }
  // Example: if 256 bytes are wanted, a 300-byte file yields 257 read and "holds more than 256
  // bytes", while a 100-byte file yields "holds 100 bytes".
  if (got != want) {
    error = Describe(kind, path) + " holds " + (got > want ? "more than " : "") +
            std::to_string(got > want ? want : got) + " bytes; it must hold exactly " +
            std::to_string(want);
    return false;
  }
  // Drops the extra probe byte, which holds no data when the sizes match.
  bytes.resize(want);
  out = std::move(bytes);
  return true;
}

bool WriteImageFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closing flushes; a full disk may only show up here.
  if (std::fclose(file.release()) != 0 || !written) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace trivane::sim
