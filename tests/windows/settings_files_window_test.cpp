// The settings window's file work: loading, appending and saving text configurations in their
// encodings, importing binary backups, clearing, and what the controls show afterwards.

#include "settings_window_fixture.h"

#include <algorithm>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

#include "config/coder_errors.h"
#include "config/decoder.h"
#include "workflow/settings_messages.h"

namespace trivane {
namespace {

using testing::BytesOf;
using testing::ClearedImages;
using testing::FileBytes;
using testing::RecordOf;
using testing::SamplePath;
using testing::SampleText;
using testing::WriteBytes;

// Every test here starts a KVA simulator, but the edition is only known after a test calls
// Recognise.
class SettingsFiles : public testing::SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    StartController("KVAC");
  }

  void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Choose is called before the press so that the file dialog the button opens already has its
  // answer.
  void Load(QPushButton* button, const QString& path) {
    Choose(path);
    Press(button);
  }

  // Writes `text` as a file and gives its path.
  QString TextFile(const char* name, std::u16string_view text) {
    // Test texts are always written as UTF-8 with a byte-order mark.
    const QString path = Path(name);
    WriteBytes(path, *EncodeTextFile(text, TTextEncoding::Utf8Bom));
    return path;
  }
};

TEST_F(SettingsFiles, FirstShowClearsTheImages) {
  // Opening the window leaves the images equal to a freshly cleared set, and the preview empty.
  EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*ClearedImages()));
  EXPECT_TRUE(Preview().isEmpty());
}

TEST_F(SettingsFiles, LoadCodesTheFileForTheTargetEdition) {
  Recognise();
  // Button4 loads a text configuration and codes it for the recognised edition.
  Load(window_->Button4, SamplePath("kva_sample.tvnx"));
  EXPECT_EQ(dialogs_.Filters.back(), QStringLiteral("Ustawienia tekstowe|*.tvnx"));
  // Differs in case from the read workflow's "Konfiguracja OK.".
  EXPECT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  const std::u16string text = SampleText("kva_sample.tvnx");
  EXPECT_EQ(Preview(), PreviewOf(text));
  EXPECT_EQ(window_->Settings, text);
  // The expected images come from coding the same text fresh onto cleared images, so the window
  // must code exactly once, in Fresh mode.
  auto expected = ClearedImages();
  ASSERT_TRUE(CodeSettings(*expected, TEdition::KVA, text, TCodeMode::Fresh));
  EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*expected));
  ExpectIdle(true);
}

TEST_F(SettingsFiles, AppendCodesOnTopAndShowsOnlyTheAppendedFile) {
  Recognise();
  const std::u16string base = u"#logic\r\n\tBUF*8-1(I \"d01\")[O \"d02\"]\r\n";
  const std::u16string more =
      u"#logic\r\n\tM00:BUF*8-1(I \"d02\")[O \"d03\"]\r\n#text\r\n\ttext_05=x\r\n";
  Load(window_->Button4, TextFile("base.tvnx", base));
  ASSERT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  // Button5 appends: it codes on top of what is already coded.
  Load(window_->Button5, TextFile("more.tvnx", more));
  EXPECT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  // Preview and Settings hold only the appended text, while the images hold both, the base coded
  // fresh and the appended text coded on top.
  EXPECT_EQ(Preview(), PreviewOf(more));
  EXPECT_EQ(window_->Settings, more);
  auto expected = ClearedImages();
  ASSERT_TRUE(CodeSettings(*expected, TEdition::KVA, base, TCodeMode::Fresh));
  ASSERT_TRUE(CodeSettings(*expected, TEdition::KVA, more, TCodeMode::Append));
  EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*expected));
  ExpectIdle(true);
}

