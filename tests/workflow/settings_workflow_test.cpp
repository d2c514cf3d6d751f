// The settings window's workflow rules that need no display: progress units and messages of
// both editions, the images a step uses, coding and checking by edition, binary backup files,
// and how text files pass through the preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/coder.h"
#include "config/decoder.h"
#include "link/utf16.h"
#include "support/temp_dir.h"
#include "workflow/backup_file.h"
#include "workflow/edition.h"
#include "workflow/poll_step.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_images.h"
#include "workflow/settings_messages.h"
#include "workflow/settings_transfer.h"
#include "workflow/status_messages.h"
#include "workflow/text_file_io.h"

namespace trivane {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes, so saved files can be compared byte for byte.
std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Writes the bytes exactly as given; binary mode keeps line ends from being translated.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Loads a configuration file by decoding its encoding and then normalising its line ends.
std::u16string ReadConfiguration(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = FileBytes(path);
  return NormalizeLineEnds(DecodeTextFile(bytes).Text);
}

// Compares two records by their raw bytes, so every byte of an image counts, padding included.
template <class Record>
bool SameBytes(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

using trivane::testing::TempDir;

// A new image set passed through ClearSettingsImages, the state a fresh coding starts from.
std::unique_ptr<TSettingsImages> ClearedImages() {
  auto images = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*images);
  return images;
}

// ---- progress and messages ----

struct TransferCase {
  // maximum is the sum of both image sizes (KVA 8192 + 32768 = 40960, KVB 65536 + 16640 = 82176),
  // and afterConfig is the config image size, which progress reaches when the config step ends.
  TEdition edition;
  std::int32_t maximum, afterConfig;
  std::int32_t configAt50, varsAt50, varsAt100;
  std::u16string_view varsReading, varsRead, varsWriting, varsWritten;
};

class TransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferTest, ProgressCountsBytesOfBothImages) {
  const TransferCase& c = GetParam();
  const TEditionTransfer* t = TransferOf(c.edition);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Maximum, c.maximum);
  EXPECT_EQ(t->AfterConfig, c.afterConfig);
  for (const TStepKind kind : {TStepKind::Read, TStepKind::Write}) {
    // Progress at a percentage is that percentage times the image size divided by 100 with the
    // fraction dropped: KVA's config at 50 gives 50 * 81, and its vars step adds 50 * 327 to 8192,
    // reaching 8192 + 32700 at 100, just under 40960.
    EXPECT_EQ(ReactToStatus(statProgress, 50, t->ConfigStep(kind)).Progress, c.configAt50);
    EXPECT_EQ(ReactToStatus(statProgress, 50, t->VarsStep(kind)).Progress, c.varsAt50);
    EXPECT_EQ(ReactToStatus(statProgress, 100, t->VarsStep(kind)).Progress, c.varsAt100);
    // A finished step never shows more than its image.
    EXPECT_LE(ReactToStatus(statProgress, 100, t->ConfigStep(kind)).Progress, t->AfterConfig);
    EXPECT_LE(c.varsAt100, t->Maximum);
  }
  // Failures keep their kind's messages.
  EXPECT_EQ(ReactToStatus(statResErr, 0, t->VarsStep(TStepKind::Write)).Message, kMsgWriteError);
  EXPECT_EQ(ReactToStatus(statResErr, 0, t->VarsStep(TStepKind::Read)).Message, kMsgCommError);
  // The messages differ by edition because the second image is the text image for KVA and the vars
  // image for KVB.
  EXPECT_EQ(t->VarsReading, c.varsReading);
  EXPECT_EQ(t->VarsRead, c.varsRead);
  EXPECT_EQ(t->VarsWriting, c.varsWriting);
  EXPECT_EQ(t->VarsWritten, c.varsWritten);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, TransferTest,
    ::testing::Values(TransferCase{TEdition::KVA, 40960, 8192, 50 * 81, 8192 + 50 * 327,
                                   8192 + 32700, u"Odczyt tekstów trivane-a ...",
                                   u"Teksty odczytane.", u"Zapis tekstów Trivane-a ...",
                                   u"Teksty zapisane."},
                      TransferCase{TEdition::KVB, 82176, 65536, 50 * 655, 65536 + 50 * 166,
                                   65536 + 16600, u"Odczyt zmiennych trivane-a ...",
                                   u"Zmienne odczytane.", u"Zapis zmiennych Trivane-a ...",
                                   u"Zmienne zapisane."}));

