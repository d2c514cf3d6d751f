#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "link/comm_task.h"
#include "link/exm16.h"
#include "workflow/exm16_settings.h"
#include "workflow/workflow.h"

namespace trivane {

// The expansion module window reports in message dialogs, not in a status line.
enum class TExm16DialogKind { Warning, Error, Information };

struct TExm16Dialog {
  TExm16DialogKind Kind = TExm16DialogKind::Information;
  std::u16string_view Text;

  bool operator==(const TExm16Dialog&) const = default;
};

inline constexpr std::u16string_view kMsgExmNoAnswer = u"Błąd, Trivane nie odpowiada.";
inline constexpr std::u16string_view kMsgExmCommError = u"Błąd komunikacji ze Trivane-em.";
inline constexpr std::u16string_view kMsgExmSent = u"Ustawienia zostały przekazane do Trivane-a.";

// The dialog for a task's status: none while it is not final.
std::optional<TExm16Dialog> Exm16DialogFor(TStatus status);

// What the window does after starting or polling: keep Timer1 running or stop it, and show the
// dialog if there is one.
struct TExm16Reaction {
  bool Polling = false;
  std::optional<TExm16Dialog> Dialog;
};

// Programming an expansion module: one task that sends the record built from the window's
// choices to the chosen module, polled until its final status. Starting again while a task runs
// queues a new one, or refuses, and follows only the new one; the earlier task's outcome is
// never reported.
class TExm16Programming {
 public:
  TExm16Programming();
  TExm16Programming(const TExm16Programming&) = delete;
  TExm16Programming& operator=(const TExm16Programming&) = delete;

  // Builds the record and queues it. A refused choice (a speed outside the 16-bit field) queues
  // nothing and gives the warning; the connection is then not even read, and a task still
  // polled from an earlier press is no longer followed: its dialog would open over the warning.
  TExm16Reaction Start(TCommTask& engine, const TExm16Choices& choices,
                       TWorkflow::TConnectionSource connection);
  // One tick of Timer1.
  TExm16Reaction Poll();

  bool Running() const { return flow_.Running(); }
  // The record and the task identifier of the last start that queued a task.
  const TExm16& Exm16() const { return record_; }
  std::int32_t TaskId() const { return id_; }

 private:
  TWorkflow flow_;
  TExm16 record_{};
  std::uint8_t no_ = 0;
  std::int32_t id_ = 0;
};

}  // namespace trivane
