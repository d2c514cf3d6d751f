#pragma once

// The control panel server: an HTTP server through which a browser watches and drives up to
// four controllers. Requests change the controllers' mirrors and are answered from them; a
// traffic thread turns the mirrors' marks into tasks every 10 ms. Off until enabled. Nothing
// here prints or throws: diagnostic lines go to the sink the owner installs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/comm_task.h"
#include "panel/http_engine.h"
#include "panel/panel_access.h"
#include "panel/panel_traffic.h"
#include "panel/panel_types.h"

namespace trivane {

inline constexpr std::uint16_t kPanelPort = 9994;
inline constexpr int kTrafficIntervalMs = 10;

struct TPanelOptions {
  std::filesystem::path ConfigFile;     // empty: DefaultPanelConfigPath()
  std::filesystem::path HtmlDir;        // the panel folder; empty: "html" in WorkDir()
  std::string BindAddress = "0.0.0.0";  // every IPv4 address of the machine
  std::uint16_t Port = kPanelPort;      // 0: an ephemeral port (BoundPort tells it)
  // False leaves the traffic to the owner, who calls Timer1Timer itself (tests that step it).
  bool TrafficThread = true;
  // The engine's transport for a new worker; empty: a TCP client.
  TCommTask::TransportFactory Transport;
  // Receives each request's diagnostic lines as one block, from the connection threads at once;
  // empty: none are made.
  std::function<void(std::string_view)> Diagnostic;
  // Further names of this machine and foreign pages that may use the panel.
  std::vector<std::string> AllowedHosts;
  std::vector<std::string> AllowedOrigins;
  // Checks each request's Authorization header; empty: no password is asked.
  std::function<bool(std::string_view)> Authorize;
  // Both set: HTTPS with this certificate chain and key (PEM files).
  std::filesystem::path TlsCertificate;
  std::filesystem::path TlsKey;
  // Limits of the HTTP side; tests shorten the deadlines.
  THttpLimits Limits;
  // Told, from a connection thread, when the listener has stopped by itself: the server is
  // deaf, and Active() is false from then on.
  std::function<void(std::string_view)> ListenerEnded;
};

class TPanelServer {
 public:
  explicit TPanelServer(TPanelOptions options);
  // Disables the server.
  ~TPanelServer();
  TPanelServer(const TPanelServer&) = delete;
  TPanelServer& operator=(const TPanelServer&) = delete;

  // Loads the settings, creates the engine, starts listening and the traffic. Does nothing and
  // succeeds when already on; false, leaving the server off, when the address cannot be bound
  // (LastError tells why). The in-flight identifiers are cleared: they belong to an engine that
  // is gone.
  bool InternalServerEnable();
  // Stops listening (waiting for the requests being served) and the traffic, then destroys the
  // engine, which stops its workers. The mirrors are kept.
  void InternalServerDisable();
  // On and listening.
  bool Active() const;
  // The port listened on while on.
  std::uint16_t BoundPort() const;
  // Why the last enable failed.
  std::string LastError() const;

  // One traffic step. The traffic thread calls it; without one the owner does.
  void Timer1Timer();

  // Copies taken under the lock, for the owner and for tests.
  TTrivaneCnf TrivaneCnf() const;
  TTrivaneMap TrivaneMap(std::size_t Index) const;
  TPanelInFlight InFlight() const;

 private:
  THttpAnswer IdHTTPServer1CommandGet(const THttpRequest& req);
  void ServeFile(std::string_view path, const std::filesystem::path& file, THttpAnswer& res,
                 std::string& diag) const;
  void TrafficLoop();

  const TPanelOptions options_;
  std::filesystem::path htmlDir_;
  TPanelAccess access_;

  // Enable and disable, one at a time.
  mutable std::mutex lifecycle_;
  std::atomic<bool> active_{false};
  std::atomic<std::uint16_t> port_{0};
  std::string lastError_;  // guarded by lifecycle_
  std::unique_ptr<THttpEngine> IdHTTPServer1;
  std::unique_ptr<TCommTask> CommTask;

  std::thread trafficThread_;
  std::mutex trafficStopLock_;
  std::condition_variable trafficStop_;
  bool stopTraffic_ = false;  // guarded by trafficStopLock_

  // The one lock over the settings, the mirrors and the in-flight identifiers.
  mutable std::mutex lock_;
  TPanelShared shared_;
};

}  // namespace trivane