TEST_F(SettingsFiles, AFileThatDoesNotCodeShowsTheCodersMessageAndStays) {
  Recognise();
  const std::u16string text = u"#dcircuit\r\n\tdcirc_05=\"x\" 'NAND'\r\n\tjunk\r\n";
  Load(window_->Button4, TextFile("bad.tvnx", text));
  auto scratch = ClearedImages();
  // Coding the same text outside the window fails too, and CodeLastError then gives the message
  // the window must show.
  ASSERT_FALSE(CodeSettings(*scratch, TEdition::KVA, text, TCodeMode::Fresh));
  const QString message = ToQString(CodeLastError());
  EXPECT_TRUE(message.startsWith(QStringLiteral("Błąd konfiguracji:"))) << message.toStdString();
  EXPECT_EQ(Info(), message);
  EXPECT_EQ(Preview(), PreviewOf(text));
  // The failing line (the third: the unused circuit's logic is not looked at) is where the
  // preview stands, marked.
  const QList<QTextEdit::ExtraSelection> marks = window_->Memo2->extraSelections();
  ASSERT_EQ(marks.size(), 1);
  // Block 2 counts from zero, so the marked line is the third, "\tjunk".
  EXPECT_EQ(marks[0].cursor.block().blockNumber(), 2);
  EXPECT_EQ(window_->Memo2->textCursor().blockNumber(), 2);
  // The coder's message quotes the failing line's trimmed text.
  EXPECT_TRUE(message.contains(marks[0].cursor.block().text().trimmed()));
  // The whole message shows: wrapped within the status group, all of it in the tooltip.
  QApplication::processEvents();
  const QLabel* info = window_->SInfo;
  EXPECT_EQ(info->toolTip(), message);
  // The label is at least as tall as its text needs at its width, and taller than one line of its
  // font.
  EXPECT_GE(info->height(), info->heightForWidth(info->width()));
  EXPECT_GT(info->height(), info->fontMetrics().height());
  // The label's rectangle in window coordinates must lie wholly inside the window.
  const QRect shown(info->mapTo(window_.get(), QPoint(0, 0)), info->size());
  EXPECT_TRUE(window_->rect().contains(shown));
  // And a screenshot shows it wrapped: the text's dark pixels span more than one line, where an
  // unwrapped label shows one line cut at the group's edge.
  const QImage shot = window_->grab().toImage();
  // Top starts at the bottom edge and bottom at the top edge, so with no dark pixel the span is
  // negative and the check fails.
  int top = shown.bottom();
  int bottom = shown.top();
  for (int y = shown.top(); y <= shown.bottom(); ++y) {
    for (int x = shown.left(); x <= shown.right(); ++x) {
      // Pixels with a gray value of 100 or more count as background; only darker ones are taken as
      // text.
      if (qGray(shot.pixel(x, y)) >= 100) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // A span taller than one line spacing means the text shows on at least two lines.
  EXPECT_GT(bottom - top, info->fontMetrics().lineSpacing());
  ExpectIdle(true);
  // A file that codes clears the mark.
  Load(window_->Button4, SamplePath("kva_sample.tvnx"));
  // Loading a file that codes removes the mark from the preview.
  EXPECT_TRUE(window_->Memo2->extraSelections().isEmpty());
}

TEST_F(SettingsFiles, AFileThatCannotBeReadSaysSo) {
  Recognise();
  const QString missing = Path("nie ma.tvnx");
  // Load and Append give the same message for a file that cannot be opened; the path is quoted in
  // it.
  for (QPushButton* button : {window_->Button4, window_->Button5}) {
    Load(button, missing);
    EXPECT_EQ(Info(),
              QStringLiteral("Błąd: brak dostępu do pliku \"") + missing + QStringLiteral("\"."));
  }
  EXPECT_TRUE(Preview().isEmpty());
}

// After an imported backup the renumbering tables describe nothing in it: appending on top would
// hand out circuits the backup uses, so it waits for a text that codes.
TEST_F(SettingsFiles, AppendingOntoAnImportedBackupIsRefused) {
  // The sample's coded configuration, saved as a .tvc, is imported through Button6.
  Recognise();
  auto sample = ClearedImages();
  ASSERT_TRUE(
      CodeSettings(*sample, TEdition::KVA, SampleText("kva_sample.tvnx"), TCodeMode::Fresh));
  const QString tvc = Path("a.tvc");
  WriteBytes(tvc, BytesOf(sample->TrivaneKVAConfig));
  Load(window_->Button6, tvc);
  const QString more = TextFile("more.tvnx", u"#logic\r\n\tBUF*8-1(I \"d01\")[O \"d02\"]\r\n");
  // The images as they stand after the import; the refused append must leave them unchanged.
  const std::vector<std::uint8_t> before = BytesOf(*window_->Images);
  Load(window_->Button5, more);
  EXPECT_EQ(Info(), ToQString(kMsgAppendNeedsCoding));
  EXPECT_EQ(BytesOf(*window_->Images), before);
  // A fresh load of a text that codes makes appending possible again.
  Load(window_->Button4, SamplePath("kva_sample.tvnx"));
  Load(window_->Button5, more);
  EXPECT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
}

TEST_F(SettingsFiles, LoadWithoutTargetEditionShowsTheFileButCodesNothing) {
  Recognise();
  // LoseTargetEdition is run after recognition, so this test works with no target edition.
  LoseTargetEdition();
  const std::vector<std::uint8_t> before = BytesOf(*window_->Images);
  Load(window_->Button4, SamplePath("kva_sample.tvnx"));
  EXPECT_EQ(Info(), QStringLiteral("Błąd: nie rozpoznano typu Trivane-a."));
  EXPECT_EQ(Preview(), PreviewOf(SampleText("kva_sample.tvnx")));
  // Without an edition nothing is coded, so the images keep their bytes while the preview shows
  // the file.
  EXPECT_EQ(BytesOf(*window_->Images), before);
  ExpectIdle(true);
}

TEST_F(SettingsFiles, CancelledDialogsChangeNothing) {
  Recognise();
  // Non-empty preview text, so Button3 opens its save dialog as well.
  window_->Memo2->setPlainText(QStringLiteral("#text\n\ttext_01=a"));
  const QString info = Info();
  const std::vector<std::uint8_t> images = BytesOf(*window_->Images);
  // Each of these five buttons opens a file dialog, and each dialog is cancelled because no answer
  // is queued.
  for (QPushButton* b :
       {window_->Button3, window_->Button4, window_->Button5, window_->Button6, window_->Button7}) {
    Press(b);
    EXPECT_EQ(Info(), info) << b->objectName().toStdString();
  }
  // One filter per button shows that every dialog was opened.
  EXPECT_EQ(dialogs_.Filters.size(), 5);
  EXPECT_EQ(Preview(), QStringLiteral("#text\n\ttext_01=a"));
  EXPECT_EQ(BytesOf(*window_->Images), images);
  EXPECT_TRUE(dialogs_.Messages.empty());
  // Nothing was written to the test folder.
  EXPECT_TRUE(QDir(Path("")).isEmpty());
}

// One backup import: the button used, the file's length, the state of CheckBox1, which is also
// handed to the decoder, and whether the import should accept the file.
struct BackupCase {
  const char* name;
  QPushButton* TfmWindows_Trivane_Set::*button;
  std::size_t size;
  bool noEmpty;
  bool taken;
};

// Gives gtest the case's name to print in place of its raw bytes.
void PrintTo(const BackupCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsBackup : public SettingsFiles, public ::testing::WithParamInterface<BackupCase> {};

// Right after opening: a texts image decodes with the cleared settings image, a settings image
// with the cleared texts image.
TEST_P(SettingsBackup, ImportsOnlyTheExactSizeAndDecodesBothKVAImages) {
  const BackupCase& c = GetParam();
  // Button6 imports settings (.tvc); the other cases use Button7, which imports texts (.tvt).
  const bool settings = c.button == &TfmWindows_Trivane_Set::Button6;
  // The file starts as zeros of the size under test.
  std::vector<std::uint8_t> file(c.size, 0);
  if (settings) {
    // Settings from a coded configuration, cut or padded to the size under test.
    auto coded = ClearedImages();
    ASSERT_TRUE(
        CodeSettings(*coded, TEdition::KVA, SampleText("kva_sample.tvnx"), TCodeMode::Fresh));
    const std::vector<std::uint8_t> image = BytesOf(coded->TrivaneKVAConfig);
    // At most the coded image's length is copied; if the file is longer, the rest stays zero.
    std::copy_n(image.begin(), std::min(image.size(), file.size()), file.begin());
  } else {
    // Up to four 256-byte slots each get "Tekst" and a digit from '0' on; a slot goes in only if
    // it fits whole, so 32767 bytes still hold all four (1024 bytes).
    for (std::size_t v = 0; v < 4 && (v + 1) * 256 <= file.size(); ++v) {
      std::copy_n("Tekst", 5, file.begin() + static_cast<std::ptrdiff_t>(v * 256));
      file[v * 256 + 5] = static_cast<std::uint8_t>('0' + v);
    }
  }
  // Both kinds are written under the same name; only the button decides how the file is read.
  WriteBytes(Path("backup"), file);
  window_->CheckBox1->setChecked(c.noEmpty);
  window_->Memo2->setPlainText(QStringLiteral("kept"));
  // A copy of the images before the import, used as the unchanged half in decoding and as the
  // reference after a refusal.
  const auto before = std::make_unique<TSettingsImages>(*window_->Images);

  // The member pointer picks the button from this test's window.
  Load(window_.get()->*c.button, Path("backup"));

  EXPECT_EQ(dialogs_.Filters.back(), settings ? QStringLiteral("Ustawienia trivane-a|*.tvc")
                                              : QStringLiteral("Teksty trivane-a|*.tvt"));
  // A file of the wrong size gives the size error and leaves the images and preview unchanged.
  if (!c.taken) {
    EXPECT_EQ(Info(), QStringLiteral("Błąd: niewłaściwy rozmiar pliku."));
    EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*before));
    EXPECT_EQ(Preview(), QStringLiteral("kept"));
    return;
  }
  // The imported image must equal the file byte for byte.
  const std::vector<std::uint8_t>& image = settings ? BytesOf(window_->Images->TrivaneKVAConfig)
                                                    : BytesOf(window_->Images->TrivaneKVAText);
  EXPECT_EQ(image, file);
  // Only one image comes from the file; the other is the cleared one from before the import, and
  // the result must equal what the window now shows.
  const std::u16string decoded = DecodeKVATrivane(
      u"V4.0.1", u'C', settings ? *RecordOf<TTrivaneKVAConfig>(file) : before->TrivaneKVAConfig,
      settings ? before->TrivaneKVAText : *RecordOf<TTrivaneKVAText>(file), c.noEmpty);
  EXPECT_EQ(window_->Settings, decoded);
  EXPECT_EQ(Preview(), PreviewOf(decoded));
  // No check runs and the target edition stays as it was.
  EXPECT_EQ(window_->ComboBox1->currentIndex(), -1);
  // Importing a KVA image leaves the KVB configuration untouched.
  EXPECT_EQ(BytesOf(window_->Images->TrivaneKVBConfig), BytesOf(before->TrivaneKVBConfig));
  ExpectIdle(false);
}

// Among these cases, 8192 bytes are accepted for settings and 32768 for texts, while one byte
// short or over is refused.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsBackup,
    ::testing::Values(
        BackupCase{"Tvc8192", &TfmWindows_Trivane_Set::Button6, 8192, true, true},
        BackupCase{"Tvc8192AllResources", &TfmWindows_Trivane_Set::Button6, 8192, false, true},
        BackupCase{"Tvc8191", &TfmWindows_Trivane_Set::Button6, 8191, true, false},
        BackupCase{"Tvc8193", &TfmWindows_Trivane_Set::Button6, 8193, true, false},
        BackupCase{"TvtRightAfterOpening", &TfmWindows_Trivane_Set::Button7, 32768, true, true},
        BackupCase{"Tvt32767", &TfmWindows_Trivane_Set::Button7, 32767, true, false}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return info.param.name; });

