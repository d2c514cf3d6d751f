#include "images/block_crypto.h"

// The digest context of the crypto library's high-level interface frees and allocates its state
// on every re-initialisation; the plain SHA-256 functions keep it on the stack, so keying a line
// allocates nothing. They are marked deprecated, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace trivane {

static_assert(SHA256_DIGEST_LENGTH == kSha256Bytes);

struct TBlockCrypto::Impl {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  bool cipherSet = false;  // after the first keying only the key changes

  ~Impl() {
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
  }
};

TBlockCrypto::TBlockCrypto() : impl_(std::make_unique<Impl>()) {}

TBlockCrypto::~TBlockCrypto() = default;

bool TBlockCrypto::Ready() const {
  return impl_->cipher && impl_->context;
}

bool TBlockCrypto::Sha256(std::span<const std::uint8_t> data, TSha256Digest& digest) {
  SHA256_CTX state;
  return SHA256_Init(&state) == 1 && SHA256_Update(&state, data.data(), data.size()) == 1 &&
         SHA256_Final(digest.data(), &state) == 1;
}

bool TBlockCrypto::SetKey(const TAes256Key& key, bool encrypt) {
  if (!Ready()) return false;
  if (EVP_CipherInit_ex(impl_->context, impl_->cipherSet ? nullptr : impl_->cipher, nullptr,
                        key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return false;
  }
  impl_->cipherSet = true;
  // The callers' last block carries its own count; the library's padding would add another.
  return EVP_CIPHER_CTX_set_padding(impl_->context, 0) == 1;
}

bool TBlockCrypto::Run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  if (!Ready() || in.size() % kAesBlockBytes != 0 || out.size() < in.size()) return false;
  int produced = 0;
  if (EVP_CipherUpdate(impl_->context, out.data(), &produced, in.data(),
                       static_cast<int>(in.size())) != 1) {
    return false;
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(impl_->context, out.data() + produced, &tail) != 1) return false;
  return static_cast<std::size_t>(produced + tail) == in.size();
}

}  // namespace trivane
