/*
 * Runs an HTTP/1.1 server on Boost.Asio and Beast. TEngine binds the listener, accepts on its
 * strand and starts one TSession, on a fresh strand, for each connection the counter admits. A
 * session reads one request with a fresh size-limited parser that discards the body, passes a
 * THttpRequest to the handler and writes the answer. It then waits for the next request or closes.
 * One socket deadline is re-armed per phase: request, keep-alive idle and write. A session lives
 * through the shared pointers its pending handlers hold and gives its count back when destroyed.
 */
#include "panel/http_engine.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <thread>

#include "http_tls.h"
#include "panel/http_connection_counter.h"
#include "panel/http_discard_body.h"
#include "panel/open_file_limit.h"

namespace trivane {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Descriptors kept for the task engine's connections, the panel's files and the process itself
// when the connection limit is fitted under the process's descriptor limit.
constexpr std::size_t kReservedDescriptors = 128;
// An accept that failed for want of descriptors or memory is tried again after this.
constexpr auto kAcceptRetryDelay = 50ms;
// The bytes read at a time while waiting for a keep-alive connection's next request.
constexpr std::size_t kIdleReadBytes = 4096;
// Room for the whole header plus what arrives with it in one read.
constexpr std::size_t kBufferSlackBytes = 16 * 1024;

constexpr char kRefusedAnswer[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Returns the value of one hexadecimal digit, or -1 when c is not one; DecodeTargetPath relies on
// the -1 to copy malformed escapes as they are.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// These are errors after which the listener still works: a shortage of descriptors or memory, or a
// client gone before its accept completed. OnAccept retries them instead of ending the listener.
bool IsTransientAcceptError(const beast::error_code& ec) {
  return ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
         ec == net::error::no_memory || ec == net::error::connection_aborted ||
         ec == net::error::interrupted || ec == net::error::try_again ||
         ec == net::error::connection_reset;
}

// True for every error of Beast's HTTP category, found by comparing categories with a known
// member; OnRead still excludes end_of_stream and partial_message.
bool IsHttpParseError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category();
}

using TRequest = http::request<THttpDiscardBody>;
using TAnswer = http::response<http::string_body>;

// A header that may occur once; a second copy makes the request ambiguous.
bool SingleField(const TRequest& req, std::string_view name, std::string& value, bool* present) {
  // Walks all copies of the named field. With exactly one copy, value takes its text; with none,
  // value is left untouched. When present is given, it tells which of the two cases it was.
  const auto range = req.equal_range(beast::string_view(name.data(), name.size()));
  std::size_t count = 0;
  for (auto it = range.first; it != range.second; ++it) {
    if (++count > 1) return false;
    value = std::string(it->value());
  }
  if (present) *present = count == 1;
  return true;
}

class TEngine;

// One connection, plain or TLS, on its own strand. Holds a count in the connection counter
// for its whole life.
template <class Stream>
class TSession : public std::enable_shared_from_this<TSession<Stream>> {
 public:
  template <class... StreamArgs>
  TSession(TEngine& engine, std::string remote, StreamArgs&&... args);
  ~TSession();
  void Start();

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }
  void AwaitRequest();
  void ReadRequest();
  void OnRead(beast::error_code ec);
  void Answer(TAnswer answer, bool keepAlive);
  void Refuse(http::status status);
  void Close();

  TEngine& engine_;
  const std::string remote_;
  Stream stream_;
  // Holds the bytes read but not yet parsed. Its size cap makes an overlong header fail as
  // buffer_overflow.
  beast::flat_buffer buffer_;
  // Replaced for each request, since a parser reads only one message.
  std::optional<http::request_parser<THttpDiscardBody>> parser_;
  // Holds the answer being written. It must outlive async_write, so it is kept until the write
  // handler runs.
  std::shared_ptr<TAnswer> answer_;
};

class TEngine final : public THttpEngine {
 public:
  // Members are built in declaration order: counter_ reads options_, acceptor_ needs ioc_, and
  // retry_ shares the acceptor's strand, so a retry never races an accept.
  explicit TEngine(THttpEngineOptions options)
      : options_(std::move(options)),
        counter_(options_.Limits.MaxConnectionsPerAddress, FittedConnectionLimit(options_)),
        acceptor_(net::make_strand(ioc_)),
        retry_(acceptor_.get_executor()),
        work_(net::make_work_guard(ioc_)) {}

