/*
 * Thin wrappers that the update and resources workflows call in turn. They locate the start folder
 * and the user's resource list, load that list and assemble the flash image from it, then queue
 * the flash save of Buf_DB and the update command on the communication engine.
 */
#include "workflow/flash_steps.h"

#include "images/process_settings.h"

namespace trivane {

std::filesystem::path StartFolder() {
  // WorkDir() ends with the separator, or is empty when the start directory is unknown.
  const std::u16string& start = WorkDir();
  // Falls back to "." so callers get a relative path rather than an empty one when the start
  // directory is unknown.
  return start.empty() ? std::filesystem::path(".") : UserFilePath(start);
}

std::filesystem::path ResListPath(const std::filesystem::path& workDir) {
  return workDir / UserFilePath(kResCfgFileName);
}

bool AssembleFromList(TFlashImages& images, std::u16string_view cpu, bool update,
                      std::optional<std::span<const std::uint8_t, kKvaTextBytes>> text,
                      const std::filesystem::path& resList, TResCfg& resCfg,
                      std::int32_t& freeFlash) {
  ResCfg_Load(resCfg, resList);
  // The list is loaded first because the assembly reads resCfg; freeFlash is filled by the
  // assembly itself.
  return images.Buf_STM_Buf_DB_Prepare(cpu, update, text, freeFlash, resCfg);
}

std::int32_t QueueFlashSave(TCommTask& engine, const TConnection& c, const TFlashImages& images) {
  return engine.AddTaskFlashSave(c.Host, c.Port, c.Pass, images.Buf_DB(), c.Keep);
}

std::int32_t QueueUpdate(TCommTask& engine, const TConnection& c) {
  return engine.AddTaskUpdate(c.Host, c.Port, c.Pass, c.Keep);
}

}  // namespace trivane
