#include "factory/production_db.h"

#include "support/test_db.h"

#include <arpa/inet.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trivane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kTestConnectTimeoutSeconds = 1;
// Slack on top of the connect time-out for a busy machine.
constexpr long kTimeoutSlackMs = 1500;

long ElapsedMs(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A loopback TCP socket bound to a kernel-chosen port; listening or not.
class TLoopbackSocket {
 public:
  explicit TLoopbackSocket(bool listen) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (listen && ::listen(fd_, 4) != 0)) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~TLoopbackSocket() {
    if (fd_ >= 0) close(fd_);
  }
  TLoopbackSocket(const TLoopbackSocket&) = delete;
  TLoopbackSocket& operator=(const TLoopbackSocket&) = delete;
  unsigned Port() const { return port_; }

 private:
  int fd_ = -1;
  unsigned port_ = 0;
};

using testing::RawDb;

TUnitRecord Unit(std::u16string serial) {
  return {std::move(serial), u"02-4F-7C-00-00-7C", u"PL", u"KVAC", u"M1Q", u"V4.1.2d"};
}

class ProductionDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<TDbSettings> settings = testing::RequiredTestDb();
    if (!settings) GTEST_SKIP() << testing::kNoTestDb;
    settings_ = *settings;
    ASSERT_TRUE(raw_.Open(settings_)) << "test database unreachable: " << raw_.Error();
    ASSERT_TRUE(raw_.Execute("TRUNCATE TABLE trivane")) << raw_.Error();
  }

  TDbSettings settings_;
  RawDb raw_;
};

TEST_F(ProductionDbTest, EmptyTableHasNoUnit) {
  TProductionDb db(settings_);
  ASSERT_TRUE(db.Connected()) << db.LastError();
  std::u16string serial = u"unchanged";
  EXPECT_EQ(db.LastSerial(serial), TProductionDb::TLastSerial::NoUnit);
  EXPECT_EQ(serial, u"unchanged");
}

TEST_F(ProductionDbTest, RegisterStoresEveryColumnWithTheServerTime) {
  {
    TProductionDb db(settings_);
    ASSERT_TRUE(db.Connected()) << db.LastError();
    ASSERT_TRUE(db.Register(Unit(u"N0123WIX"))) << db.LastError();
  }
  const auto rows = raw_.Rows(
      "SELECT serial, mac, lang, realization, subtype, version, "
      "ABS(TIMESTAMPDIFF(SECOND, data_produkcji, NOW())) < 60 FROM trivane");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"N0123WIX", "02-4F-7C-00-00-7C", "PL", "KVAC", "M1Q",
                                               "V4.1.2d", "1"}));
}

// The newest production date wins, whatever the serials' order; a unit recorded in the same
// second as another continues from the larger serial.
TEST_F(ProductionDbTest, LastSerialIsTheNewestUnit) {
  ASSERT_TRUE(raw_.InsertAt("Z9999GVX", "'2017-09-18 10:00:00'")) << raw_.Error();
  TProductionDb db(settings_);
  ASSERT_TRUE(db.Register(Unit(u"A0001SLX"))) << db.LastError();
  std::u16string serial;
  ASSERT_EQ(db.LastSerial(serial), TProductionDb::TLastSerial::Found) << db.LastError();
  EXPECT_EQ(serial, u"A0001SLX");

  ASSERT_TRUE(raw_.InsertAt("Q0007SLX", "'2030-01-01 00:00:00'")) << raw_.Error();
  ASSERT_TRUE(raw_.InsertAt("Q0008SLX", "'2030-01-01 00:00:00'")) << raw_.Error();
  ASSERT_TRUE(raw_.InsertAt("Q0006SLX", "'2030-01-01 00:00:00'")) << raw_.Error();
  ASSERT_EQ(db.LastSerial(serial), TProductionDb::TLastSerial::Found) << db.LastError();
  EXPECT_EQ(serial, u"Q0008SLX");
}

// Two benches that prepared the same number: a second record of a serial number, or of a MAC
// address, fails and the table keeps the first.
TEST_F(ProductionDbTest, SecondRecordOfASerialOrAMacFails) {
  TProductionDb db(settings_);
  ASSERT_TRUE(db.Register(Unit(u"N0123WIX"))) << db.LastError();
  TUnitRecord sameSerial = Unit(u"N0123WIX");
  sameSerial.Mac = u"02-4F-7C-00-00-7D";
  const TUnitRecord sameMac = Unit(u"N0124WIX");
  for (const TUnitRecord& unit : {sameSerial, sameMac}) {
    EXPECT_FALSE(db.Register(unit));
    EXPECT_NE(db.LastError().find("Duplicate"), std::string::npos) << db.LastError();
  }
  EXPECT_EQ(raw_.Rows("SELECT serial, mac FROM trivane"),
            (std::vector<std::vector<std::string>>{{"N0123WIX", "02-4F-7C-00-00-7C"}}));
}

// Texts reach the table exactly as given: quotes, backslashes and SQL never change the
// statement, and letters beyond ASCII come back as they went in.
class ProductionDbTextTest : public ProductionDbTest,
                             public ::testing::WithParamInterface<std::u16string> {};

TEST_P(ProductionDbTextTest, SerialIsStoredLiterally) {
  const std::u16string& serial = GetParam();
  TProductionDb db(settings_);
  ASSERT_TRUE(db.Connected()) << db.LastError();
  ASSERT_TRUE(db.Register(Unit(serial))) << db.LastError();
  std::u16string stored;
  ASSERT_EQ(db.LastSerial(stored), TProductionDb::TLastSerial::Found) << db.LastError();
  EXPECT_EQ(stored, serial);
  const auto rows = raw_.Rows("SELECT COUNT(*), MIN(lang) FROM trivane");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "PL"}));
}

