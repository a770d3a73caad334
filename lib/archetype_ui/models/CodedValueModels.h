// The values behind the coded panels of the archetype editor: a coded ordinal chosen from a
// combo, a simple SNOMED CT concept with an optional observation date, and a coded text group's
// concept with its allowed codes. No widget here.
#pragma once

#include <string>

#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class IOBX;
class IOCLAny;
class TDataElement;

// A coded ordinal chosen from the ordinal list's entries, each carrying its value as alternate
// code in "ORDINAL".
class TCodedOrdinalModel {
 public:
  TCodedOrdinalModel();
  // The items, one per ordinal entry in list order, in coding system "L".
  void ReadDataElement(TDataElement* element);
  const TRef<IHL7CEList>& Items() const { return FItems; }
  int Count() const;
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);

  // A choice, or a received value none of the choices matches (kept to be written back).
  bool HaveData() const { return FItemIndex >= 0 || KeepsReceivedValue(); }
  bool WriteTest() const { return HaveData(); }
  // The bound SNOMED CT code with the ordinal value; the received code while a received value
  // outside the choices is kept; a null coded ordinal without a choice.
  TRef<IOCLAny> GetOCLValue() const;
  // Only "CE": the first item the value matches (codes or alternate codes) is chosen; a value
  // none matches chooses nothing but is kept as received.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // A concept descriptor is matched as a received value; other values are ignored.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // OBX-2 "CE"; OBX-5 the chosen entry's bound code with the ordinal alternate (empty without a
  // choice). While the received choice is still the one shown, the received OBX-2, OBX-5 and
  // OBX-8 go back as they came.
  void WriteOBX(const TRef<IOBX>& obx) const;
  bool KeepsReceivedValue() const { return FReceived.Held() && FItemIndex == FReceivedIndex; }

 private:
  TReceivedOBXValue FReceived;
  int FReceivedIndex = -1;
  int FirstMatch(const TRef<IHL7CE>& ce) const;
  int OrdinalValue(int index) const;

  TDataElement* FElement = nullptr;
  TRef<IHL7CEList> FItems;
  int FItemIndex = -1;
};

// A SNOMED CT concept picked from the selection combo, with an optional observation date.
class TSimpleSnomedModel {
 public:
  TSimpleSnomedModel();
  // Restricts the combo to procedures for a single constraint-code choice whose SNOMED-CT
  // query mentions "procedure"; hides the date without a date field.
  void ReadDataElement(TDataElement* element);
  bool ProceduresOnly() const { return FProceduresOnly; }
  bool DateShown() const { return FDateShown; }

  const TRef<IHL7CE>& Concept() const { return FConcept; }
  // A copy of `value` (null empties the concept).
  void SetConcept(const TRef<IHL7CE>& value);
  const std::string& DateValue() const { return FDateValue; }
  void SetDateValue(const std::string& value) { FDateValue = value; }

  bool HasConcept() const;
  bool ShowsAssumedValue() const;
  bool HaveData() const { return HasConcept() && !ShowsAssumedValue(); }
  // An assumed value is written although it is no entered data.
  bool WriteTest() const { return HasConcept(); }
  TRef<IOCLAny> GetOCLValue() const;
  // "CE" gives the concept; a non-empty OBX-14 (any value type) shows the date without zone.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // A concept descriptor becomes the concept; other values are ignored.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  void WriteOBX(const TRef<IOBX>& obx) const;
  // After the element write step: OBX-14 := the date without zone, when one is given.
  void WriteDate(const TRef<IOBX>& obx) const;

 private:
  TDataElement* FElement = nullptr;
  TRef<IHL7CE> FConcept;
  std::string FDateValue;
  bool FProceduresOnly = false;
  bool FDateShown = true;
};

// A coded text group: a looked-up concept and a choice among the codes the group's first element
// allows.
class TCodedTextModel {
 public:
  TCodedTextModel();
  // The element's reference-section choices expanded through their SNOMED CT bindings; any
  // other data type leaves the list empty.
  void ReadDataElement(TDataElement* element);
  const TRef<IHL7CEList>& Codes() const { return FCodes; }
  int CodeIndex() const { return FCodeIndex; }
  void SetCodeIndex(int value);
  const TRef<IHL7CE>& Concept() const { return FConcept; }
  void SetConcept(const TRef<IHL7CE>& value);

  bool HaveData() const;
  // OBX-2 "CE" and OBX-5 a copy of the concept; the chosen code is not written.
  void WriteOBX(const TRef<IOBX>& obx) const;

 private:
  TRef<IHL7CEList> FCodes;
  int FCodeIndex = -1;
  TRef<IHL7CE> FConcept;
};

}  // namespace halyard
