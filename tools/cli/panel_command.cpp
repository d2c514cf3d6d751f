#include "cli/panel_command.h"

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <mutex>
#include <ostream>

#include "panel/panel_server.h"

namespace trivane::cli {

PanelCommand::PanelCommand(CLI::App& app) {
  panel_ = app.add_subcommand(
      "panel", "Serve the control panel: a browser watches and drives the controllers");
  panel_->add_option("--config", options_.config,
                     "Settings file (default: Trivane/Trivane.cnf in the configuration folder)");
  panel_->add_option("--html", options_.html,
                     "Panel folder (default: html in the working directory)");
  panel_->add_option("--port", options_.port, "HTTP port (0: any free port)")
      ->capture_default_str();
  panel_->add_option("--bind", options_.bind, "Address to listen on (default: every IPv4 one)");
  panel_->add_flag("--quiet", options_.quiet, "No diagnostic lines per request");
}

bool PanelCommand::Parsed() const {
  return panel_->parsed();
}

ExitCode PanelCommand::Run(CommandStreams io) const {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);

  std::mutex outLock;
  TPanelOptions options;
  options.ConfigFile = options_.config;
  options.HtmlDir = options_.html;
  options.BindAddress = options_.bind;
  options.Port = options_.port;
  if (!options_.quiet) {
    options.Diagnostic = [&io, &outLock](std::string_view lines) {
      std::lock_guard guard(outLock);
      io.out << lines << std::flush;
    };
  }
  ExitCode result = kExitOk;
  {
    TPanelServer server(options);
    if (server.InternalServerEnable()) {
      {
        std::lock_guard guard(outLock);
        io.out << "Panel sterowania nasłuchuje na http://" << options_.bind << ':'
               << server.BoundPort() << "/ (Ctrl+C kończy)" << std::endl;
      }
      int received = 0;
      sigwait(&signals, &received);
      server.InternalServerDisable();
    } else {
      io.err << "Błąd: nie można nasłuchiwać na " << options_.bind << ':' << options_.port << ".\n";
      result = kExitUsage;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace trivane::cli
