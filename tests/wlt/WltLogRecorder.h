// Records the transport library's log lines (the process-wide older logger) for tests that check
// what the library logs; the stub comes back when the recorder goes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

class TWltLogLines : public TebInterfacedObject, public virtual IQDLogger {
 public:
  void AddCheckPoint() override {}
  void AddSeparator() override {}
  void ResetCheckPoint() override {}
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override { Add(Format(fmt, args)); }
  void SendDateTime(int, const std::string& msg, TDateTime) override { Add(msg); }
  void SendMsg(const std::string& msg) override { Add(msg); }
  void SendInteger(const std::string& msg, int value) override {
    Add(msg + " " + std::to_string(value));
  }
  void SendString(const std::string& msg, const std::string& value) override {
    Add(msg + " " + value);
  }
  void SendFmtBlock(const std::string& fmt, const TArgs& args, const std::string&) override {
    Add(Format(fmt, args));
  }
  void SendFmtException(const std::string& fmt, const TArgs& args, const Exception& e) override {
    Add(Format(fmt, args) + " | " + e.ClassName() + ": " + e.Message());
  }

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
  }
  // How many lines contain `part`.
  int Count(const std::string& part) const {
    std::lock_guard<std::mutex> guard(FLock);
    int found = 0;
    for (const std::string& line : FLines) found += line.find(part) != std::string::npos;
    return found;
  }

 private:
  void Add(std::string line) {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(std::move(line));
  }
  mutable std::mutex FLock;
  std::vector<std::string> FLines;
};

// Installs a TWltLogLines for the scope of a test.
class TScopedWltLog {
 public:
  TScopedWltLog() : FLines(MakeRef<TWltLogLines>()) { SetQDLogger(FLines); }
  ~TScopedWltLog() { SetQDLogger(nullptr); }
  TScopedWltLog(const TScopedWltLog&) = delete;
  TScopedWltLog& operator=(const TScopedWltLog&) = delete;
  TWltLogLines& operator*() const { return *FLines; }
  TWltLogLines* operator->() const { return FLines.get(); }

 private:
  TRef<TWltLogLines> FLines;
};

}  // namespace halyard
