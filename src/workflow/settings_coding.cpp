/*
 * Converts settings text to and from the coded images by edition: DecodeSettings and CodeSettings
 * choose the KVA or KVB coder, and the other functions build on these two. CheckDecodedSettings
 * and CodeFileSettings keep RemapMatchesImages in step with whether the remap tables describe the
 * images, which an append requires. NormaliseSettings codes into scratch images and decodes them
 * back into the text it returns.
 */
#include "workflow/settings_coding.h"

#include <cstring>
#include <memory>

#include "config/coder.h"
#include "config/coder_errors.h"
#include "config/decoder.h"
#include "workflow/recognise.h"
#include "workflow/settings_messages.h"

namespace trivane {

std::u16string DecodeSettings(const TSettingsImages& images, TEdition edition,
                              std::u16string_view version, char16_t pcb, bool noEmpty) {
  switch (edition) {
    case TEdition::KVA:
      return DecodeKVATrivane(version, pcb, images.TrivaneKVAConfig, images.TrivaneKVAText,
                              noEmpty);
    case TEdition::KVB:
      return DecodeKVBTrivane(version, pcb, images.TrivaneKVBConfig, images.TrivaneKVBVars,
                              noEmpty);
    case TEdition::None:
      break;
  }
  // No edition gives an empty text.
  return {};
}

std::u16string DecodeBackupImages(const TSettingsImages& images, bool noEmpty) {
  // A backup is always decoded as KVA, with the fixed backup version and board.
  return DecodeSettings(images, TEdition::KVA, kBackupVersion, kBackupPCB, noEmpty);
}

bool CodeSettings(TSettingsImages& images, TEdition edition, std::u16string_view settings,
                  TCodeMode mode) {
  // An append passes true for both trailing flags; a fresh coding passes false for both.
  const bool append = mode == TCodeMode::Append;
  switch (edition) {
    case TEdition::KVA:
      return CodeKVATrivane(kCoderVersion, kCoderPCB, settings, images.TrivaneKVAConfig,
                            images.TrivaneKVAText, images.DCircuitRemap, images.ACircuitRemap,
                            append, append);
    case TEdition::KVB:
      return CodeKVBTrivane(kCoderVersion, kCoderPCB, settings, images.TrivaneKVBConfig,
                            images.TrivaneKVBVars, images.DCircuitRemap, images.ACircuitRemap,
                            append, append);
    case TEdition::None:
      break;
  }
  return false;
}

std::u16string CheckDecodedSettings(TSettingsImages& images, TEdition edition,
                                    std::u16string_view settings) {
  if (edition == TEdition::None) return std::u16string(kMsgUnknownEdition);
  // Coded aside: a text that fails half-way must not leave half-coded images behind, which the
  // next write would send to the controller in place of the configuration just read.
  auto checked = std::make_unique<TSettingsImages>(images);
  if (!CodeSettings(*checked, edition, settings, TCodeMode::Fresh)) {
    // The images stay as read, but the remap tables describe whatever was coded before them.
    std::memset(&images.DCircuitRemap, 0, sizeof images.DCircuitRemap);
    std::memset(&images.ACircuitRemap, 0, sizeof images.ACircuitRemap);
    images.RemapMatchesImages = 0;
    return CodeLastError();
  }
  // Only a full success copies the coded images back, and their tables now match them.
  images = *checked;
  images.RemapMatchesImages = 1;
  return std::u16string(kMsgConfigOk);
}

bool NormaliseSettings(TEdition edition, std::u16string_view settings, std::u16string& normalised) {
  auto images = std::make_unique<TSettingsImages>();
  // Coding into cleared scratch images leaves the caller's images alone; normalised is written
  // only when the coding succeeds.
  ClearSettingsImages(*images);
  if (!CodeSettings(*images, edition, settings, TCodeMode::Fresh)) return false;
  // Decoded with the current layout version and noEmpty true.
  normalised = DecodeSettings(*images, edition, kCurrentLayoutVersion, kCoderPCB, true);
  return true;
}

TCodingOutcome CodeFileSettings(TSettingsImages& images, TEdition target,
                                std::u16string_view settings, TCodeMode mode) {
  if (target == TEdition::None) return {std::u16string(kMsgNoTargetEdition)};
  // An append adds to the existing images, so it needs tables that describe them; without that it
  // fails with kMsgAppendNeedsCoding before coding anything.
  if (mode == TCodeMode::Append && !images.RemapMatchesImages) {
    return {std::u16string(kMsgAppendNeedsCoding)};
  }
  // On failure the coder's message and the line it stopped at are returned, and RemapMatchesImages
  // is not touched.
  if (!CodeSettings(images, target, settings, mode)) return {CodeLastError(), LastLineNumber()};
  // A fresh coding rebuilt images and tables together; an append kept them in step.
  images.RemapMatchesImages = 1;
  return {std::u16string(kMsgFileConfigOk)};
}

}  // namespace trivane
