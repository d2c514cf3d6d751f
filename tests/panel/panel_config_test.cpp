// "Trivane.cnf", the content types and the panel folder's boundary.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "link/utf16.h"
#include "panel/panel_config.h"
#include "panel/panel_files.h"

namespace trivane {
namespace {

namespace fs = std::filesystem;

// A random suffix keeps concurrent runs apart. remove_all first clears whatever an earlier run
// with the same suffix left, so the folder returned always exists and starts empty.
fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() /
                       ("trivane_panel_" + name + "_" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode writes "\r\n" and high bytes unchanged. The temporary stream closes at the end of
// the statement, so the file is complete before anything reads it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Index 0 holds trivane1, so trivane4 lands in slot 3. Keys match case-sensitively, so
// "Trivane4_host" and the "#" line set nothing. A value is split at its first '=' only, giving
// "p=ss". A port of 70000 becomes 70000 - 65536 = 4464.
TEST(PanelConfig, KeysValuesAndDefaults) {
  const TTrivaneCnf cnf = ParseTrivaneCnf(
      u"trivane1_host=10.0.0.5\r\n"
      u"trivane1_port=abc\r\n"
      u"trivane1_keep=True\r\n"
      u"trivane2_host= spaced \r\n"
      u"trivane2_port=7080\r\n"
      u"trivane2_port=7081\r\n"
      u"trivane2_keep=true\r\n"
      u"trivane3_port=70000\r\n"
      u"Trivane4_host=ignored\r\n"
      u"# trivane4_pass=ignored\r\n"
      u"trivane4_pass=p=ss\r\n");
  EXPECT_EQ(cnf.Host[0], u"10.0.0.5");
  EXPECT_EQ(cnf.Port[0], kPanelBadPort);  // not an integer: 7800, not 7080
  EXPECT_FALSE(cnf.Keep[0]);              // only the exact "true"
  EXPECT_EQ(cnf.Host[1], u" spaced ");    // untrimmed
  EXPECT_EQ(cnf.Port[1], 7081);           // the later line wins
  EXPECT_TRUE(cnf.Keep[1]);
  EXPECT_EQ(cnf.Port[2], 70000 % 65536);  // kept in 16 bits
  EXPECT_EQ(cnf.Port[3], 0);              // no line: 0
  EXPECT_TRUE(cnf.Host[3].empty());
  EXPECT_EQ(cnf.Pass[3], u"p=ss");
}

// A missing file gives the empty defaults, not an error. The same letter U+0142 comes from the
// single byte 0xB3 when no byte-order mark is present, and from the pair C5 82 after the UTF-8
// mark.
TEST(PanelConfig, FileEncodingsAndAMissingFile) {
  const fs::path dir = FreshDir("cnf");
  EXPECT_TRUE(ConfigLoad(dir / "absent.cnf").Host[0].empty());
  // Windows-1250 without a mark: 0xB3 is the letter l with stroke.
  WriteBytes(dir / "ansi.cnf", "trivane1_host=h\r\ntrivane1_pass=\xB3\r\n");
  EXPECT_EQ(ConfigLoad(dir / "ansi.cnf").Pass[0], u"\u0142");
  WriteBytes(dir / "utf8.cnf", "\xEF\xBB\xBFtrivane1_pass=\xC5\x82\n");
  EXPECT_EQ(ConfigLoad(dir / "utf8.cnf").Pass[0], u"\u0142");
  fs::remove_all(dir);
}

// Controller paths compare case-sensitively and accept indexes 1 to 4, with a bare "trivane"
// meaning 1 and text after ".cgi" tolerated. IsCgiPath ignores case but needs ".cgi" with its dot.
// An extension the table lacks yields "".
TEST(PanelFiles, PathsAndContentTypes) {
  EXPECT_EQ(ControllerIndex("/trivane.cgi"), 1);
  EXPECT_EQ(ControllerIndex("/trivane1.cgi"), 1);
  EXPECT_EQ(ControllerIndex("/trivane4.cgix"), 4);
  EXPECT_EQ(ControllerIndex("/trivane5.cgi"), 0);
  EXPECT_EQ(ControllerIndex("/TRIVANE.CGI"), 0);
  EXPECT_TRUE(IsCgiPath("/TRIVANE.CGI"));
  EXPECT_TRUE(IsCgiPath("/a/b.Cgi/c"));
  EXPECT_FALSE(IsCgiPath("/cgi/x.html"));
  EXPECT_EQ(PanelContentType("/data.json"), "application/javascript");
  EXPECT_EQ(PanelContentType("/a.html.css"), "text/html");  // tested in order
  EXPECT_EQ(PanelContentType("/f.woff2"), "application/font-woff");
  EXPECT_EQ(PanelContentType("/logo.png"), "");
}

class PanelTraversal : public ::testing::TestWithParam<const char*> {};

// secret.txt sits beside html, and html/out links back to the temporary folder. So
// "/out/secret.txt" stays inside html by its text but leaves it once the link is followed. Every
// case must yield an empty result.
TEST_P(PanelTraversal, PathsLeavingTheFolderAreRefused) {
  const fs::path dir = FreshDir("walk");
  fs::create_directories(dir / "html" / "sub");
  WriteBytes(dir / "secret.txt", "secret");
  // A link needs a privilege on Windows, and the C++ library there makes none: only the case that
  // walks through the link is skipped then.
  std::error_code linkError;
  fs::create_directory_symlink(dir, dir / "html" / "out", linkError);
  // Only the link case depends on the link, so the other cases still run when the link could not
  // be made.
  if (linkError && std::string_view(GetParam()).starts_with("/out/")) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no directory link: " << linkError.message();
  }
  EXPECT_FALSE(ResolvePanelFile(dir / "html", GetParam())) << GetParam();
  fs::remove_all(dir);
}

// Parent steps with either separator, a doubled or backslashed root, a drive letter, and the link.
INSTANTIATE_TEST_SUITE_P(Cases, PanelTraversal,
                         ::testing::Values("/../secret.txt", "/sub/../../secret.txt",
                                           "/..\\secret.txt", "\\..\\secret.txt", "//etc/passwd",
                                           "/\\etc/passwd", "/C:/x", "/out/secret.txt"));

// a.js does not exist: resolution works on the path alone, and its weakly_canonical form is what
// is expected. A backslash inside the folder counts as a separator and is accepted.
TEST(PanelFiles, PathsInsideTheFolderResolve) {
  const fs::path dir = FreshDir("inside");
  fs::create_directories(dir / "html" / "sub");
  const auto file = ResolvePanelFile(dir / "html", "/sub/./a.js");
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, fs::weakly_canonical(dir / "html" / "sub" / "a.js"));
  EXPECT_TRUE(ResolvePanelFile(dir / "html", "/sub\\a.css"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace trivane
