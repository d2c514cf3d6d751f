#include "images/hex_cipher.h"

#include <array>
#include <cstring>
#include <vector>

#include "images/block_crypto.h"
#include "images/line_base64.h"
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
static_assert(kSha256Bytes == kAes256KeyBytes, "the digest is the AES-256 key");
constexpr std::size_t kBlockBytes = kAesBlockBytes;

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

// The number of "=" at the end (0 to 2), or nothing when the text is not strict Base64: blanks
// and "=" in odd places are damage, not something to skip.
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
  TBlockCrypto crypto;
  std::vector<unsigned char> in, out;

  bool Ready() const { return crypto.Ready(); }

  // Keys the cipher for line `lineIndex`, enciphering or deciphering.
  bool Key(std::size_t lineIndex, bool encrypt) {
    std::array<char, kPassLength> pass{};
    std::memcpy(pass.data(), kPassHead.data(), 2);
    PutHex4(pass.data() + 2, lineIndex);
    std::memcpy(pass.data() + 6, kPassMid.data(), 2);
    PutHex4(pass.data() + 8, 0xFFFF - lineIndex);
    TSha256Digest key{};
    const std::span passBytes(reinterpret_cast<const std::uint8_t*>(pass.data()), pass.size());
    return crypto.Sha256(passBytes, key) && crypto.SetKey(key, encrypt);
  }

  // Runs the keyed cipher over `length` bytes of `in` into `out`, whole blocks only.
  bool Run(std::size_t length) {
    out.resize(length);
    return crypto.Run(std::span(in.data(), length), out);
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
  if (!Base64Padding(base64)) return TCipherFault::BadBase64;
  if (!impl_->Ready()) return TCipherFault::CipherUnavailable;

  auto& in = impl_->in;
  DecodeLineBase64(base64, in);
  const std::size_t length = in.size();
  if (length == 0 || length % kBlockBytes != 0) return TCipherFault::NotWholeBlocks;

  if (!impl_->Key(lineIndex, false) || !impl_->Run(length)) return TCipherFault::CipherUnavailable;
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

  if (!impl_->Key(lineIndex, true) || !impl_->Run(length)) return TCipherFault::CipherUnavailable;
  EncodeLineBase64(impl_->out.data(), length, base64);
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
