// The scheduling segments: the resource view of AIS, AIG, AIL and AIP, and the unit's registration.
#include "hl7/segments/HL7SchedulingMessageObjects.h"

#include "hl7/util/HL7UtilCompare.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Resource view
// In every comparison the other resource's value comes first.

bool THL7AIS::Equals(const TRef<IInterface>& aix) {
  // An object of another kind, lacking this interface, compares as unequal and raises nothing; the
  // other three comparisons start the same way.
  TRef<IAIS> other = Supports<IAIS>(aix);
  if (!other) return false;
  return SameCE(other->GetUniversal_Service_Identifier(), GetUniversal_Service_Identifier(), true);
}

bool THL7AIG::Equals(const TRef<IInterface>& aix) {
  TRef<IAIG> other = Supports<IAIG>(aix);
  if (!other) return false;
  // Only repeat 0 of the resource group is looked at, so resources that differ in later groups can
  // still be equal. The loose match takes its sides in order, so swapping the two resources may
  // change the answer.
  return SameCE(other->getResource_Group(0), getResource_Group(0), false) &&
         SameCE(other->GetResource_ID(), GetResource_ID(), false);
}

bool THL7AIL::Equals(const TRef<IInterface>& aix) {
  TRef<IAIL> other = Supports<IAIL>(aix);
  if (!other) return false;
  // No other part of the location is compared: two rooms under one point of care count as equal if
  // the group matches.
  return other->GetLocation_Resource_ID()->GetPointOfCare() ==
             GetLocation_Resource_ID()->GetPointOfCare() &&
         SameCE(other->GetLocation_Group(), GetLocation_Group(), false);
}

bool THL7AIP::Equals(const TRef<IInterface>& aix) {
  TRef<IAIP> other = Supports<IAIP>(aix);
  if (!other) return false;
  // Two empty ID numbers are equal here, which leaves the decision to the resource group.
  return other->GetPersonnel_Resource_ID()->GetIDNumber() ==
             GetPersonnel_Resource_ID()->GetIDNumber() &&
         SameCE(other->GetResource_Group(), GetResource_Group(), true);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterHL7SchedulingMessageObjects() {
  // Nothing ties the name to the class given to MakeHL7Segment, so the two must be kept in step by
  // hand on each line.
  RegisterHL7SegmentClass("THL7SCH", MakeHL7Segment<THL7SCH>);
  RegisterHL7SegmentClass("THL7ARQ", MakeHL7Segment<THL7ARQ>);
  RegisterHL7SegmentClass("THL7RGS", MakeHL7Segment<THL7RGS>);
  RegisterHL7SegmentClass("THL7AIG", MakeHL7Segment<THL7AIG>);
  RegisterHL7SegmentClass("THL7AIL", MakeHL7Segment<THL7AIL>);
  RegisterHL7SegmentClass("THL7AIP", MakeHL7Segment<THL7AIP>);
  RegisterHL7SegmentClass("THL7AIS", MakeHL7Segment<THL7AIS>);
  RegisterHL7SegmentClass("THL7APR", MakeHL7Segment<THL7APR>);
}

}  // namespace halyard
