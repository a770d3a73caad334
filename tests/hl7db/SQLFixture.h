// Test support of the SQL layer: a test framework (configuration fixture) whose log keeps every
// line with its level, and a scratch SQLite database.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "config/ConfigFixture.h"
#include "core/ebLogBase.h"
#include "hl7db/ebSQLQueryBase.h"
#include "store/SQLiteDB.h"

namespace halyard {

class TLevelLinesLog : public TebConsoleLog {
 public:
  TLevelLinesLog() : TebConsoleLog(6) {}
  struct TLine {
    int Level;
    std::string Text;
  };
  std::vector<TLine> Lines() {
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
  }
  std::vector<TLine> LinesWith(const std::string& part) {
    std::vector<TLine> found;
    for (const TLine& line : Lines())
      if (line.Text.find(part) != std::string::npos) found.push_back(line);
    return found;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.clear();
  }

 protected:
  void WriteLine(int level, const std::string& line) override {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back({level, line});
  }

 private:
  std::mutex FLock;
  std::vector<TLine> FLines;
};

// The first column of every row of `sql`, NULL as "<null>".
std::vector<std::string> QueryColumn(TSQLiteDatabase& db, const std::string& sql);

class SQLTest : public ConfigTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  TRef<TLevelLinesLog> FLog;
  TSQLiteDatabase FDb;
};

}  // namespace halyard
