#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/comm_thread.h"

namespace trivane {

// The task engine as a window or the panel server owns it: hands out task identifiers (1, 2, ...;
// after the largest 32-bit one they start again at 1, skipping any still held by a task), keeps
// one worker per distinct host text and port, and forwards queueing and polling. Not
// thread-safe: only its owner's thread uses it. Nothing here blocks on the network or throws.
class TCommTask {
 public:
  // Makes the transport for a new worker; the default is a TCP client for host and port.
  using TransportFactory =
      std::function<std::unique_ptr<Transport>(std::u16string_view Host, std::uint16_t Port)>;

  TCommTask();
  explicit TCommTask(TransportFactory factory, ThreadStarter starter = {});
  // Stops every worker in order of creation and waits for each; queued tasks are abandoned.
  ~TCommTask();
  TCommTask(const TCommTask&) = delete;
  TCommTask& operator=(const TCommTask&) = delete;

  TCommThread& FindThread(std::u16string_view Host, std::uint16_t Port);
  std::size_t WorkerCount() const { return CommThreads.size(); }

  // The identifier the next queueing operation tries first (below 1 counts as 1); for tests
  // that need the counter near its end without queueing two billion tasks.
  void SetNextId(std::int32_t next) { Id = next < 1 ? 1 : next; }

  std::int32_t AddTaskSterDigiCirc(std::u16string_view Host, std::uint16_t Port,
                                   std::u16string_view Pass, std::u16string_view Circ,
                                   TDigiSterCmd DigiSterCmd, bool Keep);
  std::int32_t AddTaskReadDigiCirc(std::u16string_view Host, std::uint16_t Port,
                                   std::u16string_view Pass, std::u16string_view Circ,
                                   TDigiDirCmd DigiDirCmd, bool Keep);
  std::int32_t AddTaskSterAnalCirc(std::u16string_view Host, std::uint16_t Port,
                                   std::u16string_view Pass, std::u16string_view Circ,
                                   float AnalValue, bool Keep);
  std::int32_t AddTaskReadAnalCirc(std::u16string_view Host, std::uint16_t Port,
                                   std::u16string_view Pass, std::u16string_view Circ,
                                   TAnalDirCmd AnalDirCmd, bool Keep);
  std::int32_t AddTaskSterVar(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, std::uint8_t No, std::int32_t VarValue,
                              bool Keep);
  std::int32_t AddTaskReadVar(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, std::uint8_t No, bool Keep);
  std::int32_t AddTaskSterTxt(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, std::uint8_t No,
                              std::u16string_view TxtValue, bool Keep);
  std::int32_t AddTaskReadTxt(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, std::uint8_t No, bool Keep);
  std::int32_t AddTaskTerminal(std::u16string_view Host, std::uint16_t Port,
                               std::u16string_view Pass, std::uint8_t Multi,
                               std::span<const std::uint8_t, kTerminalGroups> No,
                               std::span<const std::uint8_t, kTerminalGroups> DigiValue,
                               std::span<const TDigitalCmd, kTerminalGroups> DigiCmd,
                               std::span<const float, kTerminalPoints> AnalValue,
                               std::span<const TAnalogCmd, kTerminalGroups> AnalCmd, bool Keep);
  std::int32_t AddTaskConfKVASettRead(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep);
  std::int32_t AddTaskConfKVASettSave(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass,
                                      std::span<const std::uint8_t, kKVAConfigSize> Settings,
                                      bool Keep);
  std::int32_t AddTaskConfKVATextRead(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep);
  std::int32_t AddTaskConfKVATextSave(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass,
                                      std::span<const std::uint8_t, kKVATextSize> Texts, bool Keep);
  std::int32_t AddTaskConfKVBSettRead(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep);
  std::int32_t AddTaskConfKVBSettSave(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass,
                                      std::span<const std::uint8_t, kKVBConfigSize> Settings,
                                      bool Keep);
  std::int32_t AddTaskConfKVBVarsRead(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep);
  std::int32_t AddTaskConfKVBVarsSave(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass,
                                      std::span<const std::uint8_t, kKVBVarsSize> Texts, bool Keep);
  std::int32_t AddTaskFlashSave(std::u16string_view Host, std::uint16_t Port,
                                std::u16string_view Pass,
                                std::span<const std::uint8_t, kFlashImageSize> Flashs, bool Keep);
  std::int32_t AddTaskExtSave(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, std::uint8_t No,
                              std::span<const std::uint8_t, kExm16Size> Exts, bool Keep);
  std::int32_t AddTaskVersion(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, bool Keep);
  std::int32_t AddTaskUpdate(std::u16string_view Host, std::uint16_t Port, std::u16string_view Pass,
                             bool Keep);
  std::int32_t AddTaskReset(std::u16string_view Host, std::uint16_t Port, std::u16string_view Pass,
                            bool Keep);
  std::int32_t AddTaskHttpOn(std::u16string_view Host, std::uint16_t Port, std::u16string_view Pass,
                             bool Keep);
  std::int32_t AddTaskHttpOff(std::u16string_view Host, std::uint16_t Port,
                              std::u16string_view Pass, bool Keep);

  // Asks every worker in order of creation; the first status other than statFree wins.
  TStatus GetTaskStatus(std::int32_t Id, const TaskResultRefs& refs = {});

 private:
  std::int32_t NextId();
  bool IsIdHeld(std::int32_t id) const;

  std::int32_t Id = 1;
  TransportFactory factory_;
  ThreadStarter starter_;
  std::vector<std::unique_ptr<TCommThread>> CommThreads;
};

}  // namespace trivane
