// Writes the built-in web pages, style sheets, graphics, text lists and binary blocks into the
// resources folder named on the command line, or with --check reports where that folder differs
// from what this generator makes (a file changed by hand, a generator changed without
// regenerating, a file no longer generated under web/).
//
//   trivane_resources_gen [--check] RESOURCES_FOLDER

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "images/file_bytes.h"
#include "resources/catalogue.h"

namespace {

namespace fs = std::filesystem;

int Write(const fs::path& folder, const std::vector<trivane::resources::TResourceFile>& files) {
  for (const auto& file : files) {
    std::error_code ec;
    fs::create_directories((folder / file.Path).parent_path(), ec);
    if (!trivane::WriteFileBytes(folder / file.Path, file.Bytes)) {
      std::fprintf(stderr, "cannot write %s\n", (folder / file.Path).string().c_str());
      return 1;
    }
  }
  return 0;
}

int Check(const fs::path& folder, const std::vector<trivane::resources::TResourceFile>& files) {
  int differences = 0;
  std::set<fs::path> generated;
  for (const auto& file : files) {
    generated.insert(file.Path);
    const auto bytes = trivane::ReadFileBytes(folder / file.Path);
    if (!bytes || *bytes != file.Bytes) {
      std::fprintf(stderr, "%s differs from the generator's output\n", file.Path.string().c_str());
      ++differences;
    }
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder / "web", ec)) {
    const fs::path relative = fs::path("web") / entry.path().filename();
    if (!generated.contains(relative)) {
      std::fprintf(stderr, "%s is not generated\n", relative.string().c_str());
      ++differences;
    }
  }
  if (differences > 0) {
    std::fprintf(stderr, "run the target regenerate_resources and commit the result\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] RESOURCES_FOLDER\n", argv[0]);
    return 2;
  }
  std::string error;
  const auto files = trivane::resources::AllResourceFiles(error);
  if (files.empty()) {
    std::fprintf(stderr, "%s: cannot make %s\n", argv[0], error.c_str());
    return 1;
  }
  const fs::path folder = argv[argc - 1];
  return check ? Check(folder, files) : Write(folder, files);
}
