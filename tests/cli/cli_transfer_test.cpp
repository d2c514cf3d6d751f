// trivane-cli read-config and write-config against simulated controllers: a configuration read
// from one controller and written to another arrives as the coder builds it from the text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/cli_run.h"
#include "config/coder_fixture.h"
#include "config/decoder.h"
#include "link/utf16.h"
#include "sim/sim_controller.h"

namespace trivane::testing {
namespace {

// Copies the raw object bytes of an image record, `sizeof record` of them, padding included, so a
// whole image can be compared byte for byte with what a simulator holds.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return {p, p + sizeof record};
}

// Port 0 is passed in, and Where reads the port actually in use back through Port(). EXPECT_TRUE
// is used instead of ASSERT_TRUE because gtest's fatal assertions need a void function, so a
// failed start is recorded and the simulator is still returned.
std::unique_ptr<sim::SimController> StartSim(const std::string& realization) {
  sim::SimOptions options;
  options.port = 0;
  options.realization = realization;
  auto sim = std::make_unique<sim::SimController>(options);
  EXPECT_TRUE(sim->Start());
  return sim;
}

// Host and port options that are appended to every CLI command line in these tests.
std::string Where(const sim::SimController& sim) {
  return "-H 127.0.0.1 -p " + std::to_string(sim.Port());
}

const std::string kSampleDir = TRIVANE_CODER_DATA_DIR;

// A configuration with a free cell before used ones and circuits numbered out of the logic's
// order (an appended text), so that the text differs from what a plain coding would number.
template <typename TImages>
void Preload(TImages& images, const char* sample) {
  // ASSERT_TRUE inside this helper ends only the helper on failure, not the calling test. The
  // sample is coded fresh first; the second call passes append and autoAlloc as true so it adds to
  // the coded images.
  ASSERT_TRUE(images.Code(Utf8ToUtf16(ReadFileBytes(kSampleDir + "/" + sample))));
  ASSERT_TRUE(
      images.Code(u"#logic\r\n\tOR2*4-1(I1 \"d01\",I2 \"d33\")[O \"d02\"]\r\n", true, true));
}

// Reads from one simulator into a file, checks the file against the decoder's rendering of the
// source images, writes the file to a second simulator, and checks that simulator's images against
// a fresh coding of the same text.
TEST(CliTransfer, KVBConfigurationTravelsFromOneControllerToAnother) {
  KVBImages source;
  Preload(source, "kvb_sample.tvnx");
  auto from = StartSim("KVBC");
  auto to = StartSim("KVBC");
  ASSERT_TRUE(from->SetKVBConfigImage(Bytes(*source.Config)));
  ASSERT_TRUE(from->SetKVBVarsImage(Bytes(*source.Vars)));

  ScratchDir dir;
  // `dir / name` yields a string path, so it joins directly into the command line.
  const CliResult read = RunCliIn(dir, "read-config " + (dir / "backup.tvnx") + " " + Where(*from));
  ASSERT_EQ(read.status, 0) << read.err;
  // The settings window's read workflow, message by message.
  EXPECT_EQ(read.out,
            "Odczyt numeru wersji Trivane-a ...\nWersja OK.\nV4.1.0\n"
            "Odczyt konfiguracji trivane-a ...\nKonfiguracja odczytana.\n"
            "Odczyt zmiennych trivane-a ...\nZmienne odczytane.\nKonfiguracja OK.\n");
  // A plain read-config matches the decoding whose last flag is true; the KVA test below pairs
  // read-config --all with false.
  const std::u16string text = DecodeKVBTrivane(u"V4.1.0", u'C', *source.Config, *source.Vars, true);
  // The backup file holds the UTF-8 form of the UTF-16 text.
  EXPECT_EQ(ReadFileBytes(dir / "backup.tvnx"), Utf16ToUtf8(text));

  // With --no-backup and --no-verify, the expected output has no backup read and no verification
  // step, only the version check and the two writes.
  const CliResult write = RunCliIn(
      dir, "write-config --no-backup --no-verify " + (dir / "backup.tvnx") + " " + Where(*to));
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(write.out,
            "Odczyt numeru wersji Trivane-a ...\nWersja OK.\nV4.1.0 KVBC\nKonfiguracja Ok.\n"
            "Zapis konfiguracji Trivane-a.\nKonfiguracja zapisana.\n"
            "Zapis zmiennych Trivane-a ...\nZmienne zapisane.\n");
  KVBImages expected;
  // The expected images come from coding the text fresh, not from the source images, because the
  // appended coding in Preload numbered circuits differently from a plain coding.
  ASSERT_TRUE(expected.Code(text));
  EXPECT_EQ(to->KVBConfigImage(), Bytes(*expected.Config));
  EXPECT_EQ(to->KVBVarsImage(), Bytes(*expected.Vars));
  // And the text survives the journey.
  EXPECT_EQ(DecodeKVBTrivane(u"V4.1.0", u'C', *expected.Config, *expected.Vars, true), text);
}

TEST(CliTransfer, KVAConfigurationWithEveryResourceListed) {
  KVAImages source;
  Preload(source, "kva_sample.tvnx");
  auto from = StartSim("KVAC");
  auto to = StartSim("KVBC");  // told apart by --edition
  ASSERT_TRUE(from->SetKVAConfigImage(Bytes(*source.Config)));
  ASSERT_TRUE(from->SetKVATextImage(Bytes(*source.Text)));

  ScratchDir dir;
  const CliResult read =
      RunCliIn(dir, "read-config --all " + (dir / "backup.tvnx") + " " + Where(*from));
  ASSERT_EQ(read.status, 0) << read.err;
  const std::u16string text =
      DecodeKVATrivane(u"V4.1.0", u'C', *source.Config, *source.Text, false);
  EXPECT_EQ(ReadFileBytes(dir / "backup.tvnx"), Utf16ToUtf8(text));

  // When the edition is forced with --edition, the expected output starts at the configuration
  // check and has no version lines.
  const CliResult write = RunCliIn(dir, "write-config --no-backup --no-verify --edition kva " +
                                            (dir / "backup.tvnx") + " " + Where(*to));
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(write.out,
            "Konfiguracja Ok.\nZapis konfiguracji Trivane-a.\nKonfiguracja zapisana.\n"
            "Zapis tekstów Trivane-a ...\nTeksty zapisane.\n");
  KVAImages expected;
  ASSERT_TRUE(expected.Code(text));
  EXPECT_EQ(to->KVAConfigImage(), Bytes(*expected.Config));
  EXPECT_EQ(to->KVATextImage(), Bytes(*expected.Text));
}

// Exit statuses seen here: 3 for an unrecognised version or a communication error, 2 for a
// controller that does not answer, and 4 for a text that does not code.
TEST(CliTransfer, FailuresTellTheirCauseAndWriteNothing) {
  ScratchDir dir;
  auto unknown = StartSim("XYZ1");
  CliResult r = RunCliIn(dir, "read-config " + (dir / "out.tvnx") + " " + Where(*unknown));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Błąd: nierozpoznana wersja trivane-a.\n");

  // The same simulator with -P 9999 added still gives status 3, but with the communication error
  // message instead.
  r = RunCliIn(dir, "read-config " + (dir / "out.tvnx") + " " + Where(*unknown) + " -P 9999");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Błąd: błąd komunikacji ze trivane-em.\n");

  // After Stop the port no longer answers. The run gives status 2 and the output file is never
  // created.
  unknown->Stop();
  r = RunCliIn(dir, "read-config " + (dir / "out.tvnx") + " " + Where(*unknown));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Błąd: trivane nie odpowiada.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tvnx"));

  // With --no-backup the write itself is the first contact, so its own error message is reported.
  WriteFileBytes(dir / "in.tvnx", "#text\r\n\ttext_00=x\r\n");
  r = RunCliIn(
      dir, "write-config --no-backup --edition kvb " + (dir / "in.tvnx") + " " + Where(*unknown));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Błąd zapisu Trivane-a.\n");
  // With the backup first, it is the backup's read that finds the controller silent.
  r = RunCliIn(dir, "write-config --edition kvb " + (dir / "in.tvnx") + " " + Where(*unknown));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Błąd: trivane nie odpowiada.\n");

  // A text that does not code reaches no controller.
  auto kvb = StartSim("KVBC");
  WriteFileBytes(dir / "bad.tvnx", "#text\r\n\ttext_99=x\r\n");
  r = RunCliIn(dir, "write-config " + (dir / "bad.tvnx") + " " + Where(*kvb));
  EXPECT_EQ(r.status, 4);
  // The first error line starts with the configuration error prefix, and a later line names the
  // file and line as `path:2:`.
  EXPECT_EQ(r.err.rfind("Błąd konfiguracji: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\n" + (dir / "bad.tvnx") + ":2: Błąd konfiguracji: "), std::string::npos)
      << r.err;
  // No prepare or finish request reached the simulator, and its 16640-byte variable image is still
  // all zero.
  EXPECT_EQ(kvb->Prepares() + kvb->Finishes(), 0u);
  EXPECT_EQ(kvb->KVBVarsImage(), std::vector<std::uint8_t>(16640, 0));
}

}  // namespace
}  // namespace trivane::testing
