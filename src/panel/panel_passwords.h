#pragma once

// The users of the panel's HTTP Basic access control: a file of lines "user:hash", where the
// hash is a salted crypt(3) hash, never the password itself.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace trivane {

// Lines "user:hash"; a user name holds no ':' and no control characters.
class TPanelPasswords {
 public:
  // Refuses a missing, unreadable, empty or too large file (over 1 MiB), a malformed line
  // (Error names its number), a user named twice and a hash that is not a crypt hash.
  static std::optional<TPanelPasswords> Load(const std::filesystem::path& File, std::string& Error);

  // AuthorizationHeader is the value of an Authorization header, "Basic " and base64 of
  // "user:password"; true when it names a user of the file with the right password. A
  // malformed or oversized value is false. Thread-safe. Recently verified values are
  // remembered, so that a panel polling twice a second does not pay for a hash each time; a
  // value that failed is never remembered.
  bool Check(std::string_view AuthorizationHeader) const;

 private:
  struct TRecent {
    std::mutex Lock;
    std::deque<std::string> Headers;  // oldest first
  };

  explicit TPanelPasswords(std::map<std::string, std::string, std::less<>> Hashes);
  bool Remembered(std::string_view header) const;
  void Remember(std::string_view header) const;

  std::map<std::string, std::string, std::less<>> hashes_;  // user -> hash
  std::unique_ptr<TRecent> recent_;
};

// Adds User or changes its hash, writing the file anew (a temporary file in the same folder,
// then renamed over it; readable by its owner only); creates the file when missing. False with
// Error on a bad user name, an empty password, a file that is malformed or cannot be written.
bool SetPanelPassword(const std::filesystem::path& File, std::string_view User,
                      std::string_view Password, std::string& Error);

}  // namespace trivane
