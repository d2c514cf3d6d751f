/*
 * Implements the "stm32" subcommand: through TSTM32BootLoader it reaches a chip's serial
 * bootloader to print its identity, program an image or dump memory to a file. The constructor
 * binds every child's options into one Stm32Options, and Run dispatches to RunInfo, RunWrite or
 * RunRead by which child was parsed. Each run checks its arguments and files before Connect opens
 * the port and synchronises, so bad input fails with kExitUsage without touching the chip.
 * Stm32Console turns the bootloader's progress callbacks into a bar on standard error, erased
 * before any message line.
 */
#include "cli/stm32_commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "factory/stm32_bootloader.h"

namespace trivane::cli {
namespace {

// Characters between the brackets of the progress bar.
constexpr int kBarWidth = 40;
constexpr char kNoAnswer[] = "Błąd: procesor nie odpowiada.";

// Accepts decimal or 0x/0X hexadecimal, and only when the whole text is a number: "0x08000000"
// gives 134217728, while "", "12k" and values over 32 bits give nothing. "0x" alone is not
// stripped, so it fails as decimal at the x.
std::optional<std::uint32_t> ParseNumber(const std::string& text) {
  std::string_view digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return {};
  return value;
}

// Upper case, zero-padded to digits places: Hex(0x410, 4) is "0410"; the buffer holds the 8 digits
// of a full 32-bit value.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Handler messages one a line on standard error; on a terminal, the progress as a bar that a
// message line replaces.
class Stm32Console {
 public:
  // The bar is drawn only when standard error is a terminal; elsewhere only message lines appear.
  explicit Stm32Console(CommandStreams io) : io_(io), bar_(StderrIsTerminal()) {}
  ~Stm32Console() { ClearBar(); }
  Stm32Console(const Stm32Console&) = delete;
  Stm32Console& operator=(const Stm32Console&) = delete;

  // A non-empty text first erases the bar and goes out as its own line. The bar is then redrawn
  // only when the percentage changed.
  void Show(std::uint8_t progress, const std::string& text) {
    if (!text.empty()) {
      ClearBar();
      io_.err << text << '\n' << std::flush;
    }
    if (!bar_ || progress == drawn_) return;
    // Progress above 100 fills the bar fully while the number printed stays as given; 50 gives 50
    // * 40 / 100 = 20 '#' and 20 spaces.
    const int filled = std::min<int>(progress, 100) * kBarWidth / 100;
    io_.err << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
            << int{progress} << "%\x1b[K" << std::flush;
    drawn_ = progress;
  }
  // drawn_ is -1 while no bar is on screen, so this writes nothing on a non-terminal or twice in a
  // row, and the next Show draws even at the same percentage.
  void ClearBar() {
    if (drawn_ < 0) return;
    io_.err << "\r\x1b[K" << std::flush;
    drawn_ = -1;
  }

