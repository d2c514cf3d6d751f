// Block transfers and the expansion module write. Until their page exchanges exist, such tasks
// end at once as not understood, so a caller never waits on them.

#include "link/exchanges.h"

namespace trivane {

namespace {
void NotYetSupported(TTaskHeader& task, Transport&) {
  task.StoreStatus(statResUnkn);
}
}  // namespace

void ConfKVASettReadRun(TConfKVASettReadTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVASettSaveRun(TConfKVASettSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVATextReadRun(TConfKVATextReadTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVATextSaveRun(TConfKVATextSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVBSettReadRun(TConfKVBSettReadTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVBSettSaveRun(TConfKVBSettSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVBVarsReadRun(TConfKVBVarsReadTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ConfKVBVarsSaveRun(TConfKVBVarsSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void FlashSaveRun(TFlashSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}
void ExtSaveRun(TExtSaveTask& task, Transport& c) {
  NotYetSupported(task, c);
}

}  // namespace trivane