TEST(TransferTest, NoEditionHasNoTransferAndNoImages) {
  auto images = ClearedImages();
  // With no edition there is no transfer table, and both image spans are empty.
  EXPECT_EQ(TransferOf(TEdition::None), nullptr);
  EXPECT_TRUE(ConfigImageOf(*images, TEdition::None).empty());
  EXPECT_TRUE(VarsImageOf(*images, TEdition::None).empty());
}

TEST(TransferTest, StepsFillTheEditionsOwnImages) {
  auto images = ClearedImages();
  // Compares each span's start with the address of an image field, which shows that each step
  // works in place on the edition's own record.
  const auto at = [&](std::span<std::uint8_t> s) { return static_cast<const void*>(s.data()); };
  EXPECT_EQ(at(ConfigImageOf(*images, TEdition::KVA)), &images->TrivaneKVAConfig);
  EXPECT_EQ(ConfigImageOf(*images, TEdition::KVA).size(), 8192u);
  EXPECT_EQ(at(VarsImageOf(*images, TEdition::KVA)), &images->TrivaneKVAText);
  EXPECT_EQ(VarsImageOf(*images, TEdition::KVA).size(), 32768u);
  EXPECT_EQ(at(ConfigImageOf(*images, TEdition::KVB)), &images->TrivaneKVBConfig);
  EXPECT_EQ(ConfigImageOf(*images, TEdition::KVB).size(), 65536u);
  EXPECT_EQ(at(VarsImageOf(*images, TEdition::KVB)), &images->TrivaneKVBVars);
  EXPECT_EQ(VarsImageOf(*images, TEdition::KVB).size(), 16640u);
}

TEST(EditionNamedTest, OnlyTheComboItemsNameAnEdition) {
  EXPECT_EQ(EditionNamed(u"KVA"), TEdition::KVA);
  EXPECT_EQ(EditionNamed(u"KVB"), TEdition::KVB);
  // Names match only exactly: a different case, extra letters or a leading blank all give None.
  for (const std::u16string_view name : {u"", u"kva", u"KVAC", u" KVB"}) {
    EXPECT_EQ(EditionNamed(name), TEdition::None);
  }
}

// ---- clearing, coding and checking ----

