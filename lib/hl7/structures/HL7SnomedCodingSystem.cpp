// SNOMED CT coding-system names of coded elements, by element, segment and message.
#include "hl7/structures/HL7SnomedCodingSystem.h"

#include <cstdint>
#include <string_view>

#include "hl7/IAL1Gen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/IRXOGen.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

// Converts the value and the identifier in place. Nothing is handed back to the segment, so the
// change relies on the getters giving out the segment's own elements.
void ConvertOBX(const TRef<IOBX>& obx, bool toShort) {
  const std::string valueType = obx->GetValue_Type();
  // Stays null for other value types, and for a value without the expected interface. The
  // converter ignores null, so an OBX of type "NM" still has its identifier converted.
  TRef<IHL7CE> value;
  if (valueType == "CE")
    value = Supports<IHL7CE>(obx->GetObservation_Value(0));
  else if (valueType == "CWE")
    value = Supports<IHL7CWE>(obx->GetObservation_Value(0));
  else if (valueType == "CNE")
    value = Supports<IHL7CNE>(obx->GetObservation_Value(0));
  // Only the first observation value is converted; further repeats are not visited.
  ConvertSnomedCodingSystem(value, toShort);
  ConvertSnomedCodingSystem(obx->GetObservation_Identifier(), toShort);
}

void ConvertRXO(const TRef<IRXO>& rxo, bool toShort) {
  ConvertSnomedCodingSystem(rxo->GetRequested_Give_Code(), toShort);
  ConvertSnomedCodingSystem(rxo->GetRequested_Give_Units(), toShort);
  ConvertSnomedCodingSystem(rxo->GetRequested_Dosage_Form(), toShort);
  // The indication is the one repeating field handled here; with a count of 0 the loop does
  // nothing.
  const std::int32_t indications = rxo->Indication_count();
  for (std::int32_t index = 0; index < indications; ++index)
    ConvertSnomedCodingSystem(rxo->GetIndication(index), toShort);
}

void ConvertAL1(const TRef<IAL1>& al1, bool toShort) {
  ConvertSnomedCodingSystem(al1->GetAllergy_Type(), toShort);
  ConvertSnomedCodingSystem(al1->GetAllergy_Severity(), toShort);
  ConvertSnomedCodingSystem(al1->getAllergy_Code_Mnemonic_Description(), toShort);
}

// Every repeat of one repeating coded-element field of OM1.
using TOM1CEGetter = TRef<IHL7CE> (IOM1::*)(std::int32_t);
using TOM1Counter = std::int32_t (IOM1::*)();

// Takes the accessors as member pointers so that one loop serves all the repeating fields. The
// count is read once, which holds because renaming a coding system adds no repeats.
void ConvertOM1Repeats(IOM1& om1, TOM1CEGetter getter, TOM1Counter counter, bool toShort) {
  const std::int32_t count = (om1.*counter)();
  for (std::int32_t index = 0; index < count; ++index)
    ConvertSnomedCodingSystem((om1.*getter)(index), toShort);
}