TEST_F(SettingsFiles, ABackupThatCannotBeOpenedDoesNothing) {
  window_->Memo2->setPlainText(QStringLiteral("kept"));
  const QString info = Info();
  // No file is written, so the import cannot open it.
  Load(window_->Button6, Path("missing.tvc"));
  // Unlike a text file, a backup that cannot be opened leaves the status line unchanged.
  EXPECT_EQ(Info(), info);
  EXPECT_EQ(Preview(), QStringLiteral("kept"));
  // The images are still the cleared set from opening.
  EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*ClearedImages()));
}

TEST_F(SettingsFiles, SaveWithAnEmptyPreviewDoesNothing) {
  Choose(Path("never.tvnx"));
  Press(window_->Button3);
  // An empty preview opens no save dialog, so no filter is recorded and the queued answer stays
  // unused.
  EXPECT_TRUE(dialogs_.Filters.isEmpty());
  EXPECT_EQ(dialogs_.FileAnswers.size(), 1u);
  EXPECT_FALSE(QFile::exists(Path("never.tvnx")));
}

struct EncodingCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsEncoding : public SettingsFiles,
                         public ::testing::WithParamInterface<EncodingCase> {};

// Loaded and saved again, a file keeps every byte: its encoding, its byte-order mark, its
// Polish letters, its no-break spaces and its line ends.
TEST_P(SettingsEncoding, FileRoundTripsThroughLoadAndSave) {
  Recognise();
  WriteBytes(Path("in.tvnx"), GetParam().bytes);
  // Loading must succeed and keep the letters before the saved copy is compared.
  Load(window_->Button4, Path("in.tvnx"));
  ASSERT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  EXPECT_TRUE(Preview().contains(QStringLiteral("gęślą jaźń")));
  // Button3 saves the preview to the queued path.
  Load(window_->Button3, Path("out.tvnx"));
  EXPECT_EQ(dialogs_.Filters.back(), QStringLiteral("Ustawienia tekstowe|*.tvnx"));
  // The saved file must match the loaded one byte for byte, mark and line ends included.
  EXPECT_EQ(FileBytes(Path("out.tvnx")), GetParam().bytes);
}

