/*
 * Exercises the serial port functions on a Linux pseudo-terminal. The fixture opens a pty pair,
 * passes the slave's path to COM_OpenDevice and plays the device by reading and writing the
 * master. The tests check raw byte transfer both ways, the queued input count, receive timeouts
 * measured against wall time and thread CPU time, and a transmit that gives up when nobody reads.
 * Further tests cover calls on an invalid handle, the termios state that LineSettings builds from
 * a fully set start, refusals when opening, and how ComDevicePath maps a COM number to a path with
 * an environment override.
 */
#include "factory/serial_port.h"

#include "factory/serial_line_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace trivane {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the monotonic clock, truncated by duration_cast, so 299.9 ms counts as
// 299. This is why the lower bounds in the tests sit 10 ms under the nominal waits.
long ElapsedMs(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// CPU time this thread has used, to tell waiting from spinning.
long ThreadCpuMs() {
  rusage usage{};
  // RUSAGE_THREAD is Linux-specific and counts only the calling thread, so the device thread's
  // work is left out. User and system time are summed because a polling loop could spend its time
  // in either.
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1000 + usage.ru_utime.tv_usec / 1000 +
         usage.ru_stime.tv_sec * 1000 + usage.ru_stime.tv_usec / 1000;
}

// A pseudo-terminal pair: the port under test opens the slave, the test plays the device on
// the master.
class SerialPortTest : public ::testing::Test {
 protected:
  // If an ASSERT here fails, Google Test skips the test body but still runs TearDown, which then
  // closes whatever the fields hold.
  void SetUp() override {
    std::array<char, 128> name{};
    // openpty fills both descriptors and the slave's path. The path is kept so the port under test
    // opens its own descriptor on the slave instead of using slave_.
    ASSERT_EQ(openpty(&master_, &slave_, name.data(), nullptr, nullptr), 0);
    slavePath_ = name.data();
    ASSERT_TRUE(COM_OpenDevice(port_, slavePath_, 115200, false, false, false, EVENPARITY));
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    // The port is closed before both pty ends. After CloseInvalidatesTheHandle, port_ is already
    // invalid here.
    COM_Close(port_);
    close(slave_);
    close(master_);
  }
  // Bytes written to the master arrive as the port's input. The whole vector must go out in one
  // write, and a failing ASSERT leaves only this helper, not the calling test.
  void MasterWrite(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  TPortHandle port_ = INVALID_HANDLE_VALUE;
};

TEST_F(SerialPortTest, BytesCrossBothWays) {
  // A cooked terminal would alter these bytes (ONLCR, for example, adds 0x0D before 0x0A), so
  // getting them back unchanged shows that output processing is off.
  const std::array<std::uint8_t, 4> out = {0x7F, 0x0A, 0x0D, 0x00};  // no line-end translation
  ASSERT_EQ(COM_TxdBuf(port_, out.data(), out.size()), out.size());
  std::array<std::uint8_t, 4> seen{};
  std::size_t got = 0;
  // The master blocks, so each read waits for data. The 50 tries bound the loop in case the bytes
  // come in pieces.
  for (int i = 0; i < 50 && got < seen.size(); ++i) {
    const ssize_t n = read(master_, seen.data() + got, seen.size() - got);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(seen, out);

  // 0x11 is the usual XON character, and ICRNL turns 0x0D into 0x0A, so these bytes test that
  // input flow control and input translation are off.
  MasterWrite({0x79, 0x11, 0x0D});
  std::array<std::uint8_t, 3> in{};
  ASSERT_EQ(COM_RxdBuf(port_, in.data(), 1000, 3), 3u);
  EXPECT_EQ(in, (std::array<std::uint8_t, 3>{0x79, 0x11, 0x0D}));
}

TEST_F(SerialPortTest, InCountReportsWaitingBytes) {
  EXPECT_EQ(COM_GetInCount(port_), 0u);
  MasterWrite({1, 2, 3});
  // The pause gives the pty time to move the bytes into the slave's input queue before they are
  // counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(COM_GetInCount(port_), 3u);
}

TEST_F(SerialPortTest, ReceiveReturnsAsSoonAsTheWantedByteArrives) {
  // The device sends one byte after 100 ms while the receive may wait 5000 ms. An elapsed time
  // between 90 and 1000 ms shows the call returns on arrival, not at its limit.
  std::thread device([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MasterWrite({0x79});
  });
  std::uint8_t byte = 0;
  const auto start = Clock::now();
  const long cpuBefore = ThreadCpuMs();
  EXPECT_EQ(COM_RxdBuf(port_, &byte, 5000, 1), 1u);
  const long elapsed = ElapsedMs(start);
  // Joined before the checks so the write has finished.
  device.join();
  EXPECT_EQ(byte, 0x79);
  EXPECT_GE(elapsed, 90);
  EXPECT_LT(elapsed, 1000);
  EXPECT_LT(ThreadCpuMs() - cpuBefore, 30);  // waited in the kernel, did not spin
}

TEST_F(SerialPortTest, ReceiveGivesUpAfterTheTimeWithoutSpinning) {
  std::array<std::uint8_t, 8> data{};
  const auto start = Clock::now();
  const long cpuBefore = ThreadCpuMs();
  // With nothing sent, the call must return 0 after the full 300 ms, and its CPU use must stay
  // under 30 ms.
  EXPECT_EQ(COM_RxdBuf(port_, data.data(), 300, data.size()), 0u);
  const long elapsed = ElapsedMs(start);
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 1500);
  EXPECT_LT(ThreadCpuMs() - cpuBefore, 30);
}

TEST_F(SerialPortTest, ReceiveWithTimeZeroTakesWhatWaits) {
  MasterWrite({5, 6});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::array<std::uint8_t, 4> data{};
  // A time of 0 returns the two queued bytes at once, although four were asked for.
  EXPECT_EQ(COM_RxdBuf(port_, data.data(), 0, data.size()), 2u);
  EXPECT_EQ(data[0], 5);
  EXPECT_EQ(data[1], 6);
}

TEST_F(SerialPortTest, ReceiveNeverTakesMoreThanWanted) {
  MasterWrite({1, 2, 3, 4});
  std::array<std::uint8_t, 4> data{};
  // Only two of the four bytes are taken. data[2] staying 0 shows nothing was copied past the
  // count, and the other two stay queued.
  EXPECT_EQ(COM_RxdBuf(port_, data.data(), 1000, 2), 2u);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(COM_GetInCount(port_), 2u);
}

TEST_F(SerialPortTest, WriteGivesUpAfterItsLimitWhenNobodyReads) {
  // The master never reads, so the pty's queue fills and the rest must not block for ever.
  const std::vector<std::uint8_t> big(4 * 1024 * 1024, 0x55);
  const auto start = Clock::now();
  const std::uint32_t written =
      COM_TxdBuf(port_, big.data(), static_cast<std::uint32_t>(big.size()));
  const long elapsed = ElapsedMs(start);
  // The master never reads, so part of the 4 MiB stays unsent. The 1.4 to 4 s window checks that
  // the call waits for its own limit and then returns.
  EXPECT_LT(written, big.size());
  EXPECT_GE(elapsed, 1400);
  EXPECT_LT(elapsed, 4000);
}

TEST_F(SerialPortTest, CloseInvalidatesTheHandle) {
  // COM_Close takes the handle by reference and sets it invalid, and a second close leaves it that
  // way.
  COM_Close(port_);
  EXPECT_EQ(port_, INVALID_HANDLE_VALUE);
  COM_Close(port_);
  EXPECT_EQ(port_, INVALID_HANDLE_VALUE);
}

TEST(SerialPortInvalidHandle, EveryFunctionDoesNothing) {
  TPortHandle port = INVALID_HANDLE_VALUE;
  std::array<std::uint8_t, 4> data = {9, 9, 9, 9};
  EXPECT_EQ(COM_GetInCount(port), 0u);
  EXPECT_EQ(COM_TxdBuf(port, data.data(), data.size()), 0u);
  EXPECT_EQ(COM_RxdBuf(port, data.data(), 100, data.size()), 0u);
  // The 9s staying in place show that RxdBuf wrote nothing into the caller's buffer for an invalid
  // handle.
  EXPECT_EQ(data, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
  COM_Close(port);
  EXPECT_EQ(port, INVALID_HANDLE_VALUE);
}

// What a real adapter is set to. A pseudo-terminal drops parity, so no test through one could
// see it lost; the settings are checked as built, from a driver state with every flag set.
TEST(SerialLineSettings, RawEightBitsTheParityTwoStopBitsAndTheSpeed) {
  termios dirty;
  // Every bit is set at the start, so any flag that LineSettings does not set or clear explicitly
  // shows up in the checks below.
  std::memset(&dirty, 0xFF, sizeof dirty);
  struct Case {
    std::uint8_t parity;
    tcflag_t bits;
  };
  // Maps each parity code to its expected c_cflag bits. With CMSPAR set, PARODD selects mark
  // (parity bit always 1) and its absence selects space (always 0).
  const Case cases[] = {{NOPARITY, 0},
                        {ODDPARITY, PARENB | PARODD},
                        {EVENPARITY, PARENB},
                        {MARKPARITY, PARENB | PARODD | CMSPAR},
                        {SPACEPARITY, PARENB | CMSPAR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.parity));
    termios tio{};
    ASSERT_TRUE(LineSettings(dirty, 115200, c.parity, false, tio));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.bits);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u);
    // Raw: no line editing, echo, signals, translations or output processing.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // VMIN and VTIME both 0 make read return at once with whatever is queued, so any wait for data
    // must happen outside read.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
  }
  termios tio{};
  // The fourth argument turns on CRTSCTS hardware flow control, and 9600 maps to B9600.
  ASSERT_TRUE(LineSettings(dirty, 9600, EVENPARITY, true, tio));
  EXPECT_NE(tio.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
  // Refused, and the settings left as they were.
  const termios before = tio;
  // 115201 has no termios speed constant and 5 is outside the parity codes, so both calls are
  // refused and tio must still hold the 9600 settings byte for byte.
  EXPECT_FALSE(LineSettings(dirty, 115201, EVENPARITY, false, tio));
  EXPECT_FALSE(LineSettings(dirty, 115200, 5, false, tio));
  EXPECT_EQ(std::memcmp(&tio, &before, sizeof tio), 0);
}

TEST(SerialPortOpen, RefusesWhatTheLineCannotBeSetTo) {
  std::array<char, 128> name{};
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, name.data(), nullptr, nullptr), 0);
  TPortHandle port = INVALID_HANDLE_VALUE;
  // 12345 baud and parity 5 are refused as in the settings test, and a missing path fails to open.
  // /dev/null opens but is not a terminal, so its line cannot be set. The port stays invalid after
  // each of these.
  EXPECT_FALSE(COM_OpenDevice(port, name.data(), 12345, false, false, false, NOPARITY));
  EXPECT_EQ(port, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(COM_OpenDevice(port, name.data(), 115200, false, false, false, 5));
  EXPECT_FALSE(COM_OpenDevice(port, "/nonexistent/tty", 115200, false, false, false, NOPARITY));
  EXPECT_FALSE(COM_OpenDevice(port, "/dev/null", 115200, false, false, false, NOPARITY));
  EXPECT_EQ(port, INVALID_HANDLE_VALUE);
  // Every parity code and the modem lines are accepted by a pseudo-terminal.
  for (std::uint8_t parity = NOPARITY; parity <= SPACEPARITY; ++parity) {
    // Each pass reopens into the same handle with all three flags set. The unary plus prints the
    // code as a number rather than a character.
    EXPECT_TRUE(COM_OpenDevice(port, name.data(), 115200, true, true, true, parity)) << +parity;
  }
  COM_Close(port);
  close(slave);
  close(master);
}

