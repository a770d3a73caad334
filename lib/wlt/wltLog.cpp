#include "wlt/wltLog.h"

#include "core/Encoding.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebMailUtils.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

constexpr std::string_view kUTCMailZone = "-0000";

// Writes every transport message to the framework log at level 4.
class TTransportLogger : public TebInterfacedObject, public virtual IQDLogger {
 public:
  void AddCheckPoint() override {}
  void AddSeparator() override {}
  void ResetCheckPoint() override {}
  void SendDateTime(int, const std::string&, TDateTime) override {}
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override {
    Write([&](IebLog& log) { log.SendFmtMsg(llDebug, 0, fmt, args); });
  }
  void SendMsg(const std::string& msg) override {
    Write([&](IebLog& log) { log.SendMsg(llDebug, 0, msg); });
  }
  void SendInteger(const std::string& msg, int value) override {
    Write([&](IebLog& log) { log.SendInteger(llDebug, msg, value); });
  }
  void SendString(const std::string& msg, const std::string& value) override {
    Write([&](IebLog& log) { log.SendString(llDebug, msg, value); });
  }
  void SendFmtBlock(const std::string& fmt, const TArgs& args, const std::string& block) override {
    Write([&](IebLog& log) { log.SendString(llDebug, fmt, args, block); });
  }
  void SendFmtException(const std::string& fmt, const TArgs& args, const Exception& e) override {
    Write([&](IebLog& log) {
      log.SendString(llDebug, fmt, args, e.ClassName() + ": " + e.Message());
    });
  }

 private:
  template <class F>
  static void Write(F&& write) {
    // A log that fails must not break the transfer it describes.
    LogWithoutRaising([&] {
      TRef<IebLog> log = FrameworkLog();
      if (log) write(*log);
    });
  }
};

}  // namespace

void LogMessage(const std::string& text) {
  QDLogger().SendMsg(text);
}

void LogFmt(const std::string& fmt, const TArgs& args) {
  QDLogger().SendFmtMsg(fmt, args);
}

void LogValue(const std::string& text, int value) {
  QDLogger().SendInteger(text, value);
}

void LogText(const std::string& text, const std::string& value) {
  QDLogger().SendString(text, value);
}

void LogTextAnsi(const std::string& text, const std::string& ansiValue) {
  LogText(text, DecodeText(ansiValue, teANSI));
}

void LogFmtText(const std::string& fmt, const TArgs& args, const std::string& block) {
  QDLogger().SendFmtBlock(fmt, args, block);
}

void LogException(const std::string& fmt, const TArgs& args, const Exception& e) {
  QDLogger().SendFmtException(fmt, args, e);
}

void RegisterTransportLogging() {
  SetQDLogger(MakeRef<TTransportLogger>());
}

TDateTime UTCNow() {
  return NowUTC();
}

std::string RFC822DateNow() {
  return MailDateText(UTCNow(), kUTCMailZone);
}

}  // namespace halyard
