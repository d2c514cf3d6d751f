#include "images/hex_cipher.h"

// The digest context of the crypto library's high-level interface frees and allocates its state
// on every re-initialisation; the plain SHA-256 functions keep it on the stack, so keying a line
// allocates nothing. They are marked deprecated, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstring>
#include <vector>

#include "images/line_split.h"

namespace trivane {

namespace {

// The two fixed parts of every line's passphrase, around the line number and its complement:
// "Kq" + NNNN + "7z" + (FFFF − NNNN), NNNN in upper-case hexadecimal. The embedded images are
// enciphered with exactly these; changing them makes every built-in firmware unreadable.
constexpr std::array<char, 2> kPassHead = {'K', 'q'};
constexpr std::array<char, 2> kPassMid = {'7', 'z'};
constexpr std::size_t kPassLength = 12;

// The key is the SHA-256 digest of the twelve passphrase characters.
constexpr char kLineCipher[] = "AES-256-ECB";
constexpr std::size_t kKeyBytes = SHA256_DIGEST_LENGTH;
static_assert(kKeyBytes == 32, "AES-256 takes a 32-byte key");
constexpr std::size_t kBlockBytes = 16;

static_assert(4 * ((kMaxRecordChars / kBlockBytes + 1) * kBlockBytes + 2) / 3 <=
                  kMaxCipherLineChars,
              "every record that may be enciphered must be decipherable again");

void PutHex4(char* out, std::size_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 4; ++i) out[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// The number of "=" at the end (0 to 2), or nothing when the text is not strict Base64: the
// decoder of the crypto library would otherwise skip blanks and accept "=" in odd places.
std::optional<std::size_t> Base64Padding(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i + padding < text.size(); ++i) {
    if (!IsBase64Letter(text[i])) return std::nullopt;
  }
  return padding;
}

}  // namespace

struct THexCipher::Impl {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, kLineCipher, nullptr);
  EVP_CIPHER_CTX* cipherCtx = EVP_CIPHER_CTX_new();
  bool cipherSet = false;  // after the first keying only the key changes
  std::vector<unsigned char> in, out;

  ~Impl() {
    EVP_CIPHER_CTX_free(cipherCtx);
    EVP_CIPHER_free(cipher);
  }

  bool Ready() const { return cipher && cipherCtx; }

  // Keys the cipher for line `lineIndex`, enciphering when `encrypt` is 1, deciphering when 0.
  bool Key(std::size_t lineIndex, int encrypt) {
    std::array<char, kPassLength> pass{};
    std::memcpy(pass.data(), kPassHead.data(), 2);
    PutHex4(pass.data() + 2, lineIndex);
    std::memcpy(pass.data() + 6, kPassMid.data(), 2);
    PutHex4(pass.data() + 8, 0xFFFF - lineIndex);
    std::array<unsigned char, kKeyBytes> key{};
    SHA256_CTX digest;
    if (SHA256_Init(&digest) != 1 || SHA256_Update(&digest, pass.data(), pass.size()) != 1 ||
        SHA256_Final(key.data(), &digest) != 1) {
      return false;
    }
    if (EVP_CipherInit_ex(cipherCtx, cipherSet ? nullptr : cipher, nullptr, key.data(), nullptr,
                          encrypt) != 1) {
      return false;
    }
    cipherSet = true;
    // The last block carries its own count; the library's padding would strip or add another.
    return EVP_CIPHER_CTX_set_padding(cipherCtx, 0) == 1;
  }

  // Runs the keyed cipher over `length` bytes of `in` into `out`, whole blocks only.
  bool Run(std::size_t length) {
    out.resize(length + kBlockBytes);
    int produced = 0;
    if (EVP_CipherUpdate(cipherCtx, out.data(), &produced, in.data(), static_cast<int>(length)) !=
        1) {
      return false;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(cipherCtx, out.data() + produced, &tail) != 1) return false;
    return static_cast<std::size_t>(produced + tail) == length;
  }
};

THexCipher::THexCipher() : impl_(std::make_unique<Impl>()) {}

THexCipher::~THexCipher() = default;

