/*
 * Maps each image kind to its command-line name and byte size through one table, which the lookups
 * and the parser all walk; ParseImageSetting splits a "KIND=FILE" argument and then calls
 * ParseImageKind.
 */
#include "sim/image_kind.h"

#include "link/task_records.h"

namespace trivane::sim {

namespace {

struct KindInfo {
  ImageKind kind;
  std::string_view name;
  std::size_t size;
};

constexpr KindInfo kKinds[] = {
    {ImageKind::Flash, "flash", kFlashImageSize},
    {ImageKind::KVAConfig, "kva-config", kKVAConfigSize},
    {ImageKind::KVAText, "kva-text", kKVATextSize},
    {ImageKind::KVBConfig, "kvb-config", kKVBConfigSize},
    {ImageKind::KVBVars, "kvb-vars", kKVBVarsSize},
};

const KindInfo& Info(ImageKind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k;
  }
  // Reached only for a value outside the enumerators, which then answers as flash.
  return kKinds[0];  // every enumerator is in the table
}

}  // namespace

std::size_t ImageSize(ImageKind kind) {
  return Info(kind).size;
}

std::string_view ImageKindName(ImageKind kind) {
  return Info(kind).name;
}

std::optional<ImageKind> ParseImageKind(std::string_view name) {
  for (const auto& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

// Splits at the first '=', so "flash=a=b" names the file "a=b"; both "kva-text=" and "=x" give
// nullopt, the second because the empty name matches no kind.
std::optional<std::pair<ImageKind, std::string>> ParseImageSetting(std::string_view setting) {
  const auto eq = setting.find('=');
  if (eq == std::string_view::npos || eq + 1 == setting.size()) return std::nullopt;
  const auto kind = ParseImageKind(setting.substr(0, eq));
  if (!kind) return std::nullopt;
  return std::pair{*kind, std::string(setting.substr(eq + 1))};
}

}  // namespace trivane::sim
