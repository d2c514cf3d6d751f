// The trivane-bootsim program: prints the slave device first, serves it, and saves its flash
// when stopped.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boot_line.h"
#include "bootsim/boot_simulator.h"
#include "factory/stm32_protocol.h"

namespace trivane::bootsim {
namespace {

namespace fs = std::filesystem;

// The program started with its standard output on a pipe; killed when the test is done.
class Program {
 public:
  // The child points standard output at the pipe, closes both original ends and runs
  // TRIVANE_BOOTSIM_EXE; if execv returns, _exit(127) ends it. The parent closes the write end, so
  // reading sees end of file once the child's output closes. If pipe fails, pid_ stays -1 and out_
  // stays null.
  explicit Program(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      std::string exe = TRIVANE_BOOTSIM_EXE;
      argv.push_back(exe.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  // A program still running is killed and reaped. After Terminate, pid_ is -1 and only the stream
  // is closed.
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) fclose(out_);
  }
  // Reads one line of at most 255 characters and drops its newline. It is empty when the program
  // closed its output without printing.
  std::string FirstLine() {
    std::array<char, 256> line{};
    if (out_ == nullptr || fgets(line.data(), line.size(), out_) == nullptr) return {};
    std::string text = line.data();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Stops with SIGTERM, or waits for the program to end by itself; the exit code.
  int Terminate(bool signal = true) {
    if (signal) kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // -1 when a signal ended the program, so 0 means it handled SIGTERM and exited normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(BootsimProgram, ServesThePrintedDeviceAndSavesTheFlashOnStop) {
  const fs::path save = fs::temp_directory_path() / ("trivane_bootsim_" + std::to_string(getpid()));
  // These options make GetId answer 0x04 0x10 and give the saved file 0x20000 bytes.
  Program program({"--no-pacing", "--id", "0x0410", "--erase", "43", "--flash-size", "0x20000",
                   "--save", save.string()});
  const std::string device = program.FirstLine();
  ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
  {
    testing::BootLine line(device);
    ASSERT_TRUE(line.Sync());
    line.SendCommand(stm32::Code(stm32::Command::GetId));
    EXPECT_EQ(line.Receive(5),
              (std::vector<std::uint8_t>{stm32::kAck, 1, 0x04, 0x10, stm32::kAck}));
    EXPECT_TRUE(line.Write(kFlashBase + 0x100, {1, 2, 3, 4}));
  }
  // After SIGTERM the saved file holds the four bytes written at 0x100, and 0xFF where nothing was
  // written.
  EXPECT_EQ(program.Terminate(), 0);
  std::ifstream in(save, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 0x20000u);
  EXPECT_EQ(bytes[0x100], 1);
  EXPECT_EQ(bytes[0x103], 4);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  fs::remove(save);
}

// An unreadable number ends the program with status 1 before it prints a device. Terminate(false)
// waits without a signal.
TEST(BootsimProgram, RefusesAnUnreadableNumber) {
  Program program({"--id", "zz"});
  EXPECT_EQ(program.FirstLine(), "");
  EXPECT_EQ(program.Terminate(false), 1);
}

}  // namespace
}  // namespace trivane::bootsim
