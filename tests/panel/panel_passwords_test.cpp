// The panel's password file: written with salted hashes only, read back strictly, and checked
// against the Authorization headers of HTTP Basic.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "panel/panel_passwords.h"
#include "support/temp_dir.h"

namespace trivane {
namespace {

// Standard Base64 with '=' padding. Each group of up to three bytes becomes four characters; a
// last group of n bytes writes n + 1 digits and then padding. For example, "ab" gives bits
// 0x616200 and "YWI=".
std::string Base64(std::string_view text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    std::uint32_t bits = 0;
    const std::size_t n = std::min<std::size_t>(3, text.size() - at);
    for (std::size_t i = 0; i < 3; ++i) {
      bits = (bits << 8) | (i < n ? static_cast<unsigned char>(text[at + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      out.push_back(i <= n ? kDigits[(bits >> (18 - 6 * i)) & 0x3F] : '=');
    }
  }
  return out;
}

// The Authorization value for HTTP Basic: "user:password" in Base64 after the scheme name.
std::string Basic(std::string_view credentials) {
  return "Basic " + Base64(credentials);
}

// Reads the whole file as bytes, so line ends and hashes compare exactly.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The longest password the hash takes.
const std::string kLongPassword(511, 'p');

// One file for the header table: each hash costs real time, so it is made once.
class PanelPasswordsCheck : public ::testing::TestWithParam<std::pair<std::string, bool>> {
 protected:
  // The folder and the loaded passwords live behind static pointers because they are made once for
  // the whole suite. TearDownTestSuite deletes the passwords before the folder holding their file.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    std::string error;
    const auto file = *dir_ / "users";
    // The password holds a colon; only the first colon of "operator:s3cret:x" separates the user.
    ASSERT_TRUE(SetPanelPassword(file, "operator", "s3cret:x", error)) << error;
    ASSERT_TRUE(SetPanelPassword(file, "long", kLongPassword, error)) << error;
    // Load returns an empty optional on failure and fills error with the reason.
    passwords_ = new std::optional<TPanelPasswords>(TPanelPasswords::Load(file, error));
    ASSERT_TRUE(*passwords_) << error;
  }
  static void TearDownTestSuite() {
    delete passwords_;
    delete dir_;
  }
  static testing::TempDir* dir_;
  static std::optional<TPanelPasswords>* passwords_;
};

testing::TempDir* PanelPasswordsCheck::dir_ = nullptr;
std::optional<TPanelPasswords>* PanelPasswordsCheck::passwords_ = nullptr;

TEST_P(PanelPasswordsCheck, AcceptsOnlyAKnownUserWithTheRightPassword) {
  // Each parameter pairs an Authorization header with whether Check must accept it.
  const auto& [header, accepted] = GetParam();
  // Twice: what the first call remembers must not change the second answer.
  EXPECT_EQ((**passwords_).Check(header), accepted) << header;
  EXPECT_EQ((**passwords_).Check(header), accepted) << header;
}

// The scheme name is matched regardless of case, and spaces around the encoded part are tolerated.
// The user name is case-sensitive. A wrong or truncated password, malformed Base64 or another
// scheme is refused.
INSTANTIATE_TEST_SUITE_P(
    Headers, PanelPasswordsCheck,
    ::testing::Values(
        std::pair{Basic("operator:s3cret:x"), true},
        std::pair{"basic  " + Base64("operator:s3cret:x") + " ", true},
        std::pair{Basic("operator:s3cret:y"), false}, std::pair{Basic("operator:s3cret"), false},
        std::pair{Basic("operator:"), false}, std::pair{Basic("nobody:s3cret:x"), false},
        std::pair{Basic("Operator:s3cret:x"), false},
        // The library would stop reading at the NUL and find the right password before it.
        std::pair{Basic(std::string("operator:s3cret:x\0more", 22)), false},
        std::pair{Basic("operators3cret"), false}, std::pair{std::string("Basic"), false},
        std::pair{std::string("Basic "), false}, std::pair{"Bearer " + Base64("a:b"), false},
        std::pair{std::string("Basic b3BlcmF0b3I6czNjcmV0Ong"), false},  // padding left out
        std::pair{std::string("Basic b3Blcm!0b3I6czNjcmV0Ong="), false},
        std::pair{std::string("Basic b3BlcmF0b3I6czNjcmV0Onh=="), false},  // bits in padding
        std::pair{std::string("Basic b3BlcmF0b3I6c=NjcmV0Ong="), false},
        std::pair{Basic("long:" + kLongPassword), true},
        // Right, but longer than any header the panel takes.
        std::pair{Basic("operator:s3cret:x") + std::string(4100, ' '), false}));

// Four threads, three rounds each, alternate a right and a wrong password. Each thread counts into
// its own slot, so no counter is shared, and every slot must stay 0.
TEST(PanelPasswords, WrongPasswordsAreNeverRememberedAsRight) {
  testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(SetPanelPassword(dir / "users", "op", "right", error)) << error;
  const auto passwords = TPanelPasswords::Load(dir / "users", error);
  ASSERT_TRUE(passwords) << error;
  // Several threads at once, each asking right and wrong in turn.
  std::vector<std::thread> threads;
  std::vector<int> mistakes(4, 0);
  for (std::size_t t = 0; t < mistakes.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3; ++i) {
        if (!passwords->Check(Basic("op:right"))) ++mistakes[t];
        if (passwords->Check(Basic("op:wrong"))) ++mistakes[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mistakes, std::vector<int>(4, 0));
}

// Lines take the form "user:$y$...". a's hash runs from index 2 up to the newline at b. b's hash
// starts at b + 3, after "\nb:", and ends just before the final newline, hence the length size - b
// - 4. The file must have mode 0600 and be the only entry in the folder, so no temporary file is
// left behind.
TEST(PanelPasswords, FileHoldsSaltedHashesForItsOwnerOnly) {
  testing::TempDir dir;
  const auto file = dir / "users";
  std::string error;
  ASSERT_TRUE(SetPanelPassword(file, "a", "first-secret", error)) << error;
  ASSERT_TRUE(SetPanelPassword(file, "b", "first-secret", error)) << error;
  const std::string text = ReadAll(file);
  EXPECT_EQ(text.find("first-secret"), std::string::npos);
  ASSERT_EQ(text.rfind("a:$y$", 0), 0u) << text;
  // The same password under two users: different salts, different hashes.
  const std::size_t b = text.find("\nb:$y$");
  ASSERT_NE(b, std::string::npos) << text;
  EXPECT_NE(text.substr(2, b - 2), text.substr(b + 3, text.size() - b - 4));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PanelPasswords, ChangingAUserKeepsTheOtherLines) {
  testing::TempDir dir;
  const auto file = dir / "users";
  std::string error;
  for (const char* user : {"a", "b", "c"}) {
    ASSERT_TRUE(SetPanelPassword(file, user, "old", error)) << error;
  }
  const std::string before = ReadAll(file);
  ASSERT_TRUE(SetPanelPassword(file, "b", "new", error)) << error;
  const std::string after = ReadAll(file);
  // Reads n + 1 lines and returns the last one, so n counts from 0.
  const auto line = [](const std::string& text, int n) {
    std::stringstream lines(text);
    std::string out;
    for (int i = 0; i <= n; ++i) std::getline(lines, out);
    return out;
  };
  // Only b's line changes; a and c keep byte-identical hashes in their original order.
  EXPECT_EQ(line(after, 0), line(before, 0));
  EXPECT_NE(line(after, 1), line(before, 1));
  EXPECT_EQ(line(after, 2), line(before, 2));
  const auto passwords = TPanelPasswords::Load(file, error);
  ASSERT_TRUE(passwords) << error;
  EXPECT_TRUE(passwords->Check(Basic("b:new")));
  EXPECT_FALSE(passwords->Check(Basic("b:old")));
  EXPECT_TRUE(passwords->Check(Basic("c:old")));
}

struct BadFileCase {
  const char* name;
  std::string text;
  std::string error;  // a part of the message
  bool malformed;     // then a new password is refused too, and the file left as it is
};

class PanelPasswordsLoad : public ::testing::TestWithParam<BadFileCase> {};

// Every case makes Load fail with the given text in its message. For a malformed file,
// SetPanelPassword must also refuse, and the file must stay byte-identical.
TEST_P(PanelPasswordsLoad, RefusesAFileItCannotTrust) {
  testing::TempDir dir;
  const auto file = dir / "users";
  WriteAll(file, GetParam().text);
  std::string error;
  EXPECT_FALSE(TPanelPasswords::Load(file, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  if (GetParam().malformed) {
    EXPECT_FALSE(SetPanelPassword(file, "new", "pw", error));
    EXPECT_EQ(ReadAll(file), GetParam().text);
  }
}

const std::string kHash = "$y$j9T$abcdefghijklmnop$abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPasswordsLoad,
    ::testing::Values(
        BadFileCase{"Empty", "", "names no user", false},
        BadFileCase{"BlankLinesOnly", "\n\r\n", "names no user", false},
        BadFileCase{"NoColon", "a:" + kHash + "\nb" + kHash + "\n", "line 2:", true},
        BadFileCase{"PlainPassword", "a:secret\n", "line 1: the hash", true},
        BadFileCase{"EmptyUser", ":" + kHash + "\n", "line 1:", true},
        BadFileCase{"ControlInUser", "a\x1B:" + kHash + "\n", "line 1:", true},
        BadFileCase{"SameUserTwice", "a:" + kHash + "\n\na:" + kHash, "line 3:", true},
        BadFileCase{"TooLarge", "a:" + kHash + "\n" + std::string(1 << 20, '\n'), "1 MiB", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file's message names it. User names that are empty or hold a colon, line break or DEL
// are refused, as are passwords that are empty, hold a NUL or are too long. None of these refusals
// creates the file.
TEST(PanelPasswords, RefusesMissingFilesBadUsersAndEmptyPasswords) {
  testing::TempDir dir;
  std::string error;
  EXPECT_FALSE(TPanelPasswords::Load(dir / "missing", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  for (const char* user : {"", "a:b", "a\nb", "a\x7F"}) {
    EXPECT_FALSE(SetPanelPassword(dir / "users", user, "pw", error)) << user;
  }
  EXPECT_FALSE(SetPanelPassword(dir / "users", "a", "", error));
  EXPECT_FALSE(SetPanelPassword(dir / "users", "a", std::string("a\0b", 3), error));
  // 511 + 1 = 512 characters, one past the longest password accepted.
  EXPECT_FALSE(SetPanelPassword(dir / "users", "a", kLongPassword + "p", error));
  EXPECT_FALSE(std::filesystem::exists(dir / "users"));
  // A folder that does not exist is not created; the write fails with "cannot write".
  EXPECT_FALSE(SetPanelPassword(dir / "no-folder" / "users", "a", "pw", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace trivane
