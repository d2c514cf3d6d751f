#include <windows.h>
// The ODBC declarations need the basic Windows types first.
#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdlib>
#include <string>

#include "factory/production_db.h"
#include "link/utf16.h"

namespace trivane {
namespace {

// A server that accepted the connection but stops answering must not hold the window longer
// than this per read or write.
constexpr unsigned kReadWriteTimeoutSeconds = 5;

// The driver the factory PC's MariaDB ODBC installer registers; TRIVANE_ODBC_DRIVER names
// another (a newer driver, or "MariaDB Unicode" of unixODBC under Wine).
constexpr char16_t kDefaultDriver[] = u"MariaDB ODBC 3.1 Driver";

constexpr char16_t kLastSerialQuery[] =
    // The serial breaks ties between units recorded in the same second, so two benches never
    // continue from different rows; on the same day the larger serial holds the larger number.
    u"SELECT serial FROM trivane ORDER BY data_produkcji DESC, serial DESC LIMIT 1";

constexpr char16_t kRegisterStatement[] =
    u"INSERT INTO trivane (serial, data_produkcji, mac, lang, realization, subtype, version) "
    u"VALUES (?, NOW(), ?, ?, ?, ?, ?)";

// A text too long for its column must fail the record instead of being cut short on a server
// whose own mode is lax; the record is what the next serial number is derived from.
constexpr char16_t kStrictSession[] =
    u"SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')";

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide texts are UTF-16 on Windows");

SQLWCHAR* Wide(const char16_t* text) {
  return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text));
}

bool Ok(SQLRETURN r) {
  return SQL_SUCCEEDED(r);
}

// A value of the connection string in braces, so that ";" and "=" in a password stay in it.
std::u16string Braced(const std::string& utf8) {
  std::u16string out = u"{";
  for (const char16_t c : Utf8ToUtf16(utf8)) {
    out += c;
    if (c == u'}') out += u'}';
  }
  return out + u"}";
}

std::u16string DriverName() {
  if (const char* set = std::getenv("TRIVANE_ODBC_DRIVER"); set != nullptr && *set != '\0') {
    return Utf8ToUtf16(set);
  }
  return kDefaultDriver;
}

// The first diagnostic record of a handle, for the logs.
std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  std::array<SQLWCHAR, 6> state{};
  std::array<SQLWCHAR, 512> message{};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!Ok(SQLGetDiagRecW(type, handle, 1, state.data(), &native, message.data(),
                         static_cast<SQLSMALLINT>(message.size()), &length))) {
    return "no diagnostic";
  }
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
  return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(message.data()), count));
}

struct THandle {
  SQLSMALLINT Type = 0;
  SQLHANDLE Handle = SQL_NULL_HANDLE;
  THandle() = default;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (Handle != SQL_NULL_HANDLE) SQLFreeHandle(Type, Handle);
  }
  bool Allocate(SQLSMALLINT type, SQLHANDLE parent) {
    Type = type;
    return Ok(SQLAllocHandle(type, parent, &Handle));
  }
};

}  // namespace

struct TProductionDb::TImpl {
  THandle Environment;
  THandle Connection;
  bool Connected = false;
  std::string Error;

  void Fail(const char* what, const std::string& detail) {
    Error = what;
    Error += ": ";
    Error += detail;
  }
  void FailConnection(const char* what) {
    Fail(what, Diagnostic(SQL_HANDLE_DBC, Connection.Handle));
  }

  void Connect(const TDbSettings& settings);
  // A statement of this connection; its handle is freed with the returned object.
  bool Statement(THandle& statement, const char* what) {
    if (statement.Allocate(SQL_HANDLE_STMT, Connection.Handle)) return true;
    FailConnection(what);
    return false;
  }
};

