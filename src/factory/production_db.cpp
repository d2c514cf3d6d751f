#include "factory/production_db.h"

#include <mysql.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "link/utf16.h"

namespace trivane {
namespace {

// A server that accepted the connection but stops answering must not hold the window longer
// than this per read or write.
constexpr unsigned kReadWriteTimeoutSeconds = 5;

constexpr char kLastSerialQuery[] =
    // The serial breaks ties between units recorded in the same second, so two benches never
    // continue from different rows; on the same day the larger serial holds the larger number.
    "SELECT serial FROM trivane ORDER BY data_produkcji DESC, serial DESC LIMIT 1";

constexpr char kRegisterStatement[] =
    "INSERT INTO trivane (serial, data_produkcji, mac, lang, realization, subtype, version) "
    "VALUES (?, NOW(), ?, ?, ?, ?, ?)";

// A text too long for its column must fail the record instead of being cut short on a server
// whose own mode is lax; the record is what the next serial number is derived from.
constexpr char kStrictSession[] =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')";

// The connector's global state is set up once; mysql_init would otherwise do it on first use
// without a lock, which races when two threads open their first connections together.
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

struct TConnectionClose {
  void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
struct TResultFree {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
struct TStatementClose {
  void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};

}  // namespace

struct TProductionDb::TImpl {
  std::unique_ptr<MYSQL, TConnectionClose> Mysql;
  bool Connected = false;
  std::string Error;

  void Fail(const char* what, const char* detail) {
    Error = what;
    Error += ": ";
    Error += detail;
  }
  void FailConnection(const char* what) { Fail(what, mysql_error(Mysql.get())); }

  void Connect(const TDbSettings& settings);
};

void TProductionDb::TImpl::Connect(const TDbSettings& settings) {
  if (settings.Host.empty()) {
    Error = "connect: no database server given";
    return;
  }
  InitLibraryOnce();
  Mysql.reset(mysql_init(nullptr));
  if (!Mysql) {
    Error = "connect: out of memory";
    return;
  }
  MYSQL* mysql = Mysql.get();
  const unsigned connectTimeoutSeconds = settings.ConnectTimeoutSeconds;
  const unsigned readWriteTimeoutSeconds = kReadWriteTimeoutSeconds;
  // The settings name a host and a port, so the port is honoured even for "localhost", which
  // the connector would otherwise take as its local socket.
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeoutSeconds);
  mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &readWriteTimeoutSeconds);
  mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &readWriteTimeoutSeconds);
  mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(mysql, settings.Host.c_str(), settings.User.c_str(),
                          settings.Password.c_str(), settings.Database.c_str(), settings.Port,
                          nullptr, 0)) {
    FailConnection("connect");
    Mysql.reset();
    return;
  }
  if (mysql_real_query(mysql, kStrictSession, sizeof kStrictSession - 1) != 0) {
    FailConnection("session mode");
    Mysql.reset();
    return;
  }
  Connected = true;
}

TProductionDb::TProductionDb(const TDbSettings& settings) : Impl(std::make_unique<TImpl>()) {
  Impl->Connect(settings);
}

TProductionDb::~TProductionDb() = default;

bool TProductionDb::Connected() const {
  return Impl->Connected;
}

const std::string& TProductionDb::LastError() const {
  return Impl->Error;
}

TProductionDb::TLastSerial TProductionDb::LastSerial(std::u16string& serial) {
  if (!Impl->Connected) {
    if (Impl->Error.empty()) Impl->Error = "not connected";
    return TLastSerial::Failed;
  }
  MYSQL* mysql = Impl->Mysql.get();
  if (mysql_real_query(mysql, kLastSerialQuery, sizeof kLastSerialQuery - 1) != 0) {
    Impl->FailConnection("last serial");
    return TLastSerial::Failed;
  }
  std::unique_ptr<MYSQL_RES, TResultFree> result(mysql_store_result(mysql));
  if (!result) {
    Impl->FailConnection("last serial result");
    return TLastSerial::Failed;
  }
  MYSQL_ROW row = mysql_fetch_row(result.get());
  if (!row) {
    if (mysql_errno(mysql) != 0) {
      Impl->FailConnection("last serial row");
      return TLastSerial::Failed;
    }
    return TLastSerial::NoUnit;
  }
  const unsigned long* lengths = mysql_fetch_lengths(result.get());
  if (mysql_num_fields(result.get()) != 1 || !lengths) {
    Impl->Error = "last serial: unexpected result shape";
    return TLastSerial::Failed;
  }
  // A NULL serial reads as empty: it is not a number, which the caller already handles.
  serial = row[0] ? Utf8ToUtf16(std::string_view(row[0], lengths[0])) : std::u16string();
  return TLastSerial::Found;
}

bool TProductionDb::Register(const TUnitRecord& unit) {
  if (!Impl->Connected) {
    if (Impl->Error.empty()) Impl->Error = "not connected";
    return false;
  }
  std::unique_ptr<MYSQL_STMT, TStatementClose> statement(mysql_stmt_init(Impl->Mysql.get()));
  if (!statement) {
    Impl->FailConnection("register");
    return false;
  }
  auto failStatement = [&](const char* what) {
    Impl->Fail(what, mysql_stmt_error(statement.get()));
    return false;
  };
  if (mysql_stmt_prepare(statement.get(), kRegisterStatement, sizeof kRegisterStatement - 1)) {
    return failStatement("register prepare");
  }
  // Values travel as bound parameters, so whatever a text holds is stored as it is.
  std::array<std::string, 6> texts = {Utf16ToUtf8(unit.Serial),  Utf16ToUtf8(unit.Mac),
                                      Utf16ToUtf8(unit.Lang),    Utf16ToUtf8(unit.Realization),
                                      Utf16ToUtf8(unit.Subtype), Utf16ToUtf8(unit.Version)};
  std::array<unsigned long, 6> lengths{};
  std::array<MYSQL_BIND, 6> binds{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    lengths[i] = texts[i].size();
    binds[i].buffer_type = MYSQL_TYPE_STRING;
    binds[i].buffer = texts[i].data();
    binds[i].buffer_length = lengths[i];
    binds[i].length = &lengths[i];
  }
  if (mysql_stmt_param_count(statement.get()) != binds.size()) {
    Impl->Error = "register prepare: unexpected parameter count";
    return false;
  }
  if (mysql_stmt_bind_param(statement.get(), binds.data())) {
    return failStatement("register bind");
  }
  if (mysql_stmt_execute(statement.get())) return failStatement("register");
  if (mysql_stmt_affected_rows(statement.get()) != 1) {
    Impl->Error = "register: the row was not stored";
    return false;
  }
  return true;
}

}  // namespace trivane