TEST(ClearSettingsImagesTest, LeavesWhatAFreshCodingStartsFrom) {
  // Every part is filled with 0x5A and the flag is reset, so the checks below see only what
  // clearing writes.
  auto images = std::make_unique<TSettingsImages>();
  const auto parts = [&images] {
    return std::vector<std::span<std::uint8_t>>{
        ImageBytes(images->TrivaneKVAConfig), ImageBytes(images->TrivaneKVAText),
        ImageBytes(images->TrivaneKVBConfig), ImageBytes(images->TrivaneKVBVars),
        ImageBytes(images->DCircuitRemap),    ImageBytes(images->ACircuitRemap)};
  };
  for (const auto part : parts()) std::fill(part.begin(), part.end(), 0x5A);
  images->RemapMatchesImages = 0;
  ClearSettingsImages(*images);
  // Clearing marks the remap tables as matching the images.
  EXPECT_TRUE(images->RemapMatchesImages);
  for (const std::uint8_t b : images->TrivaneKVAConfig.D_CirParam) EXPECT_EQ(b, 1);
  for (const std::uint8_t b : images->TrivaneKVBConfig.D_CirParam) EXPECT_EQ(b, 1);
  // D_CirParam is the only field set to 1; zeroing it lets the loop below check that everything
  // else is 0.
  images->TrivaneKVAConfig.D_CirParam.fill(0);
  images->TrivaneKVBConfig.D_CirParam.fill(0);
  for (const auto part : parts()) {
    EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(CodeSettingsTest, TheSampleConfigurationsCodeForTheirEdition) {
  // Each sample must code for its own edition.
  for (const auto& [edition, file] :
       {std::pair{TEdition::KVA, "kva_sample.tvnx"}, std::pair{TEdition::KVB, "kvb_sample.tvnx"}}) {
    auto images = ClearedImages();
    const std::u16string text = ReadConfiguration(fs::path(TRIVANE_CODER_DATA_DIR) / file);
    EXPECT_EQ(CodeFileSettings(*images, edition, text, TCodeMode::Fresh).Message,
              u"Konfiguracja Ok.")
        << file;
  }
}

// The demo and the screenshot preload a simulator with this configuration; it must stay codable.
TEST(CodeSettingsTest, TheDemoConfigurationCodes) {
  auto images = ClearedImages();
  const std::u16string text = ReadConfiguration(TRIVANE_DEMO_CONFIG);
  EXPECT_EQ(CodeFileSettings(*images, TEdition::KVA, text, TCodeMode::Fresh).Message,
            u"Konfiguracja Ok.")
      << "demo configuration";
}

TEST(CodeSettingsTest, UsesTheTargetEditionsCoderAndImages) {
  // text_01 lands in Var_Text[1] of the coded edition's image.
  const std::u16string text = u"#text\r\n\ttext_01=abc\r\n";
  auto images = ClearedImages();
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVB, text, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  EXPECT_EQ(images->TrivaneKVBVars.Var_Text[1][0], 'a');
  // Coding for KVB leaves the KVA text image untouched.
  EXPECT_EQ(images->TrivaneKVAText.Var_Text[1][0], 0);
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, text, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  EXPECT_EQ(images->TrivaneKVAText.Var_Text[1][0], 'a');
}

TEST(CodeSettingsTest, WithoutTargetEditionNothingIsCoded) {
  auto images = ClearedImages();
  // A copy taken before the call, compared byte for byte afterwards.
  const auto before = std::make_unique<TSettingsImages>(*images);
  EXPECT_EQ(
      CodeFileSettings(*images, TEdition::None, u"#text\r\n\ttext_01=abc\r\n", TCodeMode::Fresh)
          .Message,
      u"Błąd: nie rozpoznano typu Trivane-a.");
  EXPECT_TRUE(SameBytes(*images, *before));
}

TEST(CodeSettingsTest, FailureGivesTheCodersMessage) {
  auto images = ClearedImages();
  // The coder refuses text_80.
  const std::u16string message =
      CodeFileSettings(*images, TEdition::KVA, u"#text\r\n\ttext_80=abc\r\n", TCodeMode::Fresh)
          .Message;
  EXPECT_TRUE(message.starts_with(u"Błąd konfiguracji:"));
  EXPECT_EQ(message, CodeLastError());
  // Checking an empty text also fails and returns the same last coder error.
  const std::u16string check = CheckDecodedSettings(*images, TEdition::KVA, u"");
  EXPECT_EQ(check, CodeLastError());
  EXPECT_TRUE(check.starts_with(u"Błąd konfiguracji:"));
}

TEST(CodeSettingsTest, AppendCodesOnTopWithFreshPlacement) {
  const std::u16string base = u"#logic\r\n\tBUF*8-1(I \"d01\")[O \"d02\"]\r\n";
  // Its element names the macro cell the first one took: only placement anew fits it in.
  const std::u16string more = u"#logic\r\n\tM00:BUF*8-1(I \"d02\")[O \"d03\"]\r\n";
  auto images = ClearedImages();
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, base, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, more, TCodeMode::Append).Message,
            kMsgFileConfigOk);
  // The same as the coder called directly with Append and AutoAlloc.
  auto expected = ClearedImages();
  // Reference run: the coder called directly, first with both trailing flags false and then with
  // both true.
  ASSERT_TRUE(CodeKVATrivane(u"4.1.0", u'C', base, expected->TrivaneKVAConfig,
                             expected->TrivaneKVAText, expected->DCircuitRemap,
                             expected->ACircuitRemap, false, false));
  ASSERT_TRUE(CodeKVATrivane(u"4.1.0", u'C', more, expected->TrivaneKVAConfig,
                             expected->TrivaneKVAText, expected->DCircuitRemap,
                             expected->ACircuitRemap, true, true));
  // The config and the digital remap must match the direct run byte for byte.
  EXPECT_TRUE(SameBytes(images->TrivaneKVAConfig, expected->TrivaneKVAConfig));
  EXPECT_TRUE(SameBytes(images->DCircuitRemap, expected->DCircuitRemap));
  // Two elements with a shared circuit, not the second one alone.
  EXPECT_NE(images->TrivaneKVAConfig.Set_Macro[0].Inp_Circuit[1], 0);
}

