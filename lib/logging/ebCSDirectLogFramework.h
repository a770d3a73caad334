// The framework's .csl file log: the file log with its settings taken from section "GENERAL" of
// the machine-wide settings and from the command line, writing into the data folder's "LOG"
// folder under the name of the installation's own assigning facility.
#pragma once

#include "logging/ebCSDirectLog.h"

namespace halyard {

inline constexpr const char* kLogSettingsSection = "GENERAL";
inline constexpr const char* kLogLevelKey = "LOGLEVEL";
inline constexpr const char* kLogMaxSizeKey = "LOGMAXSIZE";
inline constexpr const char* kLogMaxPartsKey = "LOGMAXPARTS";
inline constexpr int kDefaultLogMaxSize = 4000;
inline constexpr int kDefaultLogMaxParts = 3;

// Made by the class registrar as an "IebLog" sink; it writes as soon as it exists.
class TebCSLogFramework : public TebCSLog {
 public:
  TebCSLogFramework();

 protected:
  // Reads "LOGLEVEL" (raised to 2 in the store when lower), "LOGMAXSIZE" and "LOGMAXPARTS", the
  // file name, and the switches loglevel, enable_exceptionbacktracelogging,
  // disable_exceptionbacktracelogging and disable_dumbtrace.
  void InitLogSettings() override;
};

void RegisterCSLogFramework();
void UnregisterCSLogFramework();

}  // namespace halyard
