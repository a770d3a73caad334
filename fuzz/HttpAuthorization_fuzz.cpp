// Random Authorization values through the Basic and Bearer readers: a value that reads back
// without an error is written out again and reads back to the same credentials.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltAuthentication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const bool bearer = input.ConsumeBool();
  const std::string value = input.ConsumeRemainingBytesAsString();
  if (bearer) {
    TwltOAuthAuthentication auth;
    fuzz::Guarded([&] {
      auth.SetAuthentication(value);
      TwltOAuthAuthentication again;
      again.SetAuthentication(auth.Authentication());
      // The token keeps its leading blanks only when it has none to lose.
      if (!auth.Credentials().empty() && auth.Credentials()[0] != ' ' &&
          again.Credentials() != auth.Credentials())
        __builtin_trap();
    });
    return 0;
  }
  TwltBasicAuthentication auth;
  fuzz::Guarded([&] {
    auth.SetAuthentication(value);
    const std::string header = auth.Authentication();
    if (auth.Username().empty()) {
      if (!header.empty()) __builtin_trap();
      return;
    }
    TwltBasicAuthentication again;
    again.SetAuthentication(header);
    // A user name holding ":" cannot come back whole: the first colon splits.
    if (auth.Username().find(':') == std::string::npos &&
        (again.Username() != auth.Username() || again.Password() != auth.Password()))
      __builtin_trap();
  });
  return 0;
}
