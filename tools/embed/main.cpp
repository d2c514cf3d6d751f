// Turns the files named in a list (one path a line) into the source of the program's table of
// built-in resources. Each file is embedded under its own file name.
//
//   trivane_embed LIST OUTPUT

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "embed/table_source.h"

namespace {

// Reads the whole file as binary; an empty file gives no bytes and true. Reaching the end sets eof
// and fail, which are expected there, so only bad() marks a read error.
bool ReadBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trivane::embed;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIST OUTPUT\n", argv[0]);
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<TEmbedItem> items;
  for (std::string line; std::getline(list, line);) {
    // A list saved with CR LF line ends would otherwise leave a CR at the end of each path; blank
    // lines are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::filesystem::path path = line;
    // Only the last path component names the item, so files of one name in two folders clash,
    // which FirstBadName reports.
    TEmbedItem item{path.filename().string(), {}};
    if (!ReadBytes(path, item.Bytes)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], line.c_str());
      return 1;
    }
    items.push_back(std::move(item));
  }
  if (const std::string bad = FirstBadName(items); !bad.empty()) {
    std::fprintf(stderr, "%s: resource name \"%s\" is not an identifier or is not unique\n",
                 argv[0], bad.c_str());
    return 1;
  }
  SortByName(items);
  const std::string source = TableSource(items);
  // Closing before the check catches failures of the final flush as well as of the write; on
  // failure the output may be left partly written.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(source.data(), static_cast<std::streamsize>(source.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
