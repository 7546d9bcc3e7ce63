#include "sql.h"

namespace vorlix::devserver {

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr) !=
      SQLITE_OK) {
    throw SqlError(std::string("prepare: ") + sqlite3_errmsg(db));
  }
}

Statement::~Statement() { sqlite3_finalize(_stmt); }

static void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) throw SqlError(std::string("bind: ") + sqlite3_errmsg(db));
}

Statement& Statement::bind(int index, std::string_view text) {
  check(_db, sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(int index, int64_t number) {
  check(_db, sqlite3_bind_int64(_stmt, index, number));
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  check(_db, sqlite3_bind_null(_stmt, index));
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

bool Statement::step() {
  int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, such as SQLITE_BUSY after the busy timeout or a constraint failure, throws.
  throw SqlError(std::string("step: ") + sqlite3_errmsg(_db));
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  auto* data = sqlite3_column_text(_stmt, column);
  // A NULL column reads as an empty text; optText keeps the difference.
  if (!data) return {};
  return {reinterpret_cast<const char*>(data),
          static_cast<size_t>(sqlite3_column_bytes(_stmt, column))};
}

std::optional<std::string> Statement::optText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(_stmt, column); }

bool Statement::isNull(int column) const {
  return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

SqlDatabase::SqlDatabase(const std::filesystem::path& file) {
  if (sqlite3_open(file.c_str(), &_db) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; its message is taken before the
    // handle is closed.
    std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
    sqlite3_close(_db);
    throw SqlError("open: " + message);
  }
  // Foreign keys are enforced only when set on each connection; the busy timeout lets a locked
  // database wait up to 2000 ms before failing.
  exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
      "PRAGMA busy_timeout=2000;");
}

SqlDatabase::~SqlDatabase() { sqlite3_close(_db); }

void SqlDatabase::exec(std::string_view sql) {
  char* error = nullptr;
  std::string text(sql);
  if (sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqlError("exec: " + message);
  }
}

// IMMEDIATE takes the write lock at the start, so two transactions cannot both read and then fail
// when upgrading to write.
Transaction::Transaction(SqlDatabase& db) : _db(db) { _db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (_done) return;
  // Errors are swallowed because a destructor may run while another exception is unwinding.
  try {
    _db.exec("ROLLBACK");
  } catch (...) {
  }
}

void Transaction::commit() {
  _done = true;
  _db.exec("COMMIT");
}

}  // namespace vorlix::devserver
