// Shared pieces of the fuzz targets: the input reader and a guard that turns the exceptions a
// routine documents into a normal return, so that only crashes, hangs and sanitizer reports
// count as findings.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

#include "core/Exception.h"

namespace halyard {
std::string MakeProcessFolder(const std::string& prefix);  // tests/support/ScopedFolder.h
}

namespace halyard::fuzz {

// Runs `call`; an exception of the program's hierarchy is an answer to bad input, not a fault.
template <class F>
void Guarded(F&& call) {
  try {
    call();
  } catch (const Exception&) {
  }
}

// Runs `call` where no exception may come out: one that does is a finding (the stores promise
// their callers that whatever their files hold, they answer).
template <class F>
void Unraised(F&& call) {
  try {
    call();
  } catch (...) {
    __builtin_trap();
  }
}

// A text of at most `maxLength` bytes taken from the input.
inline std::string TakeText(FuzzedDataProvider& input, std::size_t maxLength = 256) {
  return input.ConsumeRandomLengthString(maxLength);
}

// A reply for the readers of replies: with the input's first choice the rest of it as it is,
// otherwise `header` followed by segments whose names are drawn from `kinds` and whose fields are
// texts of at most `maxLength` bytes from the input.
inline std::string ReplyFromInput(FuzzedDataProvider& input, const std::string& header,
                                  std::initializer_list<const char*> kinds, std::size_t maxLength) {
  if (input.ConsumeBool()) return input.ConsumeRemainingBytesAsString();
  std::string reply = header;
  const int last = static_cast<int>(kinds.size()) - 1;
  while (input.remaining_bytes() > 0) {
    reply += *(kinds.begin() + input.ConsumeIntegralInRange<int>(0, last));
    reply += '|';
    reply += TakeText(input, maxLength);
    reply += '\r';
  }
  return reply;
}

// A scratch folder of this process's own under the temporary folder
// ("<tmp>/halyard-<name>-XXXXXX/", made by mkdtemp on the first call with `name`, the same folder
// on every later one), removed when the process ends; the path ends in a delimiter. A target that
// calls it links the shared test helpers, which make and remove the folder.
inline std::string ScratchFolder(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, std::string> made;
  std::lock_guard<std::mutex> guard(lock);
  std::string& folder = made[name];
  if (folder.empty()) folder = MakeProcessFolder("halyard-" + name);
  return folder;
}

}  // namespace halyard::fuzz
