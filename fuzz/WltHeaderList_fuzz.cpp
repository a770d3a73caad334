// Header lines of any bytes: the list's name look-ups and the quoted-token split of their values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltHeaderList.h"
#include "wlt/wltUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  std::string name = fuzz::TakeText(input, 64);
  std::string text = input.ConsumeRemainingBytesAsString();
  TwltHeaderList headers;
  fuzz::Guarded([&] { headers.SetText(text); });
  for (int i = 0; i < headers.Count(); ++i) {
    std::string value = headers.ValueFromIndex(i);
    std::string rest = value;
    TCharSet separators = CharSetOf(",;");
    std::size_t guard = rest.size() + 1;
    while (!rest.empty() && guard-- > 0) {
      std::size_t before = rest.size();
      FetchQuotedToken(rest, separators);
      if (rest.size() >= before) __builtin_trap();  // every call consumes something
    }
  }
  (void)headers.Values(name);
  (void)headers.IndexOfName(name);
  return 0;
}
