/*
 * Implements reading, writing and comparing a controller's configuration text over the network,
 * each as a Job subclass that RunOnEachController creates for every controller. A job queues its
 * steps in its constructor: AddFlow steps run a workflow on the connection, AddLocal steps do
 * local work, and their callbacks return kGoOn or an exit code. ReadConfigJob writes the decoded
 * settings to a file. WriteConfigJob codes the text, may back up, then writes and may verify.
 * DiffJob prints a unified diff of the two texts after normalising them. The Run functions read
 * the input file once, before any controller is contacted.
 */
#include "cli/transfer_commands.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/config_files.h"
#include "cli/job_runner.h"
#include "cli/text_diff.h"
#include "config/coder_errors.h"
#include "link/utf16.h"
#include "workflow/config_backup.h"
#include "workflow/flash_steps.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_messages.h"
#include "workflow/settings_transfer.h"
#include "workflow/settings_workflows.h"

namespace trivane::cli {
namespace {

constexpr std::u16string_view kMsgVerifying = u"Weryfikacja zapisu Trivane-a ...";
constexpr std::u16string_view kMsgVerified = u"Zapis zweryfikowany.";
constexpr std::u16string_view kMsgBackupKept = u"Kopia zapasowa konfiguracji: ";

// The editor-friendly second line of a coding error: where the failing line is.
std::string WhereLine(const std::string& file, std::int32_t line, std::u16string_view message) {
  // ("cfg.txt", 12, msg) gives "cfg.txt:12: msg", the file:line: form editors jump to.
  return file + ":" + std::to_string(line) + ": " + Utf16ToUtf8(message);
}

std::string WithController(const std::string& path, const ControllerAddress& address) {
  std::string label = address.Label();
  for (char& ch : label) {
    if (ch == ':' || ch == '[' || ch == ']') ch = '_';
  }
  const std::filesystem::path p(path);
  return (p.parent_path() / (p.stem().string() + "-" + label + p.extension().string())).string();
}

// How far what the controller gives back is from what was sent: the first differing offset.
std::optional<std::size_t> FirstDifference(std::span<const std::uint8_t> sent,
                                           std::span<const std::uint8_t> back) {
  // When one image is the start of the other, the shorter length is the offset: 10 bytes sent and
  // 8 equal ones back give 8.
  for (std::size_t k = 0; k < sent.size() && k < back.size(); ++k) {
    if (sent[k] != back[k]) return k;
  }
  if (sent.size() != back.size()) return std::min(sent.size(), back.size());
  return std::nullopt;
}

// Turns a mutable span into a const one, so both Image members take one type.
std::span<const std::uint8_t> Const(std::span<std::uint8_t> bytes) {
  return bytes;
}

class ReadConfigJob final : public Job {
 public:
  ReadConfigJob(ControllerAddress address, JobOutput output, const ReadConfigOptions& o,
                std::string path)
      : Job(std::move(address), std::move(output)),
        images_(std::make_unique<TSettingsImages>()),
        read_(*images_, {.NoEmpty = !o.all}),
        path_(std::move(path)) {
    ClearSettingsImages(*images_);
    AddFlow([this]() -> TWorkflow& { return read_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return read_.Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport& report, JobOutput& out) { return Written(report, out); },
            true);
  }

 private:
  // The text is written also when the check failed, so that the operator can mend it.
  int Written(const TWorkflowReport& report, JobOutput& out) {
    if (!read_.Decoded()) return kGoOn;
    std::string error;
    // Failing to write the file ends the job with kExitUsage, before the check result is looked
    // at.
    if (!WriteFilesWhole({{path_, TextFileBytes(read_.Settings())}}, error)) {
      out.Error(error);
      return kExitUsage;
    }
    if (read_.CheckFailed()) {
      // The check's message is the report's last one; it is repeated with the file name and the
      // failing line.
      out.Error(WhereLine(path_, read_.FailedLine(), report.Messages.back()));
      return kExitCodingError;
    }
    return kGoOn;
  }

  std::unique_ptr<TSettingsImages> images_;
  TSettingsRead read_;
  std::string path_;
};

class WriteConfigJob final : public Job {
 public:
  WriteConfigJob(ControllerAddress address, JobOutput output, const WriteConfigOptions& o,
                 std::u16string text)
      : Job(std::move(address), std::move(output)),
        options_(o),
        text_(std::move(text)),
        images_(std::make_unique<TSettingsImages>()),
        backupImages_(std::make_unique<TSettingsImages>()),
        verifyImages_(std::make_unique<TSettingsImages>()) {
    ClearSettingsImages(*images_);
    // Any --edition other than "kva" or "kvb" leaves the edition to the controller.
    edition_ = o.edition == "kva"   ? TEdition::KVA
               : o.edition == "kvb" ? TEdition::KVB
                                    : TEdition::None;
    // A text that does not code reaches no controller: with the edition given it is coded
    // first; otherwise the controller tells its edition first.
    const bool editionGiven = edition_ != TEdition::None;
    // Resulting orders: with an edition and --backup it is code, backup, write (then verify); with
    // neither it is recognition, code, write.
    if (editionGiven) AddCoding();
    // The backup read also yields the edition, which KeepBackup takes, so a separate recognition
    // is added only when there is no backup.
    if (o.backup) {
      AddBackup();
    } else if (!editionGiven) {
      AddRecognition();
    }
    if (!editionGiven) AddCoding();
    AddWrite();
    if (o.verify) AddVerify();
  }

