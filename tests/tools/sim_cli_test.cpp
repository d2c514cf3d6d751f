// The trivane-sim program: option checks, the line it prints, and a clean stop on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "tools/sim_test_client.h"

extern char** environ;

namespace trivane::sim {
namespace {

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;  // the program's standard output and error, merged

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
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Line() {
    char buf[512];
    return std::fgets(buf, sizeof(buf), out) ? std::string(buf) : std::string();
  }
};

void Spawn(Child& child, std::vector<std::string> args) {
  args.insert(args.begin(), TRIVANE_SIM_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int rc = posix_spawn(&child.pid, TRIVANE_SIM_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.out = fdopen(fds[0], "r");
  ASSERT_EQ(rc, 0);
}

TEST(SimProgram, RefusesBadOptionsWithAMessage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--host", "192.168.0.177"},
      {"--host", "0.0.0.0", "--port", "0"},
      {"--port", "0", "--fault", "0xAA=bogus"},
      {"--port", "0", "--delay", "0xAA"},
      {"--port", "0", "--pcb", "CD"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1]);
    Child child;
    Spawn(child, args);
    EXPECT_NE(child.Line(), "");
    EXPECT_EQ(child.Wait(), 1);
  }
}

TEST(SimProgram, ServesUntilSigterm) {
  Child child;
  Spawn(child,
        {"--port", "0", "--password", "abcd", "--fault", "0xE1=refuse", "--realization", "KVBC"});
  const std::string line = child.Line();
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "trivane-sim listening on 127.0.0.1 port %u", &port), 1)
      << line;
  EXPECT_NE(line.find("\"abcd\""), std::string::npos) << line;

  testing::RawClient client(static_cast<std::uint16_t>(port));
  const std::uint32_t hash = HashPassCalc(u"abcd");
  const auto version = client.Exchange(BuildRequest(hash, 0xAA, 0));
  ASSERT_EQ(version.size(), 54u);
  EXPECT_EQ(std::string(version.begin() + 24, version.begin() + 28), "KVBC");
  EXPECT_EQ(client.Exchange(BuildRequest(hash, 0xE1, 0)), BuildAnswer(0x08, 0));

  kill(child.pid, SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(client.WaitClosed());
}

}  // namespace
}  // namespace trivane::sim
