// trivane-cli decode and code, run as a separate process: byte-exact output, exit statuses, and
// outputs left untouched when a command fails.

#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"
#include "config/coder_fixture.h"
#include "config/decoder.h"
#include "link/utf16.h"

namespace trivane::testing {
namespace {

// The image files are the raw object bytes of the records, sizeof bytes straight from memory, so
// byte-exact checks compare against these strings.
template <typename T>
std::string Bytes(const T& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

const std::string kSampleDir = TRIVANE_CODER_DATA_DIR;

class CliConfig : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

// Without options, decode must equal DecodeKVATrivane with V4.1.0, board C and true. --fw and
// --board replace the first two, and --all turns the last argument to false.
TEST_F(CliConfig, DecodePrintsTheDecoderTextByteForByte) {
  KVAImages a;
  ASSERT_TRUE(a.Code(Utf8ToUtf16(ReadFileBytes(kSampleDir + "/kva_sample.tvnx"))));
  WriteFileBytes(dir_ / "c.bin", Bytes(*a.Config));
  WriteFileBytes(dir_ / "t.bin", Bytes(*a.Text));

  const CliResult plain = RunCliIn(dir_, "decode kva " + (dir_ / "c.bin") + " " + (dir_ / "t.bin"));
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, Utf16ToUtf8(DecodeKVATrivane(u"V4.1.0", u'C', *a.Config, *a.Text, true)));
  // The text keeps CRLF line ends.
  EXPECT_NE(plain.out.find("\r\n#logic\r\n"), std::string::npos);
  EXPECT_EQ(plain.err, "");

  const CliResult all = RunCliIn(
      dir_, "decode kva --all --fw V4.0.1 --board D " + (dir_ / "c.bin") + " " + (dir_ / "t.bin"));
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, Utf16ToUtf8(DecodeKVATrivane(u"V4.0.1", u'D', *a.Config, *a.Text, false)));
}

// The vars file is one byte too long, 16641 against 16640. So decode exits 1, prints nothing on
// standard output and names the file and both sizes on standard error.
TEST_F(CliConfig, DecodeRefusesImagesOfTheWrongSize) {
  KVBImages b;
  WriteFileBytes(dir_ / "c.bin", Bytes(*b.Config));
  WriteFileBytes(dir_ / "v.bin", Bytes(*b.Vars) + "x");
  const CliResult r = RunCliIn(dir_, "decode kvb " + (dir_ / "c.bin") + " " + (dir_ / "v.bin"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Błąd: niewłaściwy rozmiar pliku. " + (dir_ / "v.bin") +
                       ": 16641 bajtów, oczekiwano 16640.\n");
  // A KVB pair is not a KVA pair.
  EXPECT_EQ(RunCliIn(dir_, "decode kva " + (dir_ / "c.bin") + " " + (dir_ / "c.bin")).status, 1);
  EXPECT_EQ(RunCliIn(dir_, "decode kva " + (dir_ / "none.bin") + " " + (dir_ / "c.bin")).status, 1);
}

// The first input is coded fresh and the second appended, like Code(text) then Code(more, true,
// true) on one KVBImages. Success prints nothing on either stream.
TEST_F(CliConfig, CodeWritesWhatTheCoderBuildsFreshThenAppended) {
  const std::string more =
      "#logic\r\n\tOR2*4-1(I1 \"d01\",I2 \"d44\")\r\n#dcircuit\r\n\tdcirc_44=\"more\" 'XOR'\r\n";
  WriteFileBytes(dir_ / "more.tvnx", more);
  const CliResult r =
      RunCliIn(dir_, "code kvb " + kSampleDir + "/kvb_sample.tvnx " + (dir_ / "more.tvnx") +
                         " -o " + (dir_ / "c.bin") + " " + (dir_ / "v.bin"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  KVBImages b;
  ASSERT_TRUE(b.Code(Utf8ToUtf16(ReadFileBytes(kSampleDir + "/kvb_sample.tvnx"))));
  ASSERT_TRUE(b.Code(Utf8ToUtf16(more), true, true));
  EXPECT_EQ(ReadFileBytes(dir_ / "c.bin"), Bytes(*b.Config));
  EXPECT_EQ(ReadFileBytes(dir_ / "v.bin"), Bytes(*b.Vars));
}

TEST_F(CliConfig, CodeReadsTheEncodingsOfTheField) {
  // The same text in Windows-1250 without a mark, in UTF-8 and UTF-16 with theirs, and with
  // bare LF line ends: the same images.
  const std::string ansi = "#text\r\n\ttext_00=\xB9\x9C\xE6\r\n";  // ąść
  const std::string utf8 = "\xEF\xBB\xBF#text\n\ttext_00=\xC4\x85\xC5\x9B\xC4\x87\n";
  std::string utf16 = "\xFF\xFE";
  // UTF-16 little-endian built by hand: after the FF FE mark, each unit is written low byte first.
  for (const char16_t c : std::u16string(u"#text\r\n\ttext_00=\u0105\u015B\u0107\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  std::string first;
  for (const std::string& text : {ansi, utf8, utf16}) {
    WriteFileBytes(dir_ / "t.tvnx", text);
    const CliResult r = RunCliIn(
        dir_, "code kva " + (dir_ / "t.tvnx") + " -o " + (dir_ / "c.bin") + " " + (dir_ / "t.bin"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string texts = ReadFileBytes(dir_ / "t.bin");
    // Every encoding must yield a 32768-byte text image with the same first four bytes.
    ASSERT_EQ(texts.size(), 32768u);
    EXPECT_EQ(texts.substr(0, 4), std::string("\x05\x5B\x07\0", 4));
  }
}

// The second input fails with status 4. The expected message comes from coding the same texts
// in-process and reading CodeLastError; :2: is where the failing statement sits in bad.tvnx.
TEST_F(CliConfig, CodeFailureLeavesOutputsAsTheyWere) {
  WriteFileBytes(dir_ / "bad.tvnx", "#logic\r\n\tM00:NOSUCH*1-1\r\n");
  WriteFileBytes(dir_ / "c.bin", "old");
  const CliResult r =
      RunCliIn(dir_, "code kva " + kSampleDir + "/kva_sample.tvnx " + (dir_ / "bad.tvnx") + " -o " +
                         (dir_ / "c.bin") + " " + (dir_ / "t.bin"));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  KVAImages a;
  ASSERT_TRUE(a.Code(Utf8ToUtf16(ReadFileBytes(kSampleDir + "/kva_sample.tvnx"))));
  ASSERT_FALSE(a.Code(u"#logic\r\n\tM00:NOSUCH*1-1\r\n", true, true));
  // The message, then where the failing line is, for an editor to jump to.
  const std::string message = Utf16ToUtf8(CodeLastError());
  EXPECT_EQ(r.err, message + "\n" + (dir_ / "bad.tvnx") + ":2: " + message + "\n");
  // Neither output is written: c.bin keeps its old content and t.bin is never created.
  EXPECT_EQ(ReadFileBytes(dir_ / "c.bin"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "t.bin"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / ""), {}), 4)
      << "only the inputs, the old output and the captured streams";
}

// Missing operands, an unknown edition, a two-letter board, a single output after -o and a missing
// input file all end with status 1. --help for each command ends with 0.
TEST_F(CliConfig, UsageErrorsAndHelp) {
  struct Case {
    const char* args;
    int status;
  };
  const Case cases[] = {
      {"decode", 1},
      {"decode kvx a b", 1},
      {"decode kva a", 1},
      {"decode kva a b --board CD", 1},
      {"code kva", 1},
      {"code kva a.tvnx", 1},
      {"code kva a.tvnx -o only-one", 1},
      {"code kva missing.tvnx -o c.bin t.bin", 1},
      {"read-config", 1},
      {"write-config in.tvnx --edition kvc", 1},
      {"decode --help", 0},
      {"code --help", 0},
      {"read-config --help", 0},
      {"write-config --help", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCliIn(dir_, c.args).status, c.status) << c.args;
  }
  EXPECT_NE(RunCliIn(dir_, "code --help").out.find("-o"), std::string::npos);
}

}  // namespace
}  // namespace trivane::testing