 private:
  void AddCoding() {
    AddLocal([this](JobOutput& out) {
      const TCodingOutcome coded = CodeFileSettings(*images_, edition_, text_, TCodeMode::Fresh);
      // Success shows only as the message kMsgFileConfigOk; any other message is an error,
      // followed by a file:line line when a line is known.
      if (coded.Message != kMsgFileConfigOk) {
        out.Error(coded.Message);
        if (coded.FailedLine > 0) {
          out.Error(WhereLine(options_.input, coded.FailedLine, coded.Message));
        }
        return int{kExitCodingError};
      }
      out.Line(coded.Message);
      return kGoOn;
    });
  }

  void AddRecognition() {
    recognise_ = std::make_unique<TRecogniseFlow>();
    AddFlow([this]() -> TWorkflow& { return recognise_->Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return recognise_->Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport&, JobOutput&) {
              // Coding, write and verify use this edition; an unknown one stops the job with
              // kExitCommError.
              edition_ = recognise_->Edition();
              // The recognition said why already.
              return edition_ == TEdition::None ? int{kExitCommError} : kGoOn;
            });
  }

  void AddBackup() {
    ClearSettingsImages(*backupImages_);
    backup_ =
        std::make_unique<TSettingsRead>(*backupImages_, TSettingsRead::TOptions{.Check = false});
    AddFlow([this]() -> TWorkflow& { return backup_->Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return backup_->Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport&, JobOutput& out) { return KeepBackup(out); });
  }

  int KeepBackup(JobOutput& out) {
    // A given --edition wins; otherwise the backup read's edition is the one the later steps use.
    if (edition_ == TEdition::None) edition_ = backup_->Edition();
    // Without --backup-folder the copy goes to "backup" under StartFolder.
    const std::filesystem::path folder = options_.backupFolder.empty()
                                             ? StartFolder() / "backup"
                                             : std::filesystem::path(options_.backupFolder);
    const std::string stem =
        BackupStem(backup_->Version(), Address().Label(), std::chrono::system_clock::now());
    TConfigBackup written;
    std::u16string error;
    // Saved with the controller's own edition from the backup read, which may differ from a given
    // --edition.
    if (!SaveConfigBackup(folder, stem, backup_->Edition(), *backupImages_, backup_->Settings(),
                          written, error)) {
      out.Error(error);
      return kExitUsage;
    }
    out.Line(std::u16string(kMsgBackupKept) + Utf8ToUtf16(written.Text.string()));
    return kGoOn;
  }

  void AddWrite() {
    AddFlow([this]() -> TWorkflow& { return write_->Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              // The writer is built when its step starts, not in the constructor, since only then
              // is edition_ sure to be known from recognition or backup.
              write_ = std::make_unique<TSettingsWrite>(*images_, edition_);
              return write_->Start(engine, std::move(connection));
            });
  }

  void AddVerify() {
    AddFlow([this]() -> TWorkflow& { return verify_->Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              ClearSettingsImages(*verifyImages_);
              // The verify read fills verifyImages_, cleared first, with the edition fixed to the
              // one written, so Compared sets like against like.
              verify_ = std::make_unique<TSettingsRead>(
                  *verifyImages_, TSettingsRead::TOptions{.Decode = false, .Check = false});
              Output().Line(kMsgVerifying);
              return verify_->StartKnown(engine, std::move(connection), edition_);
            },
            [this](const TWorkflowReport&, JobOutput& out) { return Compared(out); });
  }

  int Compared(JobOutput& out) {
    struct Image {
      std::span<const std::uint8_t> sent, back;
      const char16_t* what;
    };
    const bool kva = edition_ == TEdition::KVA;
    // The configuration image first, then the variables image (texts for KVA); the first mismatch
    // stops the job with kExitVerifyMismatch.
    const Image images[] = {
        {Const(ConfigImageOf(*images_, edition_)), Const(ConfigImageOf(*verifyImages_, edition_)),
         u"obraz konfiguracji"},
        {Const(VarsImageOf(*images_, edition_)), Const(VarsImageOf(*verifyImages_, edition_)),
         kva ? u"obraz tekstów" : u"obraz zmiennych"}};
    for (const Image& image : images) {
      if (const std::optional<std::size_t> at = FirstDifference(image.sent, image.back)) {
        char hex[16];
        // The offset is shown in decimal and as five hex digits, e.g. 4660 (0x01234).
        std::snprintf(hex, sizeof hex, "0x%05zX", *at);
        out.Error(u"Błąd weryfikacji: " + std::u16string(image.what) +
                  u" w Trivane-ie różni się od zapisanego od bajtu " +
                  Utf8ToUtf16(std::to_string(*at) + " (" + hex + ")."));
        return kExitVerifyMismatch;
      }
    }
    out.Line(kMsgVerified);
    return kGoOn;
  }