  // stop() makes every run() return despite work_, and after the joins no handler runs. ioc_ then
  // destroys its pending handlers, and the sessions they hold, before counter_, which is declared
  // earlier.
  ~TEngine() override {
    ioc_.stop();
    for (auto& t : threads_) t.join();
  }

  bool Open(std::string& error) {
    if (!options_.TlsCertificate.empty() && !LoadTls(error)) return false;
    beast::error_code ec;
    const auto address = net::ip::make_address(options_.BindAddress, ec);
    if (ec) {
      error = "adres " + options_.BindAddress + " nie jest adresem IP";
      return false;
    }
    const tcp::endpoint endpoint(address, options_.Port);
    acceptor_.open(endpoint.protocol(), ec);
    // Only SO_REUSEADDR, for a quick restart: a second server on the same port must fail.
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    // Gives the real port, which matters when Port is 0 and the system picks one.
    port_ = acceptor_.local_endpoint(ec).port();
    listening_ = true;
    // The first accept is queued before any thread starts; work_ keeps the threads inside run()
    // even when nothing is queued.
    Accept();
    const int n = std::max(1, options_.IoThreads);
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
    return true;
  }

  std::uint16_t Port() const override { return port_; }
  bool Listening() const override { return listening_; }
  std::size_t OpenConnections() const override { return counter_.Total(); }

  const THttpEngineOptions& Options() const { return options_; }
  THttpConnectionCounter& Counter() { return counter_; }

 private:
  // Fits MaxConnections under the descriptor limit, keeping kReservedDescriptors free. Example:
  // with 1024 connections wanted and a limit that stays at 1024, wanted is 1152 and the result is
  // min(1024, 896) = 896. A limit at or below the reserve yields 1.
  static std::size_t FittedConnectionLimit(const THttpEngineOptions& options) {
    const std::size_t wanted = options.Limits.MaxConnections + kReservedDescriptors;
    const std::size_t limit = RaiseOpenFileLimit(wanted);
    if (limit <= kReservedDescriptors) return 1;
    return std::min(options.Limits.MaxConnections, limit - kReservedDescriptors);
  }

  bool LoadTls(std::string& error) {
    return http_tls::LoadContext(tls_, options_.TlsCertificate, options_.TlsKey, error);
  }

  // When a handler throws, run() is entered again on the same thread; only a normal return, after
  // ioc_.stop(), ends the thread.
  void Run() {
    // A handler's exception must not end the thread: the others' connections depend on it.
    for (;;) {
      try {
        ioc_.run();
        return;
      } catch (...) {
      }
    }
  }

