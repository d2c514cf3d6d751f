/*
 * Sends tasks to one TCommThread worker per host and port. Each AddTask call takes a fresh
 * identifier from NextId and finds or creates the worker through FindThread. It then queues the
 * task on that worker and returns the identifier, which the caller later passes to GetTaskStatus.
 * Workers are only ever added; the destructor stops and joins all of them together.
 */
#include "link/comm_task.h"

#include <limits>

namespace trivane {

// With no factory, FindThread creates workers with a null transport and an empty thread starter.
TCommTask::TCommTask() = default;

// The factory is called once for each new host and port, and a copy of the starter goes to every
// worker.
TCommTask::TCommTask(TransportFactory factory, ThreadStarter starter)
    : factory_(std::move(factory)), starter_(std::move(starter)) {}

TCommTask::~TCommTask() {
  // Every worker is asked first, so workers blocked in different reads wind down together;
  // then each is waited for and destroyed in order of creation.
  for (auto& worker : CommThreads) worker->Terminate();
  for (auto& worker : CommThreads) worker->Join();
  CommThreads.clear();
}

TCommThread& TCommTask::FindThread(std::u16string_view Host, std::uint16_t Port) {
  for (auto& worker : CommThreads) {
    // The first worker whose TestHostAndPort accepts the pair is reused, so repeated calls for one
    // controller share one worker.
    if (worker->TestHostAndPort(Host, Port)) return *worker;
  }
  // A missing factory, or a factory that returns null, still creates a worker, but with no
  // transport.
  std::unique_ptr<Transport> transport = factory_ ? factory_(Host, Port) : nullptr;
  CommThreads.push_back(
      std::make_unique<TCommThread>(std::u16string(Host), Port, std::move(transport), starter_));
  // The reference stays valid when the vector grows, because each worker lives behind its own
  // unique_ptr.
  return *CommThreads.back();
}

// A panel server queues a task every few milliseconds for months, so the counter does reach its
// end. It then starts again at 1 (0 and negative numbers are never handed out), and skips every
// identifier that a slot still holds, so that a poll can never find two tasks under one
// identifier. No other thread can make a slot hold an identifier (only queueing does, on this
// thread), so the check cannot go stale before the identifier is used. (Every identifier held at
// once would take more memory than any machine has, so the search ends.)
std::int32_t TCommTask::NextId() {
  for (;;) {
    const std::int32_t id = Id;
    // Example: with Id at the int32 maximum, that maximum is offered and Id moves on to 1.
    Id = id == std::numeric_limits<std::int32_t>::max() ? 1 : id + 1;
    if (!IsIdHeld(id)) return id;
  }
}

bool TCommTask::IsIdHeld(std::int32_t id) const {
  for (const auto& worker : CommThreads) {
    // Every worker is asked in turn, so the cost grows with the number of workers.
    if (worker->HoldsTask(id)) return true;
  }
  return false;
}

TStatus TCommTask::GetTaskStatus(std::int32_t Id, const TaskResultRefs& refs) {
  for (auto& worker : CommThreads) {
    const TStatus s = worker->GetTaskStatus(Id, refs);
    // statFree means this worker does not know the identifier. The first other answer is returned,
    // and an identifier no worker knows gives statFree.
    if (s != statFree) return s;
  }
  return statFree;
}

std::int32_t TCommTask::AddTaskSterDigiCirc(std::u16string_view Host, std::uint16_t Port,
                                            std::u16string_view Pass, std::u16string_view Circ,
                                            TDigiSterCmd DigiSterCmd, bool Keep) {
  // The identifier is chosen before FindThread may add a worker; a new worker holds no task, so
  // the check made against the existing workers still holds.
  const std::int32_t id = NextId();
  // The same identifier goes to the worker and back to the caller, who polls with it.
  FindThread(Host, Port).AddTaskSterDigiCirc(id, Pass, Circ, DigiSterCmd, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskReadDigiCirc(std::u16string_view Host, std::uint16_t Port,
                                            std::u16string_view Pass, std::u16string_view Circ,
                                            TDigiDirCmd DigiDirCmd, bool Keep) {
  const std::int32_t id = NextId();
  // Reads take the direction command in place of a value; otherwise the path matches the write
  // above.
  FindThread(Host, Port).AddTaskReadDigiCirc(id, Pass, Circ, DigiDirCmd, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskSterAnalCirc(std::u16string_view Host, std::uint16_t Port,
                                            std::u16string_view Pass, std::u16string_view Circ,
                                            float AnalValue, bool Keep) {
  const std::int32_t id = NextId();
  // The analog value is forwarded as the float the caller gave.
  FindThread(Host, Port).AddTaskSterAnalCirc(id, Pass, Circ, AnalValue, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskReadAnalCirc(std::u16string_view Host, std::uint16_t Port,
                                            std::u16string_view Pass, std::u16string_view Circ,
                                            TAnalDirCmd AnalDirCmd, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskReadAnalCirc(id, Pass, Circ, AnalDirCmd, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskSterVar(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, std::uint8_t No,
                                       std::int32_t VarValue, bool Keep) {
  const std::int32_t id = NextId();
  // No selects the variable and VarValue is forwarded unchanged to the worker.
  FindThread(Host, Port).AddTaskSterVar(id, Pass, No, VarValue, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskReadVar(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, std::uint8_t No, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskReadVar(id, Pass, No, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskSterTxt(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, std::uint8_t No,
                                       std::u16string_view TxtValue, bool Keep) {
  const std::int32_t id = NextId();
  // TxtValue is passed to the worker as a view; this function keeps nothing of it.
  FindThread(Host, Port).AddTaskSterTxt(id, Pass, No, TxtValue, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskReadTxt(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, std::uint8_t No, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskReadTxt(id, Pass, No, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskTerminal(std::u16string_view Host, std::uint16_t Port,
                                        std::u16string_view Pass, std::uint8_t Multi,
                                        std::span<const std::uint8_t, kTerminalGroups> No,
                                        std::span<const std::uint8_t, kTerminalGroups> DigiValue,
                                        std::span<const TDigitalCmd, kTerminalGroups> DigiCmd,
                                        std::span<const float, kTerminalPoints> AnalValue,
                                        std::span<const TAnalogCmd, kTerminalGroups> AnalCmd,
                                        bool Keep) {
  const std::int32_t id = NextId();
  // The fixed extents of the spans enforce the sizes at compile time: kTerminalGroups entries per
  // group array and kTerminalPoints analog values.
  FindThread(Host, Port)
      .AddTaskTerminal(id, Pass, Multi, No, DigiValue, DigiCmd, AnalValue, AnalCmd, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVASettRead(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  // Read tasks carry only the password and Keep; the data comes back through GetTaskStatus.
  FindThread(Host, Port).AddTaskConfKVASettRead(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVASettSave(
    std::u16string_view Host, std::uint16_t Port, std::u16string_view Pass,
    std::span<const std::uint8_t, kKVAConfigSize> Settings, bool Keep) {
  const std::int32_t id = NextId();
  // Settings must be exactly kKVAConfigSize bytes, which the span type enforces at compile time.
  FindThread(Host, Port).AddTaskConfKVASettSave(id, Pass, Settings, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVATextRead(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskConfKVATextRead(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVATextSave(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass,
                                               std::span<const std::uint8_t, kKVATextSize> Texts,
                                               bool Keep) {
  const std::int32_t id = NextId();
  // The texts image has its own fixed size, kKVATextSize.
  FindThread(Host, Port).AddTaskConfKVATextSave(id, Pass, Texts, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVBSettRead(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskConfKVBSettRead(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVBSettSave(
    std::u16string_view Host, std::uint16_t Port, std::u16string_view Pass,
    std::span<const std::uint8_t, kKVBConfigSize> Settings, bool Keep) {
  const std::int32_t id = NextId();
  // The KVB settings use kKVBConfigSize, separate from the KVA size.
  FindThread(Host, Port).AddTaskConfKVBSettSave(id, Pass, Settings, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVBVarsRead(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskConfKVBVarsRead(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskConfKVBVarsSave(std::u16string_view Host, std::uint16_t Port,
                                               std::u16string_view Pass,
                                               std::span<const std::uint8_t, kKVBVarsSize> Texts,
                                               bool Keep) {
  const std::int32_t id = NextId();
  // The variables image is fixed at kKVBVarsSize bytes.
  FindThread(Host, Port).AddTaskConfKVBVarsSave(id, Pass, Texts, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskFlashSave(std::u16string_view Host, std::uint16_t Port,
                                         std::u16string_view Pass,
                                         std::span<const std::uint8_t, kFlashImageSize> Flashs,
                                         bool Keep) {
  const std::int32_t id = NextId();
  // The flash image must be exactly kFlashImageSize bytes.
  FindThread(Host, Port).AddTaskFlashSave(id, Pass, Flashs, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskExtSave(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, std::uint8_t No,
                                       std::span<const std::uint8_t, kExm16Size> Exts, bool Keep) {
  const std::int32_t id = NextId();
  // No is forwarded whole; the exchange that sends this task uses only its low two bits to choose
  // the command.
  FindThread(Host, Port).AddTaskExtSave(id, Pass, No, Exts, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskVersion(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  // Version, update, reset and the two HTTP switches take only the password and Keep, like the
  // read tasks.
  FindThread(Host, Port).AddTaskVersion(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskUpdate(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskUpdate(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskReset(std::u16string_view Host, std::uint16_t Port,
                                     std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskReset(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskHttpOn(std::u16string_view Host, std::uint16_t Port,
                                      std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  FindThread(Host, Port).AddTaskHttpOn(id, Pass, Keep);
  return id;
}

std::int32_t TCommTask::AddTaskHttpOff(std::u16string_view Host, std::uint16_t Port,
                                       std::u16string_view Pass, bool Keep) {
  const std::int32_t id = NextId();
  // As with every AddTask call, a first call for a new host and port also creates its worker.
  FindThread(Host, Port).AddTaskHttpOff(id, Pass, Keep);
  return id;
}

}  // namespace trivane
