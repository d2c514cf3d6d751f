// The user resources window against a simulated controller on loopback: the row labels and the
// list kept in "Res.txt", the warning of an assembly that cannot be made, and the uploads of
// both editions, the KVA one carrying the texts and the configuration across the flash save.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/frame.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "timer_chain.h"
#include "windows/qt_text.h"
#include "windows/windows_resources.h"
#include "workflow/flash_steps.h"
#include "workflow/resources_upload.h"
#include "workflow/settings_messages.h"
#include "workflow/status_messages.h"

namespace trivane::testing {
namespace {

// Far above the longest chain here (a KVA upload, about 25 s), below the test time-out.
constexpr int kChainWaitMs = 100000;
// Where the KVA space holds the configuration and the texts (pages 6 and 41).
constexpr std::size_t kConfigOffset = 0x600;
// Only the texts' offset is used on its own, to find the texts inside the buffer sent to the
// controller; the configuration's offset and size mark the span that is left out of the area
// comparison.
constexpr std::size_t kTextsOffset = 0x2900;

// Fills `size` bytes with start + k * step, keeping the low eight bits of each value, so
// Pattern(4, 7, 1) gives 1, 8, 15, 22 and longer runs wrap past 255; the different steps and
// starts keep the configuration and the texts apart.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned step, unsigned start) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(start + k * step);
  return bytes;
}

// Each test builds its own temporary work folder, scripted dialogs and flash images, and may start
// a simulated controller before opening the window; OpenWindow reads the port from that
// controller, so StartController must come first for the window to reach it.
class ResourcesWindowTest : public ::testing::Test {
 protected:
  // The offscreen application must exist before any widget is built, and a temporary folder that
  // failed to be made would leave WorkDir and MakeFile with no path, so the test stops there.
  void SetUp() override {
    OffscreenApp();
    ASSERT_TRUE(dir_.isValid());
  }

  // The realization string picks the edition the simulator reports, "KVAC" or "KVBC" in these
  // tests; a null controller ends the test at once.
  void StartController(const std::string& realization) {
    sim::SimOptions options;
    options.realization = realization;
    controller_ = StartSimulator(options);
    ASSERT_NE(controller_, nullptr);
  }

  // Without a controller the presets point at ClosedPort, so the window opens but cannot reach
  // anything.
  void OpenWindow() {
    TToolContext context;
    context.Dialogs = &dialogs_;
    context.Transport = QuickTimeouts();
    context.FlashImages = &flash_;
    context.WorkDir = WorkDir();
    // The port number holds only digits, so each char is copied unchanged into the UTF-16 preset.
    const std::string port = std::to_string(controller_ ? controller_->Port() : ClosedPort());
    context.Presets =
        TConnectionPresets{u"127.0.0.1", std::u16string(port.begin(), port.end()), u"1234"};
    // The window takes the work folder from the context, so its "Res.txt" list lives in the test's
    // temporary folder and is read again when a second window opens there.
    window_ = std::make_unique<TfmWindows_Resources>(context);
    window_->show();
  }

  std::filesystem::path WorkDir() const { return QFile::encodeName(dir_.path()).toStdString(); }

  // A file of `size` bytes in the test's folder, named as a file dialog gives it.
  QString MakeFile(const char* name, std::size_t size) const {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    // The contents are only 'x' bytes; the size alone matters, since the rows show it in kiB.
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary)
        << std::string(size, 'x');
    return path;
  }

  // These are the timers the window's chain runs on; the chain counts as ended when none of them
  // is active.
  std::vector<QTimer*> StepTimers() const {
    return {window_->Timer1, window_->Timer2, window_->Timer3,
            window_->Timer4, window_->Timer5, window_->Timer7};
  }
  bool AnyTimerActive() const { return ActiveTimers(StepTimers()) > 0; }

  // Presses the button and waits until the window's chain has ended, noting the status line
  // and the progress bar on the way.
  void Run(QPushButton* button) {
    // Cleared first so that each Run records only the messages and progress values of its own
    // chain.
    seenInfo_.clear();
    seenProgress_.clear();
    // The lambda runs on each poll while the chain is waited for, handing the current status text
    // and progress value to NoteChange.
    ASSERT_TRUE(PressAndWaitForChain(button, StepTimers(), kChainWaitMs, [this] {
      NoteChange(seenInfo_, Info());
      NoteChange(seenProgress_, window_->ProgressBar1->value());
    }));
  }

  // Button8 runs the edition check; a combo index of -1 afterwards means no edition was set, and
  // the status line is printed to say why.
  void Recognise() {
    Run(window_->Button8);
    ASSERT_NE(window_->ComboBox1->currentIndex(), -1) << Info().toStdString();
  }

