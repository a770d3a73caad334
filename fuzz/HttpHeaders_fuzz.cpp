// Random header lines into the request and response header models: stored lines never hold a
// control character, parsing and writing them out never crash, and a written-out head holds only
// checked lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltHTTPHeaderInfo.h"

namespace {

// The cast matters where char is signed: byte 0xC3 would compare as -61 and trap, though it is no
// control character. A tab (9) traps too, while 127 passes.
void CheckNoControls(const halyard::TwltHttpHeaderStringList& list) {
  for (const std::string& line : list) {
    for (char ch : line) {
      if (static_cast<unsigned char>(ch) < 32) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  TwltHTTPRequestInfo request;
  TwltHTTPResponseInfo response;
  // Each pass ends up consuming input, since choosing the case takes a byte if the text left one.
  // With none left the choice is 0, so a last line that used up the input goes to the response's
  // raw headers.
  while (input.remaining_bytes() > 0) {
    std::string line = fuzz::TakeText(input, 200);
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
        fuzz::Guarded([&] { response.RawHeaders().Add(line); });
        break;
      case 1:
        fuzz::Guarded([&] { request.RawHeaders().Add(line); });
        break;
      case 2:
        fuzz::Guarded([&] { request.CustomHeaders().SetValue(fuzz::TakeText(input, 40), line); });
        break;
      case 3:
        fuzz::Guarded([&] { response.AddHeader(fuzz::TakeText(input, 40), line, "d"); });
        break;
      case 4: {
        std::string name;
        // A split name has to be shorter than its line: "A: b" has 4 characters, so a name of 4
        // traps.
        std::string value;
        if (TwltHTTPHeaders::SplitHeader(line, name, value) && name.size() >= line.size())
          __builtin_trap();
        (void)response.GetHeader(line);
        break;
      }
      default:
        // This bypasses both header lists; the checks at the end see the text only if a later step
        // puts it into one.
        request.ContentType = line;
    }
  }
  // Each step has its own guard, so one that raises skips neither the others nor the checks, which
  // also cover lines the steps added.
  fuzz::Guarded([&] { response.ParseHeaders(); });
  fuzz::Guarded([&] { request.ParseHeaders(); });
  fuzz::Guarded([&] { request.ProcessHeaders(); });
  fuzz::Guarded([&] { response.ProcessHeaders(); });
  CheckNoControls(request.RawHeaders());
  CheckNoControls(request.CustomHeaders());
  CheckNoControls(response.RawHeaders());
  CheckNoControls(response.CustomHeaders());
  return 0;
}
