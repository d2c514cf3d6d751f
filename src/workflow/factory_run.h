#pragma once

// The factory run of one unit, without Qt: preparing it from the production database (or
// refreshing a programmed one from its serial number), the list check, personalising the flash
// image, the bootloader run, the F101 board's network phase and the final registration. The
// window and trivane-cli drive the same object; each step reports through the face's status
// line and progress bar. Nothing here throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "factory/production_db.h"
#include "workflow/factory_serial.h"
#include "workflow/workflow.h"

namespace trivane {

class TFlashImages;
class TSTM32BootLoader;

inline constexpr std::u16string_view kMsgDbUnreachable = u"Błąd: brak połączenia z bazą danych.";
inline constexpr std::u16string_view kMsgDbConnected = u"Nawiązano połączenie z bazą danych.";
inline constexpr std::u16string_view kMsgDbQueryFailed =
    u"Błąd: nie można odczytać ostatniego numeru seryjnego z bazy danych.";
inline constexpr std::u16string_view kMsgReady = u"Można rozpocząć programowanie.";
inline constexpr std::u16string_view kMsgChoose = u"Wybierz: język, wykonanie, podtyp.";
inline constexpr std::u16string_view kMsgNoCpu = u"Błąd: nie można wybrać typu procesora.";
inline constexpr std::u16string_view kMsgPersonalising = u"Personalizacja programu.";
inline constexpr std::u16string_view kMsgDataFlash = u"Programowanie pamięci DataFlash ...";
inline constexpr std::u16string_view kMsgProgrammed = u"Programowanie OK.";
inline constexpr std::u16string_view kMsgRegistering = u"Rejestrowanie trivane-a w bazie danych.";
inline constexpr std::u16string_view kMsgDone = u"GOTOWE !!!";
inline constexpr std::u16string_view kMsgNotRegistered =
    u"Błąd: nie można zarejestrować trivane-a.";
inline constexpr std::u16string_view kMsgF101Replug =
    u"1). Wyłącz trivane-a.\r2). Odłącz programator od trivane-a.\r3). Włącz trivanea.\r4). "
    u"Kliknij OK";
// The log line after a failed registration, for the unit with `serial` and `mac`.
std::u16string NotRecordedNote(std::u16string_view serial, std::u16string_view mac);
inline constexpr std::u16string_view kMsgRunBrokenOff =
    u"Programowanie przerwane: okno zostało zamknięte.";
inline constexpr std::u16string_view kRefreshTitle = u"Numer seryjny";
inline constexpr std::u16string_view kRefreshPrompt = u"Podaj numer seryjny trivanea.";

// Progress bar maxima: the bootloader fills 0..1000 (its percentage × 10); the F101 board's
// network phase then runs from 1024 to 2324.
inline constexpr std::int32_t kFactoryMaxF101 = 2324;
inline constexpr std::int32_t kFactoryMaxF405 = 1024;
inline constexpr std::int32_t kBootProgressFactor = 10;
inline constexpr std::int32_t kDataFlashBase = 1024;
inline constexpr std::int32_t kDataFlashFactor = 13;

// The production database's port; the window always uses it unless TRIVANE_DB_PORT names
// another one (for the throwaway server of the demo and the tests).
inline constexpr unsigned kDbPort = 3306;
inline constexpr char kEnvDbPort[] = "TRIVANE_DB_PORT";
inline constexpr char kEnvDbPassword[] = "TRIVANE_DB_PASSWORD";
// kDbPort, or the port TRIVANE_DB_PORT names when it holds one.
unsigned DbPortFromEnvironment();

enum class TFactoryBoard { F101, F405 };

// Option bytes of the STM32F405 board: what is written, and what reads back afterwards.
inline constexpr std::uint32_t kOptionAddrF405 = 0x1FFFC000;
inline constexpr std::uint32_t kOptionBytesF405 = 16;
inline constexpr std::uint8_t cOptionWrBytes[kOptionBytesF405] = {
    0xF3, 0xAA, 0x00, 0x55, 0xFF, 0xAA, 0x00, 0x55, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
inline constexpr std::uint8_t cOptionRdBytes[kOptionBytesF405] = {
    0xF3, 0xAA, 0x0C, 0x55, 0xF3, 0xAA, 0x0C, 0x55, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
// Bytes of Buf_STM the bootloader programs on each board.
inline constexpr std::uint32_t kProgramBytesF101 = 0x20000;
inline constexpr std::uint32_t kProgramBytesF405 = 0x100000;

// The items of the three lists as chosen; an empty text means nothing chosen.
struct TFactoryChoice {
  std::u16string Lang, Realization, Subtype;
  bool Complete() const { return !Lang.empty() && !Realization.empty() && !Subtype.empty(); }
};

// "KVAC", "KVAD" → F101; "KVBC", "KVBD" → F405; anything else → none.
std::optional<TFactoryBoard> BoardOf(std::u16string_view realization);

// Where the status line, the log and the progress bar of a face are.
struct TFactoryFace {
  std::function<void(std::u16string_view)> Status = {};
  // Lines that must stay readable after the status line moves on (the window's memo).
  std::function<void(std::u16string_view)> Log = {};
  std::function<void(std::int32_t)> Progress = {};
  std::function<void(std::int32_t)> Maximum = {};
};

class TFactoryRun {
 public:
  explicit TFactoryRun(TFactoryFace face);

  // A new unit: the next running number after the last serial recorded. On failure the fields
  // stay as they were and the status says why.
  enum class TPrepared {
    Ready,
    NoDatabase,  // the database cannot be reached or read
    Refused,     // no serial can be formed: no letter for the year, or the numbers are used up
  };
  TPrepared Prepare(const TDbSettings& db, const TDate& today);
  // A unit programmed before: its serial number as typed (at most 8 characters are kept); no
  // record is written after programming.
  void Refresh(std::u16string_view serial);
  // Lists all chosen: "Można rozpocząć programowanie." and true (the program button's state).
  bool ListCheck(const TFactoryChoice& choice);

  // The board, the assembly of its image, the personal block and the bar's maximum, into a new
  // bootloader client's buffer. False with the status written when any of it fails.
  bool Personalise(TFlashImages& images, const TFactoryChoice& choice, TSTM32BootLoader& boot);
  // The programming run itself on a port the caller opened; blocking, so a window calls it off
  // its own thread. The client reports every text through its handler.
  static bool ProgramChip(TSTM32BootLoader& boot, TFactoryBoard board);
  // The bootloader's progress (0..100) on the bar.
  void BootProgress(std::uint8_t percent);

  // The F101 board's network phase: the flash save of Buf_DB, polled by the face. Its success
  // is followed by Finish.
  std::unique_ptr<TWorkflow> DataFlashPhase(TFlashImages& images);

  // The final step: bar full, "Programowanie OK.", then the registration when the unit was
  // prepared. True when the unit is done: registered, or refreshed. A unit that could not be
  // registered (a server gone, a serial or MAC address already recorded) is programmed all the
  // same, so the log says which serial and MAC address it carries.
  bool Finish(const TDbSettings& db, const TFactoryChoice& choice);

  const std::u16string& Serial() const { return serial_; }
  const std::u16string& Mac() const { return mac_; }
  bool Record() const { return record_; }
  std::optional<TFactoryBoard> Board() const { return board_; }
  std::int32_t Maximum() const { return maximum_; }

 private:
  void Say(std::u16string_view text) const;

  TFactoryFace face_;
  std::u16string serial_;
  std::u16string mac_;
  bool record_ = false;
  std::optional<TFactoryBoard> board_;
  std::int32_t maximum_ = kFactoryMaxF101;
};

}  // namespace trivane
