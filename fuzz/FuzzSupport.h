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
#include <string>

#include "core/Exception.h"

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

// A scratch folder of this process under the temporary folder ("<tmp>/halyard-<name>-<pid>/"),
// made on first use; the path ends in a delimiter.
inline std::string ScratchFolder(const std::string& name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("halyard-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(path);
  return path.string() + "/";
}

}  // namespace halyard::fuzz
