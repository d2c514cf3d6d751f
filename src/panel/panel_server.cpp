/*
 * Runs the panel's HTTP side and its traffic. Enabling loads the settings into the shared state
 * and starts the HTTP engine, whose handler is IdHTTPServer1CommandGet; when TrafficThread is set
 * it also starts a thread that calls Timer1Timer every kTrafficIntervalMs. Disabling undoes this
 * in reverse order. Each request is first checked against the access rules. If its path names a
 * controller, its tags are applied to that controller's mirror and answered from it; other paths
 * serve files from the html folder. lifecycle_ serialises enable and disable, while lock_ guards
 * the settings, mirrors and in-flight identifiers that connection threads and the traffic step
 * share.
 */
#include "panel/panel_server.h"

#include <chrono>

#include "images/file_bytes.h"
#include "images/process_settings.h"
#include "link/utf16.h"
#include "panel/machine_name.h"
#include "panel/panel_config.h"
#include "panel/panel_escape.h"
#include "panel/panel_files.h"
#include "panel/panel_tags.h"

namespace trivane {

namespace {

constexpr char kDefaultContentType[] = "application/octet-stream";
constexpr char kAnswerContentType[] = "text/html; charset=utf-8";
constexpr int kHttpOk = 200;
constexpr int kHttpNotFound = 404;
constexpr char kAuthChallenge[] = "Basic realm=\"Trivane\", charset=\"UTF-8\"";

std::filesystem::path DefaultHtmlDir() {
  return std::filesystem::path(Utf16ToUtf8(WorkDir())) / "html";
}

}  // namespace

TPanelServer::TPanelServer(TPanelOptions options)
    : options_(std::move(options)),
      htmlDir_(options_.HtmlDir.empty() ? DefaultHtmlDir() : options_.HtmlDir) {
  // The access checks learn of HTTPS only from the certificate being set; the key is not looked at
  // here.
  access_.Tls = !options_.TlsCertificate.empty();
  access_.MachineHostName = MachineHostName();
  access_.AllowedHosts = options_.AllowedHosts;
  access_.AllowedOrigins = options_.AllowedOrigins;
  access_.Authorize = options_.Authorize;
}

TPanelServer::~TPanelServer() {
  InternalServerDisable();
}

bool TPanelServer::InternalServerEnable() {
  std::lock_guard life(lifecycle_);
  // A second enable leaves the running engine, thread and mirrors untouched.
  if (active_) return true;
  const TTrivaneCnf cnf =
      ConfigLoad(options_.ConfigFile.empty() ? DefaultPanelConfigPath() : options_.ConfigFile);
  {
    std::lock_guard guard(lock_);
    shared_.TrivaneCnf = cnf;
    // Identifiers of the previous engine poll as free in the new one and would hold their kind
    // of traffic up for ever.
    shared_.InFlight = {};
  }
  // After a failed bind CommTask is reset below, so the next enable builds a fresh one here.
  if (!CommTask) {
    CommTask = options_.Transport ? std::make_unique<TCommTask>(options_.Transport)
                                  : std::make_unique<TCommTask>();
  }

  THttpEngineOptions http;
  http.BindAddress = options_.BindAddress;
  http.Port = options_.Port;
  http.Limits = options_.Limits;
  http.TlsCertificate = options_.TlsCertificate;
  http.TlsKey = options_.TlsKey;
  // The handler captures this, so the engine must be gone before the server is; disabling resets
  // it first.
  http.Handler = [this](const THttpRequest& req) { return IdHTTPServer1CommandGet(req); };
  http.OnListenerEnded = [this](std::string_view why) {
    if (options_.ListenerEnded) options_.ListenerEnded(why);
  };
  // Start writes the reason into lastError_ on failure; on success it is cleared below.
  IdHTTPServer1 = THttpEngine::Start(std::move(http), lastError_);
  if (!IdHTTPServer1) {
    CommTask.reset();
    return false;
  }
  lastError_.clear();
  // Read back from the engine, so a requested port 0 reports the ephemeral port actually bound.
  port_ = IdHTTPServer1->Port();
  if (options_.TrafficThread) {
    {
      std::lock_guard guard(trafficStopLock_);
      // A previous disable left the flag set; without clearing it the new thread would leave its
      // loop at once.
      stopTraffic_ = false;
    }
    trafficThread_ = std::thread([this] { TrafficLoop(); });
  }
  active_ = true;
  return true;
}

void TPanelServer::InternalServerDisable() {
  std::lock_guard life(lifecycle_);
  // Closes the listener and every connection and waits for the requests being served.
  IdHTTPServer1.reset();
  // Not joinable when TrafficThread was false or the server was never enabled, so disabling again,
  // or from the destructor, does nothing more.
  if (trafficThread_.joinable()) {
    {
      std::lock_guard guard(trafficStopLock_);
      stopTraffic_ = true;
    }
    trafficStop_.notify_all();
    trafficThread_.join();
  }
  // Destroyed only after the thread is joined, since each traffic step dereferences it.
  CommTask.reset();
  active_ = false;
  port_ = 0;
}

bool TPanelServer::Active() const {
  std::lock_guard life(lifecycle_);
  // After the listener ends by itself, Listening() turns false even though active_ stays true
  // until a disable.
  return active_ && IdHTTPServer1 && IdHTTPServer1->Listening();
}

std::string TPanelServer::LastError() const {
  std::lock_guard life(lifecycle_);
  return lastError_;
}

std::uint16_t TPanelServer::BoundPort() const {
  // Atomic, so it is read without lifecycle_; it is 0 while the server is off.
  return port_;
}

void TPanelServer::Timer1Timer() {
  // While the server is off there is no CommTask, and the step does nothing.
  if (CommTask) ::trivane::Timer1Timer(lock_, shared_, *CommTask);
}

void TPanelServer::TrafficLoop() {
  std::unique_lock guard(trafficStopLock_);
  while (!stopTraffic_) {
    // The lock is released during the step, so a disable can set stopTraffic_ and notify without
    // waiting for the step to end. The predicate wait then returns at once. Between steps the
    // thread sleeps kTrafficIntervalMs, so steps come at that interval plus the step's own time.
    guard.unlock();
    Timer1Timer();
    guard.lock();
    trafficStop_.wait_for(guard, std::chrono::milliseconds(kTrafficIntervalMs),
                          [this] { return stopTraffic_; });
  }
}

TTrivaneCnf TPanelServer::TrivaneCnf() const {
  std::lock_guard guard(lock_);
  return shared_.TrivaneCnf;
}

TTrivaneMap TPanelServer::TrivaneMap(std::size_t Index) const {
  std::lock_guard guard(lock_);
  // The index wraps modulo kPanelControllers instead of reading past the array.
  return shared_.TrivaneMap[Index % kPanelControllers];
}

TPanelInFlight TPanelServer::InFlight() const {
  std::lock_guard guard(lock_);
  return shared_.InFlight;
}

void TPanelServer::ServeFile(std::string_view path, const std::filesystem::path& file,
                             THttpAnswer& res, std::string& diag) const {
  std::error_code ec;
  // The error_code form of is_regular_file does not throw; a missing path, a folder or an
  // unreadable file all end as 404.
  const auto bytes =
      std::filesystem::is_regular_file(file, ec) ? ReadFileBytes(file) : std::nullopt;
  if (!bytes) {
    res.Status = kHttpNotFound;
    return;
  }
  // The type comes from the request path, not the file: "/" passes ".html", so the index page is
  // served as HTML.
  std::string_view type = PanelContentType(path);
  if (type.empty()) type = kDefaultContentType;
  // These lines are built even without a sink; the caller passes them on only when one is
  // installed.
  diag += "FileName: " + EscapeControlBytes(file.string()) + "\n";
  diag += "Size: " + std::to_string(bytes->size()) + "\n";
  diag += "ContentType: " + std::string(type) + "\n";
  res.Status = kHttpOk;
  res.ContentType = type;
  res.Body.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

THttpAnswer TPanelServer::IdHTTPServer1CommandGet(const THttpRequest& req) {
  THttpAnswer res;
  // A nonzero refusal is the HTTP status to send; only a 401 carries the Basic challenge that
  // makes a browser ask for a password.
  if (const int refusal = PanelRefusal(access_, req)) {
    res.Status = refusal;
    if (refusal == kHttpUnauthorized) res.Headers.emplace_back("WWW-Authenticate", kAuthChallenge);
    return res;
  }
  res.Headers = PanelCorsHeaders(access_, req);
  const std::string& path = req.Path;
  // 0 means the path names no controller; otherwise index - 1 picks the mirror below.
  const int index = ControllerIndex(path);
  const bool diagnose = static_cast<bool>(options_.Diagnostic);
  std::string diag;
  if (diagnose) {
    // The request's own bytes reach the operator's terminal only as escapes.
    diag = "\nDocument: " + EscapeControlBytes(path) +
           "\nRequest:  " + DiagnosticRequestTextFromTarget(req.Target) + "\n";
  }

  std::u16string answer;
  if (index != 0) {
    // The tags are read before the lock, which is held only to apply them and answer: a long
    // query delays neither the other requests nor the traffic.
    const char16_t separator = FormatSettings().DecimalSeparator;
    const TPanelTagList tags = ParseRequestTags(RequestTextFromTarget(req.Target), separator);
    std::lock_guard guard(lock_);
    TTrivaneMap& map = shared_.TrivaneMap[static_cast<std::size_t>(index - 1)];
    ApplyTagList(map, tags);
    answer = BuildAnswer(map, separator);
  }

  if (path == "/") {
    ServeFile(".html", htmlDir_ / "index.html", res, diag);
  } else if (IsCgiPath(path)) {
    // A CGI path gets an empty 200 here; when index is nonzero the body is replaced below.
    res.Status = kHttpOk;
  } else if (const auto file = ResolvePanelFile(htmlDir_, path)) {
    ServeFile(path, *file, res, diag);
  } else {
    res.Status = kHttpNotFound;
  }

  // A controller request always ends as 200 with the mirror's answer, whatever the file lookup
  // above decided, a 404 included.
  if (index != 0) {
    res.Body = Utf16ToUtf8(answer);
    if (diagnose) diag += "Response: " + EscapeControlBytes(res.Body) + "\n";
    res.Status = kHttpOk;
    res.ContentType = kAnswerContentType;
  }
  if (diagnose) options_.Diagnostic(diag);
  return res;
}

}  // namespace trivane
