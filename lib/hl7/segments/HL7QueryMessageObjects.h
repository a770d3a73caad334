// The query definition and filter segments (QRD, QRF, URD, URS) and the display data of a query
// reply (DSP): generated fields; their copy routines are in hl7/model/HL7TypesSegmentAssign.h.
#pragma once

#include "hl7/THL7DSPGen.h"
#include "hl7/THL7QRDGen.h"
#include "hl7/THL7QRFGen.h"
#include "hl7/THL7URDGen.h"
#include "hl7/THL7URSGen.h"

namespace halyard {

class THL7QRD : public THL7QRDGen {
 public:
  using THL7QRDGen::THL7QRDGen;
};

class THL7QRF : public THL7QRFGen {
 public:
  using THL7QRFGen::THL7QRFGen;
};

class THL7URD : public THL7URDGen {
 public:
  using THL7URDGen::THL7URDGen;
};

// URS has no copy of its own: copying into it changes nothing.
class THL7URS : public THL7URSGen {
 public:
  using THL7URSGen::THL7URSGen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

// DSP has no copy of its own either: copying into it changes nothing.
class THL7DSP : public THL7DSPGen {
 public:
  using THL7DSPGen::THL7DSPGen;
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
};

}  // namespace halyard
