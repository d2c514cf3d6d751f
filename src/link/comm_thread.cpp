/*
 * The worker for one host and port: the owner's thread queues tasks into one fixed queue per task
 * kind, the worker thread started by the constructor serves them in passes over the kinds, and the
 * owner polls the outcome with GetTaskStatus, which copies results into the caller's buffers and
 * frees finished slots. The queues and KeepAlive are shared by both threads and touched only under
 * Lock, while terminated_ is atomic. A slot's status is written last when queueing, and the
 * network exchange itself runs outside the lock so polls are never held up by it. Teardown stops
 * the loop, interrupts any exchange, joins, then disconnects.
 */
#include "link/comm_thread.h"

#include <algorithm>
#include <chrono>

#include "link/exchanges.h"
#include "link/tcp_client.h"
#include "link/utf16.h"

namespace trivane {

namespace {

// Keeps an idle worker from spinning; since each kind serves at most one slot per pass, a backlog
// of one kind drains one task per pass plus exchange time.
constexpr auto kIdlePause = std::chrono::milliseconds(10);  // sleep after every worker pass

// Matches by member only: any task type with a Progres field has its progress and Index reset when
// queued and its progress reported when polled.
template <class T>
concept BlockTask = requires(T& t) {
  t.Progres;
};

// A larger buffer keeps whatever it held past the first N bytes.
template <std::size_t N>
void CopyImage(const std::array<std::uint8_t, N>& image, std::span<std::uint8_t> out) {
  // A buffer too small for the whole image receives nothing rather than part of it.
  if (out.size() >= N) std::copy(image.begin(), image.end(), out.begin());
}

// Copy step for kinds whose success carries no data; Poll still reports status and task type for
// them.
void NoResults(const TTaskHeader&, const TaskResultRefs&) {}

// GetTaskStatus clears ResValD[0] before polling, so the flag reads true only after a successful
// read; empty spans are skipped.
void CopyDigiRead(const TDigiReadTask& t, const TaskResultRefs& r) {
  if (!r.ResDigi.empty()) r.ResDigi[0] = t.Result;
  if (!r.ResValD.empty()) r.ResValD[0] = true;
}

// Same as the digital read: ResValA[0] turns true only on success.
void CopyAnalRead(const TAnalReadTask& t, const TaskResultRefs& r) {
  if (!r.ResAnal.empty()) r.ResAnal[0] = t.Result;
  if (!r.ResValA.empty()) r.ResValA[0] = true;
}

// A null ResVar means the caller does not want the value.
void CopyVarRead(const TVarReadTask& t, const TaskResultRefs& r) {
  if (r.ResVar) *r.ResVar = t.Result;
}

// Copies ResSize units, clamped to the result buffer, then a terminating zero; with ResSize 5 the
// caller's text holds six units, the last being zero.
void CopyTxtRead(const TTxtReadTask& t, const TaskResultRefs& r) {
  if (!r.ResTxt) return;
  const std::size_t size = std::min<std::size_t>(t.ResSize, t.Result.size());
  r.ResTxt->assign(t.Result.begin(), t.Result.begin() + size);
  r.ResTxt->push_back(u'\0');
}

// Groups are handed out in answer order; entries of a group whose values are not valid keep
// what the caller had.
void CopyTerminal(const TTerminalTask& t, const TaskResultRefs& r) {
  // Clamping keeps a larger group count from the answer from indexing past the per-group arrays.
  const std::size_t m = std::min<std::size_t>(t.ResMulti, kTerminalGroups);
  // The caller learns how many groups were filled through ResVar.
  if (r.ResVar) *r.ResVar = static_cast<std::int32_t>(m);
  for (std::size_t p = 0; p < m; ++p) {
    if (p < r.ResBufor.size()) r.ResBufor[p] = t.ResNo[p];
    if (p < r.ResValD.size()) r.ResValD[p] = t.ResValidD[p];
    if (p < r.ResValA.size()) r.ResValA[p] = t.ResValidA[p];
    // Each group spans 8 points: bit k of the group's digital byte goes to entry 8*p+k, so group 1
    // with byte 0x05 sets entries 8 and 10 to 1 and entries 9 and 11..15 to 0; analog values use
    // the same index.
    for (std::size_t k = 0; k < 8; ++k) {
      const std::size_t at = 8 * p + k;
      if (t.ResValidD[p] && at < r.ResDigi.size()) r.ResDigi[at] = (t.ResDigi[p] >> k) & 1;
      if (t.ResValidA[p] && at < r.ResAnal.size()) r.ResAnal[at] = t.ResAnal[at];
    }
  }
}

// Shared by the four configuration reads, each handing its whole received image to ResBufor.
template <class T>
void CopyBlockRead(const T& t, const TaskResultRefs& r) {
  CopyImage(t.ResBuf, r.ResBufor);
}

void CopyVersion(const TVersionTask& t, const TaskResultRefs& r) {
  CopyImage(t.ResBuf, r.ResBufor);
}

// Stores the value CircNameCalc derives from the circuit text, not the text itself.
template <class T>
void FillCircuit(T& slot, std::u16string_view circ) {
  slot.Circ = CircNameCalc(circ);
}

}  // namespace

// With no transport given, a TCP client is built from the host converted to UTF-8.
TCommThread::TCommThread(std::u16string Host, std::uint16_t Port,
                         std::unique_ptr<Transport> transport, ThreadStarter starter)
    : host_(std::move(Host)),
      port_(Port),
      IdTCPClient(transport ? std::move(transport)
                            : std::make_unique<TcpClient>(Utf16ToUtf8(host_), Port)),
      starter_(std::move(starter)) {
  // A failure here is not reported; each later queueing call tries to start the thread again.
  StartThread();
}

// Terminate before Join so the worker leaves its loop promptly; the transport is touched here only
// after the worker has ended.
TCommThread::~TCommThread() {
  Terminate();
  Join();
  if (IdTCPClient->Connected()) IdTCPClient->Disconnect();
}

// Exact comparison unit by unit, so host texts differing only in case get separate workers.
bool TCommThread::TestHostAndPort(std::u16string_view Host, std::uint16_t Port) const {
  return Host == host_ && Port == port_;
}

void TCommThread::Terminate() {
  // Checked by Execute only between passes and by StartThread before making a thread.
  terminated_.store(true);
  // An exchange under way would otherwise hold the owner for a whole connect and read time-out.
  IdTCPClient->Interrupt();
}

void TCommThread::Join() {
  if (thread_.joinable()) thread_.join();
}

// Only the owner's thread starts, joins or looks at thread_.
bool TCommThread::StartThread() {
  // A thread that ran and ended but was never joined still counts as started.
  if (thread_.joinable()) return true;
  // After Terminate no new thread is made, so tasks queued then end at once.
  if (terminated_.load()) return false;
  try {
    auto body = [this] { Execute(); };
    // An owner-supplied starter replaces std::thread when given.
    thread_ = starter_ ? starter_(body) : std::thread(body);
  } catch (...) {
    // std::system_error when the system is out of threads: the tasks that needed the thread
    // report it, and nothing is passed on to the caller.
    return false;
  }
  // A starter that returns an empty thread counts as a failure.
  return thread_.joinable();
}

// ---- queueing ----

template <class T, class Fill>
void TCommThread::Queue(TaskQueue<T>& queue, std::int32_t Id, std::u16string_view Pass, bool Keep,
                        Fill fill) {
  const std::uint32_t hash = HashPassCalc(Pass);  // outside the lock: the poller never waits on it
  // Without a thread nobody would ever serve the task: it ends at once, reported like a
  // controller that could not be reached.
  const bool served = StartThread();
  std::lock_guard guard(Lock);
  // The slot is filled entirely under Lock, so neither the worker picking it nor a poll ever sees
  // it half written.
  T& slot = queue.FindFree();
  slot.Id = Id;
  slot.PassHash = hash;
  // Reused block slots must not carry the previous transfer's position or progress.
  if constexpr (BlockTask<T>) {
    slot.Progres.store(0);
    slot.Index = 0;
  }
  // Runs after the common reset, which lets a fill override it, as the KVA settings read does with
  // Index.
  fill(slot);
  // One flag per worker: the most recently queued task decides whether the connection stays open
  // after each exchange.
  KeepAlive = Keep;
  // Last: the worker may pick the slot as soon as it is waiting.
  slot.StoreStatus(served ? statWait : statResTimeOut);
}

// Each queueing wrapper only sets the fields its kind carries; the identifier, password hash,
// status and keep flag are set by Queue.
void TCommThread::AddTaskSterDigiCirc(std::int32_t Id, std::u16string_view Pass,
                                      std::u16string_view Circ, TDigiSterCmd DigiSterCmd,
                                      bool Keep) {
  Queue(DigiSterTasks, Id, Pass, Keep, [&](TDigiSterTask& s) {
    FillCircuit(s, Circ);
    s.Cmd = DigiSterCmd;
  });
}

void TCommThread::AddTaskReadDigiCirc(std::int32_t Id, std::u16string_view Pass,
                                      std::u16string_view Circ, TDigiDirCmd DigiDirCmd, bool Keep) {
  Queue(DigiReadTasks, Id, Pass, Keep, [&](TDigiReadTask& s) {
    FillCircuit(s, Circ);
    s.Cmd = DigiDirCmd;
  });
}

void TCommThread::AddTaskSterAnalCirc(std::int32_t Id, std::u16string_view Pass,
                                      std::u16string_view Circ, float AnalValue, bool Keep) {
  Queue(AnalSterTasks, Id, Pass, Keep, [&](TAnalSterTask& s) {
    FillCircuit(s, Circ);
    s.CmdValue = AnalValue;
  });
}

void TCommThread::AddTaskReadAnalCirc(std::int32_t Id, std::u16string_view Pass,
                                      std::u16string_view Circ, TAnalDirCmd AnalDirCmd, bool Keep) {
  Queue(AnalReadTasks, Id, Pass, Keep, [&](TAnalReadTask& s) {
    FillCircuit(s, Circ);
    s.Cmd = AnalDirCmd;
  });
}

void TCommThread::AddTaskSterVar(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                                 std::int32_t VarValue, bool Keep) {
  Queue(VarSterTasks, Id, Pass, Keep, [&](TVarSterTask& s) {
    s.No = No;
    s.Val = VarValue;
  });
}

void TCommThread::AddTaskReadVar(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                                 bool Keep) {
  Queue(VarReadTasks, Id, Pass, Keep, [&](TVarReadTask& s) { s.No = No; });
}

void TCommThread::AddTaskSterTxt(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                                 std::u16string_view TxtValue, bool Keep) {
  Queue(TxtSterTasks, Id, Pass, Keep, [&](TTxtSterTask& s) {
    s.No = No;
    // Text longer than the slot is cut to its capacity, and each UTF-16 unit is narrowed to its
    // low byte, so 0x0100 is sent as 0.
    const std::size_t size = std::min(TxtValue.size(), s.Val.size());
    s.ValSize = static_cast<std::uint16_t>(size);
    for (std::size_t i = 0; i < size; ++i) s.Val[i] = static_cast<std::uint8_t>(TxtValue[i]);
  });
}

void TCommThread::AddTaskReadTxt(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                                 bool Keep) {
  Queue(TxtReadTasks, Id, Pass, Keep, [&](TTxtReadTask& s) { s.No = No; });
}

void TCommThread::AddTaskTerminal(std::int32_t Id, std::u16string_view Pass, std::uint8_t Multi,
                                  std::span<const std::uint8_t, kTerminalGroups> No,
                                  std::span<const std::uint8_t, kTerminalGroups> DigiValue,
                                  std::span<const TDigitalCmd, kTerminalGroups> DigiCmd,
                                  std::span<const float, kTerminalPoints> AnalValue,
                                  std::span<const TAnalogCmd, kTerminalGroups> AnalCmd, bool Keep) {
  Queue(TerminalTasks, Id, Pass, Keep, [&](TTerminalTask& s) {
    s.Multi = Multi;
    // The spans have fixed extents, so every group entry is copied whatever Multi says.
    std::copy(No.begin(), No.end(), s.No.begin());
    std::copy(DigiValue.begin(), DigiValue.end(), s.DigiOut.begin());
    std::copy(DigiCmd.begin(), DigiCmd.end(), s.DigiCmd.begin());
    std::copy(AnalValue.begin(), AnalValue.end(), s.AnalOut.begin());
    std::copy(AnalCmd.begin(), AnalCmd.end(), s.AnalCmd.begin());
  });
}

void TCommThread::AddTaskConfKVASettRead(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  // The first exchange of this transfer is the preparation command.
  Queue(ConfKVASettReadTasks, Id, Pass, Keep, [](TConfKVASettReadTask& s) { s.Index = -1; });
}

void TCommThread::AddTaskConfKVASettSave(std::int32_t Id, std::u16string_view Pass,
                                         std::span<const std::uint8_t, kKVAConfigSize> Settings,
                                         bool Keep) {
  Queue(ConfKVASettSaveTasks, Id, Pass, Keep, [&](TConfKVASettSaveTask& s) {
    std::copy(Settings.begin(), Settings.end(), s.OutBuf.begin());
  });
}

void TCommThread::AddTaskConfKVATextRead(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  // A text read needs no fields beyond those Queue sets.
  Queue(ConfKVATextReadTasks, Id, Pass, Keep, [](TConfKVATextReadTask&) {});
}

void TCommThread::AddTaskConfKVATextSave(std::int32_t Id, std::u16string_view Pass,
                                         std::span<const std::uint8_t, kKVATextSize> Texts,
                                         bool Keep) {
  Queue(ConfKVATextSaveTasks, Id, Pass, Keep,
        [&](TConfKVATextSaveTask& s) { std::copy(Texts.begin(), Texts.end(), s.OutBuf.begin()); });
}

void TCommThread::AddTaskConfKVBSettRead(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(ConfKVBSettReadTasks, Id, Pass, Keep, [](TConfKVBSettReadTask&) {});
}

void TCommThread::AddTaskConfKVBSettSave(std::int32_t Id, std::u16string_view Pass,
                                         std::span<const std::uint8_t, kKVBConfigSize> Settings,
                                         bool Keep) {
  Queue(ConfKVBSettSaveTasks, Id, Pass, Keep, [&](TConfKVBSettSaveTask& s) {
    std::copy(Settings.begin(), Settings.end(), s.OutBuf.begin());
  });
}

void TCommThread::AddTaskConfKVBVarsRead(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(ConfKVBVarsReadTasks, Id, Pass, Keep, [](TConfKVBVarsReadTask&) {});
}

void TCommThread::AddTaskConfKVBVarsSave(std::int32_t Id, std::u16string_view Pass,
                                         std::span<const std::uint8_t, kKVBVarsSize> Texts,
                                         bool Keep) {
  Queue(ConfKVBVarsSaveTasks, Id, Pass, Keep,
        [&](TConfKVBVarsSaveTask& s) { std::copy(Texts.begin(), Texts.end(), s.OutBuf.begin()); });
}

void TCommThread::AddTaskFlashSave(std::int32_t Id, std::u16string_view Pass,
                                   std::span<const std::uint8_t, kFlashImageSize> Flashs,
                                   bool Keep) {
  Queue(FlashSaveTasks, Id, Pass, Keep,
        [&](TFlashSaveTask& s) { std::copy(Flashs.begin(), Flashs.end(), s.OutBuf.begin()); });
}

void TCommThread::AddTaskExtSave(std::int32_t Id, std::u16string_view Pass, std::uint8_t No,
                                 std::span<const std::uint8_t, kExm16Size> Exts, bool Keep) {
  Queue(ExtSaveTasks, Id, Pass, Keep, [&](TExtSaveTask& s) {
    s.No = No;
    std::copy(Exts.begin(), Exts.end(), s.OutBuf.begin());
  });
}

void TCommThread::AddTaskVersion(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(VersionTasks, Id, Pass, Keep, [](TVersionTask&) {});
}

void TCommThread::AddTaskUpdate(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(UpdateTasks, Id, Pass, Keep, [](TUpdateTask&) {});
}

void TCommThread::AddTaskReset(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(ResetTasks, Id, Pass, Keep, [](TResetTask&) {});
}

void TCommThread::AddTaskHttpOn(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(HttpOnTasks, Id, Pass, Keep, [](THttpOnTask&) {});
}

void TCommThread::AddTaskHttpOff(std::int32_t Id, std::u16string_view Pass, bool Keep) {
  Queue(HttpOffTasks, Id, Pass, Keep, [](THttpOffTask&) {});
}

// ---- polling ----

template <class T, class Copy>
bool TCommThread::Poll(TaskQueue<T>& queue, TTaskType kind, std::int32_t Id,
                       const TaskResultRefs& refs, TStatus& status, Copy copyResults) {
  std::lock_guard guard(Lock);
  // Returning false when this kind does not hold Id lets GetTaskStatus move on to the next kind.
  T* slot = queue.FindById(Id);
  if (slot == nullptr) return false;
  status = slot->LoadStatus();
  if constexpr (BlockTask<T>) {
    if (refs.Progres) *refs.Progres = slot->Progres.load();
  }
  // Results are copied only on success; other final statuses free the slot and leave the caller's
  // buffers as they were.
  if (status == STATRESOK) copyResults(*slot, refs);
  // Freed while still under the lock, so the slot cannot be reused before the copy is done.
  if (IsFinalStatus(status)) slot->StoreStatus(statFree);
  // TaskType is written only by the kind that answered.
  if (refs.TaskType) *refs.TaskType = kind;
  return true;
}

TStatus TCommThread::GetTaskStatus(std::int32_t Id, const TaskResultRefs& refs) {
  // Reset first, so an unknown or unfinished task leaves the flags false and progress zero.
  if (!refs.ResValD.empty()) refs.ResValD[0] = false;
  if (!refs.ResValA.empty()) refs.ResValA[0] = false;
  if (refs.Progres) *refs.Progres = 0;

  // Stays statFree when no kind holds Id, the value TCommTask takes as a sign to ask the next
  // worker.
  TStatus s = statFree;
  const TaskResultRefs& r = refs;
  // Kinds are searched in task-type order; the first that knows Id answers.
  Poll(DigiSterTasks, taskDigiSter, Id, r, s, NoResults) ||
      Poll(DigiReadTasks, taskDigiRead, Id, r, s, CopyDigiRead) ||
      Poll(AnalSterTasks, taskAnalSter, Id, r, s, NoResults) ||
      Poll(AnalReadTasks, taskAnalRead, Id, r, s, CopyAnalRead) ||
      Poll(VarSterTasks, taskVarSter, Id, r, s, NoResults) ||
      Poll(VarReadTasks, taskVarRead, Id, r, s, CopyVarRead) ||
      Poll(TxtSterTasks, taskTxtSter, Id, r, s, NoResults) ||
      Poll(TxtReadTasks, taskTxtRead, Id, r, s, CopyTxtRead) ||
      Poll(TerminalTasks, taskTerminal, Id, r, s, CopyTerminal) ||
      Poll(ConfKVASettReadTasks, taskConfKVASettRead, Id, r, s,
           CopyBlockRead<TConfKVASettReadTask>) ||
      Poll(ConfKVASettSaveTasks, taskConfKVASettSave, Id, r, s, NoResults) ||
      Poll(ConfKVATextReadTasks, taskConfKVATextRead, Id, r, s,
           CopyBlockRead<TConfKVATextReadTask>) ||
      Poll(ConfKVATextSaveTasks, taskConfKVATextSave, Id, r, s, NoResults) ||
      Poll(ConfKVBSettReadTasks, taskConfKVBSettRead, Id, r, s,
           CopyBlockRead<TConfKVBSettReadTask>) ||
      Poll(ConfKVBSettSaveTasks, taskConfKVBSettSave, Id, r, s, NoResults) ||
      Poll(ConfKVBVarsReadTasks, taskConfKVBVarsRead, Id, r, s,
           CopyBlockRead<TConfKVBVarsReadTask>) ||
      Poll(ConfKVBVarsSaveTasks, taskConfKVBVarsSave, Id, r, s, NoResults) ||
      Poll(FlashSaveTasks, taskFlashSave, Id, r, s, NoResults) ||
      Poll(ExtSaveTasks, taskExtSave, Id, r, s, NoResults) ||
      Poll(VersionTasks, taskVersion, Id, r, s, CopyVersion) ||
      Poll(UpdateTasks, taskUpdate, Id, r, s, NoResults) ||
      Poll(ResetTasks, taskReset, Id, r, s, NoResults) ||
      Poll(HttpOnTasks, taskHttpOn, Id, r, s, NoResults) ||
      Poll(HttpOffTasks, taskHttpOff, Id, r, s, NoResults);
  return s;
}

bool TCommThread::HoldsTask(std::int32_t Id) const {
  std::lock_guard guard(Lock);
  // One lock covers the whole check, so a task cannot move between queues unseen while it runs.
  const auto anyHolds = [Id](const auto&... queues) { return (queues.Holds(Id) || ...); };
  return anyHolds(DigiSterTasks, DigiReadTasks, AnalSterTasks, AnalReadTasks, VarSterTasks,
                  VarReadTasks, TxtSterTasks, TxtReadTasks, TerminalTasks, ConfKVASettReadTasks,
                  ConfKVASettSaveTasks, ConfKVATextReadTasks, ConfKVATextSaveTasks,
                  ConfKVBSettReadTasks, ConfKVBSettSaveTasks, ConfKVBVarsReadTasks,
                  ConfKVBVarsSaveTasks, FlashSaveTasks, ExtSaveTasks, VersionTasks, UpdateTasks,
                  ResetTasks, HttpOnTasks, HttpOffTasks);
}

// ---- worker ----

void TCommThread::CheckTCPConnect() {
  // An open connection is reused across exchanges.
  if (IdTCPClient->Connected()) return;
  // A connection the peer has closed is dropped before a new attempt. A failed attempt is
  // left for the exchange to report.
  IdTCPClient->Disconnect();
  IdTCPClient->Connect();
}

void TCommThread::CheckTCPDisconnect() {
  bool keep;
  {
    // Read under Lock because the owner's thread writes KeepAlive in Queue; the disconnect itself
    // happens outside the lock.
    std::lock_guard guard(Lock);
    keep = KeepAlive;
  }
  if (!keep && IdTCPClient->Connected()) IdTCPClient->Disconnect();
}

template <class T, class Run>
void TCommThread::ServeQueue(TaskQueue<T>& queue, bool blockKind, Run run) {
  T* slot;
  {
    // Only picking the slot and marking it in progress are locked; polls meanwhile see
    // statProgress.
    std::lock_guard guard(Lock);
    slot = queue.PickRunnable(blockKind);
    if (slot == nullptr) return;
    slot->StoreStatus(statProgress);
  }
  // Each exchange is preceded by a connection check, so a connection dropped after the previous
  // task is reopened here.
  CheckTCPConnect();
  try {
    run(*slot, *IdTCPClient);
  } catch (...) {
    // No exchange throws by design; should one ever do, the task still ends and is reported.
    IdTCPClient->Disconnect();
    slot->StoreStatus(statResTimeOut);
  }
  // Closes the connection after every exchange unless the last queued task asked to keep it.
  CheckTCPDisconnect();
}

void TCommThread::Execute() {
  // Each pass visits the kinds in a fixed order and serves at most one slot of each, so no kind
  // waits longer than one pass behind the others.
  while (!terminated_.load()) {
    ServeQueue(DigiSterTasks, false, DigiSterRun);
    ServeQueue(DigiReadTasks, false, DigiReadRun);
    ServeQueue(AnalSterTasks, false, AnalSterRun);
    ServeQueue(AnalReadTasks, false, AnalReadRun);
    ServeQueue(VarSterTasks, false, VarSterRun);
    ServeQueue(VarReadTasks, false, VarReadRun);
    ServeQueue(TxtSterTasks, false, TxtSterRun);
    ServeQueue(TxtReadTasks, false, TxtReadRun);
    ServeQueue(TerminalTasks, false, TerminalRun);
    ServeQueue(ConfKVASettReadTasks, true, ConfKVASettReadRun);
    ServeQueue(ConfKVASettSaveTasks, true, ConfKVASettSaveRun);
    ServeQueue(ConfKVATextReadTasks, true, ConfKVATextReadRun);
    ServeQueue(ConfKVATextSaveTasks, true, ConfKVATextSaveRun);
    ServeQueue(ConfKVBSettReadTasks, true, ConfKVBSettReadRun);
    ServeQueue(ConfKVBSettSaveTasks, true, ConfKVBSettSaveRun);
    ServeQueue(ConfKVBVarsReadTasks, true, ConfKVBVarsReadRun);
    ServeQueue(ConfKVBVarsSaveTasks, true, ConfKVBVarsSaveRun);
    ServeQueue(FlashSaveTasks, true, FlashSaveRun);
    ServeQueue(ExtSaveTasks, false, ExtSaveRun);
    ServeQueue(VersionTasks, false, VersionRun);
    ServeQueue(UpdateTasks, false, UpdateRun);
    ServeQueue(ResetTasks, false, ResetRun);
    ServeQueue(HttpOnTasks, false, HttpOnRun);
    ServeQueue(HttpOffTasks, false, HttpOffRun);
    std::this_thread::sleep_for(kIdlePause);
  }
  // The worker closes its connection on the way out; the destructor checks again after the join.
  if (IdTCPClient->Connected()) IdTCPClient->Disconnect();
}

}  // namespace trivane
