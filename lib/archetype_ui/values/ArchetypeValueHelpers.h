// Small steps the value panels share: the first OBX-5 value seen as text or as a coded element,
// the yes/no codes, and coded elements made from rule values.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class ICD;
class IHL7CE;
class IHL7CEList;
class IOBX;
class IOCLAny;
class TDataElement;
class TOrdinalData;

// Yes/no answers travel as SNOMED CT concepts; the uncertain answer joins the two of lib/hl7.
inline constexpr const char* kSNOMEDUncertainCode = "64957009";
inline constexpr const char* kSNOMEDUncertainText = "Uncertain";
inline constexpr const char* kSNOMEDTerminology = "SNOMED-CT";
// Ordinal values travel as the alternate code of a coded element in this system.
inline constexpr const char* kOrdinalAlternateSystem = "ORDINAL";

// The first OBX-5 repetition as plain text (not word-wrapped); "" when there is none or it is
// no simple value.
std::string FirstOBXValueText(const TRef<IOBX>& obx);
// The first OBX-5 repetition as a coded element; null when there is none or it is no CE.
TRef<IHL7CE> FirstOBXValueCE(const TRef<IOBX>& obx);
// Sets OBX-2, then the first OBX-5 repetition to the text.
void WriteOBXText(const TRef<IOBX>& obx, const std::string& valueType, const std::string& text);
// Sets OBX-2 "CE" and answers the first OBX-5 repetition to fill.
TRef<IHL7CE> WriteOBXCE(const TRef<IOBX>& obx);
// Clears the first repetition of OBX-8.
void ClearFirstAbnormalFlag(const TRef<IOBX>& obx);

// What a received OBX carried in OBX-2, the first OBX-5 value (its text, or a copy of its coded
// element) and OBX-8. A panel keeps it while it still shows the received value, so that a result
// built again (a correction amends one value and every OBX is written anew) carries the sender's
// value and flags byte for byte instead of the panel's rounded or defaulted reading of them.
class TReceivedOBXValue {
 public:
  // Remembers the OBX's value type, first value and flags.
  void Take(const TRef<IOBX>& obx);
  void Forget() { FHeld = false; }
  bool Held() const { return FHeld; }
  const std::string& Type() const { return FType; }
  // The first OBX-5 value as text ("" for a coded value or none).
  const std::string& Text() const { return FText; }
  // A copy of the first OBX-5 coded value; null for other value types.
  const TRef<IHL7CE>& Coded() const { return FCoded; }
  // OBX-2, the first OBX-5 value and every OBX-8 repetition as they came.
  void Write(const TRef<IOBX>& obx) const;
  // Only the OBX-8 repetitions as they came (earlier ones in `obx` cleared).
  void WriteFlags(const TRef<IOBX>& obx) const;

 private:
  bool FHeld = false;
  std::string FType;
  std::string FText;
  TRef<IHL7CE> FCoded;
  std::vector<std::string> FFlags;
};

// A coded element from a concept descriptor: identifier its code, text its display name's value,
// coding system its code-system name.
TRef<IHL7CE> CEFromConcept(const TRef<ICD>& coded);
// The alternate identifier of a rule value that is a coded element (or a coded value whose
// translation is one) with alternate coding system "ORDINAL"; false for any other value.
bool OrdinalAlternateOf(const TRef<IOCLAny>& value, std::string& alternateIdentifier);

// A chosen concept as rules see it: a SNOMED CT expression value when its coding system (else
// its alternate coding system) is a SNOMED name, else an ISO 21090 concept descriptor.
TRef<IOCLAny> ConceptOCLValue(const TRef<IHL7CE>& coded);
// Null ("NI") concept descriptor and coded ordinal values, for panels without a choice.
TRef<IOCLAny> NullConceptOCLValue();
TRef<IOCLAny> NullOrdinalOCLValue();

// Appends one entry per ordinal item, in list order: the item's code expanded from the ontology
// (ExpandTermDefinitionForOrdinal) with the item's value as alternate code in "ORDINAL".
void FillOrdinalChoices(TDataElement& element, const TOrdinalData& ordinal,
                        const TRef<IHL7CEList>& list);

// A new empty free-standing list of coded elements.
TRef<IHL7CEList> NewPanelCEList();

}  // namespace halyard