// Works from two tables, one for repeating fields and one for single ones. To cover another coded
// field, add its accessor to the table that fits its signature.
void ConvertOM1(const TRef<IOM1>& om1, bool toShort) {
  struct TRepeating {
    TOM1CEGetter Getter;
    TOM1Counter Counter;
  };
  // Each getter stands beside the counter of the same field. A counter from another field would
  // compile just as well, but the loop would then visit too few or too many repeats.
  static const TRepeating kRepeating[] = {
      {&IOM1::getOther_Test_Observation_IDs_for_the_Observation,
       &IOM1::Other_Test_Observation_IDs_for_the_Observation_count},
      {&IOM1::getIdentity_of_Instrument_Used_to_Perform_this_Study,
       &IOM1::Identity_of_Instrument_Used_to_Perform_this_Study_count},
      {&IOM1::getCoded_Representation_of_Method, &IOM1::Coded_Representation_of_Method_count},
      {&IOM1::getObservation_Producing_Department_Section,
       &IOM1::Observation_Producing_Department_Section_count},
      {&IOM1::getOutside_Sites_Where_Observation_may_be_Performed,
       &IOM1::Outside_Sites_Where_Observation_may_be_Performed_count},
      {&IOM1::getObservations_Required_to_Interpret_the_Obs,
       &IOM1::Observations_Required_to_Interpret_the_Obs_count},
      {&IOM1::getContraindications_to_Observations, &IOM1::Contraindications_to_Observations_count},
      {&IOM1::getReflex_Tests_Observations, &IOM1::Reflex_Tests_Observations_count},
      {&IOM1::getProcedure_Medication, &IOM1::Procedure_Medication_count},
      {&IOM1::getTarget_Anatomic_Site_of_Test, &IOM1::Target_Anatomic_Site_of_Test_count},
  };
  for (const TRepeating& field : kRepeating)
    ConvertOM1Repeats(*om1, field.Getter, field.Counter, toShort);

  using TSingleGetter = TRef<IHL7CE> (IOM1::*)();
  // These getters take no repeat index, so they need a pointer type of their own and are called
  // once each.
  static const TSingleGetter kSingles[] = {
      &IOM1::getProducers_Test_Observation_ID, &IOM1::getProducer_ID,
      &IOM1::getObservation_Description,       &IOM1::getReport_Subheader,
      &IOM1::getFixed_Canned_Message,          &IOM1::getKind_of_Quantity_Observed,
      &IOM1::getPoint_Versus_Interval,         &IOM1::getRelationship_Modifier,
      &IOM1::getModality_of_Imaging_Measurement,
  };
  for (TSingleGetter getter : kSingles) ConvertSnomedCodingSystem(((*om1).*getter)(), toShort);
}

}  // namespace

// The one place where names are changed; the segment functions only choose which elements to pass.
// A second call in the same direction changes nothing, as the name it looks for is gone.
void ConvertSnomedCodingSystem(const TRef<IHL7CE>& ce, bool toShort) {
  if (!ce) return;
  // Source and target swap with the direction: with toShort, "SNOMED-CT" is sought and "SCT"
  // written, otherwise the reverse.
  const std::string_view from = toShort ? kCodingSystemSNOMEDCT : kCodingSystemSCT;
  const std::string to(toShort ? kCodingSystemSCT : kCodingSystemSNOMEDCT);
  // The two names are tested independently and written only on a match. Converting to short,
  // "SNOMED-CT" with the alternate "LN" becomes "SCT" with "LN" untouched.
  if (ce->GetNameOfCodingSystem() == from) ce->SetNameOfCodingSystem(to);
  if (ce->GetNameOfAlternateCodingSystem() == from) ce->SetNameOfAlternateCodingSystem(to);
}

// The segment name picks the interface to ask for, and the null test after Supports guards the
// case where name and object disagree.
void ConvertSegmentSnomedCodingSystems(const std::string& segmentName,
                                       const TRef<IInterface>& segment, bool toShort) {
  if (segmentName == "OBX") {
    if (TRef<IOBX> obx = Supports<IOBX>(segment)) ConvertOBX(obx, toShort);
  } else if (segmentName == "OBR") {
    if (TRef<IOBR> obr = Supports<IOBR>(segment))
      ConvertSnomedCodingSystem(obr->GetUniversal_Service_ID(), toShort);
  } else if (segmentName == "RXO") {
    if (TRef<IRXO> rxo = Supports<IRXO>(segment)) ConvertRXO(rxo, toShort);
  } else if (segmentName == "AL1") {
    if (TRef<IAL1> al1 = Supports<IAL1>(segment)) ConvertAL1(al1, toShort);
  } else if (segmentName == "OM1") {
    if (TRef<IOM1> om1 = Supports<IOM1>(segment)) ConvertOM1(om1, toShort);
  }
}

// The count can be taken once before the loop, since conversion edits names inside segments and
// neither adds nor removes a segment.
void ConvertMessageSnomedCodingSystems(THL7MsgTranslator& translator, bool toShort) {
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    ConvertSegmentSnomedCodingSystems(translator.GetSegmentName(index),
                                      translator.GetSegment(index), toShort);
}

}  // namespace halyard
