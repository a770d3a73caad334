// The failure kit: the failure of memory made in advance, the failure kept and reported without
// asking for memory.
#include "core/FailureKit.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "core/FrameworkLog.h"
#include "core/RetryOnEintr.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

// Made while the program starts, before any memory can be short.
const std::shared_ptr<const Exception>& gOutOfMemoryMadeAtStart = OutOfMemoryFailure();

// The text of the failure being handled, valid for as long as the handler runs.
const char* HandledText() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryText;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown exception";
  }
}

// Writes "<where>: <text>" as one line to standard error, asking for no memory.
void WriteToStandardError(const char* where, const char* text) noexcept {
  static const char kSeparator[] = ": ";
  static const char kEnd[] = "\n";
  iovec parts[4];
  parts[0] = {const_cast<char*>(where), std::strlen(where)};
  parts[1] = {const_cast<char*>(kSeparator), sizeof kSeparator - 1};
  parts[2] = {const_cast<char*>(text), std::strlen(text)};
  parts[3] = {const_cast<char*>(kEnd), sizeof kEnd - 1};
  (void)RetryOnEintr([&] { return ::writev(STDERR_FILENO, parts, 4); });
}

// Sends the failure being handled to `log` under `location`.
void SendToLog(IebLog& log, const std::string& location) {
  const TArgs args{location};
  try {
    throw;
  } catch (const std::bad_alloc&) {
    log.SendException(*OutOfMemoryFailure(), "%s", args, false);
  } catch (const Exception& error) {
    log.SendException(error, "%s", args, false);
  } catch (const std::exception& error) {
    log.SendException(Exception(ClassNameOf(typeid(error)) + ": " + error.what()), "%s", args,
                      false);
  } catch (...) {
    log.SendException(Exception("Unknown exception"), "%s", args, false);
  }
}

}  // namespace

bool IsOutOfMemory(const std::exception& error) noexcept {
  return dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
}

bool HandlingOutOfMemory() noexcept {
  if (!std::current_exception()) return false;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

const std::shared_ptr<const Exception>& OutOfMemoryFailure() noexcept {
  static const std::shared_ptr<const Exception> failure =
      std::make_shared<const EOutOfMemory>(kOutOfMemoryText);
  return failure;
}

std::shared_ptr<const Exception> KeepFailure() noexcept {
  if (!std::current_exception()) return nullptr;
  if (HandlingOutOfMemory()) return OutOfMemoryFailure();
  try {
    return CurrentException();
  } catch (...) {
    // Copying the failure asked for memory that is not there.
    return OutOfMemoryFailure();
  }
}

bool SendFailureToLog(const std::string& location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return false;
  SendToLog(*log, location);
  return true;
}

void ReportFailureToStandardError(const char* where) noexcept {
  WriteToStandardError(where ? where : "", HandledText());
}

void ReportFailure(const char* where) noexcept {
  if (!where) where = "";
  ReportFailureAt(where, [where] { return std::string(where); });
}

void ReportLogFailure() noexcept {
  WriteToStandardError("Log line not written", HandledText());
}

}  // namespace halyard
