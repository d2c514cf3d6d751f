#pragma once

// A self-signed certificate for 127.0.0.1 made with the openssl program, for HTTPS tests.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace trivane::testing {

struct TestCertificate {
  std::filesystem::path cert;
  std::filesystem::path key;
  std::string spkiSha256;  // base64, as a browser takes a key to trust
};

// Writes cert.pem and key.pem into `dir`; empty paths when openssl fails.
inline TestCertificate MakeTestCertificate(const std::filesystem::path& dir) {
  TestCertificate made{dir / "cert.pem", dir / "key.pem", {}};
  const std::string create =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      made.key.string() + "' -out '" + made.cert.string() + "' >/dev/null 2>&1";
  if (std::system(create.c_str()) != 0) return {};
  const std::string spki = "openssl x509 -in '" + made.cert.string() +
                           "' -pubkey -noout | openssl pkey -pubin -outform der | "
                           "openssl dgst -sha256 -binary | openssl base64 -A";
  if (FILE* pipe = popen(spki.c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, pipe)) made.spkiSha256 += buffer;
    pclose(pipe);
  }
  return made;
}

}  // namespace trivane::testing
