#pragma once

// The settings window against a simulated controller on loopback, with dialogs answered by the
// test: starting the controller with images, pressing a button and waiting for its chain to end
// while noting what the status line and progress bar showed on the way.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "link/frame.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "timer_chain.h"
#include "windows/qt_text.h"
#include "windows/windows_trivane_set.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_transfer.h"
#include "workflow/text_file_io.h"

namespace trivane::testing {

// Far above the longest chain here (a KVB read, about 3.5 s), far below the test time-out.
constexpr int kChainWaitMs = 30000;

inline std::vector<std::uint8_t> FileBytes(const QString& path) {
  std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A sample configuration of the coder's tests, as text with CR LF line ends.
inline std::u16string SampleText(const char* name) {
  const std::vector<std::uint8_t> bytes =
      FileBytes(QString::fromUtf8(TRIVANE_CODER_DATA_DIR) + QLatin1Char('/') + name);
  return NormalizeLineEnds(DecodeTextFile(bytes).Text);
}

inline QString SamplePath(const char* name) {
  return QString::fromUtf8(TRIVANE_CODER_DATA_DIR) + QLatin1Char('/') + name;
}

inline std::unique_ptr<TSettingsImages> ClearedImages() {
  auto images = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*images);
  return images;
}

template <class Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return {p, p + sizeof record};
}

