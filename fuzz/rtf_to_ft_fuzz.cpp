// RTF letters of any bytes into formatted text: the conversion ends with text or one of the
// program's exceptions, and what it collected can be read afterwards.
#include <string>

#include "FuzzSupport.h"
#include "convert/RTF2QD.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  for (bool wordWrap : {false, true}) {
    rtf2hl7::TRTFReaderSettings settings;
    settings.PerformCharSubstitutions = wordWrap;
    rtf2hl7::TRTF2QD converter(settings, 85);
    converter.SetWordWrapParagraphs(wordWrap);
    try {
      converter.Convert(source);
    } catch (const Exception&) {
      continue;
    }
    converter.TableCount();
    converter.GetParam("M_PID");
    converter.GetParam("title");
  }
  return 0;
}
