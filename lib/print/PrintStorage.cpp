// The storage brackets around the global settings.
#include "print/PrintStorage.h"

#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"

namespace halyard {

namespace {

// Runs a callback on the framework's global settings inside a read or write bracket, and closes
// the bracket whether the callback returns or throws. Log lines go separately to the framework's
// log.
void WithGlobalSettings(bool write, const std::function<void(IebStorage&)>& use) {
  const TRef<IFramework> framework = Framework();
  const TRef<ISync> sync = framework->StorageSync();
  // Without a sync the callback runs unbracketed; without a storage it is skipped, though the
  // bracket is still opened and closed.
  if (sync) write ? sync->BeginWrite() : sync->BeginRead();
  try {
    if (const TRef<IebStorage> storage = framework->GlobalStorage()) use(*storage);
  } catch (...) {
    if (sync) write ? sync->EndWrite() : sync->EndRead();
    throw;
  }
  if (sync) write ? sync->EndWrite() : sync->EndRead();
}

}  // namespace

void ReadGlobalSettings(const std::function<void(IebStorage&)>& use) {
  WithGlobalSettings(false, use);
}

void WriteGlobalSettings(const std::function<void(IebStorage&)>& use) {
  WithGlobalSettings(true, use);
}

void PrintLog(int level, const std::string& location, const std::string& text) {
  if (const TRef<IebLog> log = FrameworkLog()) log->SendString(level, location, text);
}

}  // namespace halyard
