#pragma once
// A thin wrapper around SQLite: prepared statements with bound parameters
// only. Failures throw SqlError; the endpoint turns them into a 500 answer.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlix::devserver {

class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) {
    return bind(index, std::string_view(text));
  }
  Statement& bind(int index, int64_t number);
  Statement& bind(int index, int number) { return bind(index, static_cast<int64_t>(number)); }
  Statement& bind(int index, bool flag) { return bind(index, static_cast<int64_t>(flag ? 1 : 0)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, const std::optional<std::string>& text);

  // True while a row is available.
  bool step();
  // Runs the statement to its end.
  void run();

  [[nodiscard]] std::string text(int column) const;
  [[nodiscard]] std::optional<std::string> optText(int column) const;
  [[nodiscard]] int64_t integer(int column) const;
  [[nodiscard]] bool isNull(int column) const;

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

class SqlDatabase {
 public:
  explicit SqlDatabase(const std::filesystem::path& file);
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  // Runs statements without parameters (schema, pragmas, transactions).
  void exec(std::string_view sql);
  [[nodiscard]] Statement prepare(std::string_view sql) { return Statement(_db, sql); }
  [[nodiscard]] int64_t changes() const { return sqlite3_changes64(_db); }

 private:
  sqlite3* _db = nullptr;
};

// Rolls back at the end of the scope unless commit() ran.
class Transaction {
 public:
  explicit Transaction(SqlDatabase& db);
  ~Transaction();
  void commit();

 private:
  SqlDatabase& _db;
  bool _done = false;
};

}  // namespace vorlix::devserver
