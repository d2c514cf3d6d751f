// trivane-cli resources upload, run as a separate process against the simulator.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/frame.h"
#include "link/utf16.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "workflow/resource_rows.h"

namespace trivane::testing {
namespace {

// Uploads resources with trivane-cli to a simulated controller and compares the outcome with
// values computed in-process from the same embedded resources and list. Pattern fills images with
// a byte sequence, so any change to them shows. Lines splits standard error for an exact
// comparison of the progress messages. Each test calls Start to pick the controller's realization
// before running a command. ListWithGraphic writes a one-line list naming own.gif by its full path
// and creates the graphic only for a non-negative size. The tests check the printed free space,
// that the texts and configuration survive the upload, and that each failure kind exits with its
// own status before any page is written.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned step, unsigned start) {
  std::vector<std::uint8_t> bytes(size);
  // Each value is truncated to a byte; step 5 from 3 gives 3, 8, 13 and so on, wrapping past 255.
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(start + k * step);
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline; a trailing newline adds no empty line, and a final line without
  // one is still kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CliResources : public ::testing::Test {
 protected:
  void Start(const std::string& realization) {
    sim::SimOptions options;
    options.realization = realization;
    sim_ = StartSimulator(options);
    ASSERT_NE(sim_, nullptr);
  }
  std::string Where() const { return " -H 127.0.0.1 -p " + std::to_string(sim_->Port()); }

  // A list in the scratch folder naming a graphic of `size` bytes (none: a missing one).
  std::string ListWithGraphic(std::int64_t size) {
    const std::string graphic = dir_ / "own.gif";
    if (size >= 0) WriteFileBytes(graphic, std::string(static_cast<std::size_t>(size), 'g'));
    WriteFileBytes(dir_ / "list.txt", "s1=" + graphic + "\r\n");
    return dir_ / "list.txt";
  }

  ScratchDir dir_;
  std::unique_ptr<sim::SimController> sim_;
};

TEST_F(CliResources, KvaUploadPrintsFreeSpaceAndKeepsTextsAndConfiguration) {
  Start("KVAC");
  const std::vector<std::uint8_t> config = Pattern(kKVAConfigSize, 5, 3);
  const std::vector<std::uint8_t> texts = Pattern(kKVATextSize, 11, 7);
  // The configuration and text images are preset so the test can see afterwards that the upload
  // restored them unchanged.
  ASSERT_TRUE(sim_->SetKVAConfigImage(config));
  ASSERT_TRUE(sim_->SetKVATextImage(texts));
  const std::string list = ListWithGraphic(2049);

  const CliResult r = RunCliIn(dir_, "resources upload --res " + list + Where());
  EXPECT_EQ(r.status, 0) << r.err;
  // Free space is worked out here from the same embedded resources and list for the KVA edition,
  // so the printed value is checked without a fixed number.
  TFlashImages images(EmbeddedResources());
  TResCfg resCfg;
  ResCfg_Load(resCfg, list);
  const TResourceInfo info = ResourceInfo(&images, TEdition::KVA, resCfg);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(r.out, "free=" + std::to_string(info.FreeFlash) + "\n");
  EXPECT_EQ(Lines(r.err),
            (std::vector<std::string>{
                "Odczyt numeru wersji Trivane-a ...", "Wersja OK.", "V4.1.0 KVAC",
                "Odczyt konfiguracji trivane-a ...", "Konfiguracja odczytana.",
                "Odczyt tekstów trivane-a ...", "Teksty odczytane.", "Zasoby OK.",
                "Ładowanie zasobów trivane-a ...", "Przywracanie konfiguracji trivane-a ...",
                "Konfiguracja OK.", "Zasoby załadowane OK."}));
  // After the upload the simulator must hold the same text and configuration images as before.
  EXPECT_EQ(sim_->KVATextImage(), texts);
  EXPECT_EQ(sim_->KVAConfigImage(), config);
  // The list given is left as it was.
  EXPECT_EQ(ReadFileBytes(list), "s1=" + (dir_ / "own.gif") + "\r\n");
}

TEST_F(CliResources, FailuresExitByKindAndSendNothing) {
  Start("KVBC");
  // A user file that is not there: the assembly fails before anything is sent.
  CliResult r = RunCliIn(dir_, "resources upload --res " + ListWithGraphic(-1) + Where());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Błąd: nie można pobrać zasobów programu."), std::string::npos) << r.err;
  // A list named but missing.
  r = RunCliIn(dir_, "resources upload --res " + (dir_ / "nolist.txt") + Where());
  EXPECT_EQ(r.status, 1) << r.err;
  // The page-write count covers both failed runs so far; none of them may send a page.
  EXPECT_EQ(sim_->RequestCount(Code(Cmd::PageWrite)), 0u);

  // A controller of no known edition.
  TTrivaneVersion identity = sim_->Identity();
  // The realization is cleared first so only "XYZ" remains, followed by zeros.
  std::fill(std::begin(identity.Realization), std::end(identity.Realization), 0);
  std::copy_n("XYZ", 3, identity.Realization);
  sim_->SetIdentity(identity);
  r = RunCliIn(dir_, "resources upload --res " + ListWithGraphic(10) + Where());
  // An unrecognised edition exits 5, and the page-write count, now covering all three runs, must
  // still be zero.
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("Błąd: nierozpoznana wersja trivane-a."), std::string::npos) << r.err;
  EXPECT_EQ(sim_->RequestCount(Code(Cmd::PageWrite)), 0u);

  // No controller answers.
  r = RunCliIn(dir_, "resources upload --res " + ListWithGraphic(10) + " -H 127.0.0.1 -p " +
                         std::to_string(ClosedPort()));
  // With nothing listening on the closed port the command exits 2.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Błąd: trivane nie odpowiada."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace trivane::testing