// A check that fails half-way would otherwise leave images that a following write sends to the
// controller in place of the configuration that was read.
TEST(CodeSettingsTest, AFailedCheckKeepsTheImagesAsRead) {
  // After coding, the images hold the sample as read, before any check.
  auto images = ClearedImages();
  const std::u16string read =
      ReadConfiguration(fs::path(TRIVANE_CODER_DATA_DIR) / "kva_sample.tvnx");
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, read, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  const auto asRead = std::make_unique<TSettingsImages>(*images);
  // text_01 codes and then text_80 fails, so the check fails part-way through.
  const std::u16string check =
      CheckDecodedSettings(*images, TEdition::KVA, u"#text\r\n\ttext_01=a\r\n\ttext_80=b\r\n");
  EXPECT_TRUE(check.starts_with(u"Błąd konfiguracji:"));
  // All four images must match the copy taken before the check.
  EXPECT_TRUE(SameBytes(images->TrivaneKVAConfig, asRead->TrivaneKVAConfig));
  EXPECT_TRUE(SameBytes(images->TrivaneKVAText, asRead->TrivaneKVAText));
  EXPECT_TRUE(SameBytes(images->TrivaneKVBConfig, asRead->TrivaneKVBConfig));
  EXPECT_TRUE(SameBytes(images->TrivaneKVBVars, asRead->TrivaneKVBVars));
}

// The tables of the earlier coding do not describe the images kept: appending on top would hand
// out circuits the read configuration uses. Appending waits for a text that codes.
TEST(CodeSettingsTest, AfterAFailedCheckAppendingIsRefusedUntilATextCodes) {
  auto images = ClearedImages();
  const std::u16string sample =
      ReadConfiguration(fs::path(TRIVANE_CODER_DATA_DIR) / "kva_sample.tvnx");
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, sample, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  // A failing check clears the matching flag and resets the digital remap table to its default.
  ASSERT_NE(CheckDecodedSettings(*images, TEdition::KVA, u"#text\r\n\ttext_80=b\r\n"),
            kMsgConfigOk);
  EXPECT_FALSE(images->RemapMatchesImages);
  EXPECT_TRUE(SameBytes(images->DCircuitRemap, TDCircuitRemap{}));

  const std::u16string more = u"#logic\r\n\tBUF*8-1(I \"d01\")[O \"d02\"]\r\n";
  const auto before = std::make_unique<TSettingsImages>(*images);
  // Append is refused with its own message, and the config stays as it was.
  EXPECT_EQ(CodeFileSettings(*images, TEdition::KVA, more, TCodeMode::Append).Message,
            kMsgAppendNeedsCoding);
  EXPECT_TRUE(SameBytes(images->TrivaneKVAConfig, before->TrivaneKVAConfig));

  // A fresh coding that succeeds restores the flag, so appending works again.
  ASSERT_EQ(CodeFileSettings(*images, TEdition::KVA, sample, TCodeMode::Fresh).Message,
            kMsgFileConfigOk);
  EXPECT_EQ(CodeFileSettings(*images, TEdition::KVA, more, TCodeMode::Append).Message,
            kMsgFileConfigOk);
  // A successful check makes appending possible again too.
  images->RemapMatchesImages = 0;
  EXPECT_EQ(CheckDecodedSettings(*images, TEdition::KVA, sample), kMsgConfigOk);
  EXPECT_TRUE(images->RemapMatchesImages);
}

