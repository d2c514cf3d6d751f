/*
 * Drives one unit through factory programming. Prepare or Refresh fixes the serial and MAC text,
 * and ListCheck enables programming. Personalise builds the flash image and writes the personal
 * block into the bootloader's buffer, and ProgramChip runs the bootloader. DataFlashPhase covers
 * the F101 network step, and Finish registers the unit. serial_, mac_, record_, board_ and
 * maximum_ carry state between calls, so Personalise needs a prior Prepare or Refresh, and Finish
 * registers only when record_ is set. Each optional callback of the face is checked before use.
 */
#include "workflow/factory_run.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "factory/stm32_bootloader.h"
#include "images/flash_images.h"
#include "images/res_cfg.h"
#include "workflow/firmware_version.h"
#include "workflow/flash_steps.h"
#include "workflow/status_messages.h"

namespace trivane {

// Text that is not wholly digits, is empty, is zero or exceeds 65535 falls back to kDbPort: "3307"
// gives 3307, while "3307x" and "0" give 3306.
unsigned DbPortFromEnvironment() {
  const char* text = std::getenv(kEnvDbPort);
  if (text == nullptr) return kDbPort;
  unsigned port = 0;
  const char* end = text + std::strlen(text);
  const auto [last, ec] = std::from_chars(text, end, port);
  if (ec != std::errc() || last != end || port == 0 || port > 65535) return kDbPort;
  return port;
}

std::u16string NotRecordedNote(std::u16string_view serial, std::u16string_view mac) {
  std::u16string note = u"Trivane na stanowisku ma numer seryjny ";
  note.append(serial).append(u" i numer MAC ").append(mac);
  note += u", ale nie jest zapisany w bazie danych.";
  return note;
}

std::optional<TFactoryBoard> BoardOf(std::u16string_view realization) {
  if (realization == u"KVAC" || realization == u"KVAD") return TFactoryBoard::F101;
  if (realization == u"KVBC" || realization == u"KVBD") return TFactoryBoard::F405;
  return std::nullopt;
}

TFactoryRun::TFactoryRun(TFactoryFace face) : face_(std::move(face)) {}

void TFactoryRun::Say(std::u16string_view text) const {
  if (face_.Status) face_.Status(text);
}

TFactoryRun::TPrepared TFactoryRun::Prepare(const TDbSettings& db, const TDate& today) {
  // The inner block limits the connection object's lifetime to the database reads; it is destroyed
  // before the serial is formed.
  int running = 0;
  {
    TProductionDb connection(db);
    if (!connection.Connected()) {
      Say(kMsgDbUnreachable);
      return TPrepared::NoDatabase;
    }
    Say(kMsgDbConnected);
    std::u16string last;
    switch (connection.LastSerial(last)) {
      case TProductionDb::TLastSerial::Found:
        // An unreadable last serial counts as -1, so after the increment below the new unit gets
        // 0. With no unit recorded, running stays 0 and becomes 1.
        running = RunningNumberOf(last, -1);
        break;
      case TProductionDb::TLastSerial::NoUnit:
        break;
      case TProductionDb::TLastSerial::Failed:
        Say(kMsgDbQueryFailed);
        return TPrepared::NoDatabase;
    }
  }
  ++running;
  std::u16string error;
  std::u16string serial = SerialFor(running, today, error);
  // Refused before anything is programmed: the serial would not fit its field nor its record.
  if (serial.empty()) {
    Say(error);
    return TPrepared::Refused;
  }
  serial_ = std::move(serial);
  // MacText adds one to the running number, so running 1 gives a MAC ending in 00-02.
  mac_ = MacText(running);
  record_ = true;
  if (face_.Progress) face_.Progress(0);
  return TPrepared::Ready;
}

void TFactoryRun::Refresh(std::u16string_view serial) {
  // A serial whose four digits do not parse gives running number 0, and so a MAC ending in 00-01.
  serial_ = std::u16string(serial.substr(0, kSerialChars));
  mac_ = MacText(RunningNumberOf(serial_, 0));
  record_ = false;
  if (face_.Progress) face_.Progress(0);
  Say(kMsgChoose);
}

bool TFactoryRun::ListCheck(const TFactoryChoice& choice) {
  if (!choice.Complete()) return false;
  Say(kMsgReady);
  return true;
}

bool TFactoryRun::Personalise(TFlashImages& images, const TFactoryChoice& choice,
                              TSTM32BootLoader& boot) {
  board_ = BoardOf(choice.Realization);
  if (!board_) {
    Say(kMsgNoCpu);
    return false;
  }
  const bool f101 = *board_ == TFactoryBoard::F101;
  std::int32_t freeFlash = 0;
  const TResCfg noUserFiles{};
  if (!images.Buf_STM_Buf_DB_Prepare(f101 ? u"F101" : u"F405", false, std::nullopt, freeFlash,
                                     noUserFiles)) {
    Say(kMsgNoProgramResources);
    return false;
  }
  Say(kMsgPersonalising);
  // The program is loaded first, and the personal block's bytes are then written over it through
  // the same bootloader client.
  boot.LoadBinProgramFromMemory(images.Buf_STM().data(), 0,
                                f101 ? kProgramBytesF101 : kProgramBytesF405);
  const TPersonalData data{mac_, choice.Subtype, choice.Lang, choice.Realization, serial_};
  WritePersonalBlock(f101 ? kPersonalF101 : kPersonalF405, data, boot);
  // Finish later fills the bar to this maximum_.
  maximum_ = f101 ? kFactoryMaxF101 : kFactoryMaxF405;
  if (face_.Maximum) face_.Maximum(maximum_);
  return true;
}

bool TFactoryRun::ProgramChip(TSTM32BootLoader& boot, TFactoryBoard board) {
  // F101 programs only the program bytes, while F405 also writes its option bytes and checks them
  // against the expected read-back.
  if (board == TFactoryBoard::F101)
    return boot.CpuProgram(kFlashWindowBase, kProgramBytesF101, false, 0, 0, nullptr, nullptr, true,
                           false, 0);
  return boot.CpuProgram(kFlashWindowBase, kProgramBytesF405, true, kOptionAddrF405,
                         kOptionBytesF405, cOptionWrBytes, cOptionRdBytes, true, false, 0);
}

void TFactoryRun::BootProgress(std::uint8_t percent) {
  // Example: 42 percent shows as 420 on the bar, and 100 percent as 1000.
  if (face_.Progress) face_.Progress(std::int32_t{percent} * kBootProgressFactor);
}

std::unique_ptr<TWorkflow> TFactoryRun::DataFlashPhase(TFlashImages& images) {
  auto flow = std::make_unique<TWorkflow>();
  // The lambda holds a reference to images, which must outlive the returned flow. Progress is
  // reported from kDataFlashBase with factor kDataFlashFactor, and OnDone ends the flow after this
  // single step.
  flow->AddStep(
      {.Message = std::u16string(kMsgDataFlash),
       .Queue = [&images](TCommTask& engine,
                          const TConnection& c) { return QueueFlashSave(engine, c, images); },
       .Report = {TStepKind::Read, kDataFlashBase, kDataFlashFactor},
       .OnDone = [](TWorkflow&) { return TWorkflow::kEnd; }});
  return flow;
}

bool TFactoryRun::Finish(const TDbSettings& db, const TFactoryChoice& choice) {
  if (face_.Progress) face_.Progress(maximum_);
  Say(kMsgProgrammed);
  // A refreshed unit writes no record and counts as done once it is programmed.
  if (!record_) return true;
  Say(kMsgRegistering);
  TProductionDb connection(db);
  // A statement that fails is reported like an unreachable server: a unit is never called done
  // without its record.
  const TUnitRecord unit{serial_,        mac_,
                         choice.Lang,    choice.Realization,
                         choice.Subtype, std::u16string(kCarriedFirmware)};
  // Both an unreachable server and a refused Register lead here. The log note keeps the serial and
  // MAC readable after the status line moves on.
  if (!connection.Connected() || !connection.Register(unit)) {
    Say(kMsgNotRegistered);
    if (face_.Log) face_.Log(NotRecordedNote(serial_, mac_));
    return false;
  }
  Say(kMsgDone);
  return true;
}

}  // namespace trivane