void TProductionDb::TImpl::Connect(const TDbSettings& settings) {
  if (settings.Host.empty()) {
    Error = "connect: no database server given";
    return;
  }
  if (!Environment.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE) ||
      !Ok(SQLSetEnvAttr(Environment.Handle, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !Connection.Allocate(SQL_HANDLE_DBC, Environment.Handle)) {
    Error = "connect: no ODBC environment";
    return;
  }
  const auto loginSeconds = static_cast<SQLULEN>(settings.ConnectTimeoutSeconds);
  SQLSetConnectAttrW(Connection.Handle, SQL_ATTR_LOGIN_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(loginSeconds), 0);
  // The driver's own options carry the same limits to its socket: the connect time-out, and the
  // read and write limit of an answering server. utf8mb4 on the wire as with Connector/C.
  const std::u16string connection =
      u"DRIVER={" + DriverName() + u"};SERVER=" + Braced(settings.Host) + u";PORT=" +
      Utf8ToUtf16(std::to_string(settings.Port)) + u";DATABASE=" + Braced(settings.Database) +
      u";UID=" + Braced(settings.User) + u";PWD=" + Braced(settings.Password) +
      u";CHARSET=utf8mb4;CONN_TIMEOUT=" +
      Utf8ToUtf16(std::to_string(settings.ConnectTimeoutSeconds)) + u";READ_TIMEOUT=" +
      Utf8ToUtf16(std::to_string(kReadWriteTimeoutSeconds)) + u";WRITE_TIMEOUT=" +
      Utf8ToUtf16(std::to_string(kReadWriteTimeoutSeconds)) + u";";
  SQLSMALLINT outLength = 0;
  if (!Ok(SQLDriverConnectW(Connection.Handle, nullptr, Wide(connection.c_str()), SQL_NTS, nullptr,
                            0, &outLength, SQL_DRIVER_NOPROMPT))) {
    FailConnection("connect");
    return;
  }
  THandle statement;
  if (!Statement(statement, "session mode")) return;
  if (!Ok(SQLExecDirectW(statement.Handle, Wide(kStrictSession), SQL_NTS))) {
    Fail("session mode", Diagnostic(SQL_HANDLE_STMT, statement.Handle));
    return;
  }
  Connected = true;
}

TProductionDb::TProductionDb(const TDbSettings& settings) : Impl(std::make_unique<TImpl>()) {
  Impl->Connect(settings);
}

TProductionDb::~TProductionDb() {
  if (Impl->Connected) SQLDisconnect(Impl->Connection.Handle);
}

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
  THandle statement;
  if (!Impl->Statement(statement, "last serial")) return TLastSerial::Failed;
  auto failStatement = [&](const char* what) {
    Impl->Fail(what, Diagnostic(SQL_HANDLE_STMT, statement.Handle));
    return TLastSerial::Failed;
  };
  if (!Ok(SQLExecDirectW(statement.Handle, Wide(kLastSerialQuery), SQL_NTS))) {
    return failStatement("last serial");
  }
  const SQLRETURN fetched = SQLFetch(statement.Handle);
  if (fetched == SQL_NO_DATA) return TLastSerial::NoUnit;
  if (!Ok(fetched)) return failStatement("last serial row");
  // Read in pieces: the column's length is the server's business.
  std::u16string text;
  std::array<char16_t, 256> piece{};
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN r =
        SQLGetData(statement.Handle, 1, SQL_C_WCHAR, piece.data(), sizeof piece, &indicator);
    if (r == SQL_NO_DATA) break;
    if (!Ok(r)) return failStatement("last serial result");
    // A NULL serial reads as empty: it is not a number, which the caller already handles.
    if (indicator == SQL_NULL_DATA) break;
    const std::size_t room = piece.size() - 1;  // the driver ends each piece with a NUL
    const std::size_t count =
        indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / 2 > room
            ? room
            : static_cast<std::size_t>(indicator) / 2;
    text.append(piece.data(), count);
    if (r == SQL_SUCCESS) break;
  }
  serial = std::move(text);
  return TLastSerial::Found;
}

bool TProductionDb::Register(const TUnitRecord& unit) {
  if (!Impl->Connected) {
    if (Impl->Error.empty()) Impl->Error = "not connected";
    return false;
  }
  THandle statement;
  if (!Impl->Statement(statement, "register")) return false;
  auto failStatement = [&](const char* what) {
    Impl->Fail(what, Diagnostic(SQL_HANDLE_STMT, statement.Handle));
    return false;
  };
  if (!Ok(SQLPrepareW(statement.Handle, Wide(kRegisterStatement), SQL_NTS))) {
    return failStatement("register prepare");
  }
  SQLSMALLINT parameters = 0;
  if (Ok(SQLNumParams(statement.Handle, &parameters)) && parameters != 6) {
    Impl->Error = "register prepare: unexpected parameter count";
    return false;
  }
  // Values travel as bound parameters, so whatever a text holds is stored as it is.
  const std::array<const std::u16string*, 6> texts = {
      &unit.Serial, &unit.Mac, &unit.Lang, &unit.Realization, &unit.Subtype, &unit.Version};
  std::array<SQLLEN, 6> lengths{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::u16string& text = *texts[i];
    lengths[i] = static_cast<SQLLEN>(text.size() * sizeof(char16_t));
    // The column size must be at least 1 even for an empty text.
    const SQLULEN columnSize = std::max<SQLULEN>(1, text.size());
    if (!Ok(SQLBindParameter(statement.Handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             SQL_C_WCHAR, SQL_WVARCHAR, columnSize, 0,
                             const_cast<char16_t*>(text.data()), lengths[i], &lengths[i]))) {
      return failStatement("register bind");
    }
  }
  if (!Ok(SQLExecute(statement.Handle))) return failStatement("register");
  SQLLEN rows = 0;
  if (!Ok(SQLRowCount(statement.Handle, &rows)) || rows != 1) {
    Impl->Error = "register: the row was not stored";
    return false;
  }
  return true;
}

}  // namespace trivane
