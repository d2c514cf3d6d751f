/*
 * Maps an edition to its progress units, its image bytes and the engine tasks that move those
 * images. Each edition switch gives null, an empty span or task identifier 0 for TEdition::None,
 * so for no edition nothing is queued and no bytes are exposed. The transfer tables are constants
 * checked at compile time against the record sizes, so a change in a record's layout breaks the
 * build rather than the progress bar.
 */
#include "workflow/settings_transfer.h"

#include "workflow/settings_messages.h"

namespace trivane {
namespace {

// 8192 + 32768 bytes; 81 and 327 per percent keep the bar just below each image's end.
constexpr TEditionTransfer kKVATransfer{
    40960, 8192, 81, 327, kMsgReadingTexts, kMsgTextsRead, kMsgWritingTexts, kMsgTextsWritten};
// 65536 + 16640 bytes.
constexpr TEditionTransfer kKVBTransfer{
    82176, 65536, 655, 166, kMsgReadingVars, kMsgVarsRead, kMsgWritingVars, kMsgVarsWritten};

// Narrows a record size to the int32 the progress bar counts in, so the assertions below compare
// like types.
constexpr std::int32_t Bytes(std::size_t size) {
  return static_cast<std::int32_t>(size);
}

// A step at 100 % adds 100 × its factor: 81 × 100 = 8100, short of 8192 for the KVA configuration,
// and 8192 + 327 × 100 = 40892, short of 40960 for its texts; the bar reaches an image's end only
// when a completion handler sets it.
static_assert(kKVATransfer.Maximum == Bytes(kKVAConfigSize + kKVATextSize));
static_assert(kKVATransfer.AfterConfig == Bytes(kKVAConfigSize));
static_assert(kKVBTransfer.Maximum == Bytes(kKVBConfigSize + kKVBVarsSize));
static_assert(kKVBTransfer.AfterConfig == Bytes(kKVBConfigSize));

}  // namespace

// The tables live at namespace scope, so the returned pointer stays valid for the whole program.
const TEditionTransfer* TransferOf(TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return &kKVATransfer;
    case TEdition::KVB:
      return &kKVBTransfer;
    case TEdition::None:
      break;
  }
  return nullptr;
}

// Each record's fixed-extent span converts to a dynamic span here; for no edition the span is
// empty, size 0.
std::span<std::uint8_t> ConfigImageOf(TSettingsImages& images, TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return ImageBytes(images.TrivaneKVAConfig);
    case TEdition::KVB:
      return ImageBytes(images.TrivaneKVBConfig);
    case TEdition::None:
      break;
  }
  return {};
}

std::span<std::uint8_t> VarsImageOf(TSettingsImages& images, TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return ImageBytes(images.TrivaneKVAText);
    case TEdition::KVB:
      return ImageBytes(images.TrivaneKVBVars);
    case TEdition::None:
      break;
  }
  return {};
}

// The version task takes no edition, since its record is what tells the edition.
std::int32_t QueueVersion(TCommTask& engine, const TConnection& c) {
  return engine.AddTaskVersion(c.Host, c.Port, c.Pass, c.Keep);
}

// Reads and saves share one pattern: the connection fields pass through unchanged, the edition
// picks the engine call, and 0 stands for no task queued.
std::int32_t QueueConfigRead(TCommTask& engine, const TConnection& c, TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return engine.AddTaskConfKVASettRead(c.Host, c.Port, c.Pass, c.Keep);
    case TEdition::KVB:
      return engine.AddTaskConfKVBSettRead(c.Host, c.Port, c.Pass, c.Keep);
    case TEdition::None:
      break;
  }
  return 0;
}

std::int32_t QueueVarsRead(TCommTask& engine, const TConnection& c, TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return engine.AddTaskConfKVATextRead(c.Host, c.Port, c.Pass, c.Keep);
    case TEdition::KVB:
      return engine.AddTaskConfKVBVarsRead(c.Host, c.Port, c.Pass, c.Keep);
    case TEdition::None:
      break;
  }
  return 0;
}

// The record itself goes to the engine as a byte span whose fixed extent is the size the task
// expects.
std::int32_t QueueConfigSave(TCommTask& engine, const TConnection& c, TEdition edition,
                             const TSettingsImages& images) {
  switch (edition) {
    case TEdition::KVA:
      return engine.AddTaskConfKVASettSave(c.Host, c.Port, c.Pass,
                                           ImageBytes(images.TrivaneKVAConfig), c.Keep);
    case TEdition::KVB:
      return engine.AddTaskConfKVBSettSave(c.Host, c.Port, c.Pass,
                                           ImageBytes(images.TrivaneKVBConfig), c.Keep);
    case TEdition::None:
      break;
  }
  return 0;
}

std::int32_t QueueVarsSave(TCommTask& engine, const TConnection& c, TEdition edition,
                           const TSettingsImages& images) {
  switch (edition) {
    case TEdition::KVA:
      return engine.AddTaskConfKVATextSave(c.Host, c.Port, c.Pass,
                                           ImageBytes(images.TrivaneKVAText), c.Keep);
    case TEdition::KVB:
      return engine.AddTaskConfKVBVarsSave(c.Host, c.Port, c.Pass,
                                           ImageBytes(images.TrivaneKVBVars), c.Keep);
    case TEdition::None:
      break;
  }
  return 0;
}

}  // namespace trivane