INSTANTIATE_TEST_SUITE_P(Texts, ProductionDbTextTest,
                         ::testing::Values(u"N01'3WIX", u"N0\\'3WIX", u"x','',''", u"');--",
                                           u"N0\"23WIX", u"Żółć ŁĘ", u""));

// On a server that would cut an overlong text short, the record fails instead: a cut serial
// would be a different unit.
TEST_F(ProductionDbTest, OverlongSerialIsRefusedNotCut) {
  TProductionDb db(settings_);
  ASSERT_TRUE(db.Connected()) << db.LastError();
  EXPECT_FALSE(db.Register(Unit(u"N10000SLX")));
  EXPECT_FALSE(db.LastError().empty());
  EXPECT_TRUE(raw_.Rows("SELECT serial FROM trivane").empty());
  // The connection stays usable after a refused record.
  ASSERT_TRUE(db.Register(Unit(u"N9999SLX"))) << db.LastError();
}

TEST_F(ProductionDbTest, MissingTableFailsEveryCall) {
  TDbSettings settings = settings_;
  settings.Database = "mysql";
  TProductionDb db(settings);
  ASSERT_TRUE(db.Connected()) << db.LastError();
  std::u16string serial = u"unchanged";
  EXPECT_EQ(db.LastSerial(serial), TProductionDb::TLastSerial::Failed);
  EXPECT_NE(db.LastError().find("trivane"), std::string::npos) << db.LastError();
  EXPECT_FALSE(db.Register(Unit(u"N0123WIX")));
  EXPECT_EQ(serial, u"unchanged");
}

void ExpectNothingWorks(TProductionDb& db) {
  EXPECT_FALSE(db.Connected());
  EXPECT_FALSE(db.LastError().empty());
  std::u16string serial = u"unchanged";
  EXPECT_EQ(db.LastSerial(serial), TProductionDb::TLastSerial::Failed);
  EXPECT_EQ(serial, u"unchanged");
  EXPECT_FALSE(db.Register(Unit(u"N0123WIX")));
  EXPECT_FALSE(db.LastError().empty());
}

TEST_F(ProductionDbTest, WrongPasswordIsNotConnected) {
  TDbSettings settings = settings_;
  settings.Password += "x";
  TProductionDb db(settings);
  ExpectNothingWorks(db);
  EXPECT_TRUE(raw_.Rows("SELECT serial FROM trivane").empty());
}

// Sets environment variables for one test and puts back what they held.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // A null value removes the variable.
  void Set(const std::string& name, const char* value) {
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Without the database's settings a test skips where a person runs it, and fails under CI and
// under the test command, where a skip would pass unnoticed.
TEST(TestDbRequirementTest, MissingDatabaseFailsOnlyWhereItIsRequired) {
  struct Case {
    const char* Ci;
    const char* TestCommand;
    bool Fails;
  };
  const Case cases[] = {
      {nullptr, nullptr, false}, {"true", nullptr, true}, {"false", nullptr, false},
      {nullptr, "1", true},      {nullptr, "0", false},   {"true", "1", true},
  };
  ScopedEnvironment environment;
  environment.Set("TRIVANE_TEST_DB_HOST", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CI=") + (c.Ci ? c.Ci : "(unset)") +
                 " TRIVANE_TEST_COMMAND=" + (c.TestCommand ? c.TestCommand : "(unset)"));
    environment.Set("CI", c.Ci);
    environment.Set("TRIVANE_TEST_COMMAND", c.TestCommand);
    if (c.Fails) {
      EXPECT_NONFATAL_FAILURE((void)testing::RequiredTestDb(), "TRIVANE_TEST_DB_HOST");
    } else {
      EXPECT_FALSE(testing::RequiredTestDb());
    }
  }
}

// Servers that cannot be reached need no test database: a closed port refuses at once, and a
// port that accepts but never answers must give up within the connect time-out.
TEST(ProductionDbUnreachableTest, ClosedPortFailsAtOnce) {
  TDbSettings settings;
  settings.Host = "127.0.0.1";
  settings.ConnectTimeoutSeconds = kTestConnectTimeoutSeconds;
  {
    TLoopbackSocket bound(false);
    ASSERT_NE(bound.Port(), 0u);
    settings.Port = bound.Port();  // bound but not listening: connections are refused
    const Clock::time_point start = Clock::now();
    TProductionDb db(settings);
    EXPECT_LT(ElapsedMs(start), 1000L * kTestConnectTimeoutSeconds + kTimeoutSlackMs);
    ExpectNothingWorks(db);
  }
}

TEST(ProductionDbUnreachableTest, SilentServerTimesOut) {
  TLoopbackSocket silent(true);
  ASSERT_NE(silent.Port(), 0u);
  TDbSettings settings;
  settings.Host = "127.0.0.1";
  settings.Port = silent.Port();
  settings.ConnectTimeoutSeconds = kTestConnectTimeoutSeconds;
  const Clock::time_point start = Clock::now();
  TProductionDb db(settings);
  EXPECT_LT(ElapsedMs(start), 1000L * kTestConnectTimeoutSeconds + kTimeoutSlackMs);
  ExpectNothingWorks(db);
}

TEST(ProductionDbUnreachableTest, EmptyServerFieldIsNotConnected) {
  TProductionDb db(TDbSettings{});
  ExpectNothingWorks(db);
}

}  // namespace
}  // namespace trivane
