// trivane-cli's network commands, run as a separate process against the simulator.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "sim/sim_controller.h"
#include "support/shell_run.h"

namespace {

using trivane::testing::ExitStatusOfSystem;
using trivane::testing::NullDevice;

// Runs trivane-cli through popen against a simulated controller created in SetUp with realization
// KVBC and serial T0042AAX, its port requested as 0 and read back with Port(). RunCli either
// merges standard error into the captured text or sends it to the null device, then returns the
// decoded exit status with that text. Where supplies the host and port options for each command.
// The tests check the version lines, that http on and off switch the simulator's web server, and
// that a refused request, a stopped controller and bad usage each give their own status.
struct Result {
  int status;
  std::string out;
};

// Runs trivane-cli with `args`; standard error is discarded unless `withErr`.
Result RunCli(const std::string& args, bool withErr = false) {
  // "2>&1" merges standard error into the pipe, so progress and error lines are captured in the
  // order written.
  const std::string command = std::string(TRIVANE_CLI_PATH) + " " + args +
                              (withErr ? std::string(" 2>&1") : std::string(" 2>") + NullDevice());
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  // pclose gives the raw wait status, which ExitStatusOfSystem turns into the program's exit code.
  const int raw = pclose(pipe);
  return {ExitStatusOfSystem(raw), out};
}

class CliNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    trivane::sim::SimOptions options;
    options.port = 0;
    options.realization = "KVBC";
    options.serial = "T0042AAX";
    sim_ = std::make_unique<trivane::sim::SimController>(options);
    ASSERT_TRUE(sim_->Start());
  }
  std::string Where() const { return "-H 127.0.0.1 -p " + std::to_string(sim_->Port()); }

  std::unique_ptr<trivane::sim::SimController> sim_;
};

TEST_F(CliNetwork, VersionPrintsKeyValueLines) {
  const Result r = RunCli("version " + Where());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "version=V4.1.0\npcb=C\nswitch=A\nrealization=KVBC\nserial=T0042AAX\nlangue=PL\n"
            "fabset=000000000000\nfabmac=024F7C000002\n");
}

TEST_F(CliNetwork, HttpSwitchesTheWebServer) {
  EXPECT_EQ(RunCli("http on " + Where()).status, 0);
  EXPECT_TRUE(sim_->WebServerOn());
  EXPECT_EQ(RunCli("http off " + Where()).status, 0);
  EXPECT_FALSE(sim_->WebServerOn());
}

TEST_F(CliNetwork, ExitStatusesTellFailuresApart) {
  // With -P 9999 added the controller's answer is a refusal, exit 3, and both the progress line
  // and the error line are captured.
  const Result refused = RunCli("http on " + Where() + " -P 9999", true);
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.out,
            "Włączanie serwera HTTP w Trivane-ie ...\nBłąd: błąd komunikacji ze trivane-em.\n");

  // Once the simulator is stopped nothing answers: exit 2 and only the no-answer message.
  sim_->Stop();
  const Result silent = RunCli("version " + Where(), true);
  EXPECT_EQ(silent.status, 2);
  EXPECT_EQ(silent.out, "Błąd: trivane nie odpowiada.\n");

  // A bad http argument and an empty command line exit 1, while --help exits 0.
  EXPECT_EQ(RunCli("http maybe").status, 1);
  EXPECT_EQ(RunCli("").status, 1);
  EXPECT_EQ(RunCli("--help").status, 0);
}

}  // namespace
