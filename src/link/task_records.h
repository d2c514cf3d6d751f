#pragma once

// Task records held in the worker's queues. Request fields are filled when a task is queued,
// result fields by the worker's exchange. Status is the one field both threads touch outside
// the lock: the worker stores it with release ordering after every result field, and the
// poller loads it with acquire ordering.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "link/checksum.h"
#include "link/task_types.h"

namespace trivane {

constexpr std::size_t kTextFieldSize = 256;  // bytes of a text variable held in a task
constexpr std::size_t kExm16Size = 166;
constexpr std::size_t kVersionRecordSize = 38;
constexpr std::size_t kTerminalGroups = 8;
constexpr std::size_t kTerminalPoints = 64;

constexpr std::size_t kKVAConfigSize = 8192;
constexpr std::size_t kKVATextSize = 32768;
constexpr std::size_t kKVBConfigSize = 65536;
constexpr std::size_t kKVBVarsSize = 16640;
constexpr std::size_t kFlashImageSize = 524288;

struct TTaskHeader {
  std::atomic<TStatus> Status{statFree};
  std::int32_t Id = 0;
  std::uint32_t PassHash = 0;

  TStatus LoadStatus() const { return Status.load(std::memory_order_acquire); }
  void StoreStatus(TStatus s) { Status.store(s, std::memory_order_release); }
};
static_assert(std::atomic<TStatus>::is_always_lock_free);

struct TDigiSterTask : TTaskHeader {
  TCircName Circ{};
  TDigiSterCmd Cmd = sterOff;
};

struct TDigiReadTask : TTaskHeader {
  TCircName Circ{};
  TDigiDirCmd Cmd = dirDigiInp;
  bool Result = false;
};

struct TAnalSterTask : TTaskHeader {
  TCircName Circ{};
  float CmdValue = 0;
};

struct TAnalReadTask : TTaskHeader {
  TCircName Circ{};
  TAnalDirCmd Cmd = dirAnalInp;
  float Result = 0;
};

struct TVarSterTask : TTaskHeader {
  std::uint8_t No = 0;
  std::int32_t Val = 0;
};

struct TVarReadTask : TTaskHeader {
  std::uint8_t No = 0;
  std::int32_t Result = 0;
};

struct TTxtSterTask : TTaskHeader {
  std::uint8_t No = 0;
  std::uint16_t ValSize = 0;  // never above kTextFieldSize
  std::array<std::uint8_t, kTextFieldSize> Val{};
};

struct TTxtReadTask : TTaskHeader {
  std::uint8_t No = 0;
  std::uint16_t ResSize = 0;  // never above kTextFieldSize
  std::array<std::uint8_t, kTextFieldSize> Result{};
};

struct TTerminalTask : TTaskHeader {
  std::uint8_t Multi = 0;
  std::array<std::uint8_t, kTerminalGroups> No{};
  std::array<std::uint8_t, kTerminalGroups> DigiOut{};
  std::array<TDigitalCmd, kTerminalGroups> DigiCmd{};
  std::array<float, kTerminalPoints> AnalOut{};
  std::array<TAnalogCmd, kTerminalGroups> AnalCmd{};

  std::uint8_t ResMulti = 0;
  std::array<std::uint8_t, kTerminalGroups> ResNo{};
  std::array<std::uint8_t, kTerminalGroups> ResDigi{};
  std::array<bool, kTerminalGroups> ResValidD{};
  std::array<float, kTerminalPoints> ResAnal{};
  std::array<bool, kTerminalGroups> ResValidA{};
};

// Block transfers: Index counts the pages done (-1 before the KVA settings preparation step).
// Progres is polled while the worker keeps updating it between pages, hence atomic.
template <TTaskType Kind, std::size_t N>
struct TBlockReadTask : TTaskHeader {
  static constexpr std::size_t kImageSize = N;
  std::atomic<std::uint8_t> Progres{0};
  std::int32_t Index = 0;
  std::array<std::uint8_t, N> ResBuf{};
};

template <TTaskType Kind, std::size_t N>
struct TBlockSaveTask : TTaskHeader {
  static constexpr std::size_t kImageSize = N;
  std::atomic<std::uint8_t> Progres{0};
  std::int32_t Index = 0;
  std::array<std::uint8_t, N> OutBuf{};
};

using TConfKVASettReadTask = TBlockReadTask<taskConfKVASettRead, kKVAConfigSize>;
using TConfKVASettSaveTask = TBlockSaveTask<taskConfKVASettSave, kKVAConfigSize>;
using TConfKVATextReadTask = TBlockReadTask<taskConfKVATextRead, kKVATextSize>;
using TConfKVATextSaveTask = TBlockSaveTask<taskConfKVATextSave, kKVATextSize>;
using TConfKVBSettReadTask = TBlockReadTask<taskConfKVBSettRead, kKVBConfigSize>;
using TConfKVBSettSaveTask = TBlockSaveTask<taskConfKVBSettSave, kKVBConfigSize>;
using TConfKVBVarsReadTask = TBlockReadTask<taskConfKVBVarsRead, kKVBVarsSize>;
using TConfKVBVarsSaveTask = TBlockSaveTask<taskConfKVBVarsSave, kKVBVarsSize>;
using TFlashSaveTask = TBlockSaveTask<taskFlashSave, kFlashImageSize>;

struct TExtSaveTask : TTaskHeader {
  std::uint8_t No = 0;
  std::array<std::uint8_t, kExm16Size> OutBuf{};
};

struct TVersionTask : TTaskHeader {
  std::array<std::uint8_t, kVersionRecordSize> ResBuf{};
};

// Commands without arguments or results; the kind tells them apart.
template <TTaskType Kind>
struct TPlainTask : TTaskHeader {};

using TUpdateTask = TPlainTask<taskUpdate>;
using TResetTask = TPlainTask<taskReset>;
using THttpOnTask = TPlainTask<taskHttpOn>;
using THttpOffTask = TPlainTask<taskHttpOff>;

}  // namespace trivane
