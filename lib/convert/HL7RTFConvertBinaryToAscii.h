// Every RTF document carried Base64-encoded in an OBX ED value of a message rewritten with its
// binary picture data as hexadecimal. The RTF is handled as bytes: a document without binary
// data comes back identical.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IOBX;
class THL7MsgTranslator;

class THL7RTFToAsciiHexConverter {
 public:
  // Every OBX of the translator's whole content; its mode and message index are put back, also
  // on failure. A malformed document (Base64 or RTF) raises and keeps its old value; OBX
  // segments before it keep their new one.
  void Convert(THL7MsgTranslator& translator);
  std::string ConvertHL7(const std::string& hl7Message);
  // An ED OBX whose OBX-3.1 is "RTF", or whose value is RTF as text or MIME text, encoded Base64.
  void ProcessOBX(const TRef<IOBX>& obx);
};

}  // namespace halyard
