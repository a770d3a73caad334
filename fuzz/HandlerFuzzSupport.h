// What the received-message handler targets share: the framework they run in, a bound on how
// far they walk a large fuzzed text, and the load-then-walk-every-message driver.
#pragma once

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "config/RegisterConfig.h"
#include "support/FakeStorage.h"

namespace halyard::fuzz {

// Starts the framework once with the fake registrar and `storage` as the settings, for the
// conversion targets.
inline void StartConversionFuzzFramework(const TRef<TFakeStorage>& storage) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = storage;
  StartTestFramework(services);
  RegisterHL7();
  RegisterConfig();
}

// A count cut to the first 16, so that a large fuzzed text is walked in bounded time.
inline std::int32_t Bounded(std::int32_t count) {
  constexpr std::int32_t kMaxWalked = 16;
  return count < kMaxWalked ? count : kMaxWalked;
}

// A new H holding `text` (its ProcessMessage); null when the load raised or found no message.
template <class H>
TRef<H> LoadedHandler(const std::string& text) {
  TRef<H> handler = MakeRef<H>();
  bool loaded = false;
  Guarded([&] {
    handler->ProcessMessage(text);
    loaded = true;
  });
  if (!loaded || handler->MessageCount() == 0) return nullptr;
  return handler;
}

// Loads the input into a new H, then for each message calls `walk(handler, message)`; the
// program's exceptions are answers, not findings.
template <class H, class Walk>
int LoadAndWalkEveryMessage(const std::uint8_t* data, std::size_t size, Walk walk) {
  static bool started = (StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  TRef<H> handler = LoadedHandler<H>(input.ConsumeRemainingBytesAsString());
  if (!handler) return 0;
  const std::int32_t messages = Bounded(handler->MessageCount());
  for (std::int32_t message = 0; message < messages; ++message)
    Guarded([&] { walk(*handler, message); });
  return 0;
}

}  // namespace halyard::fuzz
