// Known answers of the cipher seam, whichever crypto library fills it (OpenSSL or Windows CNG).

#include "images/block_crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trivane {
namespace {

// Converts hex text two digits at a time. std::stoi in base 16 accepts either case.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // An odd final digit has no partner, so the loop drops it.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

struct DigestCase {
  std::string message;
  const char* digest;
};

// FIPS 180-2 examples, the empty message and a message of more than one 64-byte block.
const DigestCase kDigests[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
};

class BlockCryptoDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(BlockCryptoDigest, MatchesTheKnownDigest) {
  TBlockCrypto crypto;
  // Construction must leave the object ready before any hashing is attempted.
  ASSERT_TRUE(crypto.Ready());
  const std::string& message = GetParam().message;
  TSha256Digest digest{};
  ASSERT_TRUE(crypto.Sha256(
      std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), digest));
  // Comparing as vectors makes a mismatch print both byte sequences.
  EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()), FromHex(GetParam().digest));
}

INSTANTIATE_TEST_SUITE_P(Sha256, BlockCryptoDigest, ::testing::ValuesIn(kDigests));

struct AesCase {
  const char* key;
  const char* plain;
  const char* cipher;
};

// FIPS-197 appendix C.3, and NIST SP 800-38A F.1.5 (ECB-AES256, all four blocks at once).
const AesCase kAesCases[] = {
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
};

class BlockCryptoAes : public ::testing::TestWithParam<AesCase> {};

TEST_P(BlockCryptoAes, EnciphersAndDeciphersTheKnownBlocks) {
  TBlockCrypto crypto;
  TAes256Key key{};
  const auto keyBytes = FromHex(GetParam().key);
  // The key text is 64 hex digits, which fills the 32-byte key exactly.
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  const auto plain = FromHex(GetParam().plain);
  const auto cipher = FromHex(GetParam().cipher);
  // The output is sized to the input because ECB without padding keeps the length the same.
  std::vector<std::uint8_t> out(plain.size());
  // The second argument selects the direction: true gives the expected ciphertext, so it means
  // encipher.
  ASSERT_TRUE(crypto.SetKey(key, true));
  ASSERT_TRUE(crypto.Run(plain, out));
  EXPECT_EQ(out, cipher);
  // Re-keyed the other way on the same object, as the line cipher does for every line.
  ASSERT_TRUE(crypto.SetKey(key, false));
  // The same output buffer is reused, so any stale bytes would show as a mismatch.
  ASSERT_TRUE(crypto.Run(cipher, out));
  EXPECT_EQ(out, plain);
}

INSTANTIATE_TEST_SUITE_P(Aes256Ecb, BlockCryptoAes, ::testing::ValuesIn(kAesCases));

TEST(BlockCrypto, RefusesPartBlocksAndShortOutput) {
  TBlockCrypto crypto;
  // The key value plays no part here, because only the length checks are exercised.
  ASSERT_TRUE(crypto.SetKey(TAes256Key{}, true));
  // 17 is not a multiple of the 16-byte block, so Run must refuse it even though the output has
  // room.
  std::vector<std::uint8_t> in(17), out(32);
  EXPECT_FALSE(crypto.Run(in, out)) << "not whole blocks";
  in.resize(32);
  out.resize(16);
  EXPECT_FALSE(crypto.Run(in, out)) << "no room for the output";
}

}  // namespace
}  // namespace trivane
