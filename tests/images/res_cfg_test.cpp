/*
 * Tests ResCfg_Save and ResCfg_Load on a file in a temporary directory. The two name arrays are
 * written as the lines u1 to u8 and s1 to s8. Saving uses Windows-1250 unless a name falls outside
 * it, and then uses UTF-8 with a byte order mark. Loading accepts these and UTF-16 with a mark,
 * and it empties every name before reading.
 */
#include "images/res_cfg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "flash_test_support.h"

namespace trivane {
namespace {

using namespace trivane::testing;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ResCfg, SavesSixteenLinesInWindows1250) {
  TempDir dir;
  TResCfg cfg;
  cfg.U_Cgi[0] = u"C:\\strony\\główna.html";
  cfg.S_Gif[7] = u"logo.gif";
  const auto path = dir.path() / "Res.txt";
  // Each of the sixteen lines ends with CRLF even when its name is empty, and the non-ASCII
  // letters of the first name come out as single code-page bytes.
  ASSERT_TRUE(ResCfg_Save(cfg, path));
  EXPECT_EQ(ReadAll(path), BytesOf("u1=C:\\strony\\g\xB3\xF3wna.html\r\nu2=\r\nu3=\r\nu4=\r\n"
                                   "u5=\r\nu6=\r\nu7=\r\nu8=\r\ns1=\r\ns2=\r\ns3=\r\ns4=\r\n"
                                   "s5=\r\ns6=\r\ns7=\r\ns8=logo.gif\r\n"));
  TResCfg back;
  ResCfg_Load(back, path);
  EXPECT_EQ(back.U_Cgi, cfg.U_Cgi);
  EXPECT_EQ(back.S_Gif, cfg.S_Gif);
}

TEST(ResCfg, NamesBeyondWindows1250AreKeptAsUtf8) {
  TempDir dir;
  TResCfg cfg;
  cfg.U_Cgi[2] = u"страница.html";
  cfg.S_Gif[0] = u"żółw.gif";
  const auto path = dir.path() / "Res.txt";
  ASSERT_TRUE(ResCfg_Save(cfg, path));
  const Bytes bytes = ReadAll(path);
  // Only the mark is compared here; the rest of the content is checked by reading the file back.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xEF, 0xBB, 0xBF}));
  TResCfg back;
  ResCfg_Load(back, path);
  EXPECT_EQ(back.U_Cgi, cfg.U_Cgi);
  EXPECT_EQ(back.S_Gif, cfg.S_Gif);
}

TEST(ResCfg, NameWithALineBreakIsNotSaved) {
  TempDir dir;
  const auto path = dir.path() / "Res.txt";
  WriteAll(path, "u1=stara.html\r\n");
  TResCfg cfg;
  cfg.U_Cgi[0] = u"a.html\r\nu2=b.html";
  // A name holding CRLF would read back as an extra line, so the save is refused and the old file
  // is left byte for byte. A path under a missing directory also fails.
  EXPECT_FALSE(ResCfg_Save(cfg, path));
  EXPECT_EQ(ReadAll(path), BytesOf("u1=stara.html\r\n"));
  EXPECT_FALSE(ResCfg_Save(TResCfg{}, dir.path() / "brak" / "Res.txt"));
}

TEST(ResCfg, LoadTakesOnlyLinesOfTheListForm) {
  const struct {
    const char* what;
    std::string file;
    std::u16string page1, page8, graphic2;
  } cases[] = {
      {"slot 9", "u9=x\r\n", u"", u"", u""},
      {"upper-case letter", "U1=x\r\n", u"", u"", u""},
      {"empty name after a name", "s2=a.gif\r\ns2=\r\n", u"", u"", u""},
      {"later line wins", "u1=a\r\nu1=b\r\n", u"b", u"", u""},
      {"rest of the line as it is", "u8= a b =c \r\ns2=x.gif", u"", u" a b =c ", u"x.gif"},
      {"other forms skipped", "u1\r\n u1=x\r\nu0=x\r\nu1:x\r\nx1=y\r\n", u"", u"", u""},
      {"LF line ends", "u1=a\ns2=b\n", u"a", u"", u"b"},
      {"Windows-1250", "u1=\xB3\xB9ka\r\n", u"łąka", u"", u""},
      {"UTF-8 mark", "\xEF\xBB\xBFu1=\xC5\x82\xC4\x85ka\r\n", u"łąka", u"", u""},
      {"UTF-16 mark", std::string("\xFF\xFEu\0001\0=\0\x42\x01\r\0\n\0", 14), u"ł", u"", u""},
  };
  TempDir dir;
  const auto path = dir.path() / "Res.txt";
  // The same path is rewritten for every case, and slot four is filled first to show that loading
  // clears names the file does not set.
  for (const auto& c : cases) {
    WriteAll(path, c.file);
    TResCfg cfg;
    cfg.U_Cgi[3] = u"left over";
    ResCfg_Load(cfg, path);
    EXPECT_EQ(cfg.U_Cgi[0], c.page1) << c.what;
    EXPECT_EQ(cfg.U_Cgi[7], c.page8) << c.what;
    EXPECT_EQ(cfg.S_Gif[1], c.graphic2) << c.what;
    EXPECT_EQ(cfg.U_Cgi[3], u"") << c.what;
  }
}

TEST(ResCfg, MissingFileEmptiesEveryName) {
  TempDir dir;
  TResCfg cfg;
  cfg.U_Cgi.fill(u"a.html");
  cfg.S_Gif.fill(u"b.gif");
  ResCfg_Load(cfg, dir.path() / "Res.txt");
  EXPECT_EQ(cfg.U_Cgi, decltype(cfg.U_Cgi){});
  EXPECT_EQ(cfg.S_Gif, decltype(cfg.S_Gif){});
}

}  // namespace
}  // namespace trivane
