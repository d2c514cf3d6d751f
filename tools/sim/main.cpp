// trivane-sim: a simulated controller on a loopback port, for tests and demos without
// hardware. Runs until the operator stops it (SIGINT or SIGTERM; Ctrl+C on Windows).

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/program_io.h"
#include "console/stop_request.h"
#include "link/presets.h"
#include "link/utf16.h"
#include "sim/listener.h"
#include "sim/sim_controller.h"

namespace {

using trivane::sim::SimOptions;

// How long one wait for the stop request lasts; only the loop around it matters.
constexpr long kStopWaitMs = 1000;

}  // namespace

// The order matters. Options are parsed and checked, the bind address is tested for loopback,
// images are loaded, and only then does the listener start. On a stop request the controller is
// stopped before any file is written, so no client changes an image while it is saved. Each
// failure returns 1 after one line on stderr.
int main(int argc, char** argv) {
  SimOptions options;
  // CLI11 binds to std::string, so the preset UTF-16 password is shown and taken as UTF-8 and
  // converted back after parsing.
  std::string password = trivane::Utf16ToUtf8(trivane::kPresetPassword);
  // The letters go through one-character strings so their defaults show in the help; the length is
  // checked after parsing.
  std::string pcb(1, options.pcb);
  std::string switchLetter(1, options.switchLetter);
  std::vector<std::string> faultSettings;
  std::vector<std::string> delaySettings;
  std::vector<std::string> loadSettings;
  std::vector<std::string> saveSettings;
  // Stays false unless the flag is given, and only then may the bind address be non-loopback.
  bool allowRemote = false;

  CLI::App app{"Simulated Trivane controller answering its commands over TCP."};
  // CLI11 takes "/x" for an option on Windows; here it stays a path, as on every system.
  app.allow_windows_style_options(false);
  app.add_option("--host", options.bindAddress, "Address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "TCP port; 0 picks a free one")->capture_default_str();
  app.add_option("--password", password, "Control password the simulator accepts")
      ->capture_default_str();
  app.add_option("--version", options.version, "Firmware version reported (6 characters)")
      ->capture_default_str();
  app.add_option("--pcb", pcb, "Board variant letter")->capture_default_str();
  app.add_option("--switch", switchLetter, "Option letter")->capture_default_str();
  app.add_option("--realization", options.realization,
                 "Realization code (8 characters at most), beginning with KVA or KVB")
      ->capture_default_str();
  app.add_option("--serial", options.serial, "Serial number (8 characters at most)")
      ->capture_default_str();
  app.add_option("--langue", options.langue, "Language code (2 characters)")->capture_default_str();
  app.add_option("--fault", faultSettings,
                 "CODE=MODE, repeatable; CODE is 0x.. or decimal; MODE is one of none, "
                 "no-answer, close, truncated, wrong-length, wrong-signature, wrong-code, "
                 "refuse, ack-param2, wrong-echo, wrong-crc, corrupt-once");
  app.add_option("--delay", delaySettings, "CODE=MS, repeatable: answer that command after MS ms");
  app.add_option("--restart-ms", options.restartMs,
                 "After the update command, refuse connections for this many ms (0 to 600000)")
      ->capture_default_str();
  app.add_option("--version-after-update", options.versionAfterUpdate,
                 "Firmware version reported once back from an update (default: unchanged)");
  app.add_option("--load", loadSettings,
                 "KIND=FILE, repeatable: start with the image from FILE, which must hold exactly "
                 "its size; KIND is flash (524288), kva-config (8192), kva-text (32768), "
                 "kvb-config (65536) or kvb-vars (16640)");
  app.add_option("--save", saveSettings,
                 "KIND=FILE, repeatable: write the image to FILE when stopped");
  app.add_option("--save-modules", options.saveModules,
                 "FILE: write the expansion module records to FILE when stopped, one line "
                 "\"N HEX\" per module written (N = 1 to 4, HEX = the 166-byte record as 332 "
                 "upper-case hex digits); modules never written get no line");
  app.add_flag("--allow-remote", allowRemote, "Allow listening on a non-loopback address");
  trivane::console::UseByteExactOutput();
  // The help names the program as it was started, as CLI11 does when it reads argv itself; it
  // takes the arguments last first.
  if (argc > 0) app.name(argv[0]);
  std::vector<std::string> args = trivane::console::Utf8Arguments(argc, argv);
  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  // Exactly one character is required before pcb[0] and switchLetter[0] are taken below.
  if (pcb.size() != 1 || switchLetter.size() != 1) {
    std::fprintf(stderr, "trivane-sim: --pcb and --switch take one character\n");
    return 1;
  }
  if (options.restartMs < 0 || options.restartMs > 600000) {
    std::fprintf(stderr, "trivane-sim: --restart-ms takes 0 to 600000\n");
    return 1;
  }
  options.pcb = pcb[0];
  options.switchLetter = switchLetter[0];
  // The controller hashes the password in this UTF-16 form when it is constructed.
  options.password = trivane::Utf8ToUtf16(password);
  for (const auto& setting : faultSettings) {
    const auto parsed = trivane::sim::ParseFaultSetting(setting);
    if (!parsed) {
      std::fprintf(stderr, "trivane-sim: bad --fault '%s' (want e.g. 0xAA=no-answer)\n",
                   setting.c_str());
      return 1;
    }
    // A code given twice keeps the mode given last; delays and images of one kind follow the same
    // rule.
    options.faults[parsed->first] = parsed->second;
  }
  for (const auto& setting : delaySettings) {
    const auto parsed = trivane::sim::ParseDelaySetting(setting);
    if (!parsed) {
      std::fprintf(stderr, "trivane-sim: bad --delay '%s' (want e.g. 0x16=250)\n", setting.c_str());
      return 1;
    }
    options.delaysMs[parsed->first] = parsed->second;
  }
  // One loop serves both --load and --save: each pair points from the raw settings to the map in
  // the options that they fill.
  for (const auto& [settings, files] : {std::pair{&loadSettings, &options.loadImages},
                                        std::pair{&saveSettings, &options.saveImages}}) {
    for (const auto& setting : *settings) {
      const auto parsed = trivane::sim::ParseImageSetting(setting);
      if (!parsed) {
        std::fprintf(stderr, "trivane-sim: bad image '%s' (want e.g. kva-config=backup.tvc)\n",
                     setting.c_str());
        return 1;
      }
      (*files)[parsed->first] = parsed->second;
    }
  }
  // Checked before anything is bound; a host that does not resolve also fails here and is reported
  // as not loopback unless --allow-remote is given.
  if (!allowRemote && !trivane::sim::IsLoopbackAddress(options.bindAddress)) {
    std::fprintf(stderr,
                 "trivane-sim: %s is not a loopback address; pass --allow-remote to listen "
                 "there anyway\n",
                 options.bindAddress.c_str());
    return 1;
  }

  // Held before any thread starts, so that stopping runs here in ordinary code, never in a
  // signal handler or in a thread of the simulator.
  trivane::console::TStopRequest stop;

  trivane::sim::SimController controller(options);
  std::string error;
  // Images are loaded before Start, so no client can read an area before its file is in place; a
  // failure leaves nothing listening.
  if (!controller.LoadImages(error)) {
    std::fprintf(stderr, "trivane-sim: %s\n", error.c_str());
    return 1;
  }
  if (!controller.Start()) {
    // Prints the requested port, since no port was bound.
    std::fprintf(stderr, "trivane-sim: cannot listen on %s port %u\n", options.bindAddress.c_str(),
                 static_cast<unsigned>(options.port));
    return 1;
  }
  // controller.Port() gives the port actually bound, which differs from options.port when 0 asked
  // for a free one.
  std::printf("trivane-sim listening on %s port %u, password \"%s\" (%s %s)\n",
              options.bindAddress.c_str(), static_cast<unsigned>(controller.Port()),
              password.c_str(), options.realization.c_str(), options.version.c_str());
  // Flushed at once so a script reading stdout through a pipe learns the port without waiting for
  // the buffer to fill.
  std::fflush(stdout);

  // stop.Wait returns true once a stop has been requested; false after each timeout simply loops
  // again.
  while (!stop.Wait(kStopWaitMs)) {
  }
  controller.Stop();
  // Short-circuit: when the images cannot be saved, the module records are not written, and the
  // shared error string holds the message of the step that failed.
  if (!controller.SaveImages(error) || !controller.SaveExpansionModules(error)) {
    std::fprintf(stderr, "trivane-sim: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
