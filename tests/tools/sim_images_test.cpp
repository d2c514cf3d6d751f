// Image files of the simulator: names on the command line, loading with exact sizes, saving.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/image_files.h"
#include "sim/image_kind.h"
#include "sim/sim_controller.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Byte i is (i * 13 + seed) cut to 8 bits, so seed 2 gives 2, 15, 28, …; images made with
// different seeds below 256 already differ at byte 0, which means a swapped image shows up in a
// comparison.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return b;
}

// Writes the bytes as they are, truncating any earlier file of the same name; write errors are not
// checked.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class SimImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards `pattern` names the directory
    // it created; the ASSERT stops the test if that fails.
    std::string pattern = (fs::temp_directory_path() / "trivane-sim-images-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // Removes the directory and every file a test wrote into it.
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// The file part may itself contain '=' ("/tmp/x=y"), so the split happens at the first '='. An
// empty file, a missing '=', an empty kind, an upper-case name and an unknown name are all
// rejected.
TEST(SimImageSetting, ParsesKindAndFile) {
  const struct {
    std::string_view text;
    std::optional<std::pair<ImageKind, std::string>> expected;
  } cases[] = {
      {"kva-config=a.tvc", std::pair{ImageKind::KVAConfig, std::string("a.tvc")}},
      {"kva-text=/tmp/x=y", std::pair{ImageKind::KVAText, std::string("/tmp/x=y")}},
      {"kvb-config=b", std::pair{ImageKind::KVBConfig, std::string("b")}},
      {"kvb-vars=c", std::pair{ImageKind::KVBVars, std::string("c")}},
      {"flash=d", std::pair{ImageKind::Flash, std::string("d")}},
      {"kva-config=", std::nullopt},
      {"kva-config", std::nullopt},
      {"=a", std::nullopt},
      {"KVA-config=a", std::nullopt},
      {"kva=a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseImageSetting(c.text), c.expected);
  }
  // Every kind's printed name must parse back to the same kind.
  for (const ImageKind kind : kAllImageKinds) {
    EXPECT_EQ(ParseImageKind(ImageKindName(kind)), kind);
  }
}

// Each kind gets a file of exactly ImageSize(kind) bytes, seeded with its enum value so the
// contents differ from kind to kind.
TEST_F(SimImageFiles, LoadsEveryImageWithTheKvaAreasOverTheFlash) {
  SimOptions options;
  for (const ImageKind kind : kAllImageKinds) {
    const std::string path = File(std::string(ImageKindName(kind)) + ".bin");
    WriteFile(path, Pattern(ImageSize(kind), static_cast<unsigned>(kind)));
    options.loadImages[kind] = path;
  }
  SimController sim(options);
  std::string error;
  ASSERT_TRUE(sim.LoadImages(error)) << error;
  EXPECT_TRUE(error.empty());

  // The expected flash is the flash image with the KVA config copied in at 0x600 (8192 bytes, up
  // to 0x2600) and the KVA texts at 0x2900 (32768 bytes, up to 0xA900). The gap between 0x2600 and
  // 0x2900 keeps the flash file's own bytes.
  Bytes flash = Pattern(524288, static_cast<unsigned>(ImageKind::Flash));
  const Bytes config = Pattern(8192, static_cast<unsigned>(ImageKind::KVAConfig));
  const Bytes texts = Pattern(32768, static_cast<unsigned>(ImageKind::KVAText));
  std::copy(config.begin(), config.end(), flash.begin() + 0x600);
  std::copy(texts.begin(), texts.end(), flash.begin() + 0x2900);
  EXPECT_EQ(sim.FlashArea(), flash);
  EXPECT_EQ(sim.KVAConfigImage(), config);
  EXPECT_EQ(sim.KVATextImage(), texts);
  // The KVB images are not placed in the flash; each is compared only as its own image.
  EXPECT_EQ(sim.KVBConfigImage(), Pattern(65536, static_cast<unsigned>(ImageKind::KVBConfig)));
  EXPECT_EQ(sim.KVBVarsImage(), Pattern(16640, static_cast<unsigned>(ImageKind::KVBVars)));
}

// A file that is one byte short reports its exact size. A file that is one byte long only reports
// "more than", so the reader stops at the limit instead of counting the whole file.
TEST_F(SimImageFiles, WrongSizesAndMissingFilesAreClearErrors) {
  const struct {
    ImageKind kind;
    std::size_t size;
    std::string message;
  } cases[] = {
      {ImageKind::KVAConfig, 8191, "holds 8191 bytes; it must hold exactly 8192"},
      {ImageKind::KVAConfig, 8193, "holds more than 8192 bytes; it must hold exactly 8192"},
      {ImageKind::KVAText, 0, "holds 0 bytes; it must hold exactly 32768"},
      {ImageKind::KVBConfig, 65535, "it must hold exactly 65536"},
      {ImageKind::KVBVars, 16896, "it must hold exactly 16640"},
      {ImageKind::Flash, 8192, "it must hold exactly 524288"},
  };
  for (const auto& c : cases) {
    // Every case reuses the same file name; WriteFile truncates it each time.
    const std::string path = File("wrong.bin");
    SCOPED_TRACE(c.message);
    WriteFile(path, Bytes(c.size, 0xAB));
    SimOptions options;
    options.loadImages[c.kind] = path;
    SimController sim(options);
    std::string error;
    EXPECT_FALSE(sim.LoadImages(error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The error names the kind and the path in quotes, so a user can tell which option failed.
    EXPECT_NE(error.find(std::string(ImageKindName(c.kind)) + " image file '" + path + "'"),
              std::string::npos)
        << error;
    // After a failed load the image is still all zeros: no part of the wrong-sized file is kept.
    EXPECT_EQ(sim.Image(c.kind), Bytes(ImageSize(c.kind), 0)) << "nothing loaded";
  }

  // A path that does not exist fails at opening and gives a different message from a size error.
  SimOptions options;
  options.loadImages[ImageKind::KVBVars] = File("absent.bin");
  SimController sim(options);
  std::string error;
  EXPECT_FALSE(sim.LoadImages(error));
  EXPECT_NE(error.find("cannot open kvb-vars image file"), std::string::npos) << error;

  std::vector<std::uint8_t> out;
  // Passing the directory itself is expected to fail with "cannot read", not with a size message.
  EXPECT_FALSE(ReadImageFile(dir_.string(), ImageKind::KVBVars, out, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// Images that were never set are saved as well; each file must equal Image(kind) byte for byte.
TEST_F(SimImageFiles, SavesEveryImageAndReportsAFileItCannotWrite) {
  SimOptions options;
  for (const ImageKind kind : kAllImageKinds) {
    options.saveImages[kind] = File(std::string(ImageKindName(kind)) + ".out");
  }
  SimController sim(options);
  // The setters return false when they refuse an image; these sizes are the exact ones, so they
  // must be accepted.
  ASSERT_TRUE(sim.SetKVBConfigImage(Pattern(65536, 7)));
  ASSERT_TRUE(sim.SetKVATextImage(Pattern(32768, 8)));
  std::string error;
  ASSERT_TRUE(sim.SaveImages(error)) << error;
  for (const ImageKind kind : kAllImageKinds) {
    SCOPED_TRACE(std::string(ImageKindName(kind)));
    EXPECT_EQ(ReadFile(options.saveImages[kind]), sim.Image(kind));
  }
  EXPECT_EQ(ReadFile(options.saveImages[ImageKind::KVBConfig]), Pattern(65536, 7));

  // Saved files load back as they are.
  SimOptions reload;
  // Loading the saved files into a fresh controller must reproduce every image, so saving and
  // loading are inverses.
  reload.loadImages = options.saveImages;
  SimController second(reload);
  ASSERT_TRUE(second.LoadImages(error)) << error;
  for (const ImageKind kind : kAllImageKinds) EXPECT_EQ(second.Image(kind), sim.Image(kind));

  SimOptions unwritable;
  // The missing parent directories are not created; the error must name the path that failed.
  unwritable.saveImages[ImageKind::KVAConfig] = File("no/such/dir/config.tvc");
  SimController third(unwritable);
  EXPECT_FALSE(third.SaveImages(error));
  EXPECT_NE(error.find("no/such/dir/config.tvc"), std::string::npos) << error;
}

}  // namespace
}  // namespace trivane::sim
