// The clinical-history readers' tests: a record ("HL7V2-VMR.v1") of hand-written OBX lines after
// its root OBX, read by the archetyped message reader.
#pragma once

#include <string>
#include <vector>

#include "archetype/ArchetypedMessageReader.h"

namespace halyard::history_test {

inline std::string CENRecordText(const std::vector<std::string>& obxLines) {
  std::string text =
      "MSH|^~\\&|HALYARD|TEST|LAB|LABFAC|20260101||ORU^R01|M1|P|2.3.1\r"
      "PID|1||123^^^HOMEAA^MR||CITIZEN^Jane||19700101|F\r"
      "OBR|1\r"
      "OBX|1|RP|60572-5^^LN^ENTRY^^EN 13606|1|HL7V2-VMR.v1^HL7V2 VMR&99A-9AAC5A649D18B6F2&L^TEXT^"
      "Octet-stream||||||F\r";
  for (const std::string& line : obxLines) text += line + "\r";
  return text;
}

inline TRef<IArchetypedMessageReader> CENRecordReader(const std::vector<std::string>& obxLines) {
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadHL7String(CENRecordText(obxLines), 0);
  return reader;
}

}  // namespace halyard::history_test
