// Any bytes read as an e-mail queue file: they load or raise the damaged-file error, and a message
// that loads is written back to bytes that load to the same bytes again, whole (nothing left out,
// so no save of it sets a file aside).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "email/QueuedMessage.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TBaseMessage message;
  try {
    message.LoadFromString(bytes);
  } catch (const EReadError& e) {
    if (e.Message() != kQueueFileDamaged) __builtin_trap();
    return 0;
  }
  const std::string written = message.AsString();
  TBaseMessage again;
  try {
    again.LoadFromString(written);
  } catch (...) {
    __builtin_trap();
  }
  if (again.AsString() != written) __builtin_trap();
  if (!again.LoadLeftOut.empty()) __builtin_trap();
  return 0;
}
