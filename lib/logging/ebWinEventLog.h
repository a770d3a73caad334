// The system-log sink: writes structured events (id, version, level and typed data items) to the
// system log, each formatted message with its format text and every argument as a separate
// insertion string, with its own threshold capped by a machine-wide setting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ebLogIntf.h"
#include "logging/ebWinEventLogBase.h"

namespace halyard {

// Key of the machine-wide key store whose values cap the sink's threshold: a value named by the
// installation's cluster id (braced form), else the key's default value, holding a level name.
inline constexpr const char* kWinLogMaxLogLevelKey = "SOFTWARE\\Quandrel\\WinLog\\MaxLogLevel";
// Command-line switch that sets the starting threshold by level name.
inline constexpr const char* kWinEventLogSeverityThresholdSwitch = "WinEventLogSeverityThreshold";

// The sink. Operations run on the caller's thread; the only shared state is the registration
// and the threshold.
class TebWinEventLog : public TebWinEventLogBase,
                       public virtual IebLogAvailable,
                       public virtual IebLog {
 public:
  // Threshold "Error" (2), or the level named by the command-line switch; always capped.
  TebWinEventLog();
  explicit TebWinEventLog(TRef<IEventApi> api);

  TGUID ProviderGuid() override;
  bool IsSupported() override { return TebWinEventLogBase::IsSupported(); }

  // The threshold becomes the smaller of `level` and the cap (EventSeverityCap).
  int LogLevel() override { return FLogSeverity.load(); }
  void SetLogLevel(int level) override;
  // Reads as empty; writing is ignored.
  std::string ConnectionString() override { return std::string(); }
  void SetConnectionString(const std::string&) override {}
  bool DumbTrace() override { return FDumbTrace.load(); }
  void SetDumbTrace(bool value) override { FDumbTrace = value; }
  bool LogExceptionBackTraces() override { return FLogExceptionBackTraces.load(); }
  void SetLogExceptionBackTraces(bool value) override { FLogExceptionBackTraces = value; }

  // IebLog. EnterMethodAutoExit gives null when the threshold is 3 or less (nothing is written
  // then).
#define HALYARD_LOG_OPERATION(result, name, parameters) result name parameters override;
#define HALYARD_LOG_FORMATTED_OPERATION(result, name, parameters) result name parameters override;
#include "logging/IebLogOperations.def"
#undef HALYARD_LOG_FORMATTED_OPERATION
#undef HALYARD_LOG_OPERATION

  // The cap of the threshold from the machine-wide key store; 2 when nothing usable is set.
  int EventSeverityCap();

 private:
  bool Passes(int level) const { return level <= FLogSeverity.load(); }
  // Writes when `level` passes the threshold, with the event's level set to 16 + `level`.
  void WriteEvent(TEventDescriptor descriptor, int level, const std::string& message,
                  const TEventData& data);
  void WriteMethodEvent(std::uint16_t id, const TObject* obj, const std::string& methodName);
  void WriteMethodEventFmt(std::uint16_t id, const TObject* obj, const std::string& fmt,
                           const TArgs& args);
  void WriteExceptionEvent(const Exception& e, const std::string& location, bool formatted,
                           const std::string& locationFmt, const TArgs& locationArgs,
                           const std::string& backTrace, int depth, const TGUID& chainId);

  std::atomic<bool> FDumbTrace{false};
  std::atomic<int> FLogSeverity{llError};
  std::atomic<bool> FLogExceptionBackTraces{false};
};

// The format specifiers of `fmt` in order: "%%" is skipped, any other "%" starts a specifier
// that runs up to and including the next letter.
std::vector<std::string> SplitFormatSpecifiers(const std::string& fmt);

// The arguments of a format as `n` texts, each its specifier formatted with its one argument
// (boolean, object, class and interface arguments give empty texts; so does an argument that
// does not fit its specifier). `count` gets the number of specifiers, 0 without arguments. A
// specifier "%<index>:..." takes the argument of that index; the others take the one after the
// argument used last.
std::vector<std::string> ArgStrings(const std::string& fmt, const TArgs& args, std::size_t n,
                                    int& count);

// Bob Jenkins' lookup3 hash (hashlittle) of a byte block.
std::uint32_t HashLittle(const void* key, std::size_t length, std::uint32_t initval);
// The hash item of a back trace: hashlittle (initial value 0) of its UTF-16LE bytes as 8
// upper-case hexadecimal digits, leaving out a first line that starts with "date/time" (it
// changes with every report); empty for an empty back trace.
std::string BackTraceHash(const std::string& backTrace);

// The level named by `text` ("None" ... "Details", without regard to case); false for any other
// text.
bool LogLevelFromName(const std::string& text, int& level);

}  // namespace halyard
