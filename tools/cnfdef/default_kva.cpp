#include "cnfdef/default_kva.h"

#include <cstring>
#include <string_view>

#include "config/records.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Chosen for the shipped units; a controller should get its own passwords at commissioning.
constexpr std::u16string_view kControlPassword = u"1234";
constexpr std::u16string_view kConfigPassword = u"conf";
constexpr std::u16string_view kSntpServer = u"pool.ntp.org";

// Cell types of the 4.0.x firmware the image was made for: the eight 8-bit port cells
// OLD_PORT0..OLD_PORT7 (codes 1..8) and the two analog input cells OLD_AINP0 and OLD_AINP1
// (codes 42 and 43), in the first ten macro cells. Nothing is wired to them.
constexpr std::uint8_t kCellTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 42, 43};

template <std::size_t N>
void SetText(TByteText<N>& field, std::u16string_view text) {
  StrToArray(text, field.data(), static_cast<std::int32_t>(field.size()));
}

void SetIp(TIpAddress& field, std::u16string_view text) {
  StrIpToArray(text, field);
}

}  // namespace

std::array<std::uint8_t, 8192> BuildDefaultKVAConfig() {
  TTrivaneKVAConfig cfg;
  ClearConfigImage(cfg);

  SetIp(cfg.IP[0], u"192.168.0.177");
  SetIp(cfg.IP[1], u"255.255.255.0");
  SetIp(cfg.IP[2], u"192.168.0.1");
  SetIp(cfg.IP[3], u"192.168.0.1");
  SetIp(cfg.IP[4], u"192.168.0.1");
  StrMacToArray(u"02-4F-7C-00-00-24", cfg.MAC);
  SetText(cfg.NETNAME, u"TRIVANE_1");
  SetText(cfg.Text16[0], kControlPassword);
  SetText(cfg.Text16[1], kConfigPassword);
  SetText(cfg.Text32[0], kSntpServer);

  cfg.Numer16 = {80, 7080, 110, 25, 0, 15, 9600};
  cfg.Numer8 = {1, 0, 0};
  cfg.Bits = {0};
  cfg.Param_Cell[1] = 10;

  for (std::size_t i = 0; i < std::size(kCellTypes); ++i) cfg.CellType[i] = kCellTypes[i];

  // The firmware keeps four 8-byte copies of the control password in the last reserved bytes.
  for (std::size_t copy = 0; copy < 4; ++copy) {
    TByteText8 password{};
    SetText(password, kControlPassword);
    std::memcpy(cfg.Alligment2.data() + copy * password.size(), password.data(), password.size());
  }

  std::array<std::uint8_t, 8192> image;
  std::memcpy(image.data(), &cfg, sizeof cfg);
  return image;
}

}  // namespace trivane