TEST(CodeSettingsTest, FailureNamesTheLineOfTheText) {
  // FailedLine counts from 1, starting at the #text or #logic line.
  struct Case {
    std::u16string text;
    std::int32_t line;
  };
  const Case cases[] = {
      {u"#text\r\n\ttext_80=abc\r\n", 2},
      {u"#text\r\n\ttext_01=a\r\n\ttext_02=b\r\n\ttext_99=c\r\n\ttext_03=d\r\n", 4},
      {u"#logic\r\n\tBUF*8-1(I \"d01\")[O \"d02\"]\r\n#dcircuit\r\n\tdcirc_01=\"a\" 'NAND'\r\n", 4},
  };
  for (const Case& c : cases) {
    auto images = ClearedImages();
    const TCodingOutcome outcome =
        CodeFileSettings(*images, TEdition::KVA, c.text, TCodeMode::Fresh);
    EXPECT_NE(outcome.Message, kMsgFileConfigOk);
    EXPECT_EQ(outcome.FailedLine, c.line) << Utf16ToUtf8(outcome.Message);
  }
  auto images = ClearedImages();
  EXPECT_EQ(CodeFileSettings(*images, TEdition::KVA, u"#text\r\n", TCodeMode::Fresh).FailedLine, 0);
}

TEST(CodeSettingsTest, CheckCodesTheDecodedTextBack) {
  auto images = ClearedImages();
  const std::u16string text =
      ReadConfiguration(fs::path(TRIVANE_CODER_DATA_DIR) / "kvb_sample.tvnx");
  // Checking works on cleared images, with no earlier coding needed.
  EXPECT_EQ(CheckDecodedSettings(*images, TEdition::KVB, text), u"Konfiguracja OK.");
  // Without an edition, the check reports that no version was recognised.
  EXPECT_EQ(CheckDecodedSettings(*images, TEdition::None, text),
            u"Błąd: nierozpoznana wersja trivane-a.");
}

TEST(DecodeSettingsTest, DecodesTheEditionsPairAndBackupsAsOldKVA) {
  auto images = ClearedImages();
  ASSERT_EQ(
      CodeFileSettings(*images, TEdition::KVA,
                       ReadConfiguration(fs::path(TRIVANE_CODER_DATA_DIR) / "kva_sample.tvnx"),
                       TCodeMode::Fresh)
          .Message,
      kMsgFileConfigOk);
  // For both values of noEmpty, the text must equal what the edition's decoder gives when called
  // directly.
  for (const bool noEmpty : {true, false}) {
    EXPECT_EQ(DecodeSettings(*images, TEdition::KVA, u"V4.1.0", u'C', noEmpty),
              DecodeKVATrivane(u"V4.1.0", u'C', images->TrivaneKVAConfig, images->TrivaneKVAText,
                               noEmpty));
    EXPECT_EQ(DecodeSettings(*images, TEdition::KVB, u"V4.1.0", u'C', noEmpty),
              DecodeKVBTrivane(u"V4.1.0", u'C', images->TrivaneKVBConfig, images->TrivaneKVBVars,
                               noEmpty));
    // DecodeBackupImages takes no edition and decodes the KVA images as version V4.0.1.
    EXPECT_EQ(DecodeBackupImages(*images, noEmpty),
              DecodeKVATrivane(u"V4.0.1", u'C', images->TrivaneKVAConfig, images->TrivaneKVAText,
                               noEmpty));
  }
  // No edition gives an empty text.
  EXPECT_TRUE(DecodeSettings(*images, TEdition::None, u"V4.1.0", u'C', true).empty());
}

// ---- binary backups ----

struct BackupCase {
  // imageSize is the buffer ReadBackupFile fills, and fileSize is the number of bytes on disk.
  std::size_t imageSize, fileSize;
  TBackupRead result;
};

