// The user segments of the system's own (ZUA, ZUS): generated fields with the copy routines their
// HL7Assign calls. Their security token and password hash never reach a debug text.
#pragma once

#include "hl7/THL7ZUAGen.h"
#include "hl7/THL7ZUSGen.h"

namespace halyard {

// Always field by field, whatever customWrite says, so fields of the destination that ZUA does
// not name (field 20, fields past 22) stay. Nothing for a null side or the same object.
void AssignZUA(const TRef<IZUA>& source, const TRef<IZUA>& dest, bool customWrite,
               THL7Version hl7Version);
// The segment copy rule; field by field every field but UserlevelLegacy, which keeps its value.
void AssignZUS(const TRef<IZUS>& source, const TRef<IZUS>& dest, bool customWrite,
               THL7Version hl7Version);

class THL7ZUA : public THL7ZUAGen {
 public:
  using THL7ZUAGen::THL7ZUAGen;
};

class THL7ZUS : public THL7ZUSGen {
 public:
  using THL7ZUSGen::THL7ZUSGen;
};

}  // namespace halyard
