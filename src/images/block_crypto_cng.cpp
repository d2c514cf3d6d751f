/*
 * Windows CNG backend for TBlockCrypto. Impl holds an AES provider switched to ECB, a SHA-256
 * provider and the current key handle. The constructor opens both providers, and Ready reports
 * whether both are still open. SetKey replaces the key handle and records the direction, which
 * every later Run uses until the next SetKey. Sha256 creates and destroys its own hash object on
 * each call.
 */
#include <windows.h>
// The CNG declarations need the basic Windows types first.
#include <bcrypt.h>

#include "images/block_crypto.h"

namespace trivane {

namespace {

bool Succeeded(NTSTATUS status) {
  // NTSTATUS success and informational codes are non-negative; warning and error codes have the
  // sign bit set.
  return status >= 0;
}

}  // namespace

struct TBlockCrypto::Impl {
  BCRYPT_ALG_HANDLE aes = nullptr;
  BCRYPT_ALG_HANDLE sha = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  bool encrypt = true;

  Impl() {
    // Any failure here closes whatever was opened, so Ready stays false; the early return also
    // skips opening SHA-256.
    if (!Succeeded(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0)) ||
        !Succeeded(
            BCryptSetProperty(aes, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                              sizeof(BCRYPT_CHAIN_MODE_ECB), 0))) {
      Close();
      return;
    }
    if (!Succeeded(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      Close();
    }
  }
  ~Impl() { Close(); }

  void DropKey() {
    // Close drops the key first, so the key is always destroyed before its provider is closed.
    if (key) BCryptDestroyKey(key);
    key = nullptr;
  }
  void Close() {
    DropKey();
    if (aes) BCryptCloseAlgorithmProvider(aes, 0);
    if (sha) BCryptCloseAlgorithmProvider(sha, 0);
    // Nulling the handles keeps Ready false and lets the destructor's Close run without closing
    // them a second time.
    aes = sha = nullptr;
  }
};

TBlockCrypto::TBlockCrypto() : impl_(std::make_unique<Impl>()) {}

TBlockCrypto::~TBlockCrypto() = default;

bool TBlockCrypto::Ready() const {
  return impl_->aes && impl_->sha;
}

bool TBlockCrypto::Sha256(std::span<const std::uint8_t> data, TSha256Digest& digest) {
  if (!Ready()) return false;
  // One-shot hashing: the object lives in CNG's own memory only for this call.
  BCRYPT_HASH_HANDLE hash = nullptr;
  // A null object buffer of size 0 has CNG allocate the hash object's memory itself.
  if (!Succeeded(BCryptCreateHash(impl_->sha, &hash, nullptr, 0, nullptr, 0, 0))) return false;
  const bool done =
      Succeeded(BCryptHashData(hash, const_cast<PUCHAR>(data.data()),
                               static_cast<ULONG>(data.size()), 0)) &&
      Succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  // The hash is destroyed whether or not hashing succeeded.
  BCryptDestroyHash(hash);
  return done;
}

bool TBlockCrypto::SetKey(const TAes256Key& key, bool encrypt) {
  if (!Ready()) return false;
  // The old key is dropped first, so if generating the new one fails, key stays null and Run
  // refuses.
  impl_->DropKey();
  impl_->encrypt = encrypt;
  return Succeeded(BCryptGenerateSymmetricKey(impl_->aes, &impl_->key, nullptr, 0,
                                              const_cast<PUCHAR>(key.data()),
                                              static_cast<ULONG>(key.size()), 0));
}

bool TBlockCrypto::Run(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  // Only a successful SetKey on a ready object leaves a key, so no Ready check is needed here. 32
  // input bytes (two blocks) pass; 20 are rejected.
  if (!impl_->key || in.size() % kAesBlockBytes != 0 || out.size() < in.size()) return false;
  ULONG produced = 0;
  const auto input = const_cast<PUCHAR>(in.data());
  const auto inputBytes = static_cast<ULONG>(in.size());
  // No padding flag: the callers' last block carries its own count.
  const NTSTATUS status =
      impl_->encrypt ? BCryptEncrypt(impl_->key, input, inputBytes, nullptr, nullptr, 0, out.data(),
                                     static_cast<ULONG>(out.size()), &produced, 0)
                     : BCryptDecrypt(impl_->key, input, inputBytes, nullptr, nullptr, 0, out.data(),
                                     static_cast<ULONG>(out.size()), &produced, 0);
  // A call that succeeds but yields fewer bytes than went in still counts as a failure.
  return Succeeded(status) && produced == in.size();
}

}  // namespace trivane
