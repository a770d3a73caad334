// The scheduling segments (SCH, ARQ, APR, RGS) and the appointment resources a group heads (AIS,
// AIG, AIL, AIP): generated fields, copy routines (AssignSCH ... AssignAIP, declared in
// HL7ClassesAssignGen.h) and HL7Assign, and the resource view IAIX.
#pragma once

#include "hl7/model/HL7AIXIntf.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/THL7AIGGen.h"
#include "hl7/THL7AILGen.h"
#include "hl7/THL7AIPGen.h"
#include "hl7/THL7AISGen.h"
#include "hl7/THL7APRGen.h"
#include "hl7/THL7ARQGen.h"
#include "hl7/THL7RGSGen.h"
#include "hl7/THL7SCHGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Segment classes
// SCH, ARQ, APR and RGS are wholly generated. Every generated HL7Assign here raises "Source should
// support I<SEG>" for a source without the segment's interface (a null one included), then copies
// with the segment's routine, always without customWrite and for hl7v2_3_1 whatever the caller
// asked.

// The resource view of a generated resource segment class: the segment itself, of kind `Kind`.
template <class Gen, TAIXType Kind>
class THL7AIXSegment : public Gen, public virtual IAIX {
 public:
  using Gen::Gen;
  TRef<IAIX> AIX() override { return TRef<IAIX>(this); }
  TAIXType AIXType() override { return Kind; }
};

// A service. Equal to another AIS whose service identifier is the same in all six code and text
// components.
class THL7AIS : public THL7AIXSegment<THL7AISGen, TAIXType::rAIS> {
 public:
  using THL7AIXSegment::THL7AIXSegment;
  bool Equals(const TRef<IInterface>& aix) override;
};

// A general resource. Equal to another AIG when the other's first resource group, then its
// resource ID, is a code of this one's (loose comparison).
class THL7AIG : public THL7AIXSegment<THL7AIGGen, TAIXType::rAIG> {
 public:
  using THL7AIXSegment::THL7AIXSegment;
  bool Equals(const TRef<IInterface>& aix) override;
};

// A location. Equal to another AIL with the same point of care (letter case counts) whose
// location group is a code of this one's (loose comparison).
class THL7AIL : public THL7AIXSegment<THL7AILGen, TAIXType::rAIL> {
 public:
  using THL7AIXSegment::THL7AIXSegment;
  bool Equals(const TRef<IInterface>& aix) override;
};

// A person. Equal to another AIP with the same ID number (letter case counts) and the same
// resource group in all six code and text components.
class THL7AIP : public THL7AIXSegment<THL7AIPGen, TAIXType::rAIP> {
 public:
  using THL7AIXSegment::THL7AIXSegment;
  bool Equals(const TRef<IInterface>& aix) override;
};

// Registers the eight classes under "THL7" + their segment IDs.
void RegisterHL7SchedulingMessageObjects();

}  // namespace halyard
