#include "panel/panel_server.h"

#include <httplib.h>

#include <chrono>

#include "images/file_bytes.h"
#include "images/process_settings.h"
#include "link/utf16.h"
#include "panel/panel_config.h"
#include "panel/panel_files.h"
#include "panel/panel_tags.h"

namespace trivane {

namespace {

// Every open keep-alive connection holds one of these threads, so there must be enough for
// the browsers and scripts that poll at once.
constexpr std::size_t kHttpThreads = 64;
// A panel polls for hours over one connection. Closing it after a few requests would make every
// browser reconnect again and again, and the library listens with a short accept queue, so a
// burst of reconnections waits for SYN retries (a second and more).
constexpr std::size_t kKeepAliveMaxRequests = 1000000;
// A request body is read and dropped; this bounds what a client can make the server hold.
constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr char kDefaultContentType[] = "application/octet-stream";
constexpr char kAnswerContentType[] = "text/html; charset=utf-8";
// Matches every path, line breaks included.
constexpr char kAnyPath[] = R"([\s\S]*)";

std::filesystem::path DefaultHtmlDir() {
  return std::filesystem::path(Utf16ToUtf8(WorkDir())) / "html";
}

}  // namespace

TPanelServer::TPanelServer(TPanelOptions options)
    : options_(std::move(options)),
      htmlDir_(options_.HtmlDir.empty() ? DefaultHtmlDir() : options_.HtmlDir) {}

TPanelServer::~TPanelServer() {
  InternalServerDisable();
}

bool TPanelServer::InternalServerEnable() {
  std::lock_guard life(lifecycle_);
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
  if (!CommTask) {
    CommTask = options_.Transport ? std::make_unique<TCommTask>(options_.Transport)
                                  : std::make_unique<TCommTask>();
  }

  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [] { return new httplib::ThreadPool(kHttpThreads); };
  server->set_keep_alive_max_count(kKeepAliveMaxRequests);
  // Headers and body go out in separate writes; with Nagle's algorithm the body would wait for
  // the client's delayed acknowledgement, some 40 ms per request.
  server->set_tcp_nodelay(true);
  server->set_payload_max_length(kMaxBodyBytes);
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    IdHTTPServer1CommandGet(req, res);
  };
  server->Get(kAnyPath, handler);
  server->Post(kAnyPath, handler);
  server->Put(kAnyPath, handler);
  int port = options_.Port;
  if (options_.Port == 0) {
    port = server->bind_to_any_port(options_.BindAddress);
  } else if (!server->bind_to_port(options_.BindAddress, options_.Port)) {
    port = -1;
  }
  if (port <= 0) {
    CommTask.reset();
    return false;
  }
  port_ = static_cast<std::uint16_t>(port);
  IdHTTPServer1 = std::move(server);
  listenEnded_ = false;
  listenThread_ = std::thread([this, s = IdHTTPServer1.get()] {
    s->listen_after_bind();
    listenEnded_ = true;
  });
  if (!WaitUntilListening()) {
    listenThread_.join();
    IdHTTPServer1.reset();
    CommTask.reset();
    port_ = 0;
    return false;
  }
  if (options_.TrafficThread) {
    {
      std::lock_guard guard(trafficStopLock_);
      stopTraffic_ = false;
    }
    trafficThread_ = std::thread([this] { TrafficLoop(); });
  }
  active_ = true;
  return true;
}

bool TPanelServer::WaitUntilListening() const {
  while (!IdHTTPServer1->is_running()) {
    if (listenEnded_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TPanelServer::InternalServerDisable() {
  std::lock_guard life(lifecycle_);
  if (IdHTTPServer1) {
    // The library's stop() does nothing until the listening loop has begun, and the loop would
    // then run for ever; enabling waited for it, so by now it runs or has ended.
    if (!listenEnded_) IdHTTPServer1->stop();
    if (listenThread_.joinable()) listenThread_.join();
    IdHTTPServer1.reset();
  }
  if (trafficThread_.joinable()) {
    {
      std::lock_guard guard(trafficStopLock_);
      stopTraffic_ = true;
    }
    trafficStop_.notify_all();
    trafficThread_.join();
  }
  CommTask.reset();
  active_ = false;
  port_ = 0;
}

bool TPanelServer::Active() const {
  return active_;
}

std::uint16_t TPanelServer::BoundPort() const {
  return port_;
}

void TPanelServer::Timer1Timer() {
  if (CommTask) ::trivane::Timer1Timer(lock_, shared_, *CommTask);
}

void TPanelServer::TrafficLoop() {
  std::unique_lock guard(trafficStopLock_);
  while (!stopTraffic_) {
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
  return shared_.TrivaneMap[Index % kPanelControllers];
}

TPanelInFlight TPanelServer::InFlight() const {
  std::lock_guard guard(lock_);
  return shared_.InFlight;
}

void TPanelServer::ServeFile(std::string_view path, const std::filesystem::path& file,
                             httplib::Response& res, std::string& diag) {
  std::error_code ec;
  const auto bytes =
      std::filesystem::is_regular_file(file, ec) ? ReadFileBytes(file) : std::nullopt;
  if (!bytes) {
    res.status = 404;
    return;
  }
  std::string_view type = PanelContentType(path);
  if (type.empty()) type = kDefaultContentType;
  diag += "FileName: " + file.string() + "\n";
  diag += "Size: " + std::to_string(bytes->size()) + "\n";
  diag += "ContentType: " + std::string(type) + "\n";
  res.set_content(reinterpret_cast<const char*>(bytes->data()), bytes->size(), std::string(type));
}

void TPanelServer::IdHTTPServer1CommandGet(const httplib::Request& req, httplib::Response& res) {
  const std::string& path = req.path;
  const int index = ControllerIndex(path);
  const std::u16string request = RequestTextFromTarget(req.target);
  const bool diagnose = static_cast<bool>(options_.Diagnostic);
  std::string diag;
  if (diagnose) diag = "\nDocument: " + path + "\nRequest:  " + Utf16ToUtf8(request) + "\n";

  const char16_t separator = FormatSettings().DecimalSeparator;
  std::u16string answer;
  if (index != 0) {
    std::lock_guard guard(lock_);
    TTrivaneMap& map = shared_.TrivaneMap[static_cast<std::size_t>(index - 1)];
    ApplyRequestTags(map, request, separator);
    answer = BuildAnswer(map, separator);
  }

  if (path == "/") {
    ServeFile(".html", htmlDir_ / "index.html", res, diag);
  } else if (IsCgiPath(path)) {
    res.status = 200;
  } else if (const auto file = ResolvePanelFile(htmlDir_, path)) {
    ServeFile(path, *file, res, diag);
  } else {
    res.status = 404;
  }

  if (index != 0) {
    const std::string text = Utf16ToUtf8(answer);
    if (diagnose) diag += "Response: " + text + "\n";
    res.status = 200;
    res.set_content(text, kAnswerContentType);
  }
  if (diagnose) options_.Diagnostic(diag);
}

}  // namespace trivane