  // After a chain the sampled controls must be usable again, the edition combo must stay disabled
  // and no step timer may still run.
  void ExpectIdle() const {
    for (const QWidget* w : {static_cast<const QWidget*>(window_->Edit1),
                             static_cast<const QWidget*>(window_->Button8),
                             static_cast<const QWidget*>(window_->Button1),
                             static_cast<const QWidget*>(window_->HtmlRows[0].Open),
                             static_cast<const QWidget*>(window_->GifRows[7].Delete)}) {
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_FALSE(window_->ComboBox1->isEnabled());
    EXPECT_FALSE(AnyTimerActive());
  }

  // Counts only the warnings saying the program's resources cannot be assembled; other messages do
  // not change the count.
  std::size_t Warnings() const {
    return static_cast<std::size_t>(
        std::count_if(dialogs_.Messages.begin(), dialogs_.Messages.end(), [](const auto& m) {
          return m.Kind == TMessageKind::Warning && m.Text == ToQString(kMsgNoProgramResources);
        }));
  }

  QString Info() const { return window_->SInfo->text(); }

  // Built from the embedded resources; its Buf_DB is the assembled area that the upload tests
  // compare with the controller's flash.
  TFlashImages flash_{EmbeddedResources()};
  ScriptedDialogs dialogs_;
  std::unique_ptr<sim::SimController> controller_;
  std::unique_ptr<TfmWindows_Resources> window_;
  QTemporaryDir dir_;
  // The status texts seen during the last Run, in the order NoteChange kept them.
  QStringList seenInfo_;
  std::vector<int> seenProgress_;
};

// Each expected text must be found after the one matched before it; for seen {A, B, A, C}, {A, C}
// matches at 0 then 3, while {C, B} finds C at 3 and no B from 4 on, so it fails; an empty list
// always matches.
bool SeenInOrder(const QStringList& seen, std::initializer_list<std::u16string_view> expected) {
  qsizetype from = 0;
  for (const std::u16string_view text : expected) {
    from = seen.indexOf(ToQString(text), from);
    if (from < 0) return false;
    ++from;
  }
  return true;
}

// No controller here, so the window has no target edition and Button1 stays disabled.
TEST_F(ResourcesWindowTest, ChoicesWarnBeforeRecognitionAndSurviveCloseAndReopen) {
  OpenWindow();
  for (const auto& row : window_->HtmlRows) EXPECT_EQ(row.Info->text(), "-");
  EXPECT_EQ(window_->Label37->text(), "-");
  EXPECT_FALSE(window_->Button1->isEnabled());

  const QString page = MakeFile("a-very-long-page-name.html", 500);
  const QString graphic = MakeFile("two.gif", 2048);
  dialogs_.FileAnswers.push_back(page);
  QTest::mouseClick(window_->HtmlRows[0].Open, Qt::LeftButton);
  // No target edition to assemble for: warned, but the name is kept.
  EXPECT_EQ(Warnings(), 1u);
  // 500 bytes show as 1kBi, so sizes round up to whole kiB, and the long name is cut and ends with
  // "...".
  EXPECT_EQ(window_->HtmlRows[0].Info->text(), "1kBi a-very-long...");
  EXPECT_EQ(window_->Label37->text(), "-");
  dialogs_.FileAnswers.push_back(graphic);
  QTest::mouseClick(window_->GifRows[7].Open, Qt::LeftButton);
  // 2048 bytes give exactly 2kBi, while 2049 bytes give 3kBi in the KVA test.
  EXPECT_EQ(window_->GifRows[7].Info->text(), "2kBi two.gif");
  // Every dialog records its filter, so the two Open clicks give one HTML and one GIF entry.
  EXPECT_EQ(dialogs_.Filters, (QStringList{"Strona html|*.html", "Obrazki gif|*.gif"}));
  // A cancelled dialog changes nothing.
  QTest::mouseClick(window_->HtmlRows[1].Open, Qt::LeftButton);
  // The answer queue is empty, so the dialog returns an empty path, which the row treats as
  // cancelled.
  EXPECT_EQ(window_->HtmlRows[1].Info->text(), "-");
  EXPECT_TRUE(window_->ResCfg.U_Cgi[1].empty());

  // The window is destroyed before the new one opens, so the second window reads its choices only
  // from the list saved in the work folder.
  window_->close();
  window_.reset();
  OpenWindow();
  EXPECT_EQ(window_->ResCfg.U_Cgi[0], page.toStdU16String());
  EXPECT_EQ(window_->ResCfg.S_Gif[7], graphic.toStdU16String());
  EXPECT_EQ(window_->HtmlRows[0].Info->text(), "1kBi a-very-long...");
  EXPECT_EQ(window_->GifRows[7].Info->text(), "2kBi two.gif");

  // Delete clears both the path in ResCfg and the label.
  QTest::mouseClick(window_->HtmlRows[0].Delete, Qt::LeftButton);
  EXPECT_TRUE(window_->ResCfg.U_Cgi[0].empty());
  EXPECT_EQ(window_->HtmlRows[0].Info->text(), "-");
}

TEST_F(ResourcesWindowTest, MissingUserFileFailsEveryAssemblyUntilItsRowIsCleared) {
  TResCfg list;
  // The path points into the test folder but no file is ever made there.
  list.U_Cgi[2] = dir_.filePath(QStringLiteral("gone.html")).toStdU16String();
  ASSERT_TRUE(ResCfg_Save(list, ResListPath(WorkDir())));
  StartController("KVAC");
  OpenWindow();
  // A file that cannot be found shows "-", yet its path stays in the list.
  EXPECT_EQ(window_->HtmlRows[2].Info->text(), "-");
  EXPECT_EQ(window_->ResCfg.U_Cgi[2], list.U_Cgi[2]);

  // Recognition gives an edition, so the window tries to assemble; the missing file makes it warn
  // once and leaves the size label at "-".
  Recognise();
  EXPECT_EQ(window_->ComboBox1->currentText(), "KVA");
  EXPECT_EQ(Warnings(), 1u);
  EXPECT_EQ(window_->Label37->text(), "-");

  // The upload stops before any page is written to the controller.
  Run(window_->Button1);
  EXPECT_EQ(Info(), ToQString(kMsgNoProgramResources));
  EXPECT_EQ(controller_->RequestCount(Code(Cmd::PageWrite)), 0u);
  ExpectIdle();

  // With the row cleared the assembly succeeds: no new warning, and the size label shows kiB.
  QTest::mouseClick(window_->HtmlRows[2].Delete, Qt::LeftButton);
  EXPECT_EQ(Warnings(), 1u);
  EXPECT_TRUE(window_->Label37->text().endsWith("kBi")) << window_->Label37->text().toStdString();
}

TEST_F(ResourcesWindowTest, KvaUploadCarriesTheTextsAndKeepsTheConfiguration) {
  StartController("KVAC");
  // Different steps and starts give the configuration and the texts different bytes, so a swap
  // between them would fail the checks below.
  const std::vector<std::uint8_t> config = Pattern(kKVAConfigSize, 7, 1);
  const std::vector<std::uint8_t> texts = Pattern(kKVATextSize, 13, 5);
  ASSERT_TRUE(controller_->SetKVAConfigImage(config));
  ASSERT_TRUE(controller_->SetKVATextImage(texts));
  OpenWindow();
  Recognise();
  // 2049 bytes, one over 2 kiB, so the row shows 3kBi.
  const QString graphic = MakeFile("three.gif", 2049);
  dialogs_.FileAnswers.push_back(graphic);
  QTest::mouseClick(window_->GifRows[0].Open, Qt::LeftButton);
  EXPECT_EQ(window_->GifRows[0].Info->text(), "3kBi three.gif");
  // With the edition known, choosing a file no longer warns.
  EXPECT_EQ(Warnings(), 0u);

  Run(window_->Button1);
  EXPECT_EQ(Info(), ToQString(kMsgResourcesLoaded));
  // The status line as the polls left it; every message in order is the shell test's to check.
  EXPECT_TRUE(SeenInOrder(seenInfo_, {kMsgReadingConfig, kMsgReadingTexts, kMsgLoadingResources,
                                      kMsgRestoringConfig, kMsgResourcesLoaded}))
      << seenInfo_.join(QLatin1Char('|')).toStdString();
  // A KVA upload uses its own progress maximum, which includes the reads and the write-back around
  // the flash save.
  EXPECT_EQ(window_->ProgressBar1->maximum(), TUploadProgress::kKvaMaximum);
  EXPECT_EQ(window_->ProgressBar1->value(), TUploadProgress::kKvaMaximum);
  // The progress bar only moves forward across the polls.
  EXPECT_TRUE(std::is_sorted(seenProgress_.begin(), seenProgress_.end()));
  ExpectIdle();

  // The controller serves the area's item 4 as its texts: the texts read went back unchanged,
  // and the configuration that item 0 wiped was written back.
  EXPECT_EQ(controller_->KVATextImage(), texts);
  // The configuration ends as it was seeded, which checks the write-back after the flash save.
  EXPECT_EQ(controller_->KVAConfigImage(), config);
  const std::vector<std::uint8_t> area = controller_->FlashArea();
  const auto sent = flash_.Buf_DB();
  ASSERT_EQ(area.size(), sent.size());
  // Outside the configuration's span the controller's area must equal the sent buffer byte for
  // byte: first the part before it.
  EXPECT_TRUE(std::equal(area.begin(), area.begin() + kConfigOffset, sent.begin()));
  // Then the part after it, to the end of the area.
  EXPECT_TRUE(std::equal(area.begin() + kConfigOffset + kKVAConfigSize, area.end(),
                         sent.begin() + kConfigOffset + kKVAConfigSize));
  // The texts read from the controller were placed at their offset in the sent buffer.
  EXPECT_TRUE(std::equal(texts.begin(), texts.end(), sent.begin() + kTextsOffset));

  // The list was saved with the upload's assembly.
  TResCfg saved;
  // A fresh TResCfg loaded from the work folder shows what the upload saved.
  ResCfg_Load(saved, ResListPath(WorkDir()));
  EXPECT_EQ(saved.S_Gif[0], graphic.toStdU16String());
}

TEST_F(ResourcesWindowTest, KvbUploadSendsTheBuiltInArea) {
  StartController("KVBC");
  OpenWindow();
  Recognise();
  // The KVB edition needs no user files: its built-in area is assembled right after recognition,
  // so the size label already ends in kiB.
  EXPECT_EQ(window_->ComboBox1->currentText(), "KVB");
  EXPECT_TRUE(window_->Label37->text().endsWith("kBi"));

  Run(window_->Button1);
  EXPECT_EQ(Info(), ToQString(kMsgResourcesLoaded));
  EXPECT_TRUE(SeenInOrder(seenInfo_, {kMsgLoadingResources, kMsgResourcesLoaded}));
  EXPECT_EQ(window_->ProgressBar1->maximum(), TUploadProgress::kKvbMaximum);
  EXPECT_EQ(window_->ProgressBar1->value(), TUploadProgress::kKvbMaximum);
  // A KVB upload reads nothing from the controller: no texts and no configuration.
  EXPECT_EQ(controller_->RequestCount(Code(Cmd::PageRead)), 0u);
  const std::vector<std::uint8_t> area = controller_->FlashArea();
  const auto sent = flash_.Buf_DB();
  // The whole area equals the sent buffer, lengths included.
  EXPECT_TRUE(std::equal(area.begin(), area.end(), sent.begin(), sent.end()));
  ExpectIdle();
}

TEST_F(ResourcesWindowTest, ConfigurationNotWrittenBackIsKeptInANamedFile) {
  StartController("KVAC");
  const std::vector<std::uint8_t> config = Pattern(kKVAConfigSize, 3, 9);
  ASSERT_TRUE(controller_->SetKVAConfigImage(config));
  // The configuration's write ends with the finish command, which the flash save never sends.
  controller_->SetFault(Code(Cmd::SettFinish), sim::FaultMode::Refuse);
  OpenWindow();
  Recognise();

  Run(window_->Button1);
  // The status line is the write error, the not-restored message and then the kept file's path in
  // quotes.
  const QString prefix = ToQString(kMsgWriteError) + QLatin1Char(' ') +
                         ToQString(kMsgConfigNotRestored) + QStringLiteral(" \"");
  ASSERT_TRUE(Info().startsWith(prefix)) << Info().toStdString();
  ExpectIdle();
  // The path runs from just after the prefix's opening quote and leaves off the last two
  // characters of the status line.
  const QString file = Info().mid(prefix.size()).chopped(2);
  EXPECT_TRUE(file.endsWith(".tvc")) << file.toStdString();
  // The kept file is placed in a "backup" folder under the work folder.
  EXPECT_TRUE(file.startsWith(dir_.filePath(QStringLiteral("backup")))) << file.toStdString();
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray bytes = kept.readAll();
  // The kept file holds exactly the configuration read before the flash save.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), config);
}

TEST_F(ResourcesWindowTest, ClosingDuringTheFlashSaveKeepsTheConfigurationInAFile) {
  StartController("KVAC");
  const std::vector<std::uint8_t> config = Pattern(kKVAConfigSize, 17, 2);
  ASSERT_TRUE(controller_->SetKVAConfigImage(config));
  OpenWindow();
  Recognise();
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  // Timer2 being active is taken as the flash save being under way.
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Timer2->isActive(); }, kChainWaitMs));
  // Closing the window mid-chain must stop every step timer and still keep the configuration that
  // was read.
  window_->close();
  EXPECT_FALSE(AnyTimerActive());
  const QStringList kept =
      QDir(dir_.filePath(QStringLiteral("backup"))).entryList({QStringLiteral("*.tvc")});
  // Exactly one .tvc file is written to the backup folder.
  ASSERT_EQ(kept.size(), 1);
  QFile file(dir_.filePath(QStringLiteral("backup/")) + kept.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), config);
}

}  // namespace
}  // namespace trivane::testing
