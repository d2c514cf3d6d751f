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

#include "link/comm_task.h"
#include "panel/panel_traffic.h"
#include "panel/panel_types.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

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
};

class TPanelServer {
 public:
  explicit TPanelServer(TPanelOptions options);
  // Disables the server.
  ~TPanelServer();
  TPanelServer(const TPanelServer&) = delete;
  TPanelServer& operator=(const TPanelServer&) = delete;

  // Loads the settings, creates the engine, starts listening and the traffic. Does nothing and
  // succeeds when already on; false, leaving the server off, when the address cannot be bound.
  // The in-flight identifiers are cleared: they belong to an engine that is gone.
  bool InternalServerEnable();
  // Stops listening (waiting for the requests being served) and the traffic, then destroys the
  // engine, which stops its workers. The mirrors are kept.
  void InternalServerDisable();
  bool Active() const;
  // The port listened on while on.
  std::uint16_t BoundPort() const;

  // One traffic step. The traffic thread calls it; without one the owner does.
  void Timer1Timer();

  // Copies taken under the lock, for the owner and for tests.
  TTrivaneCnf TrivaneCnf() const;
  TTrivaneMap TrivaneMap(std::size_t Index) const;
  TPanelInFlight InFlight() const;

 private:
  void IdHTTPServer1CommandGet(const httplib::Request& req, httplib::Response& res);
  void ServeFile(std::string_view path, const std::filesystem::path& file, httplib::Response& res,
                 std::string& diag);
  void TrafficLoop();
  // Waits until the listening thread has begun its loop (true) or has left it (false).
  bool WaitUntilListening() const;

  const TPanelOptions options_;
  std::filesystem::path htmlDir_;

  // Enable and disable, one at a time.
  std::mutex lifecycle_;
  std::atomic<bool> active_{false};
  std::atomic<std::uint16_t> port_{0};
  std::unique_ptr<httplib::Server> IdHTTPServer1;
  std::thread listenThread_;
  std::atomic<bool> listenEnded_{false};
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
