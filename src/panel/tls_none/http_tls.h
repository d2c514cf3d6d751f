#pragma once

// A panel server without HTTPS, where no TLS library is built (Windows): a certificate is
// refused when the server starts, so no connection ever takes the TLS path.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace trivane::http_tls {

inline constexpr bool kAvailable = false;

struct TContext {};

// Never made: LoadContext always fails. A plain stream, so that the engine's TLS branch builds.
class TStream : public boost::beast::tcp_stream {
 public:
  TStream(boost::asio::ip::tcp::socket socket, TContext&)
      : boost::beast::tcp_stream(std::move(socket)) {}
};

inline bool LoadContext(std::optional<TContext>&, const std::filesystem::path&,
                        const std::filesystem::path&, std::string& error) {
  error = "HTTPS nie jest dostępne w tej wersji programu";
  return false;
}

template <class Handler>
void AsyncServerHandshake(TStream&, Handler&&) {}

}  // namespace trivane::http_tls
