#pragma once

#include <cstdint>

namespace trivane {

// State of a task slot. Values 3 to 6 are final and are reported to the poller exactly once.
enum TStatus : std::uint8_t {
  statFree = 0,        // slot holds no task (never used, or its final status was collected)
  statWait = 1,        // queued, not started
  statProgress = 2,    // being executed; block transfers stay here between pages
  statResTimeOut = 3,  // no connection, no answer in time, or the transport broke
  statResUnkn = 4,     // the answer had an unexpected length or form
  statResErr = 5,      // the controller refused, or the answer did not match the request
  STATRESOK = 6,       // done; results are valid
};

constexpr bool IsFinalStatus(TStatus s) {
  return s >= statResTimeOut && s <= STATRESOK;
}

// Task kinds. The order matters: the worker serves the kinds in this order and polling
// searches them in this order.
enum TTaskType : std::uint8_t {
  taskDigiSter = 0,
  taskDigiRead = 1,
  taskAnalSter = 2,
  taskAnalRead = 3,
  taskVarSter = 4,
  taskVarRead = 5,
  taskTxtSter = 6,
  taskTxtRead = 7,
  taskTerminal = 8,
  taskConfKVASettRead = 9,
  taskConfKVASettSave = 10,
  taskConfKVATextRead = 11,
  taskConfKVATextSave = 12,
  taskConfKVBSettRead = 13,
  taskConfKVBSettSave = 14,
  taskConfKVBVarsRead = 15,
  taskConfKVBVarsSave = 16,
  taskFlashSave = 17,
  taskExtSave = 18,
  taskVersion = 19,
  taskUpdate = 20,
  taskReset = 21,
  taskHttpOn = 22,
  taskHttpOff = 23,
};

constexpr int kTaskTypeCount = 24;

// The nine block kinds move one page per worker pass and are picked again while in progress.
constexpr bool IsBlockTaskType(TTaskType t) {
  return t >= taskConfKVASettRead && t <= taskFlashSave;
}

enum TDigiSterCmd : std::uint8_t { sterOff = 0, sterOn = 1, sterTog = 2 };
enum TDigiDirCmd : std::uint8_t { dirDigiInp = 0, dirDigiOut = 1 };
enum TAnalDirCmd : std::uint8_t { dirAnalInp = 0, dirAnalOut = 1 };

// How the controller applies the digital and analog values of a terminal group.
enum TDigitalCmd : std::uint8_t {
  sterDigiNone = 0,
  sterDigiDir = 1,
  sterDigiOr = 2,
  sterDigiAnd = 3,
  sterDigiXor = 4,
};
enum TAnalogCmd : std::uint8_t { sterAnalNone = 0, sterAnalAll = 255 };

}  // namespace trivane
