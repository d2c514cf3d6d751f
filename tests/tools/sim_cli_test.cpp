// The trivane-sim program: option checks, the line it prints, and a clean stop on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "support/temp_dir.h"
#include "tools/sim_test_client.h"

// Declared here so posix_spawn can hand the test's own environment to the simulator process.
extern char** environ;

namespace trivane::sim {
namespace {

// Owns one spawned simulator and the read end of its output pipe; the destructor kills and reaps a
// child that was never waited for, so a failed assertion midway through a test does not leave a
// process running.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;  // the program's standard output and error, merged

  // SIGKILL followed by waitpid reaps the child instead of leaving a zombie; Wait sets pid to -1
  // so a child already reaped is not signalled again.
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out) std::fclose(out);
  }

  // Exit status, or -1 when it did not exit normally.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    // Cleared so the destructor skips both kill and a second waitpid on a reaped process.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Blocks until the program writes a newline, fills 511 bytes or closes its output; returns an
  // empty string on end of file or a read error, which makes the find checks in the tests fail
  // rather than hang.
  std::string Line() {
    char buf[512];
    return std::fgets(buf, sizeof(buf), out) ? std::string(buf) : std::string();
  }
};

// args is taken by value so the strings that argv points into stay alive and unchanged until
// posix_spawn returns; argv[0] is the executable path, and the list ends with nullptr as exec
// requires.
void Spawn(Child& child, std::vector<std::string> args) {
  args.insert(args.begin(), TRIVANE_SIM_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both stdout and stderr go to the same pipe, so an error message and the listening line are
  // read through one stream; the child also drops its copy of the read end.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int rc = posix_spawn(&child.pid, TRIVANE_SIM_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or fgets would never see end of file after the child
  // exits.
  close(fds[1]);
  child.out = fdopen(fds[0], "r");
  ASSERT_EQ(rc, 0);
}

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using trivane::testing::TempDir;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Returns 0 when the line is not the listening banner; every test treats 0 as a failed start.
unsigned ListeningPort(const std::string& line) {
  unsigned port = 0;
  return std::sscanf(line.c_str(), "trivane-sim listening on 127.0.0.1 port %u", &port) == 1 ? port
                                                                                             : 0;
}

// Each case starts a fresh process and requires the message somewhere in the first line of output
// and an exit status of 1.
TEST(SimProgram, RefusesBadOptionsWithAMessage) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // 8191 bytes is one short of the 8192 that the expected message says a config image must hold.
  WriteFile(dir.File("short.tvc"), Bytes(8191, 0));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--host", "192.168.0.177"}, "not a loopback address"},
      {{"--host", "0.0.0.0", "--port", "0"}, "not a loopback address"},
      {{"--port", "0", "--fault", "0xAA=bogus"}, "bad --fault"},
      {{"--port", "0", "--delay", "0xAA"}, "bad --delay"},
      {{"--port", "0", "--pcb", "CD"}, "one character"},
      {{"--port", "0", "--restart-ms", "600001"}, "--restart-ms takes 0 to 600000"},
      {{"--port", "0", "--load", "kva=x.tvc"}, "bad image 'kva=x.tvc'"},
      {{"--port", "0", "--save", "kvb-vars="}, "bad image 'kvb-vars='"},
      {{"--port", "0", "--load", "kva-config=" + dir.File("short.tvc")},
       "holds 8191 bytes; it must hold exactly 8192"},
      {{"--port", "0", "--load", "kvb-config=" + dir.File("absent")}, "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Child child;
    Spawn(child, c.args);
    const std::string line = child.Line();
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_EQ(child.Wait(), 1);
  }
}

