#pragma once

// What one HTTP client may cost the server. Every limit is answered (or the connection refused)
// and the connection closed; none of them touches a well-behaved panel, whose twice-a-second poll
// keeps its connection.

#include <cstddef>
#include <cstdint>

namespace trivane {

// The request line and every header together.
inline constexpr std::size_t kHttpMaxHeaderBytes = 16 * 1024;
// A body however it is sent (length, chunks); it is counted as it arrives and never inflated.
inline constexpr std::uint64_t kHttpMaxBodyBytes = 1024 * 1024;
// One host cannot take the connections of the others.
inline constexpr std::size_t kHttpMaxConnectionsPerAddress = 32;
inline constexpr std::size_t kHttpMaxConnections = 1024;
// From the first byte of a request (or the connection's start) to its last byte.
inline constexpr int kHttpRequestDeadlineMs = 10000;
// A keep-alive connection with no request begun.
inline constexpr int kHttpKeepAliveIdleMs = 30000;
// Writing one answer, the refusal of a connection over a limit included.
inline constexpr int kHttpWriteDeadlineMs = 10000;
// Event loops serving every connection; an idle or slow connection holds none of them.
inline constexpr int kHttpIoThreads = 2;

struct THttpLimits {
  std::size_t MaxHeaderBytes = kHttpMaxHeaderBytes;
  std::uint64_t MaxBodyBytes = kHttpMaxBodyBytes;
  std::size_t MaxConnectionsPerAddress = kHttpMaxConnectionsPerAddress;
  std::size_t MaxConnections = kHttpMaxConnections;
  int RequestDeadlineMs = kHttpRequestDeadlineMs;
  int KeepAliveIdleMs = kHttpKeepAliveIdleMs;
  int WriteDeadlineMs = kHttpWriteDeadlineMs;
};

}  // namespace trivane
