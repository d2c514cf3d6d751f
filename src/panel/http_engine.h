#pragma once

// A small HTTP/1.1 server with bounded parsing: headers and bodies capped while they arrive,
// a deadline over each whole request, connections capped overall and per client address, and
// event-driven I/O so that an idle or slow client holds no thread. Optionally HTTPS. The
// handler runs on the I/O threads and must not block for long. Nothing here throws or prints.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panel/http_limits.h"

namespace trivane {

struct THttpRequest {
  std::string Method;  // "GET", "POST", ...
  std::string Target;  // as sent: the path and the query
  std::string Path;    // the path part of Target, percent-decoded
  std::string Host;    // header values; empty when absent
  std::string Origin;
  std::string SecFetchSite;
  std::string Authorization;
  bool HasOrigin = false;
  std::string RemoteAddress;  // the client's IP address as text
};

struct THttpAnswer {
  int Status = 200;
  std::string ContentType;  // none sent when empty
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
};

using THttpHandler = std::function<THttpAnswer(const THttpRequest&)>;

struct THttpEngineOptions {
  std::string BindAddress = "0.0.0.0";
  std::uint16_t Port = 0;  // 0: an ephemeral port
  THttpLimits Limits;
  int IoThreads = kHttpIoThreads;
  // Both set: HTTPS with this certificate chain and private key (PEM files).
  std::filesystem::path TlsCertificate;
  std::filesystem::path TlsKey;
  THttpHandler Handler;
  // Called once, from an I/O thread, when the listener has stopped for good by itself (not by
  // Stop): the server is deaf from then on. The text says why.
  std::function<void(std::string_view)> OnListenerEnded;
};

class THttpEngine {
 public:
  // Binds, listens and starts the I/O threads; null with Error set when it cannot (the address
  // is in use or not the machine's, a certificate that does not load, ...).
  static std::unique_ptr<THttpEngine> Start(THttpEngineOptions Options, std::string& Error);
  // Stops: closes the listener and every connection, waits for the handlers running.
  virtual ~THttpEngine() = default;
  virtual std::uint16_t Port() const = 0;
  // False once the listener has ended by itself.
  virtual bool Listening() const = 0;
  // Connections open now, for tests and diagnostics.
  virtual std::size_t OpenConnections() const = 0;
};

// False where no TLS library is built in (Windows): a certificate then fails Start.
bool HttpTlsAvailable();

// The percent-decoded path part of a request target ("%2e" is "."; "+" stays "+").
std::string DecodeTargetPath(std::string_view Target);

}  // namespace trivane