TEST(SerialPortMapping, EnvironmentOverridesTheDefaultDevice) {
  // The variable is cleared first so the caller's environment cannot change the defaults: COM n
  // maps to /dev/ttyUSB(n-1), so 7 gives /dev/ttyUSB6, and 0 has no device.
  unsetenv("TRIVANE_COM7");
  EXPECT_EQ(ComDevicePath(7), "/dev/ttyUSB6");
  EXPECT_EQ(ComDevicePath(1), "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(12), "/dev/ttyUSB11");
  EXPECT_TRUE(ComDevicePath(0).empty());

  std::array<char, 128> name{};
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, name.data(), nullptr, nullptr), 0);
  setenv("TRIVANE_COM7", name.data(), 1);
  EXPECT_EQ(ComDevicePath(7), name.data());
  TPortHandle port = INVALID_HANDLE_VALUE;
  // COM_Open resolves number 7 through the variable to the pty slave, and the byte reaching the
  // master proves the right device was opened.
  EXPECT_TRUE(COM_Open(port, 7, 115200, false, false, false, EVENPARITY));
  const std::uint8_t byte = 0x7F;
  EXPECT_EQ(COM_TxdBuf(port, &byte, 1), 1u);
  std::uint8_t seen = 0;
  EXPECT_EQ(read(master, &seen, 1), 1);
  EXPECT_EQ(seen, 0x7F);
  COM_Close(port);
  setenv("TRIVANE_COM7", "", 1);  // empty counts as not set
  EXPECT_EQ(ComDevicePath(7), "/dev/ttyUSB6");
  unsetenv("TRIVANE_COM7");
  // With the variable removed, number 0 still maps to an empty path, so the open fails.
  EXPECT_FALSE(COM_Open(port, 0, 115200, false, false, false, EVENPARITY));
  close(slave);
  close(master);
}

}  // namespace
}  // namespace trivane
