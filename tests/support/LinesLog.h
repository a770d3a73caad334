// A log that keeps what it is sent instead of writing it, for tests that check what code logs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/ebLogBase.h"

namespace halyard {

// One plain SendString or SendException call the log received.
struct TLoggedCall {
  int Level = 0;
  std::string Message;
  std::string Value;
};

// Keeps, from any thread, every line the console sink would write (subject to the log level) and
// every plain SendString and SendException call (whatever the level; an exception as level
// llError, the location and "<class>: <message>"). Writes nothing.
class TLinesLog : public TebConsoleLog {
 public:
  explicit TLinesLog(int logLevel = llDetails) : TebConsoleLog(logLevel) {}

  using TebConsoleLog::SendException;
  using TebConsoleLog::SendString;
  void SendString(int level, const std::string& msg, const std::string& value) override;
  void SendException(const Exception& e, const std::string& location,
                     bool includeBackTrace) override;

  std::vector<std::string> Lines() const;
  // Lines that contain `part`.
  std::vector<std::string> LinesWith(const std::string& part) const;
  std::vector<TLoggedCall> Calls() const;
  // The calls at `level` whose message contains `part`.
  std::vector<TLoggedCall> CallsWith(int level, const std::string& part) const;
  // Forgets the lines and calls kept so far.
  void Clear();

 protected:
  void WriteLine(int level, const std::string& line) override;

 private:
  mutable std::mutex FLock;
  std::vector<std::string> FLines;
  std::vector<TLoggedCall> FCalls;
};

}  // namespace halyard