TCipherFault THexCipher::Decipher(std::size_t lineIndex, std::string_view base64,
                                  std::string& record) {
  record.clear();
  if (lineIndex >= kMaxHexLines) return TCipherFault::TooManyLines;
  if (base64.empty()) return TCipherFault::None;
  if (base64.size() > kMaxCipherLineChars) return TCipherFault::LineTooLong;
  const std::optional<std::size_t> padding = Base64Padding(base64);
  if (!padding) return TCipherFault::BadBase64;
  if (!impl_->Ready()) return TCipherFault::CipherUnavailable;

  auto& in = impl_->in;
  in.resize(base64.size() / 4 * 3 + 1);
  const int decoded =
      EVP_DecodeBlock(in.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                      static_cast<int>(base64.size()));
  if (decoded < 0) return TCipherFault::BadBase64;
  // The block decoder counts the bytes that "=" stands in for as zero bytes of the output.
  const std::size_t length = static_cast<std::size_t>(decoded) - *padding;
  if (length == 0 || length % kBlockBytes != 0) return TCipherFault::NotWholeBlocks;

  if (!impl_->Key(lineIndex, 0) || !impl_->Run(length)) return TCipherFault::CipherUnavailable;
  const auto& out = impl_->out;
  const std::size_t lastCount = out[length - 1];
  if (lastCount >= kBlockBytes) return TCipherFault::BadCount;
  record.assign(reinterpret_cast<const char*>(out.data()), length - kBlockBytes + lastCount);
  return TCipherFault::None;
}

TCipherFault THexCipher::Encipher(std::size_t lineIndex, std::string_view record,
                                  std::string& base64) {
  base64.clear();
  if (lineIndex >= kMaxHexLines) return TCipherFault::TooManyLines;
  if (record.size() > kMaxRecordChars) return TCipherFault::LineTooLong;
  if (!impl_->Ready()) return TCipherFault::CipherUnavailable;

  // Whole blocks of the record, then its tail in a last block whose final byte counts the tail.
  const std::size_t tail = record.size() % kBlockBytes;
  const std::size_t length = record.size() - tail + kBlockBytes;
  auto& in = impl_->in;
  in.assign(length, 0);
  std::memcpy(in.data(), record.data(), record.size());
  in[length - 1] = static_cast<unsigned char>(tail);

  if (!impl_->Key(lineIndex, 1) || !impl_->Run(length)) return TCipherFault::CipherUnavailable;
  base64.resize(4 * ((length + 2) / 3) + 1);
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                      impl_->out.data(), static_cast<int>(length));
  base64.resize(static_cast<std::size_t>(written));
  return TCipherFault::None;
}

std::optional<std::string> DecipherHexLine(std::size_t lineIndex, std::string_view base64) {
  THexCipher cipher;
  std::string record;
  if (cipher.Decipher(lineIndex, base64, record) != TCipherFault::None) return std::nullopt;
  return record;
}

std::optional<std::string> EncipherHexLine(std::size_t lineIndex, std::string_view record) {
  THexCipher cipher;
  std::string base64;
  if (cipher.Encipher(lineIndex, record, base64) != TCipherFault::None) return std::nullopt;
  return base64;
}

namespace {

using TLineStep = TCipherFault (THexCipher::*)(std::size_t, std::string_view, std::string&);

THexTextResult ConvertLines(std::string_view text, TLineStep step) {
  THexTextResult result;
  const std::vector<std::string_view> lines = SplitLines(text);
  THexCipher cipher;
  std::string converted;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    result.Fault = (cipher.*step)(i, lines[i], converted);
    if (result.Fault != TCipherFault::None) {
      result.Text.clear();
      result.Line = i + 1;
      return result;
    }
    result.Text += converted;
    result.Text += "\r\n";
  }
  return result;
}

}  // namespace

THexTextResult EncipherHexText(std::string_view intelHex) {
  return ConvertLines(intelHex, &THexCipher::Encipher);
}

THexTextResult DecipherHexText(std::string_view enciphered) {
  return ConvertLines(enciphered, &THexCipher::Decipher);
}

}  // namespace trivane
