/*
 * Sends HTTP/1.1 requests over one connection that stays open between calls for as long as the
 * server keeps it alive. Send connects lazily through Connect, which builds either a plain
 * tcp_stream or a TLS stream wrapped around one. Exchange picks whichever stream is set, and
 * ExchangeOn writes the request and parses the reply into an HttpResult. Disconnect drops both
 * streams and the read buffer, so the next Send reconnects; a reply without keep-alive disconnects
 * at once. Connecting and each request run under timeout_, which is set on the lowest TCP layer.
 */
#pragma once

// A plain HTTP/1.1 client for tests: keep-alive over one connection, optional TLS (any
// certificate accepted), a local address to connect from, and a deadline per request.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trivane::testing {

// One parsed reply; headers keep the order and the repeats the parser gives them.
struct HttpResult {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool keepAlive = false;

  // Compares names without regard to case and returns the first match, or an empty string when
  // none matches, so an absent header and an empty one look alike.
  std::string get_header_value(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      if (boost::beast::iequals(n, boost::beast::string_view(name.data(), name.size()))) return v;
    }
    return {};
  }
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  // host and from go through make_address, so they must be numeric addresses rather than names;
  // the SSL context never verifies the server's certificate.
  HttpClient(std::string host, std::uint16_t port, bool tls = false, std::string from = {})
      : host_(std::move(host)), port_(port), tls_(tls), from_(std::move(from)) {
    ssl_.set_verify_mode(boost::asio::ssl::verify_none);
  }

  // Takes effect from the next connect or request, since each sets its expiry from timeout_
  // afresh.
  void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  // Sent in every request unless the request gives its own Host.
  void set_host_header(std::string host) { hostHeader_ = std::move(host); }

  std::optional<HttpResult> Get(const std::string& target, const HttpHeaders& headers = {}) {
    return Send("GET", target, headers);
  }

  // One request; on a kept connection that the server has closed, tried once more afresh.
  std::optional<HttpResult> Send(const std::string& method, const std::string& target,
                                 const HttpHeaders& headers = {}, std::string body = {}) {
    // Example: on a kept connection the server has closed, Exchange fails, the stream is dropped,
    // and the second pass reconnects; a fresh connection that fails returns nullopt at once, with
    // no retry.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool reused = Connected();
      if (!reused && !Connect()) return std::nullopt;
      if (auto result = Exchange(method, target, headers, body)) return result;
      Disconnect();
      if (!reused) return std::nullopt;
    }
    return std::nullopt;
  }

  void Disconnect() {
    buffer_.clear();
    plain_.reset();
    secure_.reset();
  }

 private:
  bool Connected() const { return plain_ || secure_; }

  // The TCP layer that carries the deadline; with TLS it sits beneath the SSL stream.
  boost::beast::tcp_stream& Lowest() {
    return secure_ ? boost::beast::get_lowest_layer(*secure_) : *plain_;
  }

  bool Connect() {
    namespace net = boost::asio;
    using tcp = net::ip::tcp;
    boost::beast::error_code ec;
    tcp::socket socket(ioc_);
    const auto address = net::ip::make_address(host_, ec);
    if (ec) return false;
    // The socket is opened before bind, in the family of the target address.
    socket.open(address.is_v4() ? tcp::v4() : tcp::v6(), ec);
    // Port 0 lets the system pick the local port.
    if (!from_.empty()) socket.bind(tcp::endpoint(net::ip::make_address(from_), 0), ec);
    if (ec) return false;
    boost::beast::tcp_stream stream(std::move(socket));
    // This expiry covers both the TCP connect and the TLS handshake.
    stream.expires_after(timeout_);
    stream.connect(tcp::endpoint(address, port_), ec);
    if (ec) return false;
    // No Nagle delay, so small requests go out at once; a failure here is ignored.
    stream.socket().set_option(tcp::no_delay(true), ec);
    if (tls_) {
      secure_ = std::make_unique<boost::beast::ssl_stream<boost::beast::tcp_stream>>(
          std::move(stream), ssl_);
      // On a failed handshake the TLS stream is dropped, so Connected() stays false.
      secure_->handshake(boost::asio::ssl::stream_base::client, ec);
      if (ec) {
        secure_.reset();
        return false;
      }
    } else {
      plain_ = std::make_unique<boost::beast::tcp_stream>(std::move(stream));
    }
    return true;
  }

  template <class Stream>
  std::optional<HttpResult> ExchangeOn(Stream& stream, const std::string& method,
                                       const std::string& target, const HttpHeaders& headers,
                                       const std::string& body) {
    namespace http = boost::beast::http;
    // 11 is HTTP/1.1 in Beast's version numbering.
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host,
            hostHeader_.empty() ? host_ + ":" + std::to_string(port_) : hostHeader_);
    for (const auto& [name, value] : headers) req.set(name, value);
    // prepare_payload sets Content-Length, so POST and PUT always carry one, 0 for an empty body.
    if (!body.empty() || method == "POST" || method == "PUT") {
      req.body() = body;
      req.prepare_payload();
    }
    boost::beast::error_code ec;
    // Re-armed on each request, so the deadline covers this write and read together.
    Lowest().expires_after(timeout_);
    http::write(stream, req, ec);
    if (ec) return std::nullopt;
    http::response_parser<http::string_body> parser;
    // 256 MiB, so large bodies are read whole.
    parser.body_limit(256 * 1024 * 1024);
    // A HEAD reply announces a length it never sends; skip keeps the parser from waiting for that
    // body.
    if (method == "HEAD") parser.skip(true);
    // buffer_ keeps any bytes read past this reply for the next one on the same connection.
    http::read(stream, buffer_, parser, ec);
    if (ec) return std::nullopt;
    const auto& res = parser.get();
    HttpResult result;
    result.status = static_cast<int>(res.result_int());
    result.body = res.body();
    for (const auto& field : res) {
      result.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    result.keepAlive = res.keep_alive();
    // Dropping the stream here makes the next Send reconnect.
    if (!result.keepAlive) Disconnect();
    return result;
  }

  std::optional<HttpResult> Exchange(const std::string& method, const std::string& target,
                                     const HttpHeaders& headers, const std::string& body) {
    if (secure_) return ExchangeOn(*secure_, method, target, headers, body);
    return ExchangeOn(*plain_, method, target, headers, body);
  }

  std::string host_;
  std::uint16_t port_;
  bool tls_;
  std::string from_;
  std::string hostHeader_;
  std::chrono::milliseconds timeout_{5000};
  boost::asio::io_context ioc_;
  boost::asio::ssl::context ssl_{boost::asio::ssl::context::tls_client};
  std::unique_ptr<boost::beast::tcp_stream> plain_;
  std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> secure_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace trivane::testing
