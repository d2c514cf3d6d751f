/*
 * Turns the controller's identification record into texts and into the edition the windows act on;
 * Recognise combines the version text with the edition test into status-line messages.
 */
#include "workflow/recognise.h"

#include "images/conversions.h"

namespace trivane {

std::u16string FirmwareVersion(const TTrivaneVersion& version) {
  return CharNToString(version.Version, sizeof version.Version);
}

char16_t BoardLetter(const TTrivaneVersion& version) {
  return static_cast<char16_t>(version.PCB[0]);
}

std::u16string VersionAndRealization(const TTrivaneVersion& version) {
  return FirmwareVersion(version) + u" " +
         CharNToString(version.Realization, sizeof version.Realization);
}

TRecognition Recognise(const TTrivaneVersion& version) {
  TRecognition result;
  result.Edition = EditionOf(version);
  result.Messages.emplace_back(kMsgVersionOk);
  result.Messages.push_back(VersionAndRealization(version));
  // The success and version lines are written even for an unknown edition, so the error line comes
  // last and is the one left shown.
  if (result.Edition == TEdition::None) result.Messages.emplace_back(kMsgUnknownEdition);
  return result;
}

}  // namespace trivane
