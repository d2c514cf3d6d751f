#pragma once

// A folder of a test's own under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace trivane::testing {

class TempDir {
 public:
  // The path is empty when the folder could not be made; tests check it before use.
  // A random name that create_directory makes anew, so that two tests never share a folder.
  TempDir() {
    std::random_device seed;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; attempt < 16 && !ec; ++attempt) {
      const std::filesystem::path candidate =
          base / ("trivane-test-" + std::to_string(seed()) + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate, ec) && !ec) {
        path_ = candidate;
        return;
      }
    }
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }
  // The path of `name` inside the folder, as a string for command lines.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace trivane::testing
