#pragma once

// What the update and resources workflows share: the flash image assembled from the program's
// resources and the user's list, the tasks that send it and restart the controller, and the
// messages of the steps that carry a KVA configuration across.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "images/flash_images.h"
#include "link/comm_task.h"
#include "workflow/connection.h"

namespace trivane {

inline constexpr std::u16string_view kMsgUpdating = u"Aktualizowanie trivane-a ...";
inline constexpr std::u16string_view kMsgUpdated = u"Aktualizowanie OK.";
inline constexpr std::u16string_view kMsgRestarting = u"Restart trivane-a ...";
inline constexpr std::u16string_view kMsgConverting = u"Konwersja konfiguracji ...";
inline constexpr std::u16string_view kMsgConversionOk = u"Konwersja OK.";
inline constexpr std::u16string_view kMsgClearing = u"Zerowanie konfiguracji trivane-a ...";
inline constexpr std::u16string_view kMsgCleared = u"Zerowanie OK.";
inline constexpr std::u16string_view kMsgRestoringConfig =
    u"Przywracanie konfiguracji trivane-a ...";
inline constexpr std::u16string_view kMsgRestoringTexts = u"Przywracanie tekstów trivane-a ...";
inline constexpr std::u16string_view kMsgTextsOk = u"Teksty OK.";
inline constexpr std::u16string_view kMsgRestoringResources = u"Przywracanie zasobów trivane-a ...";
inline constexpr std::u16string_view kMsgUpdateDone = u"Aktualizacja zakończona.";

// The board a controller of each edition carries: "F101" for KVA, "F405" for KVB.
inline constexpr std::u16string_view kCpuKVA = u"F101";
inline constexpr std::u16string_view kCpuKVB = u"F405";

// The directory the program started in ("." when it could not be told), where its files are
// kept unless told otherwise.
std::filesystem::path StartFolder();

// The user's resource list in a work folder: `workDir` / "Res.txt".
std::filesystem::path ResListPath(const std::filesystem::path& workDir);

// Loads the user's resource list from `resList` into `resCfg` (all slots empty when the file
// cannot be read) and assembles the flash image of `cpu` into `images`. False when the assembly
// fails; images.LastError() then says why.
bool AssembleFromList(TFlashImages& images, std::u16string_view cpu, bool update,
                      std::optional<std::span<const std::uint8_t, kKvaTextBytes>> text,
                      const std::filesystem::path& resList, TResCfg& resCfg,
                      std::int32_t& freeFlash);

// Queues the flash save of Buf_DB, which the engine copies at once.
std::int32_t QueueFlashSave(TCommTask& engine, const TConnection& c, const TFlashImages& images);
// Queues the update command, which makes the controller take the firmware sent and restart.
std::int32_t QueueUpdate(TCommTask& engine, const TConnection& c);

}  // namespace trivane
