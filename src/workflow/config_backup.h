#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "link/version_record.h"
#include "workflow/edition.h"
#include "workflow/settings_images.h"

namespace trivane {

// A controller's configuration kept as files before something overwrites it: the decoded text
// (*.tvnx) and the two images as read. KVA images get the backup formats the settings window
// imports (*.tvc, *.tvt); KVB images have none, and are kept as "-config.bin" and "-vars.bin".
struct TConfigBackup {
  std::filesystem::path Folder;
  std::filesystem::path Text;
  std::filesystem::path Config;
  std::filesystem::path Vars;
};

// "SERIAL-YYYYMMDD-HHMMSS" in local time: the controller's serial number, with anything that
// does not belong in a file name replaced by '_', or `fallback` when the serial is blank.
std::string BackupStem(const TTrivaneVersion& version, const std::string& fallback,
                       std::chrono::system_clock::time_point when);

// Writes the three files under `folder` (made when missing). False when any of them cannot be
// written; `error` then holds the operator's message naming the file.
bool SaveConfigBackup(const std::filesystem::path& folder, const std::string& stem,
                      TEdition edition, const TSettingsImages& images, std::u16string_view text,
                      TConfigBackup& written, std::u16string& error);

}  // namespace trivane