class BackupFileTest : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupFileTest, TakesOnlyAFileOfTheImagesExactSize) {
  const BackupCase& c = GetParam();
  TempDir dir;
  std::vector<std::uint8_t> file(c.fileSize);
  // The pattern i * 7 + 3 makes loaded bytes differ from the 0xEE filler.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 3);
  WriteBytes(dir / "backup.bin", file);
  std::vector<std::uint8_t> image(c.imageSize, 0xEE);
  EXPECT_EQ(ReadBackupFile(dir / "backup.bin", image), c.result);
  if (c.result == TBackupRead::Loaded) {
    EXPECT_EQ(image, file);
  } else {
    // A refused file leaves the buffer untouched.
    EXPECT_EQ(image, std::vector<std::uint8_t>(c.imageSize, 0xEE));
  }
}

// Only an equal size loads; one byte short, one byte over, an empty file or the other image's size
// are all refused.
INSTANTIATE_TEST_SUITE_P(Sizes, BackupFileTest,
                         ::testing::Values(BackupCase{8192, 8192, TBackupRead::Loaded},
                                           BackupCase{8192, 8191, TBackupRead::WrongSize},
                                           BackupCase{8192, 8193, TBackupRead::WrongSize},
                                           BackupCase{8192, 0, TBackupRead::WrongSize},
                                           BackupCase{8192, 32768, TBackupRead::WrongSize},
                                           BackupCase{32768, 32768, TBackupRead::Loaded},
                                           BackupCase{32768, 32767, TBackupRead::WrongSize}));

TEST(BackupFileTest, AFileThatCannotBeOpenedChangesNothing) {
  TempDir dir;
  std::vector<std::uint8_t> image(8192, 0xEE);
  // A missing file gives NotOpened, not WrongSize, and the buffer stays untouched.
  EXPECT_EQ(ReadBackupFile(dir / "missing.tvc", image), TBackupRead::NotOpened);
  EXPECT_EQ(image, std::vector<std::uint8_t>(8192, 0xEE));
}

// ---- text files and the preview ----

struct PreviewCase {
  std::u16string_view file;     // as read from a file
  std::u16string_view preview;  // what the preview shows
  std::u16string_view saved;    // what a save of that preview writes
};

class PreviewTextTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewTextTest, LinesSurviveLoadAndSave) {
  const PreviewCase& c = GetParam();
  EXPECT_EQ(PreviewTextOf(c.file), c.preview);
  EXPECT_EQ(FileTextOf(c.preview), c.saved);
  // Saved text loads back to the same preview.
  EXPECT_EQ(PreviewTextOf(c.saved), c.preview);
}

// The preview joins lines with LF and has no break after the last line, while saving ends every
// line with CR LF. An empty preview saves as nothing, so a file of a single CR LF previews and
// saves as empty. Tabs and no-break spaces pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, PreviewTextTest,
                         ::testing::Values(PreviewCase{u"", u"", u""},
                                           PreviewCase{u"a\r\nb\r\n", u"a\nb", u"a\r\nb\r\n"},
                                           // a last line without a break gets one
                                           PreviewCase{u"a\r\nb", u"a\nb", u"a\r\nb\r\n"},
                                           // lone LF and CR are line breaks too
                                           PreviewCase{u"a\nb\rc\n", u"a\nb\nc",
                                                       u"a\r\nb\r\nc\r\n"},
                                           // empty lines, also the last one, are kept
                                           PreviewCase{u"a\r\n\r\n", u"a\n", u"a\r\n\r\n"},
                                           PreviewCase{u"\r\n", u"", u""},
                                           PreviewCase{u"\t#logic\u00A0x\r\n", u"\t#logic\u00A0x",
                                                       u"\t#logic\u00A0x\r\n"}));

TEST(PreviewTextTest, EveryBreakTheEditorHoldsEndsALine) {
  // U+2029 and U+2028 also end lines with CR LF, and the last line still gets a break.
  EXPECT_EQ(FileTextOf(u"a\u2029b\u2028c\r\nd\re"), u"a\r\nb\r\nc\r\nd\r\ne\r\n");
  // A single LF makes two empty lines, each saved with CR LF.
  EXPECT_EQ(FileTextOf(u"\n"), u"\r\n\r\n");
}

struct EncodingCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  TTextEncoding encoding;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

class TextFileTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextFileTest, SavesInTheEncodingFound) {
  const EncodingCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in.tvnx", c.bytes);
  const std::optional<TDecodedText> read = ReadTextFile(dir / "in.tvnx");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Encoding, c.encoding);
  // Each encoding decodes to the same sample text with CR LF line ends.
  EXPECT_EQ(read->Text, u"Zażółć\r\ngęślą jaźń\r\n");
  // Passing through the preview and back must not change the text, so the saved bytes equal the
  // original ones.
  const std::u16string fileText = FileTextOf(PreviewTextOf(read->Text));
  EXPECT_EQ(SaveTextFile(dir / "out.tvnx", fileText, read->Encoding), TTextSave::Saved);
  EXPECT_EQ(FileBytes(dir / "out.tvnx"), c.bytes);
}

// Builds UTF-16 file bytes: the byte order mark FE FF for big endian or FF FE for little endian,
// then each code unit in that byte order.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<std::uint8_t> bytes{bigEndian ? std::uint8_t{0xFE} : std::uint8_t{0xFF},
                                  bigEndian ? std::uint8_t{0xFF} : std::uint8_t{0xFE}};
  for (const char16_t c : text) {
    const auto hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c);
    bytes.push_back(bigEndian ? hi : lo);
    bytes.push_back(bigEndian ? lo : hi);
  }
  return bytes;
}

// The last argument names each instance after its case, so failures show the encoding.
INSTANTIATE_TEST_SUITE_P(
    Encodings, TextFileTest,
    ::testing::Values(EncodingCase{"Windows1250",
                                   {'Z',  'a', 0xBF, 0xF3, 0xB3, 0xE6, '\r', '\n', 'g',  0xEA,
                                    0x9C, 'l', 0xB9, ' ',  'j',  'a',  0x9F, 0xF1, '\r', '\n'},
                                   TTextEncoding::Ansi1250},
                      EncodingCase{
                          "Utf8Bom",
                          {0xEF, 0xBB, 0xBF, 'Z',  'a',  0xC5, 0xBC, 0xC3, 0xB3, 0xC5, 0x82,
                           0xC4, 0x87, '\r', '\n', 'g',  0xC4, 0x99, 0xC5, 0x9B, 'l',  0xC4,
                           0x85, ' ',  'j',  'a',  0xC5, 0xBA, 0xC5, 0x84, '\r', '\n'},
                          TTextEncoding::Utf8Bom},
                      EncodingCase{"Utf16Le", Utf16Bytes(u"Zażółć\r\ngęślą jaźń\r\n", false),
                                   TTextEncoding::Utf16LeBom},
                      EncodingCase{"Utf16Be", Utf16Bytes(u"Zażółć\r\ngęślą jaźń\r\n", true),
                                   TTextEncoding::Utf16BeBom}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

TEST(TextFileTest, WhatWindows1250CannotHoldGoesOutAsUtf8) {
  TempDir dir;
  const std::u16string text = u"text_01=Żółw \u2192 \u0416\r\n";
  // The arrow and the Cyrillic letter have no Windows-1250 code, so the save falls back to UTF-8
  // with BOM and reports that it did.
  EXPECT_EQ(SaveTextFile(dir / "out.tvnx", text, TTextEncoding::Ansi1250), TTextSave::SavedAsUtf8);
  const std::optional<TDecodedText> back = ReadTextFile(dir / "out.tvnx");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Encoding, TTextEncoding::Utf8Bom);
  // Reading back finds the BOM and returns the text unchanged.
  EXPECT_EQ(back->Text, text);
}

TEST(TextFileTest, UnreadableAndUnwritableFilesAreReported) {
  TempDir dir;
  // A missing file gives no text.
  EXPECT_FALSE(ReadTextFile(dir / "missing.tvnx"));
  fs::create_directories(dir / "a_directory");
  // A directory path, or a path inside a missing directory, cannot be written.
  EXPECT_EQ(SaveTextFile(dir / "a_directory", u"x\r\n", TTextEncoding::Ansi1250),
            TTextSave::NotWritten);
  EXPECT_EQ(SaveTextFile(dir / "no_such_dir/x.tvnx", u"x\r\n", TTextEncoding::Utf8Bom),
            TTextSave::NotWritten);
}

}  // namespace
}  // namespace trivane
