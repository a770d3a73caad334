// Any bytes as the image server's answers: procedure-list XML, comma lists, image identifiers
// and exam dates read for display under a locale taken from the input; an error raised for bad
// input is an answer, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "images/ImageServerClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    halyard::RegisterXML();
    return true;
  }();
  (void)registered;
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeIntegralInRange(0, 3);
  halyard::TFormatSettings locale;
  const char separators[] = {'/', '-', '.', ' '};
  locale.DateSeparator = separators[input.ConsumeIntegralInRange(0, 3)];
  const char* formats[] = {"dd/mm/yyyy", "mm/dd/yyyy", "yyyy/mm/dd", "d/m/yy"};
  locale.ShortDateFormat = formats[input.ConsumeIntegralInRange(0, 3)];
  const std::string text = input.ConsumeRemainingBytesAsString();
  halyard::fuzz::Guarded([&] {
    switch (mode) {
      case 0:
        for (const halyard::TImageProcedure& procedure : halyard::ReadProcedureList(text))
          (void)procedure.Patient();
        break;
      case 1:
        for (const std::string& id : halyard::ReadImageIdentifiers(text))
          if (id.empty() || id.front() == ' ' || id.back() == ' ') __builtin_trap();
        break;
      case 2: {
        const auto items = halyard::ReadCommaList(text);
        if (halyard::ExamDatesForDisplay(items, locale).size() != items.size() + 1)
          __builtin_trap();
        break;
      }
      default: {
        const std::string sent = halyard::ExamDateForServer(text, locale);
        const std::string query = halyard::BuildImageQuery({text, text, text, text, text}, locale);
        // A filter value never ends its parameter early: its blanks and "&" are encoded.
        if (query.find_first_of(" &#", query.find("Room=")) != query.find("&Doctor="))
          __builtin_trap();
        (void)halyard::ImageClientNameCase(text);
        (void)sent;
        break;
      }
    }
  });
  return 0;
}
