// Fuzzed virtual-table replies into the doctor list: every row handed over comes from an RDT of
// the reply, and an ERR ends the walk with the program's own exception.
#include <string>

#include "FuzzSupport.h"
#include "dialogs_ui/lookups/DoctorLookup.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  THL7Combo reply;
  try {
    reply.LoadFromString(text);
  } catch (const Exception&) {
    return 0;
  }
  THL7MsgTranslator& translator = reply.HL7Decoder();
  int rdts = 0;
  for (int index = 0; index < translator.GetCount(); ++index)
    if (translator.GetSegmentName(index) == "RDT") ++rdts;
  int rows = 0;
  fuzz::Guarded([&] {
    VisitDoctorReply(translator, [&](const std::string& caption, const std::string&) {
      if (caption.find(", ") == std::string::npos) __builtin_trap();
      ++rows;
    });
  });
  if (rows > rdts) __builtin_trap();
  return 0;
}
