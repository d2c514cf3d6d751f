#pragma once

// One exchange per task kind, run on the worker thread with the picked slot. Each builds the
// request from the slot, talks to the controller, writes the result fields and finally the
// slot's Status. A block exchange leaves Status at statProgress while pages remain.

#include "link/task_records.h"
#include "link/transport.h"

namespace trivane {

void DigiSterRun(TDigiSterTask& task, Transport& client);
void DigiReadRun(TDigiReadTask& task, Transport& client);
void AnalSterRun(TAnalSterTask& task, Transport& client);
void AnalReadRun(TAnalReadTask& task, Transport& client);
void VarSterRun(TVarSterTask& task, Transport& client);
void VarReadRun(TVarReadTask& task, Transport& client);
void TxtSterRun(TTxtSterTask& task, Transport& client);
void TxtReadRun(TTxtReadTask& task, Transport& client);
void TerminalRun(TTerminalTask& task, Transport& client);
void ConfKVASettReadRun(TConfKVASettReadTask& task, Transport& client);
void ConfKVASettSaveRun(TConfKVASettSaveTask& task, Transport& client);
void ConfKVATextReadRun(TConfKVATextReadTask& task, Transport& client);
void ConfKVATextSaveRun(TConfKVATextSaveTask& task, Transport& client);
void ConfKVBSettReadRun(TConfKVBSettReadTask& task, Transport& client);
void ConfKVBSettSaveRun(TConfKVBSettSaveTask& task, Transport& client);
void ConfKVBVarsReadRun(TConfKVBVarsReadTask& task, Transport& client);
void ConfKVBVarsSaveRun(TConfKVBVarsSaveTask& task, Transport& client);
void FlashSaveRun(TFlashSaveTask& task, Transport& client);
void ExtSaveRun(TExtSaveTask& task, Transport& client);
void VersionRun(TVersionTask& task, Transport& client);
void UpdateRun(TUpdateTask& task, Transport& client);
void ResetRun(TResetTask& task, Transport& client);
void HttpOnRun(THttpOnTask& task, Transport& client);
void HttpOffRun(THttpOffTask& task, Transport& client);

}  // namespace trivane
