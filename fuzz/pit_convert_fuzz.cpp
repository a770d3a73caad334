// PIT conversions of fuzzed ORU, ORF and REF messages and FHS batches: a conversion ends with the
// program's error for bad input, or writes a listing whose every line ends CR LF and starts with a
// three-digit code, "001" first and "999" last, and whose result text leaves no bold or highlight
// open at a report's end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "pit/HL72PIT.h"
#include "support/PITFramework.h"

using namespace halyard;

namespace {

const char* const kHeaders[] = {
    "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||ORU^R01|F1|P|2.3.1\r",
    "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||ORF^R02|F2|P|2.3.1\rMSA|AA|Q\r"
    "QRD|20260301|R|I|Q\r",
    "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||REF^I12|F3|P|2.3.1\r",
    "FHS|^~\\&|LAB|F|PMS|C|20260302090000||RESULTS.HL7||42\rBHS|^~\\&|LAB\r"
    "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||ORU^R01|F4|P|2.3.1\r",
};
const char* const kSegments[] = {"PID", "PV1", "ORC", "OBR", "OBX", "NTE", "MSH", "RF1", "PRD"};

[[noreturn]] void Fail(const char* what, const std::string& listing) {
  std::fprintf(stderr, "pit_convert: %s\n%s\n", what, listing.c_str());
  std::abort();
}

void CheckListing(const std::string& listing) {
  if (listing.empty()) return;
  if (listing.size() < 2 || listing.compare(listing.size() - 2, 2, "\r\n") != 0)
    Fail("last line not ended", listing);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find("\r\n", start);
    lines.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  if (lines.front().compare(0, 3, "001") != 0) Fail("001 not first", listing);
  if (lines.back().compare(0, 3, "999") != 0) Fail("999 not last", listing);
  bool bold = false;
  bool colour = false;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) Fail("bare line break", listing);
    if (line.size() < 3 || !IsAsciiDigit(line[0]) || !IsAsciiDigit(line[1]) ||
        !IsAsciiDigit(line[2]))
      Fail("line without its code", listing);
    const std::string code = line.substr(0, 3);
    if (code == "390" && (bold || colour)) Fail("marker open at the report's end", listing);
    if (code != "301" && code != "309" && code != "311" && code != "319") continue;
    // Markers as a practice system reads them: six characters, left to right.
    for (std::size_t at = line.find('~'); at != std::string::npos && at + 5 < line.size();
         at = line.find('~', at)) {
      const std::string marker = line.substr(at, 6);
      bool known = marker.size() == 6 && marker[5] == '~';
      for (std::size_t index = 1; known && index < 5; ++index) known = IsAsciiAlnum(marker[index]);
      if (marker == "~SBLD~") bold = true;
      if (marker == "~EBLD~") bold = false;
      if (marker == "~FG04~") colour = true;
      if (marker == "~FG99~") colour = false;
      at += known ? 6 : 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    StartPITFramework();
    return true;
  }();
  (void)started;
  FuzzedDataProvider input(data, size);
  std::string message;
  const int shape = input.ConsumeIntegralInRange<int>(0, 4);
  if (shape == 4) {
    message = input.ConsumeRemainingBytesAsString();
  } else {
    message = kHeaders[shape];
    while (input.remaining_bytes() > 0) {
      message += kSegments[input.ConsumeIntegralInRange<int>(0, 8)];
      message += '|';
      message += fuzz::TakeText(input, 200);
      message += '\r';
    }
  }
  std::string fileName;
  std::string listing;
  try {
    listing = MakeRef<THL72PIT>("Quandrel", -1)->ConvertHL72PIT(message, fileName, nullptr);
  } catch (const Exception&) {
    return 0;
  }
  CheckListing(listing);
  return 0;
}
