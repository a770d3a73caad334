// The observation master-file segments OM1 (one orderable observation or test) and OM5 (the
// members of an ordered battery), with the copy routines their HL7Assign calls.
#pragma once

#include "hl7/THL7OM1Gen.h"
#include "hl7/THL7OM5Gen.h"

namespace halyard {

// Every field in field order, single fields getter to setter and repeating fields as whole lists
// (the destination ends with exactly the source's repeats). Nothing for a null side, nor between
// two objects over the same segment, whose lists the copy would empty before reading them.
void CopyOM1Fields(const TRef<IOM1>& source, const TRef<IOM1>& dest);
void CopyOM5Fields(const TRef<IOM5>& source, const TRef<IOM5>& dest);

// The segment classes. HL7Assign raises "Source should support IOM1" (IOM5) for a source without
// the segment's interface, a null one included, then copies with the routine above; customWrite
// and the version are not used.
class THL7OM1 : public THL7OM1Gen {
 public:
  using THL7OM1Gen::THL7OM1Gen;
};

class THL7OM5 : public THL7OM5Gen {
 public:
  using THL7OM5Gen::THL7OM5Gen;
};

}  // namespace halyard
