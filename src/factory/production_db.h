#pragma once

// The production database where the factory window records every unit it programs: one
// connection per use, opened by the constructor and closed by the destructor. Nothing here
// throws or prints; a failure is a status, and LastError() says why for the logs. Texts are
// UTF-16 for the callers and UTF-8 (utf8mb4) on the wire.

#include <memory>
#include <string>

namespace trivane {

struct TDbSettings {
  std::string Host;  // the window's "Serwer bazy danych" field, UTF-8
  unsigned Port = 3306;
  std::string Database = "vor_data";
  std::string User = "root";
  std::string Password;                // the "Hasło bazy danych" field, UTF-8
  unsigned ConnectTimeoutSeconds = 3;  // an unreachable server must not freeze the window
};

// One unit as the factory window records it.
struct TUnitRecord {
  std::u16string Serial, Mac, Lang, Realization, Subtype, Version;
};

// One connection, opened by the constructor and always closed by the destructor; nothing
// throws, every failure is a status with LastError() telling why (for logs, not for operators).
class TProductionDb {
 public:
  explicit TProductionDb(const TDbSettings& settings);
  ~TProductionDb();
  TProductionDb(const TProductionDb&) = delete;
  TProductionDb& operator=(const TProductionDb&) = delete;

  bool Connected() const;

  enum class TLastSerial { Found, NoUnit, Failed };
  // "SELECT serial FROM trivane ORDER BY data_produkcji DESC LIMIT 1": Found with `serial` set,
  // NoUnit for an empty table, Failed on an error (also when not connected).
  TLastSerial LastSerial(std::u16string& serial);

  // One prepared INSERT with bound parameters: serial, data_produkcji = NOW(), mac, lang,
  // realization, subtype, version. False on any error (also when not connected).
  bool Register(const TUnitRecord& unit);

  const std::string& LastError() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

}  // namespace trivane