// Dereferences the encoder's result directly; the texts used here are all ones it encodes.
std::vector<std::uint8_t> Encoded(std::u16string_view text, TTextEncoding encoding) {
  return *EncodeTextFile(text, encoding);
}

// A line before the first section is not coded, so the letters can be anything.
constexpr std::u16string_view kPolish =
    u"Hala A \u2013 zażółć\u00A0gęślą jaźń\r\n#text\r\n\ttext_01=Dzie\\F1 dobry\r\n";

// The same text in each of the four encodings, each loaded and saved again.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsEncoding,
    ::testing::Values(EncodingCase{"Windows1250", Encoded(kPolish, TTextEncoding::Ansi1250)},
                      EncodingCase{"Utf8Bom", Encoded(kPolish, TTextEncoding::Utf8Bom)},
                      EncodingCase{"Utf16Le", Encoded(kPolish, TTextEncoding::Utf16LeBom)},
                      EncodingCase{"Utf16Be", Encoded(kPolish, TTextEncoding::Utf16BeBom)}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

TEST_F(SettingsFiles, BeforeAnyFileIsReadSavesAreWindows1250WithoutMark) {
  // Typed by the operator: the preview is an editor.
  window_->Memo2->setFocus();
  // Keys are typed into the preview, so no file has been read and no encoding has been taken from
  // one.
  QTest::keyClicks(window_->Memo2, QStringLiteral("#text"));
  QTest::keyClick(window_->Memo2, Qt::Key_Return);
  QTest::keyClick(window_->Memo2, Qt::Key_Tab);
  QTest::keyClicks(window_->Memo2, QStringLiteral("text_01="));
  // Key events carry ASCII only here; the letters come as an input method would put them.
  window_->Memo2->insertPlainText(QStringLiteral("Łódź"));
  // The preview holds LF line ends and no final line end.
  ASSERT_EQ(Preview(), QStringLiteral("#text\n\ttext_01=Łódź"));
  Load(window_->Button3, Path("typed.tvnx"));
  // The save adds CRLF line ends and a final one, and writes Windows-1250 with no byte-order mark.
  EXPECT_EQ(FileBytes(Path("typed.tvnx")),
            Encoded(u"#text\r\n\ttext_01=Łódź\r\n", TTextEncoding::Ansi1250));
}

TEST_F(SettingsFiles, WhatWindows1250CannotHoldIsSavedAsUtf8AndSaid) {
  // Ж and the arrow have no place in Windows-1250, while ż does.
  window_->Memo2->setPlainText(QStringLiteral("\ttext_01=Ж \u2192 ż"));
  Load(window_->Button3, Path("wide.tvnx"));
  // The window says why it switched to UTF-8 with a byte-order mark.
  EXPECT_EQ(Info(),
            QStringLiteral(
                "Zapisano w UTF-8 (z BOM): tekst ma znaki spoza strony kodowej Windows-1250."));
  EXPECT_EQ(FileBytes(Path("wide.tvnx")),
            Encoded(u"\ttext_01=Ж \u2192 ż\r\n", TTextEncoding::Utf8Bom));
}

TEST_F(SettingsFiles, ClearEmptiesPreviewAndImagesButKeepsTheRest) {
  Recognise();
  Load(window_->Button4, SamplePath("kva_sample.tvnx"));
  ASSERT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  // Button9 clears the preview and the images.
  Press(window_->Button9);
  EXPECT_TRUE(Preview().isEmpty());
  EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*ClearedImages()));
  // The loaded text, the edition and the status line stay as they were after the load.
  EXPECT_EQ(window_->Settings, SampleText("kva_sample.tvnx"));
  EXPECT_EQ(window_->ComboBox1->currentText(), QStringLiteral("KVA"));
  EXPECT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));
  ExpectIdle(true);
}

}  // namespace
}  // namespace trivane
