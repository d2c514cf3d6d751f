/*
 * Keeps the panel's Basic-authentication users. Load reads "user:hash" lines, validates them and
 * maps each user to a crypt hash. Check decodes an Authorization header's credentials and matches
 * the password against that user's hash, remembering headers that passed so repeated requests skip
 * the slow hash. SetPanelPassword replaces or appends one user's hash and writes the whole file
 * anew through a temporary file.
 */
#include "panel/panel_passwords.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "panel/panel_base64.h"
#include "panel/panel_password_hash.h"

namespace trivane {

namespace {

// Both the size seen before reading and the bytes actually read are held to this, so a file that
// grows meanwhile is still refused.
constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
constexpr std::size_t kMaxHeaderBytes = 4096;
// Once full, the header remembered earliest is dropped; a hit does not move an entry, so the order
// is that of first acceptance.
constexpr std::size_t kRememberedHeaders = 64;
constexpr std::string_view kScheme = "basic";

struct TLine {
  std::string User;
  std::string Hash;
};

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The colon is excluded because it separates user from hash in the file and user from password in
// the credentials.
bool ValidUser(std::string_view user) {
  return !user.empty() && user.find(':') == std::string_view::npos &&
         std::none_of(user.begin(), user.end(), IsControl);
}

// With no colon and no space, a line splits unambiguously at its first colon; the leading "$"
// marks the crypt form.
bool ValidHash(std::string_view hash) {
  return !hash.empty() && hash.front() == '$' &&
         hash.find_first_of(": ") == std::string_view::npos &&
         std::none_of(hash.begin(), hash.end(), IsControl);
}

bool ReadPasswordFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string() + ": " + ec.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    error = file.string() + " is larger than 1 MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    error = "cannot read " + file.string();
    return false;
  }
  // Read to the end rather than to the size seen above: the file may have changed since.
  text.clear();
  char buffer[4096];
  // read fails on the last, partial block, but gcount still holds its bytes; the next call reads
  // none and ends the loop. bad() then tells an I/O failure from the end of the file.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
      error = file.string() + " is larger than 1 MiB";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

// Empty lines are skipped; everything else must be "user:hash".
bool ParseLines(std::string_view text, std::vector<TLine>& lines, std::string& error) {
  // The count includes skipped blank lines, so an error names the line as an editor shows it; a
  // final "\n" adds no empty line, since the loop stops on empty text.
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      error = where + "no ':' between user and hash";
      return false;
    }
    TLine entry{std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))};
    if (!ValidUser(entry.User)) {
      error = where + "the user name is empty or holds control characters";
      return false;
    }
    if (!ValidHash(entry.Hash)) {
      error = where + "the hash is not a crypt hash";
      return false;
    }
    if (std::any_of(lines.begin(), lines.end(),
                    [&](const TLine& l) { return l.User == entry.User; })) {
      error = where + "user " + entry.User + " is named again";
      return false;
    }
    lines.push_back(std::move(entry));
  }
  return true;
}

