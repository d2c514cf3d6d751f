#include "panel/panel_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace trivane {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kContentTypes{{
    {".html", "text/html"},
    {".css", "text/css"},
    {".js", "application/javascript"},
    {".svg", "image/svg+xml"},
    {".eot", "application/vnd.ms-fontobject"},
    {".ttf", "application/octet-stream"},
    {".woff", "application/font-woff"},
    {".otf", "application/octet-stream"},
}};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// True when Inner lies in Outer or is Outer itself, comparing whole components.
bool IsWithin(const std::filesystem::path& Outer, const std::filesystem::path& Inner) {
  auto o = Outer.begin();
  auto i = Inner.begin();
  for (; o != Outer.end(); ++o, ++i) {
    // A trailing separator shows up as an empty last component.
    if (o->empty() && std::next(o) == Outer.end()) return true;
    if (i == Inner.end() || *o != *i) return false;
  }
  return true;
}

}  // namespace

int ControllerIndex(std::string_view Path) {
  if (StartsWith(Path, "/trivane.cgi") || StartsWith(Path, "/trivane1.cgi")) return 1;
  if (StartsWith(Path, "/trivane2.cgi")) return 2;
  if (StartsWith(Path, "/trivane3.cgi")) return 3;
  if (StartsWith(Path, "/trivane4.cgi")) return 4;
  return 0;
}

bool IsCgiPath(std::string_view Path) {
  std::string lower(Path);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(".cgi") != std::string::npos;
}

std::string_view PanelContentType(std::string_view Path) {
  for (const auto& [text, type] : kContentTypes) {
    if (Path.find(text) != std::string_view::npos) return type;
  }
  return {};
}

std::optional<std::filesystem::path> ResolvePanelFile(const std::filesystem::path& Root,
                                                      std::string_view Path) {
  if (Path.find('\0') != std::string_view::npos) return std::nullopt;
  std::string rel(Path);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  if (StartsWith(rel, "/")) rel.erase(0, 1);
  // What is left of "//etc/passwd" or "/C:/x" names a place of its own, not one in the folder.
  if (StartsWith(rel, "/") || (rel.size() >= 2 && rel[1] == ':')) return std::nullopt;
  std::filesystem::path joined = Root;
  for (std::size_t start = 0; start <= rel.size();) {
    const std::size_t slash = std::min(rel.find('/', start), rel.size());
    const std::string_view segment = std::string_view(rel).substr(start, slash - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") joined /= segment;
    start = slash + 1;
  }
  // Symbolic links are resolved on both sides, so one that points out is caught here.
  std::error_code ec;
  const auto root = std::filesystem::weakly_canonical(Root, ec);
  if (ec) return std::nullopt;
  const auto file = std::filesystem::weakly_canonical(joined, ec);
  if (ec || !IsWithin(root, file)) return std::nullopt;
  return file;
}

}  // namespace trivane
