// trivane-cli for scripts: options before the command, several controllers at once, the write
// that keeps a backup and reads its images back, and the diff against a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "config/coder_fixture.h"
#include "config/decoder.h"
#include "link/frame.h"
#include "link/utf16.h"
#include "sim/sim_controller.h"

namespace trivane::testing {
namespace {

namespace fs = std::filesystem;

// Drives trivane-cli the way scripts use it, against one or more simulated controllers that
// StartSim creates with a chosen realization and serial on a port read back after starting. At
// formats a controller's host:port, Sample finds configuration files in TRIVANE_CODER_DATA_DIR,
// and Count tallies occurrences of a text. Bytes copies a record's object bytes so coded images
// can be loaded into a simulator, which only suits trivially copyable types. The tests cover
// option placement, several controllers in one run with per-host lines and the worst status as
// exit status, write-config with its backup and read-back check, and diff against a file.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return {p, p + sizeof record};
}

std::unique_ptr<sim::SimController> StartSim(const std::string& realization,
                                             const std::string& serial = "T0001AAX") {
  sim::SimOptions options;
  options.port = 0;
  options.realization = realization;
  options.serial = serial;
  auto sim = std::make_unique<sim::SimController>(options);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value; a
  // failed start is reported and the simulator is still returned.
  EXPECT_TRUE(sim->Start());
  return sim;
}

std::string At(const sim::SimController& sim) {
  return "127.0.0.1:" + std::to_string(sim.Port());
}

const std::string kSampleDir = TRIVANE_CODER_DATA_DIR;

std::string Sample(const char* name) {
  return kSampleDir + "/" + name;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character past each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(CliShell, ConnectionOptionsBeforeTheCommandVersionAndUsage) {
  auto sim = StartSim("KVBC", "T0042AAX");
  ScratchDir dir;
  const std::string port = std::to_string(sim->Port());
  // Options before the command, options split around it, the host:port form, and a later -p
  // overriding an earlier "-p 1"; each must reach the simulator.
  for (const std::string& args :
       {"-H 127.0.0.1 -p " + port + " version", "-p " + port + " version -H 127.0.0.1",
        "-H 127.0.0.1:" + port + " version", "-H 127.0.0.1 -p 1 version -p " + port}) {
    const CliResult r = RunCliIn(dir, args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    EXPECT_NE(r.out.find("serial=T0042AAX\n"), std::string::npos) << args;
  }
  const CliResult version = RunCliIn(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("trivane-cli ", 0), 0u) << version.out;
  const CliResult help = RunCliIn(dir, "--help");
  EXPECT_NE(help.out.find("Usage: trivane-cli "), std::string::npos) << help.out;
  // An IPv6 address missing its closing bracket is a usage error.
  EXPECT_EQ(RunCliIn(dir, "version -H [::1").status, 1);
}

TEST(CliShell, SeveralControllersRunTogetherAndTheWorstStatusWins) {
  std::vector<std::unique_ptr<sim::SimController>> sims;
  // Three controllers: the middle one is KVAC and the other two KVBC.
  for (int k = 0; k < 3; ++k) sims.push_back(StartSim(k == 1 ? "KVAC" : "KVBC"));
  ScratchDir dir;
  // The hosts file holds a comment line and a blank line that must be skipped; with the -H option
  // the run covers all three controllers.
  WriteFileBytes(dir / "hosts.txt", "# bench\n" + At(*sims[1]) + "\n\n" + At(*sims[2]) + "\n");
  CliResult r = RunCliIn(dir, "version -H " + At(*sims[0]) + " --hosts " + (dir / "hosts.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& sim : sims) {
    // Every line is prefixed with its controller's address, and each controller appears exactly
    // once with its version and with OK.
    EXPECT_EQ(Count(r.out, At(*sim) + ": version=V4.1.0\n"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, At(*sim) + ": OK\n"), 1u) << r.out;
  }
  EXPECT_NE(r.out.find(At(*sims[1]) + ": realization=KVAC\n"), std::string::npos);

  // Each controller's read goes to a file of its own.
  r = RunCliIn(dir,
               "read-config " + (dir / "cfg.tvnx") + " -H " + At(*sims[0]) + " -H " + At(*sims[1]));
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k : {0, 1}) {
    EXPECT_TRUE(fs::exists(dir / ("cfg-127.0.0.1_" + std::to_string(sims[k]->Port()) + ".tvnx")));
  }
  EXPECT_EQ(Count(r.out, "Konfiguracja OK.\n"), 2u);

  // One silent controller among them: its failure is the command's status.
  sims[2]->SetFault(static_cast<std::uint8_t>(Cmd::Version), sim::FaultMode::Refuse);
  r = RunCliIn(dir, "version -H " + At(*sims[0]) + " -H " + At(*sims[2]));
  EXPECT_EQ(r.status, 3);
  // Standard error holds only the failing controller's prefixed error, while standard output lists
  // OK for the first controller and the error code for the third.
  EXPECT_EQ(r.err, At(*sims[2]) + ": Błąd: błąd komunikacji ze trivane-em.\n");
  EXPECT_NE(r.out.find(At(*sims[0]) + ": OK\n"), std::string::npos);
  EXPECT_NE(r.out.find(At(*sims[2]) + ": błąd (kod 3)\n"), std::string::npos);
  // A hosts file that does not exist exits 1.
  EXPECT_EQ(RunCliIn(dir, "version --hosts " + (dir / "none.txt")).status, 1);
}

TEST(CliShell, WriteKeepsABackupWritesAndVerifies) {
  KVAImages before;
  // The sample text is coded in-process into configuration and text images, which become the
  // controller's starting state.
  ASSERT_TRUE(before.Code(Utf8ToUtf16(ReadFileBytes(Sample("kva_sample.tvnx")))));
  auto sim = StartSim("KVAC", "T0007AAX");
  ASSERT_TRUE(sim->SetKVAConfigImage(Bytes(*before.Config)));
  ASSERT_TRUE(sim->SetKVATextImage(Bytes(*before.Text)));

  ScratchDir dir;
  // The new file changes only text_00.
  WriteFileBytes(dir / "new.tvnx", "#text\r\n\ttext_00=nowy\r\n");
  const CliResult r = RunCliIn(dir, "write-config " + (dir / "new.tvnx") + " --backup " +
                                        (dir / "kopie") + " -H " + At(*sim));
  ASSERT_EQ(r.status, 0) << r.err;
  // After writing, the images are read back and the output ends with the verification lines.
  EXPECT_TRUE(
      r.out.ends_with("Weryfikacja zapisu Trivane-a ...\nOdczyt konfiguracji trivane-a "
                      "...\nKonfiguracja odczytana.\nOdczyt tekstów trivane-a ...\n"
                      "Teksty odczytane.\nZapis zweryfikowany.\n"))
      << r.out;

  // The backup: the images as they were, and their text, named by serial number and time.
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir / "kopie")) kept.push_back(entry.path());
  // The backup folder must hold exactly three files, each named from the serial followed by '-'.
  ASSERT_EQ(kept.size(), 3u);
  for (const fs::path& file : kept) {
    EXPECT_EQ(file.filename().string().rfind("T0007AAX-", 0), 0u) << file;
  }
  // Returns the first kept file with that extension, or an empty path if there is none.
  const auto withExt = [&kept](const char* ext) {
    for (const fs::path& f : kept) {
      if (f.extension() == ext) return f;
    }
    return fs::path();
  };
  const std::string tvc = ReadFileBytes(withExt(".tvc"));
  const std::vector<std::uint8_t> oldConfig = Bytes(*before.Config);
  // The .tvc file is the old configuration image byte for byte and the .tvt file is 32768 bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(tvc.begin(), tvc.end()), oldConfig);
  EXPECT_EQ(ReadFileBytes(withExt(".tvt")).size(), 32768u);
  // The .tvnx backup must match the decoder's text for the old images, decoded with the arguments
  // shown.
  EXPECT_EQ(Utf8ToUtf16(ReadFileBytes(withExt(".tvnx"))),
            DecodeKVATrivane(u"V4.1.0", u'C', *before.Config, *before.Text, true));
  EXPECT_NE(r.out.find("Kopia zapasowa konfiguracji: " + withExt(".tvnx").string() + "\n"),
            std::string::npos);

  // And the controller holds the new configuration.
  KVAImages after;
  // The expected text image is whatever coding the same file in-process gives.
  ASSERT_TRUE(after.Code(u"#text\r\n\ttext_00=nowy\r\n"));
  EXPECT_EQ(sim->KVATextImage(), Bytes(*after.Text));
}

TEST(CliShell, AReadBackThatDiffersIsExitEightWithItsOffset) {
  auto sim = StartSim("KVAC");
  ScratchDir dir;
  WriteFileBytes(dir / "new.tvnx", "#text\r\n\ttext_00=nowy\r\n");
  // The first page read after the write comes back spoiled in its last byte.
  sim->SetFault(static_cast<std::uint8_t>(Cmd::PageRead), sim::FaultMode::CorruptOnce);
  CliResult r = RunCliIn(dir, "write-config --no-backup " + (dir / "new.tvnx") + " -H " + At(*sim));
  // The read-back mismatch exits 8 and names byte 255 (0x000FF), the last byte of the first page
  // read.
  EXPECT_EQ(r.status, 8) << r.out << r.err;
  EXPECT_EQ(r.err,
            "Błąd weryfikacji: obraz konfiguracji w Trivane-ie różni się od zapisanego od bajtu "
            "255 (0x000FF).\n");
  EXPECT_EQ(r.out.find("Zapis zweryfikowany."), std::string::npos);

  // Without the read-back the same write is taken on trust.
  sim->SetFault(static_cast<std::uint8_t>(Cmd::PageRead), sim::FaultMode::CorruptOnce);
  r = RunCliIn(dir,
               "write-config --no-backup --no-verify " + (dir / "new.tvnx") + " -H " + At(*sim));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CliShell, DiffShowsWhatTheFileWouldChange) {
  KVAImages held;
  ASSERT_TRUE(held.Code(u"#text\r\n\ttext_00=stary\r\n\ttext_01=wspólny\r\n"));
  auto sim = StartSim("KVAC");
  ASSERT_TRUE(sim->SetKVAConfigImage(Bytes(*held.Config)));
  ASSERT_TRUE(sim->SetKVATextImage(Bytes(*held.Text)));
  ScratchDir dir;

  // The same configuration written differently (no version line, other order) is no change.
  WriteFileBytes(dir / "same.tvnx", "#text\n\ttext_01=wsp\\F3lny\n\ttext_00=stary\n");
  CliResult r = RunCliIn(dir, "diff " + (dir / "same.tvnx") + " -H " + At(*sim));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");

  WriteFileBytes(dir / "new.tvnx", "#text\r\n\ttext_00=nowy\r\n\ttext_01=wsp\\F3lny\r\n");
  r = RunCliIn(dir, "diff " + (dir / "new.tvnx") + " -H " + At(*sim));
  // A difference exits 9, and the output starts with the "---" controller and "+++" file headers
  // and a hunk header.
  EXPECT_EQ(r.status, 9) << r.err;
  EXPECT_EQ(r.out.rfind("--- " + At(*sim) + "\n+++ " + (dir / "new.tvnx") + "\n@@ -", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("\n-\ttext_00=stary\n+\ttext_00=nowy\n"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "\n-"), 1u);
  // The "+++" header also starts a line with '+', hence two.
  EXPECT_EQ(Count(r.out, "\n+"), 2u);  // the header and the one line

  WriteFileBytes(dir / "bad.tvnx", "#text\r\n\ttext_00=a\r\n\ttext_FF=b\r\n");
  r = RunCliIn(dir, "diff " + (dir / "bad.tvnx") + " -H " + At(*sim));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("\n" + (dir / "bad.tvnx") + ":3: Błąd konfiguracji: "), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace trivane::testing
