#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "link/task_queue.h"
#include "link/task_records.h"
#include "link/transport.h"

namespace trivane {

// Optional out-references of a status poll; absent ones are left empty. Spans bound every copy:
// nothing is written past the caller's storage.
struct TaskResultRefs {
  TTaskType* TaskType = nullptr;
  std::uint8_t* Progres = nullptr;
  std::span<bool> ResDigi{};
  std::span<float> ResAnal{};
  std::int32_t* ResVar = nullptr;
  std::u16string* ResTxt = nullptr;
  std::span<bool> ResValD{};
  std::span<bool> ResValA{};
  std::span<std::uint8_t> ResBufor{};
};

// Starts a thread running `body`, as std::thread does, throwing std::system_error when the
// system has no thread to give. Tests give one that fails.
using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

// Worker for one controller address: a thread, one connection, one lock and one queue per task
// kind. The lock guards the queues and KeepAlive and is never held during network I/O.
// Queueing and polling belong to the owner's thread.
class TCommThread {
 public:
  // The thread starts at once. `transport` replaces the TCP client (tests); when null a TCP
  // client for Host and Port is used. `starter` replaces std::thread (tests). A thread that
  // cannot be started is tried again for each task queued; a task queued while there is none
  // ends at once with statResTimeOut, as if the controller could not be reached.
  TCommThread(std::u16string Host, std::uint16_t Port,
              std::unique_ptr<Transport> transport = nullptr, ThreadStarter starter = {});
  // Asks the thread to end after its current pass, waits for it, then disconnects.
  ~TCommThread();
  TCommThread(const TCommThread&) = delete;
  TCommThread& operator=(const TCommThread&) = delete;

  bool TestHostAndPort(std::u16string_view Host, std::uint16_t Port) const;

  // Ends the loop after the pass that is running, whose exchange is interrupted (it ends as a
  // failure nobody collects); Join waits for that.
  void Terminate();
  void Join();

