// Fuzzed search texts through the SNOMED Lite text, child-of and identifier searches on a small
// database: only the program's exceptions (SQLite's own among them) may come out, a text search
// gives at most 100 concepts and its XML form counts what it shows.
#include <string>

#include "FuzzSupport.h"
#include "SnomedLiteFuzzSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

namespace {

// Builds the database on the first call and hands the same one to every later input, so a search
// must leave nothing behind that changes the next result. The build runs outside Guarded, so an
// exception from it is not absorbed as an ordinary outcome.
TRef<TSnomedLiteManager>& Manager() {
  static TRef<TSnomedLiteManager> manager = [] {
    fuzz::StartSnomedLiteFuzzFramework();
    TRef<TSnomedLiteManager> made = fuzz::FreshSnomedLiteManager();
    std::string text = "MSH|^~\\&|T|F||C|20240601||SNO|1|P|2.3.1\r";
    const char* words[] = {"asthma", "heart", "attack", "chronic", "acute", "pain", "disease",
                           "of", "left", "right", "fracture", "bone"};
    // More concepts than the ordered walk needs, sharing a few words.
    for (int i = 0; i < 2200; ++i) {
      // The "~" is the HL7 repeat separator, so each row carries two descriptions: i = 25 gives
      // "heart attack 25" and "of".
      std::string descriptions = std::string(words[i % 12]) + " " + words[(i / 12) % 12] + " " +
                                 std::to_string(i) + "~" + words[(i * 7) % 12];
      // The last field makes groups of ten: rows 10 to 19 carry 1000001, rows 20 to 29 carry
      // 1000002. Row 0 carries its own number. Odd rows hold the 404684003 that mode 1 searches
      // with.
      text += "ZSN|" + std::to_string(1000000 + i) + "||" + (i % 2 ? "404684003" : "71388002") +
              "||" + descriptions + "|||||||||" + std::to_string(1000000 + i / 10) + "\r";
    }
    THL7ComboBase combo;
    combo.LoadFromString(text);
    made->ProcessZSNSegments(combo.HL7Decoder());
    return made;
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRef<TSnomedLiteManager> manager = Manager();
  FuzzedDataProvider input(data, size);
  // FuzzedDataProvider takes integers from the end of the input, so a corpus file is the search
  // text followed by one mode byte. An empty input gives mode 0 with empty text.
  const int mode = input.ConsumeIntegralInRange<int>(0, 3);
  const std::string text = input.ConsumeRemainingBytesAsString();
  TRef<ISnomedLiteProcessor> processor = manager->Processor();
  fuzz::Guarded([&] {
    switch (mode) {
      case 0: {
        const std::string xml = processor->SimpleSearch(text, 0, "xml");
        // GetCount takes no query, so it has to follow the search on the same processor.
        const std::int32_t count = processor->GetCount();
        if (count < 0 || count > kSnomedLiteSearchLimit) __builtin_trap();
        // The closing quote is part of the pattern; without it a count of 10 would also match 100.
        if (xml.find("totalResultsAvailable=\"" + std::to_string(count) + "\"") ==
            std::string::npos)
          __builtin_trap();
        break;
      }
      case 1:
        processor->SimpleSearch(text, 404684003, "json");
        if (processor->GetCount() > kSnomedLiteSearchLimit) __builtin_trap();
        break;
      case 2:
        // The first newline divides the two arguments: "pain\n1000003" passes "pain" and
        // "1000003". Without one, the whole text is the first argument and the second names two
        // numbers that rows carry in their last field.
        processor->ChildofSearch(text.substr(0, text.find('\n')),
                                 text.find('\n') == std::string::npos
                                     ? std::string("1000001,1000002")
                                     : text.substr(text.find('\n') + 1),
                                 "html");
        break;
      default: {
        THL7ComboBase combo;
        const std::int32_t count = processor->PerformDatabaseSearchByID(combo, text, 0);
        // The combo must hold one segment besides the concepts found, even when the count is 0.
        if (count != combo.HL7Decoder().Count() - 1) __builtin_trap();
        break;
      }
    }
  });
  return 0;
}