  // Each accepted socket gets its own strand, so one session's handlers never run concurrently
  // while different sessions share the threads.
  void Accept() {
    acceptor_.async_accept(
        net::make_strand(ioc_),
        [this](beast::error_code ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
  }

  void OnAccept(beast::error_code ec, tcp::socket socket) {
    // The accept was cancelled, so no new accept is queued.
    if (ec == net::error::operation_aborted) return;
    if (ec) {
      if (IsTransientAcceptError(ec)) {
        // The retry timer waits on the acceptor's strand; a cancelled wait queues nothing.
        retry_.expires_after(kAcceptRetryDelay);
        retry_.async_wait([this](beast::error_code waited) {
          if (!waited) Accept();
        });
        return;
      }
      // Any other error ends the listener for good: Listening turns false and the callback hears
      // why. With only one accept pending, this path runs at most once.
      listening_ = false;
      if (options_.OnListenerEnded) options_.OnListenerEnded(ec.message());
      return;
    }
    beast::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored).address().to_string();
    socket.set_option(tcp::no_delay(true), ignored);
    // A refused connection holds no count, so nothing is released for it. An admitted one hands
    // its count to the session, whose destructor gives it back.
    if (!counter_.Acquire(remote)) {
      RefuseConnection(socket);
    } else if (tls_) {
      std::make_shared<TSession<http_tls::TStream>>(*this, remote, std::move(socket), *tls_)
          ->Start();
    } else {
      std::make_shared<TSession<beast::tcp_stream>>(*this, remote, std::move(socket))->Start();
    }
    // The next accept is queued only after this one is handled, so at most one accept is ever
    // pending.
    Accept();
  }

  // Over a limit: a short answer if the socket takes it at once, then closed. Nothing waits on
  // the client, so a flood of connections cannot pile up here.
  static void RefuseConnection(tcp::socket& socket) {
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    // Makes a single non-blocking send: when the socket's buffer is full, the answer or part of it
    // is lost, and the socket is closed anyway.
    socket.send(net::buffer(kRefusedAnswer, sizeof kRefusedAnswer - 1), 0, ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }

  const THttpEngineOptions options_;
  THttpConnectionCounter counter_;
  std::optional<http_tls::TContext> tls_;
  net::io_context ioc_;
  tcp::acceptor acceptor_;
  net::steady_timer retry_;
  net::executor_work_guard<net::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  std::atomic<std::uint16_t> port_{0};
  std::atomic<bool> listening_{false};
};

template <class Stream>
template <class... StreamArgs>
TSession<Stream>::TSession(TEngine& engine, std::string remote, StreamArgs&&... args)
    : engine_(engine),
      remote_(std::move(remote)),
      stream_(std::forward<StreamArgs>(args)...),
      buffer_(engine.Options().Limits.MaxHeaderBytes + kBufferSlackBytes) {}

template <class Stream>
TSession<Stream>::~TSession() {
  // Runs once, when the last handler holding the session lets go, so each admitted connection
  // releases exactly the count it acquired.
  engine_.Counter().Release(remote_);
}

template <class Stream>
void TSession<Stream>::Start() {
  // The first request's deadline runs from the connection's start, the TLS handshake included.
  Lowest().expires_after(std::chrono::milliseconds(engine_.Options().Limits.RequestDeadlineMs));
  if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
    ReadRequest();
  } else {
    http_tls::AsyncServerHandshake(stream_,
                                   [self = this->shared_from_this()](beast::error_code ec) {
                                     if (ec) return self->Close();
                                     self->ReadRequest();
                                   });
  }
}

template <class Stream>
void TSession<Stream>::AwaitRequest() {
  // Bytes left over from the previous request mean the next one has begun, so the request deadline
  // applies instead of the idle one.
  if (buffer_.size() > 0) {
    // A pipelined request is already here.
    Lowest().expires_after(std::chrono::milliseconds(engine_.Options().Limits.RequestDeadlineMs));
    return ReadRequest();
  }
  Lowest().expires_after(std::chrono::milliseconds(engine_.Options().Limits.KeepAliveIdleMs));
  // Waits for the first byte under the idle deadline. Once bytes arrive, the request deadline
  // starts and the parser continues from what was read.
  stream_.async_read_some(buffer_.prepare(kIdleReadBytes),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                            if (ec || n == 0) return self->Close();
                            self->buffer_.commit(n);
                            self->Lowest().expires_after(std::chrono::milliseconds(
                                self->engine_.Options().Limits.RequestDeadlineMs));
                            self->ReadRequest();
                          });
}

template <class Stream>
void TSession<Stream>::ReadRequest() {
  const THttpLimits& limits = engine_.Options().Limits;
  // Uses a new parser for each request. The header and body limits are checked while bytes arrive,
  // so an oversized request fails as header_limit or body_limit before it is complete.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits.MaxHeaderBytes));
  parser_->body_limit(limits.MaxBodyBytes);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
}

