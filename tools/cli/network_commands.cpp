#include "cli/network_commands.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "images/conversions.h"
#include "link/utf16.h"
#include "link/version_record.h"
#include "windows/connection.h"
#include "windows/status_messages.h"

namespace trivane::cli {

namespace {

std::string HexUpper(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof(digits), "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

std::string Field(const std::uint8_t* bytes, std::size_t n) {
  return Utf16ToUtf8(CharNToString(bytes, static_cast<std::int32_t>(n)));
}

TConnection Resolve(const ConnectionOptions& c) {
  return ReadConnection(Utf8ToUtf16(c.host), Utf8ToUtf16(c.port), Utf8ToUtf16(c.password));
}

ExitCode Fail(TStatus status, std::ostream& err) {
  err << Utf16ToUtf8(FailureMessage(status, TStepKind::Read)) << '\n';
  return ExitCodeFor(status);
}

}  // namespace

ConnectionOptions DefaultConnectionOptions() {
  const TConnectionPresets presets = DefaultPresets();
  return {Utf16ToUtf8(presets.Host), Utf16ToUtf8(presets.Port), Utf16ToUtf8(presets.Password)};
}

ExitCode RunVersion(const ConnectionOptions& c, CommandStreams io) {
  const TConnection conn = Resolve(c);
  TCommTask engine;
  TaskRunner runner(engine, io.err, false);
  std::array<std::uint8_t, sizeof(TTrivaneVersion)> record{};
  const auto id = engine.AddTaskVersion(conn.Host, conn.Port, conn.Pass, conn.Keep);
  const TStatus status = runner.Wait(id, {.ResBufor = record});
  if (status != STATRESOK) return Fail(status, io.err);
  TTrivaneVersion v;
  std::memcpy(&v, record.data(), sizeof(v));
  io.out << "version=" << Field(v.Version, sizeof(v.Version)) << '\n'
         << "pcb=" << Field(v.PCB, sizeof(v.PCB)) << '\n'
         << "switch=" << Field(v.Switch, sizeof(v.Switch)) << '\n'
         << "realization=" << Field(v.Realization, sizeof(v.Realization)) << '\n'
         << "serial=" << Field(v.Serial, sizeof(v.Serial)) << '\n'
         << "langue=" << Field(v.Langue, sizeof(v.Langue)) << '\n'
         << "fabset=" << HexUpper(v.FabSet, sizeof(v.FabSet)) << '\n'
         << "fabmac=" << HexUpper(v.FabMac, sizeof(v.FabMac)) << '\n';
  return kExitOk;
}

ExitCode RunHttp(const ConnectionOptions& c, bool on, CommandStreams io) {
  const TConnection conn = Resolve(c);
  TCommTask engine;
  TaskRunner runner(engine, io.err, false);
  const auto id = on ? engine.AddTaskHttpOn(conn.Host, conn.Port, conn.Pass, conn.Keep)
                     : engine.AddTaskHttpOff(conn.Host, conn.Port, conn.Pass, conn.Keep);
  const TStatus status = runner.Wait(id, {});
  if (status != STATRESOK) return Fail(status, io.err);
  io.out << Utf16ToUtf8(on ? u"Serwer HTTP włączony." : u"Serwer HTTP wyłączony.") << '\n';
  return kExitOk;
}

}  // namespace trivane::cli
