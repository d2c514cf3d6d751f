/*
 * Reads the controllers' settings. ConfigLoad gets the file's bytes and decodes them to text,
 * ParseTrivaneCnf matches each line against the fixed key table, and Store writes the value into
 * the slot of that key's controller. Nothing is checked beyond the key prefix.
 */
#include "panel/panel_config.h"

#include <string>

#include "images/file_bytes.h"
#include "images/line_split.h"
#include "images/text_file.h"
#include "panel/panel_text.h"
#include "panel/user_config_folder.h"

namespace trivane {

namespace {

enum class TKey { Host, Port, Pass, Keep };
// Every entry of kKeys is exactly this long, so one prefix cut serves them all.
constexpr std::size_t kKeyLength = 14;  // "trivane1_host="

struct TKeyEntry {
  std::u16string_view Text;
  std::size_t Controller;
  TKey Kind;
};

// In the order the lines are matched against: host, port, pass, keep of controller 1, then 2...
constexpr TKeyEntry kKeys[] = {
    {u"trivane1_host=", 0, TKey::Host}, {u"trivane1_port=", 0, TKey::Port},
    {u"trivane1_pass=", 0, TKey::Pass}, {u"trivane1_keep=", 0, TKey::Keep},
    {u"trivane2_host=", 1, TKey::Host}, {u"trivane2_port=", 1, TKey::Port},
    {u"trivane2_pass=", 1, TKey::Pass}, {u"trivane2_keep=", 1, TKey::Keep},
    {u"trivane3_host=", 2, TKey::Host}, {u"trivane3_port=", 2, TKey::Port},
    {u"trivane3_pass=", 2, TKey::Pass}, {u"trivane3_keep=", 2, TKey::Keep},
    {u"trivane4_host=", 3, TKey::Host}, {u"trivane4_port=", 3, TKey::Port},
    {u"trivane4_pass=", 3, TKey::Pass}, {u"trivane4_keep=", 3, TKey::Keep},
};

void Store(TTrivaneCnf& cnf, const TKeyEntry& key, std::u16string_view value) {
  const std::size_t c = key.Controller;
  switch (key.Kind) {
    case TKey::Host:
      cnf.Host[c] = value;
      break;
    case TKey::Port: {
      // Kept in 16 bits, as the field is: larger numbers wrap.
      const auto port = TryStrToInt(value);
      // For example 70000 becomes 4464 (70000 - 65536).
      cnf.Port[c] = port ? static_cast<std::uint16_t>(*port) : kPanelBadPort;
      break;
    }
    case TKey::Pass:
      cnf.Pass[c] = value;
      break;
    case TKey::Keep:
      // Only the exact text "true" turns keeping on; "True", "1" or "true " with a trailing space
      // leave it false. A later keep line with such a value also resets an earlier true.
      cnf.Keep[c] = value == u"true";
      break;
  }
}

}  // namespace

std::filesystem::path DefaultPanelConfigPath() {
  const std::filesystem::path base = UserConfigFolder();
  if (base.empty()) return {};
  return base / "Trivane" / "Trivane.cnf";
}

TTrivaneCnf ParseTrivaneCnf(std::u16string_view Text) {
  TTrivaneCnf cnf;
  for (const std::u16string_view line : SplitLines(Text)) {
    for (const TKeyEntry& key : kKeys) {
      // A line shorter than the key yields itself from substr and so never matches; the first key
      // that matches wins and the search stops.
      if (line.substr(0, kKeyLength) != key.Text) continue;
      Store(cnf, key, line.substr(kKeyLength));
      break;
    }
  }
  return cnf;
}

TTrivaneCnf ConfigLoad(const std::filesystem::path& File) {
  std::error_code ec;
  // A failing status check sets ec and returns false, so a path that cannot be inspected is
  // treated like a missing one.
  if (File.empty() || !std::filesystem::is_regular_file(File, ec)) return {};
  const auto bytes = ReadFileBytes(File);
  if (!bytes) return {};
  return ParseTrivaneCnf(DecodeTextFile(*bytes).Text);
}

}  // namespace trivane
