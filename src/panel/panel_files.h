#pragma once

// Which document a request path names: a controller's tags, nothing, or a file of the panel
// folder, and the content type of such a file.

#include <filesystem>
#include <optional>
#include <string_view>

namespace trivane {

// 1 for "/trivane.cgi..." and "/trivane1.cgi...", 2 to 4 for "/trivane2.cgi..." to
// "/trivane4.cgi...", otherwise 0.
int ControllerIndex(std::string_view Path);

// ".cgi" anywhere in the path, in any letter case: never served as a file.
bool IsCgiPath(std::string_view Path);

// The content type of the first of ".html", ".css", ".js", ".svg", ".eot", ".ttf", ".woff",
// ".otf" found anywhere in the path; empty when none is.
std::string_view PanelContentType(std::string_view Path);

// The file of the panel folder Root that the decoded request path names, or nothing when the
// path would leave the folder: a ".." segment, an absolute path after the leading "/", a drive
// name, a NUL byte, or a symbolic link that resolves outside Root. "\" counts as "/", as on the
// platform the panels were written for.
std::optional<std::filesystem::path> ResolvePanelFile(const std::filesystem::path& Root,
                                                      std::string_view Path);

}  // namespace trivane
