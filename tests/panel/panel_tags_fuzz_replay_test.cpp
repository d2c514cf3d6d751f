// Runs the tag fuzz target over hand-made requests in every mode and over bounded random
// mutations of them, so that every test run covers what the fuzzer checks.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Entry point of the tag fuzz target, called here as a plain function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace trivane::testing {
namespace {

const std::vector<std::string> kSeeds = {
    "",
    "<m0?><d3=h><a5=1,5><n2=-7><n3?><t0=a\\3Cb><t1?>",
    "<m<d0=h>1?><d5=h",
    "<t126=\\20AC\\zz\\><a=><n99999=1><d64=h><m8?>",
    "%3Cd1%3Dh%3E&%3Cn1%3D5%3E&&+%C5%82%zz%4",
    "<t0=\xC5\x82\xE2\x82\xAC\xF0\x9F\x98\x80>\xFF\xFE<",
    "<a0=1e39><a1=-0,0><a2=1E-45><a3=+2,5e+2>",
};

void RunTarget(std::uint8_t mode, const std::string& body) {
  // The first byte is the mode: bit 0 picks a comma or a point as decimal mark, and bit 1 picks
  // UTF-8 or one character per byte. Modes 0 to 3 therefore cover every pairing.
  std::vector<std::uint8_t> input{mode};
  input.insert(input.end(), body.begin(), body.end());
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

TEST(PanelTagsFuzzReplay, SeedsInEveryMode) {
  for (const std::string& seed : kSeeds) {
    for (std::uint8_t mode = 0; mode < 4; ++mode) RunTarget(mode, seed);
  }
}

TEST(PanelTagsFuzzReplay, BoundedMutations) {
  // A fixed seed makes each run replay the same bodies, so a failure reproduces.
  std::mt19937 random(15);
  // Tag letters, escape and percent signs, CR, LF and bytes above 0x7F that form broken UTF-8.
  const std::string alphabet = "<>mdant?=hlHL0123456789,.\\-+%&ACEF \r\n\x80\xC5\xE2";
  for (int round = 0; round < 20000; ++round) {
    std::string body = kSeeds[random() % kSeeds.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      const char c = alphabet[random() % alphabet.size()];
      // at may equal the size so an insert can append; erase and replace check it first.
      const std::size_t at = body.empty() ? 0 : random() % (body.size() + 1);
      switch (random() % 3) {
        case 0:
          body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        case 1:
          if (at < body.size()) body.erase(at, 1);
          break;
        default:
          if (at < body.size()) body[at] = c;
          break;
      }
    }
    RunTarget(static_cast<std::uint8_t>(random() % 4), body);
  }
}

}  // namespace
}  // namespace trivane::testing
