// An independent bootloader client must be able to identify, program and verify the
// simulator; if it cannot, the simulator (and so every test built on it) is out of step with
// real chips.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bootsim/boot_simulator.h"

namespace trivane::bootsim {
namespace {

namespace fs = std::filesystem;

bool PeerInstalled() {
  return std::system("command -v stm32flash >/dev/null 2>&1") == 0;
}

// Runs the command with its output in a file; the exit code and the output.
std::pair<int, std::string> RunPeer(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
  std::ifstream in(log);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct PeerCase {
  std::uint16_t ProductId;
  bool ExtendedErase;
  std::size_t ImageBytes;
  const char* Expected;  // a piece of the identification output
  bool Pacing;           // at 115200 baud: every answer arrives as late as on a cable
};

class Stm32flashPeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(Stm32flashPeerTest, ProgramsVerifiesAndIdentifiesTheSimulator) {
  if (!PeerInstalled()) GTEST_SKIP() << "stm32flash is not installed (apt-get install stm32flash)";
  BootSimOptions options;
  options.ProductId = GetParam().ProductId;
  options.ExtendedErase = GetParam().ExtendedErase;
  options.FlashSize = GetParam().ProductId == 0x0413 ? 0x100000 : 0x20000;
  options.Pacing = GetParam().Pacing;
  BootSimulator sim(options);
  ASSERT_TRUE(sim.Start());
  sim.SetFlash(0, std::vector<std::uint8_t>(0x8000, 0x00));  // old contents to be erased

  std::vector<std::uint8_t> image(GetParam().ImageBytes);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
  const fs::path dir = fs::temp_directory_path() / ("trivane_peer_" + std::to_string(::getpid()) +
                                                    "_" + std::to_string(GetParam().ProductId) +
                                                    "_" + std::to_string(GetParam().ImageBytes));
  fs::create_directories(dir);
  const fs::path imageFile = dir / "image.bin";
  {
    std::ofstream out(imageFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }

  const std::string port = sim.SlavePath();
  const auto [writeCode, writeLog] = RunPeer(
      "timeout 120 stm32flash -m 8n1 -w " + imageFile.string() + " -v -S 0x08000000 " + port,
      dir / "write.log");
  EXPECT_EQ(writeCode, 0) << writeLog;

  const auto flash = sim.Flash();
  ASSERT_GE(flash.size(), image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()))
      << "flash differs from the image";
  // Old contents in the erased page after the image are gone, not left behind.
  EXPECT_EQ(flash[image.size()], 0xFF);

  const auto [infoCode, infoLog] =
      RunPeer("timeout 60 stm32flash -m 8n1 " + port, dir / "info.log");
  EXPECT_EQ(infoCode, 0) << infoLog;
  EXPECT_NE(infoLog.find(GetParam().Expected), std::string::npos) << infoLog;
  sim.Stop();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Chips, Stm32flashPeerTest,
                         ::testing::Values(PeerCase{0x0413, true, 20000, "0x0413", false},
                                           PeerCase{0x0410, false, 12345, "0x0410", false},
                                           PeerCase{0x0413, true, 4096, "0x0413", true}));

}  // namespace
}  // namespace trivane::bootsim
