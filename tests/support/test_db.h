#pragma once

// The throwaway production database of scripts/test_db.sh, when its variables are set, and the
// tests' own raw connection to prepare and inspect its table behind the code under test.

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "factory/production_db.h"

namespace trivane::testing {

inline constexpr char kNoTestDb[] =
    "TRIVANE_TEST_DB_HOST/PORT/PASSWORD are not set: start a database with scripts/test_db.sh "
    "start DIR and source DIR/env";

inline std::optional<TDbSettings> TestDbSettings() {
  const char* host = std::getenv("TRIVANE_TEST_DB_HOST");
  const char* port = std::getenv("TRIVANE_TEST_DB_PORT");
  const char* password = std::getenv("TRIVANE_TEST_DB_PASSWORD");
  if (!host || !port || !password) return std::nullopt;
  TDbSettings settings;
  settings.Host = host;
  settings.Port = static_cast<unsigned>(std::strtoul(port, nullptr, 10));
  settings.Password = password;
  settings.ConnectTimeoutSeconds = 1;
  return settings;
}

// Under CI (CI=true) and under the test command (TRIVANE_TEST_COMMAND=1) every database test must
// run: a database that is missing there is a broken setup, not a reason to skip.
inline bool TestDbRequired() {
  const auto set = [](const char* name, const char* value) {
    const char* text = std::getenv(name);
    return text != nullptr && std::strcmp(text, value) == 0;
  };
  return set("CI", "true") || set("TRIVANE_TEST_COMMAND", "1");
}

// The database settings for a test that needs them. When none are set the caller skips with
// kNoTestDb, which prints why; where the database is required, the missing settings are also a
// failure, so the skip does not pass.
inline std::optional<TDbSettings> RequiredTestDb() {
  std::optional<TDbSettings> settings = TestDbSettings();
  if (!settings && TestDbRequired()) {
    ADD_FAILURE() << kNoTestDb << " (required under CI=true and TRIVANE_TEST_COMMAND=1)";
  }
  return settings;
}

// The test's own connection to the table behind the code under test.
class RawDb {
 public:
  bool Open(const TDbSettings& s) {
    mysql_.reset(mysql_init(nullptr));
    if (!mysql_) return false;
    mysql_options(mysql_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    return mysql_real_connect(mysql_.get(), s.Host.c_str(), s.User.c_str(), s.Password.c_str(),
                              s.Database.c_str(), s.Port, nullptr, 0) != nullptr;
  }
  std::string Error() { return mysql_ ? mysql_error(mysql_.get()) : "no connection"; }
  bool Execute(const std::string& sql) {
    return mysql_real_query(mysql_.get(), sql.data(), sql.size()) == 0;
  }
  // Every row of a query, each field as text.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    if (!Execute(sql)) return rows;
    MYSQL_RES* result = mysql_store_result(mysql_.get());
    if (!result) return rows;
    const unsigned fields = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      const unsigned long* lengths = mysql_fetch_lengths(result);
      auto& out = rows.emplace_back();
      for (unsigned i = 0; i < fields; ++i)
        out.push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
    }
    mysql_free_result(result);
    return rows;
  }
  // A unit recorded at `when`, an SQL expression (a quoted date and time, or NOW() - ...).
  // Its MAC address is made from the serial, as the table takes each address once.
  bool InsertAt(const std::string& serial, const std::string& when) {
    return Execute("INSERT INTO trivane VALUES ('" + serial + "', " + when + ", 'SIM-" + serial +
                   "', 'PL', 'KVAC', 'M1Q', 'V4.1.2d')");
  }
  // A unit recorded a day ago: older than any the code under test records.
  bool InsertSerial(const std::string& serial) {
    return InsertAt(serial, "NOW() - INTERVAL 1 DAY");
  }

 private:
  struct Close {
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
  };
  std::unique_ptr<MYSQL, Close> mysql_;
};

}  // namespace trivane::testing
