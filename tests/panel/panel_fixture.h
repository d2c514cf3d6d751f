#pragma once

// A panel server on an ephemeral loopback port with a simulated controller behind it as
// controller 1, a panel folder of its own, and a real HTTP client.

#include <gtest/gtest.h>
#include <unistd.h>
#include "support/http_client.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "link/presets.h"
#include "panel/panel_server.h"
#include "support/loopback.h"

namespace trivane::testing {

inline constexpr auto kPanelWait = std::chrono::seconds(5);

// Percent-encodes every byte but letters and digits, as a browser's script does.
inline std::string QueryEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("trivane_panel_srv_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "html");
    sim_ = StartSimulator();
    ASSERT_TRUE(sim_);
    WriteFile(dir_ / "Trivane.cnf",
              "trivane1_host=127.0.0.1\r\ntrivane1_port=" + std::to_string(sim_->Port()) +
                  "\r\ntrivane1_pass=" + std::string(kPresetPassword, kPresetPassword + 4) +
                  "\r\n");
  }

  void TearDown() override {
    server_.reset();
    sim_.reset();
    std::filesystem::remove_all(dir_);
  }

  static void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The server, enabled; without the traffic thread the test steps the traffic itself.
  void StartServer(bool trafficThread = false, std::filesystem::path config = {},
                   TCommTask::TransportFactory transport = {}) {
    TPanelOptions options;
    options.ConfigFile = config.empty() ? dir_ / "Trivane.cnf" : config;
    options.HtmlDir = dir_ / "html";
    options.BindAddress = "127.0.0.1";
    options.Port = 0;
    options.TrafficThread = trafficThread;
    options.Transport = transport ? std::move(transport) : QuickTimeouts();
    if (adjustOptions_) adjustOptions_(options);
    server_ = std::make_unique<TPanelServer>(options);
    ASSERT_TRUE(server_->InternalServerEnable()) << server_->LastError();
    client_ = std::make_unique<HttpClient>("127.0.0.1", server_->BoundPort(),
                                           !options.TlsCertificate.empty());
  }

  // The answer to a controller path with the tags given, or "" with a failure.
  std::string Tags(const std::string& tags, const std::string& path = "/trivane1.cgi") {
    const auto res = client_->Get(path + "?" + QueryEncode(tags), clientHeaders_);
    if (!res || res->status != 200) {
      ADD_FAILURE() << "no answer to " << path << tags;
      return {};
    }
    return res->body;
  }

  // Steps the traffic (unless a thread does) until `done` holds; false at the deadline.
  bool StepUntil(const std::function<bool()>& done, bool step = true) {
    const auto deadline = std::chrono::steady_clock::now() + kPanelWait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (step) server_->Timer1Timer();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::filesystem::path dir_;
  // Set before StartServer: changes the server's options (TLS, passwords, ...).
  std::function<void(TPanelOptions&)> adjustOptions_;
  // Sent with every request of Tags (credentials, ...).
  HttpHeaders clientHeaders_;
  std::unique_ptr<sim::SimController> sim_;
  std::unique_ptr<TPanelServer> server_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace trivane::testing
