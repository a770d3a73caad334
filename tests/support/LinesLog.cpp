// A log that keeps what it is sent.
#include "support/LinesLog.h"

#include "core/Exception.h"

namespace halyard {

// Keeps two records under one mutex: calls as they arrive, before the base class handles them, and
// lines as they reach WriteLine. The guard's block ends before the base call because that call can
// lead to WriteLine, which takes the same non-recursive mutex and would deadlock.
void TLinesLog::SendString(int level, const std::string& msg, const std::string& value) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back({level, msg, value});
  }
  TebConsoleLog::SendString(level, msg, value);
}

void TLinesLog::SendException(const Exception& e, const std::string& location,
                              bool includeBackTrace) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back({llError, location, e.ClassName() + ": " + e.Message()});
  }
  TebConsoleLog::SendException(e, location, includeBackTrace);
}

std::vector<std::string> TLinesLog::Lines() const {
  std::lock_guard<std::mutex> guard(FLock);
  // The copy is made under the lock, so a caller can walk it while other threads log.
  return FLines;
}

std::vector<std::string> TLinesLog::LinesWith(const std::string& part) const {
  std::vector<std::string> found;
  for (const std::string& line : Lines())
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

std::vector<TLoggedCall> TLinesLog::Calls() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCalls;
}

std::vector<TLoggedCall> TLinesLog::CallsWith(int level, const std::string& part) const {
  std::vector<TLoggedCall> found;
  // Searches a copy, holding no lock; an empty part matches each call at the level.
  for (const TLoggedCall& call : Calls())
    if (call.Level == level && call.Message.find(part) != std::string::npos) found.push_back(call);
  return found;
}

void TLinesLog::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FLines.clear();
  FCalls.clear();
}

void TLinesLog::WriteLine(int, const std::string& line) {
  std::lock_guard<std::mutex> guard(FLock);
  // Not passed on to the base class, so nothing is printed.
  FLines.push_back(line);
}

}  // namespace halyard
