/*
 * Registers the "panel" subcommand and its "passwd" child with CLI11, then either stores a user's
 * password in a password file or runs the panel server. The options bind straight into options_,
 * so Run only makes sense after the app has parsed the command line. Run picks Passwd when the
 * child was parsed and Serve otherwise. Serve first checks what this build can do and loads the
 * password file. It then copies the options into TPanelOptions, adding callbacks that share one
 * mutex for the two streams, and polls a stop request until the operator stops it or the listener
 * goes away.
 */
#include "cli/panel_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <mutex>
#include <ostream>

#include "cli/password_prompt.h"
#include "console/stop_request.h"
#include "panel/http_engine.h"
#include "panel/panel_password_hash.h"
#include "panel/panel_passwords.h"
#include "panel/panel_server.h"

namespace trivane::cli {

namespace {

// How often the serving loop looks whether the listener is still there.
constexpr long kListenerCheckMs = 200;

}  // namespace

// panel_ and passwd_ are kept so that Parsed and Run can later ask CLI11 which command was given;
// options_ must stay alive for as long as the app parses into it.
PanelCommand::PanelCommand(CLI::App& app) {
  panel_ = app.add_subcommand(
      "panel", "Serve the control panel: a browser watches and drives the controllers");
  panel_->add_option("--config", options_.config,
                     "Settings file (default: Trivane/Trivane.cnf in the configuration folder)");
  panel_->add_option("--html", options_.html,
                     "Panel folder (default: html in the working directory)");
  // capture_default_str lets the help show the default port, 9994 from PanelCommandOptions.
  panel_->add_option("--port", options_.port, "HTTP port (0: any free port)")
      ->capture_default_str();
  panel_->add_option("--bind", options_.bind, "Address to listen on (default: every IPv4 one)");
  panel_->add_flag("--quiet", options_.quiet, "No diagnostic lines per request");
  panel_->add_option("--allow-host", options_.allowHosts,
                     "A further name of this machine the panel may be reached under "
                     "(repeatable; addresses, localhost and the host name always are)");
  panel_->add_option("--allow-origin", options_.allowOrigins,
                     "A foreign page (e.g. https://scada.example:8443) that may use the panel "
                     "(repeatable)");
  // CLI11 refuses a --auth-file that does not name an existing file at parse time, before Serve
  // tries to load it.
  panel_
      ->add_option("--auth-file", options_.authFile,
                   "Ask every request for a user's password (lines user:hash, made with "
                   "'panel passwd')")
      ->check(CLI::ExistingFile);
  auto* cert = panel_->add_option("--tls-cert", options_.tlsCert,
                                  "Serve HTTPS with this certificate chain (PEM)");
  auto* key = panel_->add_option("--tls-key", options_.tlsKey, "The certificate's key (PEM)");
  // Each TLS option needs the other, so CLI11 refuses either one alone; Serve then only looks at
  // tlsCert to choose HTTPS.
  cert->needs(key);
  key->needs(cert);
  passwd_ = panel_->add_subcommand(
      "passwd", "Add a user to a panel password file or change its password (read from stdin)");
  passwd_->add_option("FILE", options_.passwdFile, "Password file")->required();
  passwd_->add_option("USER", options_.passwdUser, "User name")->required();
}

bool PanelCommand::Parsed() const {
  return panel_->parsed();
}

ExitCode PanelCommand::Run(CommandStreams io) const {
  // A parsed passwd child wins; a plain "panel" serves.
  return passwd_->parsed() ? Passwd(io) : Serve(io);
}

ExitCode PanelCommand::Passwd(CommandStreams io) const {
  // Without a hash implementation no password can be stored, so the command ends with a usage exit
  // before anything is read.
  if (!PanelPasswordHashAvailable()) {
    io.err << "Błąd: hasła panelu nie są dostępne w tej wersji programu.\n";
    return kExitUsage;
  }
  // ReadPassword gives nothing on end of input or an empty line, so an empty password is never
  // written.
  const std::optional<std::string> password = ReadPassword(io.err, "Hasło: ");
  if (!password) {
    io.err << "Błąd: nie podano hasła.\n";
    return kExitUsage;
  }
  std::string error;
  if (!SetPanelPassword(options_.passwdFile, options_.passwdUser, *password, error)) {
    io.err << "Błąd: " << error << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

ExitCode PanelCommand::Serve(CommandStreams io) const {
  // Refused before anything is read or bound, so that no one believes the panel is guarded.
  if (!options_.authFile.empty() && !PanelPasswordHashAvailable()) {
    io.err << "Błąd: --auth-file: hasła panelu nie są dostępne w tej wersji programu.\n";
    return kExitUsage;
  }
  if (!options_.tlsCert.empty() && !HttpTlsAvailable()) {
    io.err << "Błąd: --tls-cert: HTTPS nie jest dostępne w tej wersji programu.\n";
    return kExitUsage;
  }
  // Stays null without --auth-file; then no Authorize callback is set and requests are not asked
  // for a password.
  std::shared_ptr<const TPanelPasswords> passwords;
  if (!options_.authFile.empty()) {
    std::string error;
    auto loaded = TPanelPasswords::Load(options_.authFile, error);
    if (!loaded) {
      io.err << "Błąd: " << error << '\n';
      return kExitUsage;
    }
    // Shared ownership lets the Authorize lambda keep the loaded passwords alive for as long as
    // the server holds that callback.
    passwords = std::make_shared<const TPanelPasswords>(std::move(*loaded));
  }

  console::TStopRequest stop;
  // One lock for both streams, so lines written by the callbacks and by the banner below do not
  // interleave.
  std::mutex outLock;
  TPanelOptions options;
  options.ConfigFile = options_.config;
  options.HtmlDir = options_.html;
  options.BindAddress = options_.bind;
  options.Port = options_.port;
  options.AllowedHosts = options_.allowHosts;
  options.AllowedOrigins = options_.allowOrigins;
  options.TlsCertificate = options_.tlsCert;
  options.TlsKey = options_.tlsKey;
  if (passwords) {
    options.Authorize = [passwords](std::string_view header) { return passwords->Check(header); };
  }
  if (!options_.quiet) {
    // Captures io and outLock by reference; both outlive server, which is destroyed at the end of
    // the inner block below.
    options.Diagnostic = [&io, &outLock](std::string_view lines) {
      std::lock_guard guard(outLock);
      io.out << lines << std::flush;
    };
  }
  options.ListenerEnded = [&io, &outLock](std::string_view why) {
    std::lock_guard guard(outLock);
    io.err << "Błąd: panel sterowania przestał nasłuchiwać (" << why << ")." << std::endl;
  };
  // Stays kExitOk when the operator stops the panel; kExitNoListen when binding fails or the
  // listener ends.
  ExitCode result = kExitOk;
  {
    TPanelServer server(options);
    if (server.InternalServerEnable()) {
      {
        std::lock_guard guard(outLock);
        io.out << "Panel sterowania nasłuchuje na " << (options_.tlsCert.empty() ? "http" : "https")
               << "://" << options_.bind << ':' << server.BoundPort() << "/ (Ctrl+C kończy)"
               << std::endl;
      }
      // A supervisor restarts a server that exits; one that stayed up deaf would never be.
      while (!stop.Wait(kListenerCheckMs)) {
        // A listener that ended has already been reported by ListenerEnded; the command then ends
        // with kExitNoListen instead of waiting for a stop.
        if (!server.Active()) {
          result = kExitNoListen;
          break;
        }
      }
      // Reached both after a stop request and after the listener ended, before the server goes out
      // of scope.
      server.InternalServerDisable();
    } else {
      // Prints the requested --port rather than BoundPort, since nothing was bound.
      io.err << "Błąd: nie można nasłuchiwać na " << options_.bind << ':' << options_.port << " ("
             << server.LastError() << ").\n";
      result = kExitNoListen;
    }
  }
  return result;
}

}  // namespace trivane::cli
