// The simulator's expansion module records saved as text: the method tests call, and the
// --save-modules option of the program, written when it stops.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Module n (0 to 3) is saved with the code kExtSave0 + n.
constexpr std::uint8_t kExtSave0 = Code(Cmd::ExtSave0);

// A record of kExm16Size bytes where byte i is seed + 7i modulo 256; different seeds make records
// that can be told apart.
Bytes Record(std::uint8_t seed) {
  Bytes record(kExm16Size);
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<std::uint8_t>(seed + i * 7);
  }
  return record;
}

// The line the file holds for a module, written out independently of the simulator's code.
std::string Line(int number, const Bytes& record) {
  std::string line = std::to_string(number) + " ";
  char hex[3];
  for (const std::uint8_t b : record) {
    // A buffer size of 3 gives two upper-case hex digits plus the terminator for each byte.
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\n";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes `record` to module `module` (0 to 3) as a client does; true when acknowledged.
bool WriteModule(std::uint16_t port, std::uint8_t module, const Bytes& record) {
  testing::RawClient client(port);
  // The request carries the hash of the password "1234", parameter 0, and the record as its
  // payload.
  const Bytes answer = client.Exchange(BuildRequest(
      HashPassCalc(u"1234"), static_cast<std::uint8_t>(kExtSave0 + module), 0, record));
  // An acknowledgement is a bare header with the ack code and parameter 1; anything else counts as
  // a failure.
  return answer.size() == kFrameHeaderSize && answer[kFrameCodeOffset] == kAckCode &&
         answer[kFrameParamOffset] == 1;
}

using trivane::testing::TempDir;

TEST(SimModuleFile, OneLinePerModuleWrittenInModuleOrder) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  SimOptions options;
  options.port = 0;
  SimController controller(options);
  ASSERT_TRUE(controller.Start());

  std::string error;
  // Before any module is written, the saved file exists and is empty.
  ASSERT_TRUE(controller.SaveExpansionModules(dir.File("none.txt"), error)) << error;
  EXPECT_EQ(ReadText(dir.File("none.txt")), "");

  ASSERT_TRUE(WriteModule(controller.Port(), 3, Record(0x10)));
  ASSERT_TRUE(WriteModule(controller.Port(), 1, Record(0x80)));
  ASSERT_TRUE(WriteModule(controller.Port(), 1, Record(0xF0)));  // the last record counts
  // Lines follow module order, not the order of writing, and module 1 appears once, with its last
  // record.
  const std::string expected = Line(2, Record(0xF0)) + Line(4, Record(0x10));
  EXPECT_EQ(controller.ExpansionModulesText(), expected);
  ASSERT_TRUE(controller.SaveExpansionModules(dir.File("modules.txt"), error)) << error;
  EXPECT_EQ(ReadText(dir.File("modules.txt")), expected);

  // A file that cannot be created makes the call fail with an error that names the path.
  EXPECT_FALSE(controller.SaveExpansionModules("/nonexistent-dir/modules.txt", error));
  EXPECT_NE(error.find("/nonexistent-dir/modules.txt"), std::string::npos) << error;
}

TEST(SimModuleFile, TheProgramWritesItWhenStopped) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = dir.File("modules.txt");
  trivane::testing::ChildProcess sim;
  // With port 0 the program picks a free port and reports it on its first output line.
  ASSERT_TRUE(sim.Start({TRIVANE_SIM_EXE, "--port", "0", "--save-modules", file}));
  const std::string line = sim.ReadUntil("\n", std::chrono::seconds(10));
  unsigned port = 0;
  // If the line does not match this text, port stays 0 and no module is written.
  std::sscanf(line.c_str(), "trivane-sim listening on 127.0.0.1 port %u", &port);
  const bool written = port != 0 && WriteModule(static_cast<std::uint16_t>(port), 2, Record(7));
  // The signal is sent before the assertions so the child stops even when an earlier step failed.
  // The file must be written during shutdown, and the exit status must be 0.
  sim.Signal(SIGTERM);
  ASSERT_NE(port, 0u) << line;
  EXPECT_TRUE(written);
  EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0);
  EXPECT_EQ(ReadText(file), Line(3, Record(7)));
}

}  // namespace
}  // namespace trivane::sim