template <class Record>
std::unique_ptr<Record> RecordOf(const std::vector<std::uint8_t>& bytes) {
  auto record = std::make_unique<Record>();
  EXPECT_EQ(bytes.size(), sizeof(Record));
  std::memcpy(record.get(), bytes.data(), std::min(bytes.size(), sizeof(Record)));
  return record;
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    ASSERT_TRUE(dir_.isValid());
  }

  void StartController(const std::string& realization) {
    sim::SimOptions options;
    options.port = 0;
    options.version = "V4.1.0";
    options.realization = realization;
    controller_ = std::make_unique<sim::SimController>(options);
    ASSERT_TRUE(controller_->Start());
    OpenWindow();
  }

  // Short time-outs unless told otherwise (an empty factory: the engine's own, 5 s each).
  void OpenWindow(TCommTask::TransportFactory transport = testing::QuickTimeouts()) {
    TToolContext context;
    context.Dialogs = &dialogs_;
    context.Transport = std::move(transport);
    context.Presets = TConnectionPresets{u"127.0.0.1", std::u16string(), u"1234"};
    const std::string port = std::to_string(controller_ ? controller_->Port() : 7);
    context.Presets.Port.assign(port.begin(), port.end());
    window_ = std::make_unique<TfmWindows_Trivane_Set>(context);
    window_->show();
  }

  // Codes `text` for the edition and puts the images into the simulator, as if a controller
  // had been configured with it. Gives the coded images.
  std::unique_ptr<TSettingsImages> PreloadController(TEdition edition, std::u16string_view text) {
    auto images = ClearedImages();
    EXPECT_TRUE(CodeSettings(*images, edition, text, TCodeMode::Fresh));
    if (edition == TEdition::KVA) {
      EXPECT_TRUE(controller_->SetKVAConfigImage(ImageBytes(images->TrivaneKVAConfig)));
      EXPECT_TRUE(controller_->SetKVATextImage(ImageBytes(images->TrivaneKVAText)));
    } else {
      EXPECT_TRUE(controller_->SetKVBConfigImage(ImageBytes(images->TrivaneKVBConfig)));
      EXPECT_TRUE(controller_->SetKVBVarsImage(ImageBytes(images->TrivaneKVBVars)));
    }
    return images;
  }

  std::vector<QTimer*> StepTimers() const {
    return {window_->Timer1, window_->Timer2, window_->Timer3, window_->Timer4,
            window_->Timer5, window_->Timer7, window_->Timer8, window_->Timer9};
  }

  bool AnyTimerActive() const { return ActiveTimers(StepTimers()) > 0; }

  // Presses the button and waits until the window's chain has ended, noting the status line
  // and the progress bar on the way.
  void Run(QPushButton* button) {
    seenInfo_.clear();
    seenProgress_.clear();
    ASSERT_TRUE(PressAndWaitForChain(button, StepTimers(), kChainWaitMs, [this] {
      NoteChange(seenInfo_, Info());
      NoteChange(seenProgress_, window_->ProgressBar1->value());
    }));
  }

  void Recognise() {
    Run(window_->Button8);
    ASSERT_NE(window_->ComboBox1->currentIndex(), -1) << Info().toStdString();
  }

  // Makes the controller unrecognisable and recognises it again: no target edition, while the
  // buttons that need one stay available.
  void LoseTargetEdition() {
    TTrivaneVersion identity = controller_->Identity();
    std::fill(std::begin(identity.Realization), std::end(identity.Realization), 0);
    std::copy_n("XYZ", 3, identity.Realization);
    controller_->SetIdentity(identity);
    Run(window_->Button8);
    ASSERT_EQ(window_->ComboBox1->currentIndex(), -1);
  }

  QString Info() const { return window_->SInfo->text(); }
  // What the preview holds, every character as it is (toPlainText would turn no-break spaces
  // into plain ones), lines separated by LF.
  QString Preview() const {
    QString text = window_->Memo2->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
  }
  QString PreviewOf(std::u16string_view fileText) const {
    return ToQString(PreviewTextOf(fileText));
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // Answers the next file dialog with `path`.
  void Choose(const QString& path) { dialogs_.FileAnswers.push_back(path); }

  // The controls as any finished workflow leaves them: everything usable, the edition buttons
  // only when an edition was ever recognised, the target edition never editable, no timer on.
  void ExpectIdle(bool editionButtons) const {
    for (const QWidget* w :
         {static_cast<QWidget*>(window_->Edit1), static_cast<QWidget*>(window_->Edit2),
          static_cast<QWidget*>(window_->Edit3), static_cast<QWidget*>(window_->CheckBox1),
          static_cast<QWidget*>(window_->Memo2), static_cast<QWidget*>(window_->Button1),
          static_cast<QWidget*>(window_->Button3), static_cast<QWidget*>(window_->Button6),
          static_cast<QWidget*>(window_->Button7), static_cast<QWidget*>(window_->Button8),
          static_cast<QWidget*>(window_->Button9), static_cast<QWidget*>(window_->Button10),
          static_cast<QWidget*>(window_->Button11)}) {
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    for (QPushButton* b : {window_->Button4, window_->Button5, window_->Button2}) {
      EXPECT_EQ(b->isEnabled(), editionButtons) << b->objectName().toStdString();
      EXPECT_EQ(TToolWindowBase::Tag(b), editionButtons ? 1 : 0);
    }
    EXPECT_FALSE(window_->ComboBox1->isEnabled());
    EXPECT_FALSE(AnyTimerActive());
  }

  // The chain's controls while it runs.
  void ExpectBusy() const {
    for (const QWidget* w :
         {static_cast<QWidget*>(window_->Edit1), static_cast<QWidget*>(window_->Edit3),
          static_cast<QWidget*>(window_->CheckBox1), static_cast<QWidget*>(window_->Memo2),
          static_cast<QWidget*>(window_->Button1), static_cast<QWidget*>(window_->Button2),
          static_cast<QWidget*>(window_->Button3), static_cast<QWidget*>(window_->Button9),
          static_cast<QWidget*>(window_->Button11)}) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  }

  ScriptedDialogs dialogs_;
  std::unique_ptr<sim::SimController> controller_;
  std::unique_ptr<TfmWindows_Trivane_Set> window_;
  QTemporaryDir dir_;
  QStringList seenInfo_;
  std::vector<int> seenProgress_;
};

// True when `expected` appear in `seen` in this order (others may come between).
inline bool SeenInOrder(const QStringList& seen,
                        std::initializer_list<std::u16string_view> expected) {
  qsizetype from = 0;
  for (const std::u16string_view text : expected) {
    from = seen.indexOf(ToQString(text), from);
    if (from < 0) return false;
    ++from;
  }
  return true;
}

}  // namespace trivane::testing