 private:
  CommandStreams io_;
  bool bar_;
  int drawn_ = -1;
};

// COM1 to COM255 open by port number; anything else, including "COM0" or "COMx", goes to
// OpenDevice as a path.
bool OpenChip(TSTM32BootLoader& boot, const std::string& device) {
  if (device.size() > 3 && device.compare(0, 3, "COM") == 0) {
    const auto number = ParseNumber(device.substr(3));
    if (number && *number >= 1 && *number <= 255)
      return boot.OpenPort(static_cast<std::uint8_t>(*number));
  }
  return boot.OpenDevice(device);
}

// Opens the port and synchronises; the exit code when that fails.
std::optional<ExitCode> Connect(TSTM32BootLoader& boot, const std::string& device,
                                CommandStreams io) {
  if (!OpenChip(boot, device)) {
    io.err << boot.ErrorInfo() << '\n';
    return kExitUsage;
  }
  // A chip that does not answer gets kExitNoAnswer, told apart from a port that cannot be opened
  // (kExitUsage).
  if (!boot.SynchronizeDevice(false)) {
    io.err << kNoAnswer << '\n';
    return kExitNoAnswer;
  }
  return std::nullopt;
}

ExitCode RunInfo(const Stm32Options& o, CommandStreams io) {
  auto boot = std::make_unique<TSTM32BootLoader>();
  if (const auto failed = Connect(*boot, o.device, io)) return *failed;
  // BootVersion is read only after DeviceGet succeeded.
  if (!boot->DeviceGet()) {
    io.err << "Błąd: nie można pobrać zestawu komend bootloader-a.\n";
    return kExitCommError;
  }
  const std::uint8_t version = boot->BootVersion();
  // The version byte holds major and minor in its two nibbles: 0x31 prints 3.1.
  io.out << "bootloader=" << (version >> 4) << '.' << (version & 0x0F) << '\n';
  const std::string cpu = boot->DeviceGetID();
  // Left out when zero; printed before the cpu check, so it still appears when the chip is not
  // recognised.
  if (boot->ProductId() != 0) io.out << "id=" << Hex(boot->ProductId(), 4) << '\n';
  if (cpu.empty()) {
    io.err << "Błąd: nie można rozpoznać typu procesora lub procesor nieznany.\n";
    return kExitCommError;
  }
  io.out << "cpu=" << cpu << '\n';
  return kExitOk;
}

// Intel HEX records begin with ':', so the first byte that is not whitespace decides; an empty or
// unreadable file counts as binary.
bool IsHexImage(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char first = 0;
  while (file.get(first)) {
    if (first != ' ' && first != '\t' && first != '\r' && first != '\n') return first == ':';
  }
  return false;
}

ExitCode RunWrite(const Stm32Options& o, CommandStreams io) {
  // A binary image goes to the window's base unless --address is given; goAddress defaults to 0
  // but is used only when --go is given.
  std::optional<std::uint32_t> address = kFlashWindowBase;
  if (!o.address.empty()) address = ParseNumber(o.address);
  std::optional<std::uint32_t> goAddress = 0;
  if (!o.go.empty()) goAddress = ParseNumber(o.go);
  if (!address || !goAddress) {
    io.err << "Błąd: niepoprawny adres.\n";
    return kExitUsage;
  }
  auto boot = std::make_unique<TSTM32BootLoader>();
  // Unwritten bytes read as erased flash, so the image's extent is what differs from 0xFF.
  boot->Clear(0xFF, kFlashWindowBase, cMaxBufSize);
  std::uint32_t start = *address;
  std::uint32_t size = 0;
  if (IsHexImage(o.image)) {
    if (!boot->LoadHexProgramFromFile(o.image, 0, 0, true)) {
      io.err << boot->ErrorInfo() << '\n';
      return kExitUsage;
    }
    // first starts past the window, so an image of nothing but 0xFF leaves last at 0 and size at
    // 0, which is refused below.
    std::uint32_t first = kFlashWindowBase + cMaxBufSize;
    std::uint32_t last = 0;
    for (std::uint32_t a = kFlashWindowBase; a < kFlashWindowBase + cMaxBufSize; ++a) {
      if (boot->ReadByte(a) == 0xFF) continue;
      first = std::min(first, a);
      last = a;
    }
    // Without --address the start is rounded down to a multiple of 4: data from 0x08000006 to
    // 0x080000FF starts at 0x08000004 with size 0xFC.
    if (o.address.empty()) start = first & ~3u;
    // An --address above the last data byte leaves size at 0, and the image is refused.
    if (last >= start) size = last + 1 - start;
  } else {
    std::error_code ec;
    const auto length = std::filesystem::file_size(o.image, ec);
    if (ec) {
      io.err << Stm32FileMessage("Błąd: brak dostępu do pliku", o.image) << '\n';
      return kExitUsage;
    }
    // The sum is taken in 64 bits, so a start near the top of the 32-bit range cannot wrap past
    // the window end check.
    if (start < kFlashWindowBase ||
        std::uint64_t{start} + length > kFlashWindowBase + cMaxBufSize) {
      io.err << "Błąd: adres programu z poza zakresu bufora.\n";
      return kExitUsage;
    }
    size = static_cast<std::uint32_t>(length);
    // The load offset is the address's distance from the window base.
    if (!boot->LoadBinProgramFromFile(o.image, start - kFlashWindowBase, size)) {
      io.err << boot->ErrorInfo() << '\n';
      return kExitUsage;
    }
  }
  if (size == 0) {
    io.err << "Błąd: obraz nie zawiera danych.\n";
    return kExitUsage;
  }
  // The chip is contacted only after the image was loaded and its extent checked.
  if (const auto failed = Connect(*boot, o.device, io)) return *failed;
  Stm32Console console(io);
  boot->SetOnSTM32Info(
      [&console](std::uint8_t progress, const std::string& text) { console.Show(progress, text); });
  const bool done = boot->CpuProgram(start, size, false, 0, 0, nullptr, nullptr, o.readProtect,
                                     !o.go.empty(), *goAddress);
  // Erased before the final line, so the bar does not overwrite it.
  console.ClearBar();
  if (done) return kExitOk;
  // The handler already printed it; repeated last so scripts reading one line find it.
  io.err << boot->ErrorInfo() << '\n';
  return kExitCommError;
}

ExitCode RunRead(const Stm32Options& o, CommandStreams io) {
  const auto address = ParseNumber(o.address);
  const auto size = ParseNumber(o.size);
  // address + size may reach 2^32, the end of the 32-bit space, but not go past it; a size of 0 is
  // refused.
  if (!address || !size || *size == 0 || std::uint64_t{*address} + *size > 0x100000000ull) {
    io.err << "Błąd: niepoprawny adres lub rozmiar.\n";
    return kExitUsage;
  }
  // Created and emptied before connecting, so an unwritable path fails before the chip is touched;
  // a read failure later leaves the file empty.
  std::ofstream file(o.output, std::ios::binary | std::ios::trunc);
  if (!file) {
    io.err << Stm32FileMessage("Błąd: nie można utworzyć pliku", o.output) << '\n';
    return kExitUsage;
  }
  auto boot = std::make_unique<TSTM32BootLoader>();
  if (const auto failed = Connect(*boot, o.device, io)) return *failed;
  if (!boot->DeviceGet()) {
    io.err << "Błąd: nie można pobrać zestawu komend bootloader-a.\n";
    return kExitCommError;
  }
  Stm32Console console(io);
  // The whole dump is held in memory and written once, after every block was read.
  std::vector<std::uint8_t> data(*size);
  for (std::uint32_t done = 0; done < *size;) {
    // Blocks of at most kBlockSize; the last one is the remainder.
    const std::uint32_t count = std::min<std::uint32_t>(kBlockSize, *size - done);
    if (!boot->DeviceReadMemory(*address + done, static_cast<std::uint16_t>(count), &data[done])) {
      console.ClearBar();
      io.err << "Błąd odczytu pod adresem 0x" << Hex(*address + done, 8) << ".\n";
      return kExitCommError;
    }
    done += count;
    // Computed in 64 bits, since done * 100 can exceed 32 bits for large sizes.
    console.Show(static_cast<std::uint8_t>(std::uint64_t{done} * 100 / *size), "");
  }
  console.ClearBar();
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  file.flush();
  // The flush brings write errors into the stream state before success is reported.
  if (!file) {
    io.err << Stm32FileMessage("Błąd: nie można zapisać pliku", o.output) << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

Stm32Command::Stm32Command(CLI::App& app) {
  stm32_ = app.add_subcommand("stm32", "A microcontroller's serial bootloader (-D DEVICE)");
  // require_subcommand(1) makes exactly one of info, write and read mandatory.
  stm32_->require_subcommand(1);
  stm32_->add_option("-D,--device", options_.device, "Serial device path or COMn")->required();
  info_ = stm32_->add_subcommand("info", "Print the bootloader version, product ID and chip");
  write_ = stm32_->add_subcommand("write", "Erase, program and verify an image (HEX or binary)");
  write_->add_option("image", options_.image, "Intel HEX or binary image")->required();
  write_->add_option("--address", options_.address,
                     "Where a binary image goes, or where a HEX image's writing starts");
  write_->add_flag("--read-protect", options_.readProtect, "Protect the chip against read-out");
  write_->add_option("--go", options_.go, "Start the program at this address afterwards");
  read_ = stm32_->add_subcommand("read", "Read memory into a binary file");
  read_->add_option("output", options_.output, "File to write")->required();
  // Shares options_.address with write's --address; only one child runs, so the two never clash.
  read_->add_option("--address", options_.address, "First address")->required();
  read_->add_option("--size", options_.size, "Byte count")->required();
}

bool Stm32Command::Parsed() const {
  return stm32_->parsed();
}

ExitCode Stm32Command::Run(CommandStreams io) const {
  if (info_->parsed()) return RunInfo(options_, io);
  if (write_->parsed()) return RunWrite(options_, io);
  if (read_->parsed()) return RunRead(options_, io);
  // Reached only when no child was parsed.
  return kExitUsage;
}

}  // namespace trivane::cli