template <class Stream>
void TSession<Stream>::OnRead(beast::error_code ec) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    return Refuse(http::status::request_header_fields_too_large);
  }
  if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large);
  // Malformed HTTP gets 400; a client that closed before or during a message gets no answer.
  if (ec && IsHttpParseError(ec) && ec != http::error::end_of_stream &&
      ec != http::error::partial_message) {
    return Refuse(http::status::bad_request);
  }
  // Time-outs, resets and a client that went away: the stream is closed already or now.
  if (ec) return Close();

  const TRequest& req = parser_->get();
  THttpRequest request;
  request.Method = std::string(req.method_string());
  request.Target = std::string(req.target());
  // The path is the target up to '?', decoded, or the whole target when there is no '?'. Example:
  // for "/a%20b?x=1", Path is "/a b".
  request.Path = DecodeTargetPath(request.Target.substr(0, request.Target.find('?')));
  request.RemoteAddress = remote_;
  // Any of these headers sent twice is refused with 400 before the handler sees the request.
  if (!SingleField(req, "Host", request.Host, nullptr) ||
      !SingleField(req, "Origin", request.Origin, &request.HasOrigin) ||
      !SingleField(req, "Sec-Fetch-Site", request.SecFetchSite, nullptr) ||
      !SingleField(req, "Authorization", request.Authorization, nullptr)) {
    return Refuse(http::status::bad_request);
  }
  const bool head = req.method() == http::verb::head;
  const bool served = head || req.method() == http::verb::get || req.method() == http::verb::post ||
                      req.method() == http::verb::put;
  THttpAnswer answer;
  // Methods other than GET, HEAD, POST and PUT get 405 with an Allow header and never reach the
  // handler.
  if (!served) {
    answer.Status = static_cast<int>(http::status::method_not_allowed);
    answer.Headers.emplace_back("Allow", "GET, HEAD, POST, PUT");
  } else {
    try {
      answer = engine_.Options().Handler(request);
    } catch (...) {
      answer = THttpAnswer{static_cast<int>(http::status::internal_server_error), {}, {}, {}};
    }
  }
  TAnswer out;
  out.version(req.version());
  out.result(static_cast<unsigned>(answer.Status));
  if (!answer.ContentType.empty()) out.set(http::field::content_type, answer.ContentType);
  for (const auto& [name, value] : answer.Headers) out.set(name, value);
  // For HEAD, Content-Length announces the body that GET would return, but no body is sent.
  if (head) {
    out.content_length(answer.Body.size());
  } else {
    out.body() = std::move(answer.Body);
    out.prepare_payload();
  }
  Answer(std::move(out), req.keep_alive());
}

template <class Stream>
void TSession<Stream>::Answer(TAnswer answer, bool keepAlive) {
  // Every answer, a refusal included, is written under the write deadline. Afterwards the session
  // closes, or waits for the next request when keepAlive holds.
  answer.keep_alive(keepAlive);
  answer_ = std::make_shared<TAnswer>(std::move(answer));
  Lowest().expires_after(std::chrono::milliseconds(engine_.Options().Limits.WriteDeadlineMs));
  http::async_write(
      stream_, *answer_,
      [self = this->shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
        self->answer_.reset();
        if (ec || !keepAlive) return self->Close();
        self->AwaitRequest();
      });
}

template <class Stream>
void TSession<Stream>::Refuse(http::status status) {
  // Builds an HTTP/1.1 answer with an empty body and Content-Length 0; the connection is closed
  // after it is written.
  TAnswer out{status, 11};
  out.prepare_payload();
  Answer(std::move(out), false);
}

template <class Stream>
void TSession<Stream>::Close() {
  beast::error_code ignored;
  Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
  Lowest().close();
}

}  // namespace

// If construction or Open fails, by an error or an exception, the result is null with Error set;
// otherwise the I/O threads are already serving.
std::unique_ptr<THttpEngine> THttpEngine::Start(THttpEngineOptions Options, std::string& Error) {
  try {
    auto engine = std::make_unique<TEngine>(std::move(Options));
    if (!engine->Open(Error)) return nullptr;
    return engine;
  } catch (const std::exception& e) {
    Error = e.what();
    return nullptr;
  }
}

bool HttpTlsAvailable() {
  return http_tls::kAvailable;
}

// Decodes each %XX that has two hex digits and copies every other byte, so a malformed escape such
// as "%zz" stays as it is; '+' is not turned into a space. Example: "/a%2Fb" becomes "/a/b".
std::string DecodeTargetPath(std::string_view Target) {
  std::string out;
  out.reserve(Target.size());
  for (std::size_t i = 0; i < Target.size(); ++i) {
    if (Target[i] == '%' && i + 2 < Target.size() && HexValue(Target[i + 1]) >= 0 &&
        HexValue(Target[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(Target[i + 1]) * 16 + HexValue(Target[i + 2])));
      i += 2;
    } else {
      out.push_back(Target[i]);
    }
  }
  return out;
}

}  // namespace trivane
