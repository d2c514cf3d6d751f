#pragma once

// What the firmware line cipher needs of a crypto library: SHA-256, and AES-256 in ECB mode
// without padding over whole 16-byte blocks. OpenSSL serves it on Linux and Windows CNG on
// Windows; nothing here throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace trivane {

inline constexpr std::size_t kSha256Bytes = 32;
inline constexpr std::size_t kAes256KeyBytes = 32;
inline constexpr std::size_t kAesBlockBytes = 16;

using TSha256Digest = std::array<std::uint8_t, kSha256Bytes>;
using TAes256Key = std::array<std::uint8_t, kAes256KeyBytes>;

// One cipher, re-keyed as often as needed without allocating anew. Not for two threads at once.
class TBlockCrypto final {
 public:
  TBlockCrypto();
  ~TBlockCrypto();
  TBlockCrypto(const TBlockCrypto&) = delete;
  TBlockCrypto& operator=(const TBlockCrypto&) = delete;

  // False when the library offers no AES-256 or SHA-256; every other call then fails too.
  bool Ready() const;

  bool Sha256(std::span<const std::uint8_t> data, TSha256Digest& digest);

  // Keys the following Run calls, enciphering when `encrypt`, deciphering otherwise.
  bool SetKey(const TAes256Key& key, bool encrypt);

  // `in` is whole blocks; `out` has room for as many bytes.
  bool Run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trivane
