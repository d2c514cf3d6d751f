#include "cli/transfer_commands.h"

#include <array>
#include <cstring>
#include <ostream>

#include "cli/config_files.h"
#include "cli/config_images.h"
#include "config/coder_errors.h"
#include "images/conversions.h"
#include "link/utf16.h"
#include "link/version_record.h"
#include "windows/connection.h"
#include "windows/edition.h"
#include "windows/recognise.h"
#include "windows/status_messages.h"

namespace trivane::cli {
namespace {

// What differs between the editions in the transfers.
struct KVA {
  using Pair = KVAImagePair;
  static constexpr const char* kVarsLabel = "Teksty";
  static constexpr std::u16string_view kVarsDone = u"Teksty zapisane.";
  static std::int32_t ReadConfig(TCommTask& e, const TConnection& c) {
    return e.AddTaskConfKVASettRead(c.Host, c.Port, c.Pass, c.Keep);
  }
  static std::int32_t ReadVars(TCommTask& e, const TConnection& c) {
    return e.AddTaskConfKVATextRead(c.Host, c.Port, c.Pass, c.Keep);
  }
  static std::int32_t SaveConfig(TCommTask& e, const TConnection& c, const Pair& p) {
    return e.AddTaskConfKVASettSave(c.Host, c.Port, c.Pass, Fixed<kKVAConfigSize>(*p.config),
                                    c.Keep);
  }
  static std::int32_t SaveVars(TCommTask& e, const TConnection& c, const Pair& p) {
    return e.AddTaskConfKVATextSave(c.Host, c.Port, c.Pass, Fixed<kKVATextSize>(*p.vars), c.Keep);
  }
  template <std::size_t N, typename T>
  static std::span<const std::uint8_t, N> Fixed(const T& record) {
    static_assert(sizeof record == N);
    return std::span<const std::uint8_t, N>(reinterpret_cast<const std::uint8_t*>(&record), N);
  }
};

struct KVB {
  using Pair = KVBImagePair;
  static constexpr const char* kVarsLabel = "Zmienne";
  static constexpr std::u16string_view kVarsDone = u"Zmienne zapisane.";
  static std::int32_t ReadConfig(TCommTask& e, const TConnection& c) {
    return e.AddTaskConfKVBSettRead(c.Host, c.Port, c.Pass, c.Keep);
  }
  static std::int32_t ReadVars(TCommTask& e, const TConnection& c) {
    return e.AddTaskConfKVBVarsRead(c.Host, c.Port, c.Pass, c.Keep);
  }
  static std::int32_t SaveConfig(TCommTask& e, const TConnection& c, const Pair& p) {
    return e.AddTaskConfKVBSettSave(c.Host, c.Port, c.Pass, KVA::Fixed<kKVBConfigSize>(*p.config),
                                    c.Keep);
  }
  static std::int32_t SaveVars(TCommTask& e, const TConnection& c, const Pair& p) {
    return e.AddTaskConfKVBVarsSave(c.Host, c.Port, c.Pass, KVA::Fixed<kKVBVarsSize>(*p.vars),
                                    c.Keep);
  }
};

constexpr const char* kConfigLabel = "Konfiguracja";

TConnection Resolve(const ConnectionOptions& c) {
  return ReadConnection(Utf8ToUtf16(c.host), Utf8ToUtf16(c.port), Utf8ToUtf16(c.password));
}

ExitCode Fail(TStatus status, TStepKind kind, std::ostream& err) {
  err << Utf16ToUtf8(FailureMessage(status, kind)) << '\n';
  return ExitCodeFor(status);
}

// One engine and its runner for a whole workflow, as a window keeps one CommTask.
struct Session {
  TConnection conn;
  TCommTask engine;
  TaskRunner runner;
  Session(const ConnectionOptions& c, std::ostream& err)
      : conn(Resolve(c)), runner(engine, err, StderrIsTerminal()) {}
};

bool ReadVersion(Session& s, TTrivaneVersion& v, TStatus& status) {
  std::array<std::uint8_t, sizeof(TTrivaneVersion)> record{};
  status =
      s.runner.Wait(s.engine.AddTaskVersion(s.conn.Host, s.conn.Port, s.conn.Pass, s.conn.Keep),
                    {.ResBufor = record});
  if (status != STATRESOK) return false;
  std::memcpy(&v, record.data(), sizeof v);
  return true;
}

template <typename E>
ExitCode ReadEdition(Session& s, const TTrivaneVersion& v, const ReadConfigOptions& o,
                     CommandStreams io) {
  typename E::Pair read;
  TStatus status = s.runner.Wait(E::ReadConfig(s.engine, s.conn),
                                 {.ResBufor = BytesOf(*read.config)}, kConfigLabel);
  if (status != STATRESOK) return Fail(status, TStepKind::Read, io.err);
  status = s.runner.Wait(E::ReadVars(s.engine, s.conn), {.ResBufor = BytesOf(*read.vars)},
                         E::kVarsLabel);
  if (status != STATRESOK) return Fail(status, TStepKind::Read, io.err);

  const std::u16string version = CharNToString(v.Version, sizeof v.Version);
  const std::u16string text = Decode(read, version, static_cast<char16_t>(v.PCB[0]), !o.all);
  // The window's check: the text must code back, as a later write sends what it codes to.
  typename E::Pair check;
  const bool ok = Code(check, text, false);
  std::string error;
  if (!WriteFilesWhole({{o.output, TextFileBytes(text)}}, error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  if (!ok) {
    io.err << Utf16ToUtf8(CodeLastError()) << '\n';
    return kExitCodingError;
  }
  io.out << "Konfiguracja OK.\n";
  return kExitOk;
}

template <typename E>
ExitCode WriteEdition(Session& s, const std::u16string& text, CommandStreams io) {
  typename E::Pair images;
  if (!Code(images, text, false)) {
    io.err << Utf16ToUtf8(CodeLastError()) << '\n';
    return kExitCodingError;
  }
  TStatus status = s.runner.Wait(E::SaveConfig(s.engine, s.conn, images), {}, kConfigLabel);
  if (status != STATRESOK) return Fail(status, TStepKind::Write, io.err);
  io.out << Utf16ToUtf8(u"Konfiguracja zapisana.") << '\n';
  status = s.runner.Wait(E::SaveVars(s.engine, s.conn, images), {}, E::kVarsLabel);
  if (status != STATRESOK) return Fail(status, TStepKind::Write, io.err);
  io.out << Utf16ToUtf8(E::kVarsDone) << '\n';
  return kExitOk;
}

}  // namespace

ExitCode RunReadConfig(const ConnectionOptions& c, const ReadConfigOptions& o, CommandStreams io) {
  Session s(c, io.err);
  TTrivaneVersion v{};
  TStatus status = statFree;
  if (!ReadVersion(s, v, status)) return Fail(status, TStepKind::Read, io.err);
  switch (EditionOf(v)) {
    case TEdition::KVA:
      return ReadEdition<KVA>(s, v, o, io);
    case TEdition::KVB:
      return ReadEdition<KVB>(s, v, o, io);
    case TEdition::None:
      break;
  }
  io.err << Utf16ToUtf8(kMsgUnknownEdition) << '\n';
  return kExitCommError;
}

ExitCode RunWriteConfig(const ConnectionOptions& c, const WriteConfigOptions& o,
                        CommandStreams io) {
  std::u16string text;
  std::string error;
  if (!ReadTextFile(o.input, text, error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  Session s(c, io.err);
  TEdition edition = o.edition == "kva"   ? TEdition::KVA
                     : o.edition == "kvb" ? TEdition::KVB
                                          : TEdition::None;
  if (edition == TEdition::None) {
    TTrivaneVersion v{};
    TStatus status = statFree;
    if (!ReadVersion(s, v, status)) return Fail(status, TStepKind::Read, io.err);
    edition = EditionOf(v);
  }
  switch (edition) {
    case TEdition::KVA:
      return WriteEdition<KVA>(s, text, io);
    case TEdition::KVB:
      return WriteEdition<KVB>(s, text, io);
    case TEdition::None:
      break;
  }
  io.err << Utf16ToUtf8(kMsgUnknownEdition) << '\n';
  return kExitCommError;
}

}  // namespace trivane::cli
