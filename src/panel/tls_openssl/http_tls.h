/*
 * Supplies the TLS pieces the panel server uses when OpenSSL is built: a server context loaded
 * from a certificate chain file and a PEM key file, and a stream over Beast's TCP stream whose
 * handshake is started in the server role.
 */
#pragma once

// HTTPS of the panel server: OpenSSL under Asio.

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace trivane::http_tls {

// Tells the server that HTTPS can be offered.
inline constexpr bool kAvailable = true;

using TContext = boost::asio::ssl::context;
using TStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// A server context with the certificate chain and its key; false with `error` set otherwise.
inline bool LoadContext(std::optional<TContext>& context, const std::filesystem::path& certificate,
                        const std::filesystem::path& key, std::string& error) {
  namespace ssl = boost::asio::ssl;
  // Replaces any earlier context; after a failure the optional still holds a partly set up one, so
  // callers go by the return value.
  context.emplace(ssl::context::tls_server);
  // Refuses SSLv2, SSLv3, TLS 1.0 and 1.1, leaving TLS 1.2 and newer; single_dh_use makes a fresh
  // key for each DH exchange.
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
  boost::system::error_code ec;
  // The error_code overloads report failure instead of throwing.
  context->use_certificate_chain_file(certificate.string(), ec);
  if (ec) {
    error = "certyfikat " + certificate.string() + ": " + ec.message();
    return false;
  }
  context->use_private_key_file(key.string(), ssl::context::pem, ec);
  if (ec) {
    error = "klucz " + key.string() + ": " + ec.message();
    return false;
  }
  return true;
}

template <class Handler>
void AsyncServerHandshake(TStream& stream, Handler&& handler) {
  stream.async_handshake(boost::asio::ssl::stream_base::server, std::forward<Handler>(handler));
}

}  // namespace trivane::http_tls
