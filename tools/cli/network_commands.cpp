/*
 * Turns connection options and an optional hosts file into controller addresses and builds the
 * version and http jobs. ControllersOf collects the address texts, falls back to the preset host,
 * splits each text against the default port and gives every address the same password. VersionJob
 * runs the recognise workflow and then prints key=value lines; HttpJob runs the HTTP switch
 * workflow alone. Both run through RunOnEachController, once for each address.
 */
#include "cli/network_commands.h"

#include <cstdio>
#include <fstream>
#include <ostream>

#include "cli/job_runner.h"
#include "images/conversions.h"
#include "link/utf16.h"
#include "link/version_record.h"
#include "workflow/settings_workflows.h"

namespace trivane::cli {

namespace {

// Two uppercase hex digits per byte, with no separator: {0x0A, 0xFF} gives "0AFF". The buffer
// holds the two digits and the terminating NUL.
std::string HexUpper(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  char digits[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof(digits), "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

// Converts a fixed-width byte field to UTF-8 through CharNToString, with the field's size as its
// width.
std::string Field(const std::uint8_t* bytes, std::size_t n) {
  return Utf16ToUtf8(CharNToString(bytes, static_cast<std::int32_t>(n)));
}

// Strips spaces, tabs and CR at both ends, so CR LF line endings are handled; an all-blank line
// gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// HOST, HOST:PORT, [V6] or [V6]:PORT; a bare IPv6 address (more than one colon) has no port.
bool SplitAddress(const std::string& text, const std::string& defaultPort, ControllerAddress& a,
                  std::string& error) {
  // The default port is set first and stays when the text names none.
  a.port = defaultPort;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) {
      error = "Błąd: niepoprawny adres \"" + text + "\".";
      return false;
    }
    // "[::1]" gives host "::1" with the default port, "[::1]:8080" gives port 8080, and "[::1]x"
    // or "[::1]:" is an error.
    a.host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (rest.empty()) return !a.host.empty();
    if (!rest.starts_with(':') || rest.size() == 1) {
      error = "Błąd: niepoprawny adres \"" + text + "\".";
      return false;
    }
    // The port text is not checked to be numeric here.
    a.port = rest.substr(1);
    return true;
  }
  const std::size_t colon = text.find(':');
  // Only a single colon splits: "ctl:5000" gives host "ctl" and port "5000", while "fe80::1" stays
  // whole with the default port. ":5000" and "ctl:" are errors because a part is empty.
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
    a.host = text;
  } else {
    a.host = text.substr(0, colon);
    a.port = text.substr(colon + 1);
  }
  if (a.host.empty() || a.port.empty()) {
    error = "Błąd: niepoprawny adres \"" + text + "\".";
    return false;
  }
  return true;
}

}  // namespace

ConnectionOptions DefaultConnectionOptions() {
  const TConnectionPresets presets = DefaultPresets();
  // The first two members are left empty; the presets' port and password are converted to UTF-8.
  return {{}, {}, Utf16ToUtf8(presets.Port), Utf16ToUtf8(presets.Password)};
}

std::string ControllerAddress::Label() const {
  // A host containing a colon is bracketed so that the port stays unambiguous: "::1" with port
  // 5000 gives "[::1]:5000".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + port;
}

TConnection ControllerAddress::Connection() const {
  return ReadConnection(Utf8ToUtf16(host), Utf8ToUtf16(port), Utf8ToUtf16(password));
}

bool ControllersOf(const ConnectionOptions& c, std::vector<ControllerAddress>& controllers,
                   std::string& error) {
  // Addresses from the options come first, then the file's lines in order; lines that are blank or
  // start with '#' after trimming are skipped.
  std::vector<std::string> texts = c.hosts;
  if (!c.hostsFile.empty()) {
    std::ifstream file(c.hostsFile);
    if (!file) {
      error = "Błąd: brak dostępu do pliku \"" + c.hostsFile + "\".";
      return false;
    }
    for (std::string line; std::getline(file, line);) {
      line = Trimmed(line);
      if (!line.empty() && !line.starts_with('#')) texts.push_back(line);
    }
  }
  // With no address at all, the preset host is the only controller.
  if (texts.empty()) texts.push_back(Utf16ToUtf8(DefaultPresets().Host));
  // Stops at the first bad address, with the list filled only up to it.
  controllers.clear();
  for (const std::string& text : texts) {
    ControllerAddress address;
    address.password = c.password;
    // Every address takes the same password, and the port from its own text or the shared default.
    if (!SplitAddress(text, c.port, address, error)) return false;
    controllers.push_back(address);
  }
  return true;
}

namespace {

class VersionJob final : public Job {
 public:
  VersionJob(ControllerAddress address, JobOutput output)
      : Job(std::move(address), std::move(output)) {
    // The command's output is its key=value lines; only a failure is told in words.
    PrintOnlyFailures();
    AddFlow([this]() -> TWorkflow& { return recognise_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return recognise_.Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport&, JobOutput& out) {
              // Runs only after recognition succeeded. Each field is printed at its full fixed
              // width, and returning kGoOn with no phases left ends the job with 0.
              const TTrivaneVersion& v = recognise_.Version();
              out.Line("version=" + Field(v.Version, sizeof v.Version));
              out.Line("pcb=" + Field(v.PCB, sizeof v.PCB));
              out.Line("switch=" + Field(v.Switch, sizeof v.Switch));
              out.Line("realization=" + Field(v.Realization, sizeof v.Realization));
              out.Line("serial=" + Field(v.Serial, sizeof v.Serial));
              out.Line("langue=" + Field(v.Langue, sizeof v.Langue));
              out.Line("fabset=" + HexUpper(v.FabSet, sizeof v.FabSet));
              out.Line("fabmac=" + HexUpper(v.FabMac, sizeof v.FabMac));
              return kGoOn;
            });
  }

 private:
  TRecogniseFlow recognise_;
};

class HttpJob final : public Job {
 public:
  HttpJob(ControllerAddress address, JobOutput output, bool on)
      : Job(std::move(address), std::move(output)), http_(on) {
    // One workflow and no onEnd, so success gives 0 and a failure gives the status of that
    // failure.
    AddFlow([this]() -> TWorkflow& { return http_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return http_.Start(engine, std::move(connection));
            });
  }

 private:
  THttpSwitch http_;
};

}  // namespace

ExitCode RunVersion(const ConnectionOptions& c, CommandStreams io) {
  // No progress bar, and the flag for several controllers is not used by the job.
  return RunOnEachController(c, io, false,
                             [](const ControllerAddress& address, JobOutput output, bool) {
                               return std::make_unique<VersionJob>(address, std::move(output));
                             });
}

ExitCode RunHttp(const ConnectionOptions& c, bool on, CommandStreams io) {
  return RunOnEachController(c, io, false,
                             [on](const ControllerAddress& address, JobOutput output, bool) {
                               return std::make_unique<HttpJob>(address, std::move(output), on);
                             });
}

}  // namespace trivane::cli
