// The resources window's row labels, size texts and free space, without a window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "images/embedded_resources.h"
#include "link/utf16.h"
#include "workflow/resource_rows.h"

namespace trivane {
namespace {

// Makes a fresh temporary folder named from two random draws and removes it with all its files
// when destroyed; the error_code overload keeps a failed removal from throwing.
class Folder {
 public:
  Folder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("trivane-rows-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A file of `size` bytes (none for a negative size), named as the window stores it.
  std::u16string File(const std::string& name, std::int64_t size) const {
    // For a negative size the path is returned without creating a file, which the missing-file
    // cases rely on.
    const std::filesystem::path path = path_ / name;
    if (size >= 0) {
      std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), 'x');
    }
    return Utf8ToUtf16(path.string());
  }

 private:
  std::filesystem::path path_;
};

// name is the file's name inside the folder, and label is the RowLabel text expected for it.
struct LabelCase {
  const char* name;
  std::int64_t size;  // -1: no such file
  const char16_t* label;
};

class RowLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RowLabelTest, SizeThenNameWithoutFolderCut) {
  const Folder folder;
  const std::u16string file = folder.File(GetParam().name, GetParam().size);
  EXPECT_EQ(RowLabel(file), GetParam().label);
  // FileSize gives the byte count, or -1 when there is no file.
  EXPECT_EQ(FileSize(std::filesystem::path(Utf16ToUtf8(file))), GetParam().size);
}

// Sizes round up to whole 1024-byte units, so 1 and 1024 give 1kBi and 1025 gives 2kBi; an empty
// or missing file shows -. A long name keeps its first 11 characters followed by ..., as
// a-very-long shows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RowLabelTest,
    ::testing::Values(LabelCase{"p.html", 1, u"1kBi p.html"},
                      LabelCase{"p.html", 1024, u"1kBi p.html"},
                      LabelCase{"p.html", 1025, u"2kBi p.html"},
                      LabelCase{"s.gif", 2048, u"2kBi s.gif"},
                      LabelCase{"s.gif", 2049, u"3kBi s.gif"}, LabelCase{"empty.gif", 0, u"-"},
                      LabelCase{"missing.gif", -1, u"-"},
                      // 16 characters exactly stay whole; one more is cut.
                      LabelCase{"abcdefghijk", 10, u"1kBi abcdefghijk"},
                      LabelCase{"abcdefghijkl", 10, u"1kBi abcdefghijk..."},
                      LabelCase{"a-very-long-page-name.html", 500, u"1kBi a-very-long..."}));

TEST(SizeTextTest, FreeSpaceRoundsUpAndShowsNothingForNoSpace) {
  // 349514 / 1024 is about 341.3, which rounds up to 342.
  EXPECT_EQ(SizeText(349514), u"342kBi");
  EXPECT_EQ(SizeText(0), u"-");
  EXPECT_EQ(SizeText(-1), u"-");
}

TEST(RowLabelTest, EmptyNameAndFolderAreNoFile) {
  const Folder folder;
  // An empty name counts as no file.
  EXPECT_EQ(RowLabel(u""), u"-");
  // A folder has a size on some systems, but is no page.
  EXPECT_EQ(FileSize(std::filesystem::temp_directory_path()), -1);
}

TEST(ResourceInfoTest, FreeSpaceFollowsTheUserFiles) {
  TFlashImages images(EmbeddedResources());
  const Folder folder;
  TResCfg resCfg;
  // Without an edition, or without images, the result is not Ok.
  EXPECT_FALSE(ResourceInfo(&images, TEdition::None, resCfg).Ok);
  EXPECT_FALSE(ResourceInfo(nullptr, TEdition::KVA, resCfg).Ok);
  for (const TEdition edition : {TEdition::KVA, TEdition::KVB}) {
    SCOPED_TRACE(static_cast<int>(edition));
    // Each edition starts from an empty configuration, so files added for the previous edition do
    // not count.
    resCfg = {};
    const TResourceInfo builtIn = ResourceInfo(&images, edition, resCfg);
    ASSERT_TRUE(builtIn.Ok);
    EXPECT_GT(builtIn.FreeFlash, 0);
    EXPECT_EQ(builtIn.FreeText, SizeText(builtIn.FreeFlash));

    // A 100000-byte file must take more than 90000 bytes off the free space.
    resCfg.S_Gif[2] = folder.File("big.gif", 100000);
    const TResourceInfo withGif = ResourceInfo(&images, edition, resCfg);
    ASSERT_TRUE(withGif.Ok);
    EXPECT_LT(withGif.FreeFlash, builtIn.FreeFlash - 90000);

    // A configured file that does not exist makes the result fail and turns the free text into -.
    resCfg.U_Cgi[0] = folder.File("gone.html", -1);
    const TResourceInfo missing = ResourceInfo(&images, edition, resCfg);
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.FreeText, u"-");

    resCfg.U_Cgi[0].clear();
    // With the missing file cleared, a 600000-byte file on its own still makes the result fail.
    resCfg.S_Gif[3] = folder.File("huge.gif", 600000);
    EXPECT_FALSE(ResourceInfo(&images, edition, resCfg).Ok);
  }
}

}  // namespace
}  // namespace trivane
