// The global settings under the storage brackets, for the printer set-ups.
#pragma once

#include <functional>
#include <string>

namespace halyard {

class IebStorage;

// Runs `use` on the global settings under the read (or write) bracket; nothing without settings.
void ReadGlobalSettings(const std::function<void(IebStorage&)>& use);
void WriteGlobalSettings(const std::function<void(IebStorage&)>& use);

// One line to the framework's log at `level` from `location`; nothing without a log.
void PrintLog(int level, const std::string& location, const std::string& text);

}  // namespace halyard