  // A reference: the options passed to RunWriteConfig must outlive the job.
  const WriteConfigOptions& options_;
  std::u16string text_;
  TEdition edition_ = TEdition::None;
  std::unique_ptr<TSettingsImages> images_;
  std::unique_ptr<TSettingsImages> backupImages_;
  std::unique_ptr<TSettingsImages> verifyImages_;
  std::unique_ptr<TRecogniseFlow> recognise_;
  std::unique_ptr<TSettingsRead> backup_;
  std::unique_ptr<TSettingsWrite> write_;
  std::unique_ptr<TSettingsRead> verify_;
};

class DiffJob final : public Job {
 public:
  DiffJob(ControllerAddress address, JobOutput output, const DiffOptions& o, std::u16string text)
      : Job(std::move(address), std::move(output)),
        options_(o),
        text_(std::move(text)),
        images_(std::make_unique<TSettingsImages>()),
        read_(*images_, TSettingsRead::TOptions{.Check = false}) {
    ClearSettingsImages(*images_);
    // The output is the diff; the read's messages would only get in its way.
    PrintOnlyFailures();
    AddFlow([this]() -> TWorkflow& { return read_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return read_.Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport&, JobOutput& out) { return Compared(out); });
  }

 private:
  int Compared(JobOutput& out) {
    std::u16string controller;
    // Both sides are normalised with the controller's edition, so differences in form alone give
    // no diff.
    if (!NormaliseSettings(read_.Edition(), read_.Settings(), controller)) {
      out.Error(CodeLastError());
      return kExitCodingError;
    }
    std::u16string file;
    if (!NormaliseSettings(read_.Edition(), text_, file)) {
      out.Error(CodeLastError());
      // Only the file side gets a file:line line, since only it has lines in a file the operator
      // can open.
      out.Error(WhereLine(options_.input, LastLineNumber(), CodeLastError()));
      return kExitCodingError;
    }
    const std::string diff =
        UnifiedDiff(Utf16ToUtf8(controller), Utf16ToUtf8(file), Address().Label(), options_.input);
    // Equal texts go on; a printed diff ends the job with kExitDiffers.
    if (diff.empty()) return kGoOn;
    out.out() << diff << std::flush;
    return kExitDiffers;
  }

  const DiffOptions& options_;
  std::u16string text_;
  std::unique_ptr<TSettingsImages> images_;
  TSettingsRead read_;
};

// An unreadable input file is reported once and ends the command with kExitUsage before any
// controller is contacted.
bool ReadInput(const std::string& path, std::u16string& text, CommandStreams io) {
  std::string error;
  if (ReadTextFile(path, text, error)) return true;
  io.err << error << '\n';
  return false;
}

}  // namespace

ExitCode RunReadConfig(const ConnectionOptions& c, const ReadConfigOptions& o, CommandStreams io) {
  return RunOnEachController(
      c, io, StderrIsTerminal(),
      [&o](const ControllerAddress& address, JobOutput output, bool several) {
        // When several is true, each controller gets its own output file, its label added to the
        // name by WithController.
        return std::make_unique<ReadConfigJob>(
            address, std::move(output), o, several ? WithController(o.output, address) : o.output);
      });
}

ExitCode RunWriteConfig(const ConnectionOptions& c, const WriteConfigOptions& o,
                        CommandStreams io) {
  std::u16string text;
  if (!ReadInput(o.input, text, io)) return kExitUsage;
  return RunOnEachController(
      c, io, StderrIsTerminal(), [&](const ControllerAddress& address, JobOutput output, bool) {
        // The text is read once and each job gets its own copy, since the constructor takes it by
        // value.
        return std::make_unique<WriteConfigJob>(address, std::move(output), o, text);
      });
}

ExitCode RunDiff(const ConnectionOptions& c, const DiffOptions& o, CommandStreams io) {
  std::u16string text;
  if (!ReadInput(o.input, text, io)) return kExitUsage;
  return RunOnEachController(
      c, io, StderrIsTerminal(), [&](const ControllerAddress& address, JobOutput output, bool) {
        return std::make_unique<DiffJob>(address, std::move(output), o, text);
      });
}

}  // namespace trivane::cli