TEST(SimProgram, ImagesLoadedAtStartSavedAtStopAndVersionAfterUpdate) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // 16640 bytes is 65 blocks of 256; because 253 does not divide 256, each block holds a different
  // byte pattern, so data taken from the wrong block would not compare equal.
  Bytes vars(16640);
  for (std::size_t i = 0; i < vars.size(); ++i) vars[i] = static_cast<std::uint8_t>(i % 253);
  WriteFile(dir.File("vars.bin"), vars);

  Child child;
  Spawn(child, {"--port", "0", "--load", "kvb-vars=" + dir.File("vars.bin"), "--save",
                "kvb-vars=" + dir.File("vars.out"), "--save", "kva-config=" + dir.File("kva.tvc"),
                "--restart-ms", "100", "--version-after-update", "V5.0.0"});
  const std::string line = child.Line();
  const auto port = static_cast<std::uint16_t>(ListeningPort(line));
  ASSERT_NE(port, 0u) << line;

  const std::uint32_t hash = HashPassCalc(u"1234");
  testing::RawClient client(port);
  // 275 bytes is the 16-byte answer header, 3 echoed payload bytes and 256 data bytes; the data
  // must match the final 256 bytes of the loaded image.
  const Bytes last = client.Exchange(BuildRequest(hash, 0xA8, 0, Bytes{0, 64, 0}));
  ASSERT_EQ(last.size(), 275u);
  EXPECT_EQ(Bytes(last.begin() + 19, last.end()), Bytes(vars.end() - 256, vars.end()));
  // 259 bytes sent with code 0xA1 get a 19-byte answer (header plus the 3-byte echo); the final
  // check expects these 256 bytes of 0x5A at the start of the saved kva-config image.
  Bytes write = {0, 6, 0};
  write.resize(3 + 256, 0x5A);
  EXPECT_EQ(client.Exchange(BuildRequest(hash, 0xA1, 0, write)).size(), 19u);

  // Code 0xAD makes the simulator drop the connection; with --restart-ms 100 it is reachable again
  // later, so the loop retries every 10 ms for about 2 s until a full 54-byte version answer
  // arrives.
  ASSERT_TRUE(client.Send(BuildRequest(hash, 0xAD, 0)));
  EXPECT_TRUE(client.WaitClosed());
  Bytes version;
  for (int attempt = 0; attempt < 200 && version.size() != 54; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing::RawClient back(port);
    if (back.Connected()) version = back.Exchange(BuildRequest(hash, 0xAA, 0));
  }
  ASSERT_EQ(version.size(), 54u);
  EXPECT_EQ(std::string(version.begin() + 16, version.begin() + 22), "V5.0.0");

  // On SIGTERM the program must exit 0 and write every --save image: vars.out unchanged from what
  // was loaded, and kva.tvc at 8192 bytes holding only the earlier write.
  kill(child.pid, SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("vars.out")), vars);
  Bytes config(8192, 0);
  std::fill(config.begin(), config.begin() + 256, 0x5A);
  EXPECT_EQ(ReadFile(dir.File("kva.tvc")), config);
}

TEST(SimProgram, AnImageItCannotSaveFailsTheStop) {
  Child child;
  Spawn(child, {"--port", "0", "--save", "flash=/nonexistent-dir/flash.bin"});
  // Waiting for the banner means SIGTERM only arrives once the program is serving.
  ASSERT_NE(ListeningPort(child.Line()), 0u);
  kill(child.pid, SIGTERM);
  // A save that fails on stop prints the failing path and makes the exit status 1.
  EXPECT_NE(child.Line().find("/nonexistent-dir/flash.bin"), std::string::npos);
  EXPECT_EQ(child.Wait(), 1);
}

// The banner shows the password in quotes, the realization appears at bytes 24 to 27 of the
// version answer, and the refuse fault turns the 0xE1 answer into an 0x08 answer with param 0.
TEST(SimProgram, ServesUntilSigterm) {
  Child child;
  Spawn(child,
        {"--port", "0", "--password", "abcd", "--fault", "0xE1=refuse", "--realization", "KVBC"});
  const std::string line = child.Line();
  const unsigned port = ListeningPort(line);
  ASSERT_NE(port, 0u) << line;
  EXPECT_NE(line.find("\"abcd\""), std::string::npos) << line;

  testing::RawClient client(static_cast<std::uint16_t>(port));
  const std::uint32_t hash = HashPassCalc(u"abcd");
  const auto version = client.Exchange(BuildRequest(hash, 0xAA, 0));
  ASSERT_EQ(version.size(), 54u);
  EXPECT_EQ(std::string(version.begin() + 24, version.begin() + 28), "KVBC");
  EXPECT_EQ(client.Exchange(BuildRequest(hash, 0xE1, 0)), BuildAnswer(0x08, 0));

  kill(child.pid, SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  // Stopping the program also closes the client's open connection.
  EXPECT_TRUE(client.WaitClosed());
}

}  // namespace
}  // namespace trivane::sim
