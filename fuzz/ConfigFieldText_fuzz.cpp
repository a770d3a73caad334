// The configuration's HD and CE field-text readers on random text: no crash, and an HD list read
// back from its own text gives the same text again.
#include <string>

#include "FuzzSupport.h"
#include "config/ConfigValues.h"
#include "hl7/types/HL7Contrns.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int form = input.ConsumeIntegralInRange<int>(0, 2);
  const std::string text = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    switch (form) {
      case 0: {
        TRef<IHL7HDList> list = ConfigTextToHDList(text);
        const std::string once = ConfigHDListToText(list);
        if (ConfigHDListToText(ConfigTextToHDList(once)) != once) __builtin_trap();
        break;
      }
      case 1: {
        TRef<IHL7HD> first = ConfigTextToFirstHD(text);
        const std::string once = ConfigHDToText(ConfigTextToHD(text));
        if (first && ConfigHDToText(first) != once) __builtin_trap();
        break;
      }
      default:
        ConfigTextToCEList(text);
        break;
    }
  });
  return 0;
}
