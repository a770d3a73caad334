// Fuzzed search texts: whatever a user types, its full-text query is accepted by SQLite's FTS3
// parser (an in-memory index of the repository's shape), holds nothing outside its quoted
// strings but the blanks between them, and preparing it again changes nothing.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "repository/DataRepositorySQLite.h"

using namespace halyard;

namespace {

// An index of a few rows, made once; none of the fuzzed texts writes to it.
sqlite3* Index() {
  static sqlite3* database = [] {
    sqlite3* made = nullptr;
    if (sqlite3_open(":memory:", &made) != SQLITE_OK) __builtin_trap();
    const char* schema =
        "CREATE VIRTUAL TABLE s USING FTS3(id, Content, Tokenize simple);"
        "INSERT INTO s VALUES(1, 'RDT|1||x-ray chest|PATH');"
        "INSERT INTO s VALUES(2, 'RDT|2||near or and not|CLINICAL');"
        "INSERT INTO s VALUES(3, 'RDT|3||caf\xC3\xA9 heart failure|RADIOL');";
    if (sqlite3_exec(made, schema, nullptr, nullptr, nullptr) != SQLITE_OK) __builtin_trap();
    return made;
  }();
  return database;
}

void Match(const std::string& query) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Index(), "SELECT id FROM s WHERE Content MATCH ?", -1, &statement,
                         nullptr) != SQLITE_OK)
    __builtin_trap();
  sqlite3_bind_text(statement, 1, query.data(), static_cast<int>(query.size()), SQLITE_STATIC);
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) __builtin_trap();  // a malformed MATCH expression
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string query = DataRepositoryFullTextQuery(text);
  // Outside its quoted strings a query holds only the blanks between them.
  bool quoted = false;
  for (char c : query) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && c != ' ')
      __builtin_trap();
  }
  if (quoted) __builtin_trap();
  if (DataRepositoryFullTextQuery(query) != query) __builtin_trap();
  if (!query.empty()) Match(query);
  return 0;
}
