// The HL7/XML converter over any input: random XML into XML2HL7 (ER7 or the program's own
// error), and random ER7 into HL72XML, whose XML must convert back to ER7 that gives the same XML.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "hl7xml/HL7XMLConverter.h"
#include "hl7xml/RegisterHL7XML.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterHL7XML();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TRef<IHL72XML> converter = GetHL7XMLConverter();
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    fuzz::Guarded([&] { converter->XML2HL7(text); });
    return 0;
  }
  std::string xml;
  try {
    xml = converter->HL72XML(text);
  } catch (const Exception&) {
    return 0;
  }
  std::string er7;
  try {
    er7 = converter->XML2HL7(xml);
  } catch (...) {
    __builtin_trap();
  }
  if (converter->HL72XML(er7) != xml) __builtin_trap();
  return 0;
}