bool SameLetters(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           // Only the header's letters are lowered, so "Basic", "BASIC" and "bAsIc" all match the
           // lower-case "basic".
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// The file is written in full beside the old one and renamed over it, so a reader sees the old
// file or the new one, never half of it. The random suffix keeps two writers apart.
bool WriteFileAnew(const std::filesystem::path& file, const std::string& text, std::string& error) {
  std::random_device random;
  std::filesystem::path temporary = file;
  temporary += ".tmp" + std::to_string(random());
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + temporary.string();
      return false;
    }
    // Before any hash is written: the file is for its owner only.
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
    // If the permissions could not be set, nothing is written and the temporary file is removed
    // below.
    if (!ec) out << text;
    out.close();
    if (ec || !out) {
      error = "cannot write " + temporary.string() + (ec ? ": " + ec.message() : "");
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  // std::filesystem::rename replaces an existing file of that name, so readers see the old file up
  // to this step.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

// Each instance makes its own list of remembered headers, so a newly loaded file starts with none.
TPanelPasswords::TPanelPasswords(std::map<std::string, std::string, std::less<>> Hashes)
    : hashes_(std::move(Hashes)), recent_(std::make_unique<TRecent>()) {}

std::optional<TPanelPasswords> TPanelPasswords::Load(const std::filesystem::path& File,
                                                     std::string& Error) {
  std::string text;
  std::vector<TLine> lines;
  if (!ReadPasswordFile(File, text, Error)) return std::nullopt;
  if (!ParseLines(text, lines, Error)) {
    Error = File.string() + ", " + Error;
    return std::nullopt;
  }
  // A file of blank lines only parses fine but would let nobody in, so Load refuses it;
  // SetPanelPassword accepts it.
  if (lines.empty()) {
    Error = File.string() + " names no user";
    return std::nullopt;
  }
  std::map<std::string, std::string, std::less<>> hashes;
  for (TLine& line : lines) hashes.emplace(std::move(line.User), std::move(line.Hash));
  return TPanelPasswords(std::move(hashes));
}

bool TPanelPasswords::Check(std::string_view AuthorizationHeader) const {
  if (AuthorizationHeader.size() > kMaxHeaderBytes) return false;
  // The whole header is compared byte for byte: "Basic dTpw" hits only if that exact text passed
  // before, so a variant with two spaces is hashed again.
  if (Remembered(AuthorizationHeader)) return true;
  const std::size_t space = AuthorizationHeader.find(' ');
  if (space == std::string_view::npos ||
      !SameLetters(AuthorizationHeader.substr(0, space), kScheme)) {
    return false;
  }
  std::string_view token = AuthorizationHeader.substr(space + 1);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  const auto decoded = DecodeBase64(token);
  if (!decoded) return false;
  const std::string& credentials = *decoded;
  // Split at the first colon, since user names hold none but passwords may: "dTpw" decodes to
  // "u:p", so the user is "u" and the password "p".
  const std::size_t colon = credentials.find(':');
  if (colon == std::string::npos) return false;
  const auto user = hashes_.find(std::string_view(credentials).substr(0, colon));
  if (user == hashes_.end()) return false;
  if (!PanelPasswordMatches(std::string_view(credentials).substr(colon + 1), user->second)) {
    return false;
  }
  // Remembered only after a full match, so a wrong password never enters the list.
  Remember(AuthorizationHeader);
  return true;
}

bool TPanelPasswords::Remembered(std::string_view header) const {
  // The list behind recent_ changes inside const methods; the lock keeps concurrent checks from
  // reading it while another appends or drops.
  std::lock_guard guard(recent_->Lock);
  const auto& headers = recent_->Headers;
  return std::find(headers.begin(), headers.end(), header) != headers.end();
}

void TPanelPasswords::Remember(std::string_view header) const {
  std::lock_guard guard(recent_->Lock);
  auto& headers = recent_->Headers;
  // Two requests carrying the same new header may both be hashed; this check keeps the second from
  // adding a duplicate.
  if (std::find(headers.begin(), headers.end(), header) != headers.end()) return;
  headers.emplace_back(header);
  if (headers.size() > kRememberedHeaders) headers.pop_front();
}

bool SetPanelPassword(const std::filesystem::path& File, std::string_view User,
                      std::string_view Password, std::string& Error) {
  if (!ValidUser(User)) {
    Error = "a user name must not be empty and must hold no ':' and no control characters";
    return false;
  }
  if (Password.empty() || Password.size() > kMaxPanelPasswordBytes) {
    Error = "a password must hold 1 to " + std::to_string(kMaxPanelPasswordBytes) + " bytes";
    return false;
  }
  if (Password.find('\0') != std::string_view::npos) {
    Error = "a password must hold no NUL character";
    return false;
  }
  std::vector<TLine> lines;
  std::error_code ec;
  // A missing file starts an empty list; an error from exists itself stops here instead.
  if (std::filesystem::exists(File, ec)) {
    std::string text;
    if (!ReadPasswordFile(File, text, Error)) return false;
    if (!ParseLines(text, lines, Error)) {
      Error = File.string() + ", " + Error;
      return false;
    }
  } else if (ec) {
    Error = "cannot read " + File.string() + ": " + ec.message();
    return false;
  }
  const auto hash = HashPanelPassword(Password);
  if (!hash) {
    Error = "the password cannot be hashed";
    return false;
  }
  const auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const TLine& line) { return line.User == User; });
  // An existing user keeps its place in the file; a new one is appended at the end.
  if (same != lines.end()) {
    same->Hash = *hash;
  } else {
    lines.push_back(TLine{std::string(User), *hash});
  }
  std::string text;
  // Lines are written with LF alone, so a file read with CR LF endings comes back with LF.
  for (const TLine& line : lines) text += line.User + ":" + line.Hash + "\n";
  return WriteFileAnew(File, text, Error);
}

}  // namespace trivane
