// The program buffer of TSTM32BootLoader: typed access, binary and Intel HEX files, checksum.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "factory/stm32_bootloader.h"
#include "images/flash_checksum.h"

namespace trivane {
namespace {

// One past the last buffer byte as a flash address, held in 64 bits so sums compared with it
// cannot wrap.
constexpr std::uint64_t kWindowEnd = std::uint64_t{kFlashWindowBase} + cMaxBufSize;
// In HexLine, a data record whose start (after Base and Offset are added) lies outside
// kFlashWindowBase up to this address is skipped or refused.
constexpr std::uint32_t kHexLastRecordAddress = 0x087FFFEF;
constexpr std::uint32_t kHexRecordBytes = 16;
constexpr std::uint32_t kSegmentBytes = 0x10000;  // span of one extended linear address
constexpr char kBufferExceeded[] = "Błąd: przekroczony rozmiar bufora.";
constexpr char kOutOfRange[] = "Błąd: adres programu z poza zakresu bufora.";
constexpr char kNoData[] = "Błąd: brak danych.";
constexpr char kFileTooLarge[] = "Błąd: za duży plik";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads Digits hex digits at Pos; false when the line is too short or a digit is not hex.
bool HexField(const std::string& Line, std::size_t Pos, std::size_t Digits, std::uint32_t& Value) {
  // Digits are taken most significant first: "1A" at Pos gives 0x1A. Value may be left partly set
  // when a later digit fails.
  if (Pos + Digits > Line.size()) return false;
  Value = 0;
  for (std::size_t i = 0; i < Digits; ++i) {
    const int d = HexDigit(Line[Pos + i]);
    if (d < 0) return false;
    Value = (Value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// Builds one record: colon, count, 16-bit address, type, data, then a checksum that makes the byte
// sum zero modulo 256, ended by CR LF. The end-of-file record shows the arithmetic: count 0,
// address 0 and type 1 give sum 1 and checksum 0x100 - 1 = 0xFF. Callers pass at most 16 bytes.
void AppendHexRecord(std::string& Out, std::uint32_t Address16, std::uint8_t Type,
                     const std::uint8_t* Data, std::uint32_t Count) {
  char text[8];
  std::uint32_t sum = Count + (Address16 >> 8) + (Address16 & 0xFF) + Type;
  std::snprintf(text, sizeof text, ":%02X%04X", Count, Address16 & 0xFFFF);
  Out += text;
  std::snprintf(text, sizeof text, "%02X", Type);
  Out += text;
  for (std::uint32_t i = 0; i < Count; ++i) {
    std::snprintf(text, sizeof text, "%02X", Data[i]);
    Out += text;
    sum += Data[i];
  }
  std::snprintf(text, sizeof text, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  Out += text;
}

}  // namespace

std::string Stm32FileMessage(const char* Fixed, const std::filesystem::path& FileName) {
  return std::string(Fixed) + " \"" + FileName.string() + "\".";
}

bool TSTM32BootLoader::InWindow(std::uint32_t Addr, std::uint32_t Size) const {
  // The end is summed in 64 bits so a large Size cannot wrap back into range. The end may equal
  // kWindowEnd: Addr 0x087FFFFC with Size 4 is accepted.
  return Addr >= kFlashWindowBase && std::uint64_t{Addr} + Size <= kWindowEnd;
}

void TSTM32BootLoader::Clear(std::uint8_t Value, std::uint32_t Addr, std::uint32_t Size) {
  // A range outside the window is dropped without an error, as are the out-of-window writes below.
  if (!InWindow(Addr, Size)) return;
  std::memset(&bProgramBuf[Addr - kFlashWindowBase], Value, Size);
}

void TSTM32BootLoader::WriteByte(std::uint32_t Addr, std::uint8_t Value) {
  if (InWindow(Addr, 1)) bProgramBuf[Addr - kFlashWindowBase] = Value;
}

// Little-endian unless BigEndian: 0x1234 is stored as 34 12, or as 12 34 when BigEndian is set.
void TSTM32BootLoader::WriteWord(std::uint32_t Addr, std::uint16_t Value, bool BigEndian) {
  if (!InWindow(Addr, 2)) return;
  std::uint8_t* p = &bProgramBuf[Addr - kFlashWindowBase];
  for (int i = 0; i < 2; ++i) {
    const int shift = BigEndian ? 8 * (1 - i) : 8 * i;
    p[i] = static_cast<std::uint8_t>(Value >> shift);
  }
}

void TSTM32BootLoader::WriteCardinal(std::uint32_t Addr, std::uint32_t Value, bool BigEndian) {
  if (!InWindow(Addr, 4)) return;
  std::uint8_t* p = &bProgramBuf[Addr - kFlashWindowBase];
  for (int i = 0; i < 4; ++i) {
    const int shift = BigEndian ? 8 * (3 - i) : 8 * i;
    p[i] = static_cast<std::uint8_t>(Value >> shift);
  }
}

std::uint8_t TSTM32BootLoader::ReadByte(std::uint32_t Addr) const {
  // Outside the window the readers return 0, the same as a stored zero.
  return InWindow(Addr, 1) ? bProgramBuf[Addr - kFlashWindowBase] : 0;
}

std::uint16_t TSTM32BootLoader::ReadWord(std::uint32_t Addr, bool BigEndian) const {
  if (!InWindow(Addr, 2)) return 0;
  const std::uint8_t* p = &bProgramBuf[Addr - kFlashWindowBase];
  return BigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                   : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}

std::uint32_t TSTM32BootLoader::ReadCardinal(std::uint32_t Addr, bool BigEndian) const {
  if (!InWindow(Addr, 4)) return 0;
  const std::uint8_t* p = &bProgramBuf[Addr - kFlashWindowBase];
  std::uint32_t value = 0;
  // Bytes are shifted in most significant first, taken from p[3] downward for little-endian: bytes
  // 78 56 34 12 read back as 0x12345678.
  for (int i = 0; i < 4; ++i) value = (value << 8) | p[BigEndian ? i : 3 - i];
  return value;
}

bool TSTM32BootLoader::LoadBinProgramFromMemory(const std::uint8_t* Source, std::uint32_t Offset,
                                                std::uint32_t Size) {
  // Offset is a buffer position, not a flash address. A null Source is accepted only with Size 0,
  // and the bound is summed in 64 bits so it cannot wrap.
  if (Source == nullptr && Size > 0) return Fail(0, kNoData);
  if (std::uint64_t{Offset} + Size > cMaxBufSize) return Fail(0, kBufferExceeded);
  if (Size > 0) std::memcpy(&bProgramBuf[Offset], Source, Size);
  return true;
}

bool TSTM32BootLoader::LoadBinProgramFromFile(const std::filesystem::path& FileName,
                                              std::uint32_t Offset, std::uint32_t Size) {
  std::ifstream file(FileName, std::ios::binary | std::ios::ate);
  if (!file) return Fail(0, Stm32FileMessage("Błąd: brak dostępu do pliku", FileName));
  // The file was opened at its end, so tellg gives its length; a negative value means the length
  // could not be told.
  const std::streamoff length = file.tellg();
  // A file larger than the buffer from Offset on is no image for it, whatever part Size asks for.
  if (length > 0 && Offset <= cMaxBufSize &&
      static_cast<std::uint64_t>(length) > cMaxBufSize - Offset)
    return Fail(0, Stm32FileMessage(kFileTooLarge, FileName));
  // Reached only after the size check, which lets a negative length through because it asks for
  // length > 0.
  if (length < 0) return Fail(0, Stm32FileMessage("Błąd: nie można odczytać pliku", FileName));
  // Only the smaller of the file length and Size is read: a 100-byte file with Size 4096 loads 100
  // bytes and leaves the rest of the buffer as it was.
  const std::uint32_t count =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(length), Size));
  // This bound also catches an Offset above cMaxBufSize, which the size check passes over.
  if (std::uint64_t{Offset} + count > cMaxBufSize) return Fail(0, kBufferExceeded);
  file.seekg(0);
  file.read(reinterpret_cast<char*>(&bProgramBuf[Offset]), count);
  if (static_cast<std::uint64_t>(file.gcount()) != count)
    return Fail(0, Stm32FileMessage("Błąd: nie można odczytać pliku", FileName));
  return true;
}

// Handles one line. A line not starting with a colon is skipped, including the empty line a CR LF
// pair produces. Type 04 sets the upper 16 address bits in Base, and data records land at Base +
// address + Offset. With Size 0 there is no limit; otherwise Done is set once Stored reaches Size.
bool TSTM32BootLoader::HexLine(const std::string& Line, std::uint32_t Offset, std::uint32_t Size,
                               bool ForcedError, std::uint32_t& Base, std::uint32_t& Stored,
                               bool& Done, bool& Damaged) {
  if (Line.empty() || Line[0] != ':') return true;
  std::uint32_t count = 0, address16 = 0, type = 0;
  if (!HexField(Line, 1, 2, count) || !HexField(Line, 3, 4, address16) ||
      !HexField(Line, 7, 2, type)) {
    Damaged = true;
    return false;
  }
  // A two-digit count is at most 255, so the data always fits.
  std::uint8_t data[255];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t byte = 0;
    if (!HexField(Line, 9 + 2 * i, 2, byte)) {
      Damaged = true;
      return false;
    }
    data[i] = static_cast<std::uint8_t>(byte);
  }
  std::uint32_t checksum = 0;
  // The checksum field must be present and hexadecimal, otherwise the line counts as damaged.
  if (!HexField(Line, 9 + 2 * count, 2, checksum)) {
    Damaged = true;
    return false;
  }
  if (type == 0x04 && count == 2) {
    Base = ((std::uint32_t{data[0]} << 8) | data[1]) << 16;
  } else if (type == 0x05 && count == 4) {
    Base = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
           (std::uint32_t{data[2]} << 8) | data[3];
  } else if (type == 0x00 && count > 0) {
    // Summed in 64 bits so Base plus Offset cannot wrap. Without ForcedError an out-of-range
    // record is skipped and loading goes on.
    const std::uint64_t address = std::uint64_t{Base} + address16 + Offset;
    if (address < kFlashWindowBase || address > kHexLastRecordAddress) {
      if (ForcedError) return Fail(0, "Błąd: adres poza zakresem bufora.");
      return true;
    }
    // A record that starts in range still stops copying at the end of the window. Stored counts
    // the bytes written, so with Size 100 loading ends mid-record at the hundredth.
    for (std::uint32_t i = 0; i < count && address + i < kWindowEnd; ++i) {
      bProgramBuf[address + i - kFlashWindowBase] = data[i];
      if (Size != 0 && ++Stored >= Size) {
        Done = true;
        break;
      }
    }
  }
  return true;
}

bool TSTM32BootLoader::LoadHexProgramFromFile(const std::filesystem::path& FileName,
                                              std::uint32_t Offset, std::uint32_t Size,
                                              bool ForcedError) {
  std::ifstream file(FileName, std::ios::binary | std::ios::ate);
  if (!file) return Fail(0, Stm32FileMessage("Błąd: brak dostępu do pliku", FileName));
  const std::streamoff length = file.tellg();
  if (length < 0) return Fail(0, Stm32FileMessage("Błąd: nie można odczytać pliku", FileName));
  if (static_cast<std::uint64_t>(length) > kMaxHexFileBytes)
    return Fail(0, Stm32FileMessage(kFileTooLarge, FileName));
  // The length was checked against kMaxHexFileBytes first, so the whole text is read in one call.
  std::string text(static_cast<std::size_t>(length), '\0');
  file.seekg(0);
  file.read(text.data(), length);
  if (file.gcount() != length)
    return Fail(0, Stm32FileMessage("Błąd: nie można odczytać pliku", FileName));
  bool damaged = false;
  if (!HexText(text, Offset, Size, ForcedError, damaged)) {
    // Without the damaged flag, the failure came from HexLine's range refusal, which has already
    // set its message through Fail.
    if (damaged) return Fail(0, Stm32FileMessage("Błąd: uszkodzony plik", FileName));
    return false;
  }
  return true;
}

bool TSTM32BootLoader::HexText(const std::string& Text, std::uint32_t Offset, std::uint32_t Size,
                               bool ForcedError, bool& Damaged) {
  std::uint32_t base = 0, stored = 0;
  bool done = false;
  std::size_t start = 0;
  // Stops as soon as HexLine sets done, so the rest of the text is not parsed.
  while (!done && start < Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = Text.size();
    if (!HexLine(Text.substr(start, end - start), Offset, Size, ForcedError, base, stored, done,
                 Damaged))
      return false;
    // Skipping a single separator leaves an empty line between CR and LF, which HexLine ignores.
    start = end + 1;
  }
  return true;
}

bool TSTM32BootLoader::LoadHexProgramFromStream(std::istream& Stream, std::uint32_t Offset,
                                                std::uint32_t Size, bool ForcedError) {
  // Clears a failed or end-of-file state and rewinds, so a stream already read to its end loads
  // again from its start.
  Stream.clear();
  Stream.seekg(0);
  const std::string text((std::istreambuf_iterator<char>(Stream)),
                         std::istreambuf_iterator<char>());
  if (text.empty()) return Fail(0, kNoData);
  bool damaged = false;
  if (!HexText(text, Offset, Size, ForcedError, damaged)) {
    if (damaged) return Fail(0, "Błąd: uszkodzone dane.");
    return false;
  }
  return true;
}

bool TSTM32BootLoader::SaveBinProgramToFile(const std::filesystem::path& FileName,
                                            std::uint32_t Offset, std::uint32_t Size) {
  // Size 0 writes an empty file. The 64-bit sum also rejects an Offset past the buffer.
  if (std::uint64_t{Offset} + Size > cMaxBufSize) return Fail(0, kBufferExceeded);
  std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
  if (!file) return Fail(0, Stm32FileMessage("Błąd: nie można utworzyć pliku", FileName));
  file.write(reinterpret_cast<const char*>(&bProgramBuf[Offset]), Size);
  file.flush();
  if (!file) return Fail(0, Stm32FileMessage("Błąd: nie można zapisać pliku", FileName));
  return true;
}

bool TSTM32BootLoader::SaveHexProgramToFile(const std::filesystem::path& FileName,
                                            std::uint32_t Offset, std::uint32_t Size) {
  if (std::uint64_t{Offset} + Size > cMaxBufSize) return Fail(0, kBufferExceeded);
  std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
  if (!file) return Fail(0, Stm32FileMessage("Błąd: nie można utworzyć pliku", FileName));
  std::string out;
  const std::uint32_t start = kFlashWindowBase + Offset;
  const std::uint32_t end = start + Size;
  for (std::uint32_t address = start; address < end;) {
    // An extended linear address record opens the output and every 64 KiB segment, so a start that
    // is not on a boundary still gets one. Example: Offset 0xFFF8 with Size 0x20 gives 04 for
    // 0x0800, an 8-byte record, 04 for 0x0801, then records of 16 and 8 bytes.
    if (address == start || (address & 0xFFFF) == 0) {
      const std::uint8_t upper[2] = {static_cast<std::uint8_t>(address >> 24),
                                     static_cast<std::uint8_t>(address >> 16)};
      AppendHexRecord(out, 0, 0x04, upper, 2);
    }
    // Records stop at the end of the range and at a 64 KiB boundary, so no record carries bytes
    // past the buffer or addresses that its 16-bit field cannot hold.
    const std::uint32_t toBoundary = kSegmentBytes - (address & 0xFFFF);
    const std::uint32_t count = std::min({kHexRecordBytes, end - address, toBoundary});
    AppendHexRecord(out, address & 0xFFFF, 0x00, &bProgramBuf[address - kFlashWindowBase], count);
    address += count;
  }
  // The end-of-file record. The whole text is built in memory and written in one call.
  out += ":00000001FF\r\n";
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.flush();
  if (!file) return Fail(0, Stm32FileMessage("Błąd: nie można zapisać pliku", FileName));
  return true;
}

std::uint32_t TSTM32BootLoader::CalcCrc32(std::uint32_t Addr, std::uint32_t Size) {
  // Out of range, the error text is set and 0 is returned; ErrorInfo tells the caller why.
  if (!InWindow(Addr, Size)) {
    Fail(0, kOutOfRange);
    return 0;
  }
  // Only whole 4-byte words are summed: Size 10 covers 8 bytes.
  return FlashChecksum({&bProgramBuf[Addr - kFlashWindowBase], Size & ~3u});
}

}  // namespace trivane
