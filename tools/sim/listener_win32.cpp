/*
 * Winsock side of the listener, with the same contract as the POSIX one. Names are resolved with
 * GetAddrInfoW once Winsock is initialised. Open binds the first resolved address that accepts a
 * socket, bind and listen. Accept waits in select on the listening socket and the wake socket.
 * SOCKET handles are stored in UniqueFd cast to int and cast back where Winsock needs them.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

#include "link/utf16.h"
#include "link/winsock_init.h"
#include "sim/listener.h"

namespace trivane::sim {

namespace {

struct AddrInfoDeleter {
  void operator()(ADDRINFOW* a) const { FreeAddrInfoW(a); }
};
using AddrInfoPtr = std::unique_ptr<ADDRINFOW, AddrInfoDeleter>;

AddrInfoPtr Resolve(const std::string& host, std::uint16_t port) {
  // Without an initialised Winsock no lookup can run, so this counts as a name that does not
  // resolve, and IsLoopbackAddress then answers false.
  if (!EnsureWinsock()) return nullptr;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  ADDRINFOW* found = nullptr;
  const std::u16string wideHost = Utf8ToUtf16(host);
  // Copies the UTF-16 units one by one into wchar_t, which is 16 bits wide on Windows.
  const std::wstring name(wideHost.begin(), wideHost.end());
  const std::wstring service = std::to_wstring(port);
  if (GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
  return AddrInfoPtr(found);
}

bool IsLoopback(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    // Same top-octet test as on POSIX: any 127.x.y.z address counts.
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

std::uint16_t BoundPort(SOCKET s) {
  sockaddr_storage ss{};
  int len = sizeof(ss);
  if (getsockname(s, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&ss)->sin_port);
  if (ss.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&ss)->sin6_port);
  }
  return 0;
}

}  // namespace

bool IsLoopbackAddress(const std::string& host) {
  const AddrInfoPtr found = Resolve(host, 0);
  if (!found) return false;
  for (const ADDRINFOW* a = found.get(); a != nullptr; a = a->ai_next) {
    if (!IsLoopback(a->ai_addr)) return false;
  }
  return true;
}

bool Listener::Open(const std::string& host, std::uint16_t port) {
  Close();
  const AddrInfoPtr found = Resolve(host, port);
  if (!found) return false;
  for (const ADDRINFOW* a = found.get(); a != nullptr; a = a->ai_next) {
    const SOCKET s = WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) continue;
    // From here the UniqueFd owns the socket, so each continue below closes it before the next
    // candidate is tried.
    UniqueFd fd(static_cast<int>(s));
    // Unlike SO_REUSEADDR on POSIX, Windows' SO_REUSEADDR would let a second simulator take the
    // same port; exclusive use keeps the POSIX behaviour of a refused bind.
    const BOOL one = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    if (bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) continue;
    if (listen(s, SOMAXCONN) != 0) continue;
    port_ = BoundPort(s);
    fd_ = std::move(fd);
    return true;
  }
  return false;
}

UniqueFd Listener::Accept(int wakeFd) {
  const SOCKET listening = static_cast<SOCKET>(fd_.Get());
  const SOCKET wake = static_cast<SOCKET>(wakeFd);
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listening, &readable);
    FD_SET(wake, &readable);
    // Winsock ignores the first argument of select; with no timeout the call waits until one of
    // the two sockets is readable, and an error ends the wait.
    if (select(0, &readable, nullptr, nullptr, nullptr) <= 0) return UniqueFd();
    // A wake-up wins even when a client is waiting too.
    if (FD_ISSET(wake, &readable)) return UniqueFd();
    const SOCKET client = accept(listening, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      // A connection reset before it was accepted is no reason to stop listening.
      const int error = WSAGetLastError();
      if (error == WSAECONNRESET || error == WSAEWOULDBLOCK || error == WSAEINTR) continue;
      return UniqueFd();
    }
    const BOOL one = TRUE;
    // Nagle batching off, as on POSIX, so short answers go out at once.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return UniqueFd(static_cast<int>(client));
  }
}

}  // namespace trivane::sim