  void AddTaskSterDigiCirc(std::int32_t Id, std::u16string_view Pass, std::u16string_view Circ,
                           TDigiSterCmd DigiSterCmd, bool Keep);
  void AddTaskReadDigiCirc(std::int32_t Id, std::u16string_view Pass, std::u16string_view Circ,
                           TDigiDirCmd DigiDirCmd, bool Keep);
  void AddTaskSterAnalCirc(std::int32_t Id, std::u16string_view Pass, std::u16string_view Circ,
                           float AnalValue, bool Keep);
  void AddTaskReadAnalCirc(std::int32_t Id, std::u16string_view Pass, std::u16string_view Circ,
                           TAnalDirCmd AnalDirCmd, bool Keep);
  void AddTaskSterVar(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                      std::int32_t VarValue, bool Keep);
  void AddTaskReadVar(std::int32_t Id, std::u16string_view Pass, std::uint8_t No, bool Keep);
  // Texts longer than 256 characters are cut to the 256 bytes a task holds.
  void AddTaskSterTxt(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                      std::u16string_view TxtValue, bool Keep);
  void AddTaskReadTxt(std::int32_t Id, std::u16string_view Pass, std::uint8_t No, bool Keep);
  void AddTaskTerminal(std::int32_t Id, std::u16string_view Pass, std::uint8_t Multi,
                       std::span<const std::uint8_t, kTerminalGroups> No,
                       std::span<const std::uint8_t, kTerminalGroups> DigiValue,
                       std::span<const TDigitalCmd, kTerminalGroups> DigiCmd,
                       std::span<const float, kTerminalPoints> AnalValue,
                       std::span<const TAnalogCmd, kTerminalGroups> AnalCmd, bool Keep);
  void AddTaskConfKVASettRead(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskConfKVASettSave(std::int32_t Id, std::u16string_view Pass,
                              std::span<const std::uint8_t, kKVAConfigSize> Settings, bool Keep);
  void AddTaskConfKVATextRead(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskConfKVATextSave(std::int32_t Id, std::u16string_view Pass,
                              std::span<const std::uint8_t, kKVATextSize> Texts, bool Keep);
  void AddTaskConfKVBSettRead(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskConfKVBSettSave(std::int32_t Id, std::u16string_view Pass,
                              std::span<const std::uint8_t, kKVBConfigSize> Settings, bool Keep);
  void AddTaskConfKVBVarsRead(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskConfKVBVarsSave(std::int32_t Id, std::u16string_view Pass,
                              std::span<const std::uint8_t, kKVBVarsSize> Texts, bool Keep);
  void AddTaskFlashSave(std::int32_t Id, std::u16string_view Pass,
                        std::span<const std::uint8_t, kFlashImageSize> Flashs, bool Keep);
  void AddTaskExtSave(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                      std::span<const std::uint8_t, kExm16Size> Exts, bool Keep);
  void AddTaskVersion(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskUpdate(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskReset(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskHttpOn(std::int32_t Id, std::u16string_view Pass, bool Keep);
  void AddTaskHttpOff(std::int32_t Id, std::u16string_view Pass, bool Keep);

  // Polls one task of this worker; statFree when the worker does not know Id. A final status is
  // handed out once: the slot is freed as it is reported.
  TStatus GetTaskStatus(std::int32_t Id, const TaskResultRefs& refs = {});

  // True while a slot holds Id: waiting, running, or final and not yet collected.
  bool HoldsTask(std::int32_t Id) const;

 private:
  bool StartThread();
  void Execute();
  template <class T, class Run>
  void ServeQueue(TaskQueue<T>& queue, bool blockKind, Run run);
  template <class T, class Fill>
  void Queue(TaskQueue<T>& queue, std::int32_t Id, std::u16string_view Pass, bool Keep, Fill fill);
  template <class T, class Copy>
  bool Poll(TaskQueue<T>& queue, TTaskType kind, std::int32_t Id, const TaskResultRefs& refs,
            TStatus& status, Copy copyResults);
  void CheckTCPConnect();
  void CheckTCPDisconnect();

  const std::u16string host_;
  const std::uint16_t port_;
  std::unique_ptr<Transport> IdTCPClient;
  ThreadStarter starter_;

  mutable std::mutex Lock;
  bool KeepAlive = true;
  std::atomic<bool> terminated_{false};

  TaskQueue<TDigiSterTask> DigiSterTasks;
  TaskQueue<TDigiReadTask> DigiReadTasks;
  TaskQueue<TAnalSterTask> AnalSterTasks;
  TaskQueue<TAnalReadTask> AnalReadTasks;
  TaskQueue<TVarSterTask> VarSterTasks;
  TaskQueue<TVarReadTask> VarReadTasks;
  TaskQueue<TTxtSterTask> TxtSterTasks;
  TaskQueue<TTxtReadTask> TxtReadTasks;
  TaskQueue<TTerminalTask> TerminalTasks;
  TaskQueue<TConfKVASettReadTask> ConfKVASettReadTasks;
  TaskQueue<TConfKVASettSaveTask> ConfKVASettSaveTasks;
  TaskQueue<TConfKVATextReadTask> ConfKVATextReadTasks;
  TaskQueue<TConfKVATextSaveTask> ConfKVATextSaveTasks;
  TaskQueue<TConfKVBSettReadTask> ConfKVBSettReadTasks;
  TaskQueue<TConfKVBSettSaveTask> ConfKVBSettSaveTasks;
  TaskQueue<TConfKVBVarsReadTask> ConfKVBVarsReadTasks;
  TaskQueue<TConfKVBVarsSaveTask> ConfKVBVarsSaveTasks;
  TaskQueue<TFlashSaveTask> FlashSaveTasks;
  TaskQueue<TExtSaveTask> ExtSaveTasks;
  TaskQueue<TVersionTask> VersionTasks;
  TaskQueue<TUpdateTask> UpdateTasks;
  TaskQueue<TResetTask> ResetTasks;
  TaskQueue<THttpOnTask> HttpOnTasks;
  TaskQueue<THttpOffTask> HttpOffTasks;

  std::thread thread_;  // started in the constructor's body, once every queue exists
};

}  // namespace trivane
