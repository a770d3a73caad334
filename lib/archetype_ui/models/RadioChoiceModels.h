// The value behind the radio-button panels: a closed list of coded answers, one per button, the
// chosen one written as a CE and read back from received OBX segments and rule values.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class IOBX;
class IOCLAny;
class TDataElement;

// Which element the buttons stand for.
enum class TRadioChoiceKind { rcReferenceSection, rcBoolean, rcOrdinal };

// Sizes of the radio group, device-independent pixels.
struct TRadioLayout {
  int Columns = 1;
  int GroupWidth = 250;
  int GroupHeight = 41;
  int ControlPanelHeight = 44;
  bool DateHidden = false;
};

class TRadioChoiceModel {
 public:
  explicit TRadioChoiceModel(TRadioChoiceKind kind);

  TRadioChoiceKind Kind() const { return FKind; }
  // Fills the answers from the element's data type, picks the starting answer (assumed value,
  // default index or initial value) and lays the buttons out.
  void ReadDataElement(TDataElement* element);
  const TRadioLayout& Layout() const { return FLayout; }
  // The button captions: each answer's display text.
  std::vector<std::string> Captions() const;
  const TRef<IHL7CEList>& Answers() const { return FAnswers; }
  int Count() const;

  int ItemIndex() const { return FItemIndex; }
  // -1 or an index below Count(); anything else selects nothing.
  void SetItemIndex(int value);

  // The date of the observation (reference-section and Boolean panels): HL7 text as the date
  // control gives it, and whether the control is shown.
  const std::string& DateValue() const { return FDateValue; }
  void SetDateValue(const std::string& value) { FDateValue = value; }
  bool DateShown() const { return !FLayout.DateHidden; }

  // The selected answer is the element's assumed value (so it is no entered data).
  bool ShowsAssumedValue() const;
  bool HaveData() const;
  // Whether the element write step writes an OBX (WriteHL7EvenIfEmpty aside).
  bool WriteTest() const { return HaveData(); }
  TRef<IOCLAny> GetOCLValue() const;
  // A received OBX: selects the matching answer (see the kinds' rules); for the date kinds a
  // non-empty OBX-14 shows the date and becomes its value without zone.
  bool SetFromOBX(const TRef<IOBX>& obx);
  // A concept descriptor selects the answer sharing its code; the Boolean panel also takes an
  // OCL Boolean. False when the value was ignored.
  bool SetCalculatedValue(const TRef<IOCLAny>& value);
  // OBX-2 "CE" and OBX-5.
  void WriteOBX(const TRef<IOBX>& obx) const;
  // The date step after the element write step: OBX-14 := the date without its zone, when the
  // panel has a date control and a date is given.
  void WriteDate(const TRef<IOBX>& obx) const;

  // An element whose identifier is empty gets its alternate code as its primary code.
  static void PromoteAlternateCode(const TRef<IHL7CE>& ce);

 private:
  bool HasDateStep() const { return FKind != TRadioChoiceKind::rcOrdinal; }
  int FirstSharingCode(const TRef<IHL7CE>& ce) const;
  int FirstSameCE(const TRef<IHL7CE>& ce) const;
  void ApplyAssumedValue();
  void LayOut(bool horizontal, int horizontalWidth);

  TRadioChoiceKind FKind;
  TDataElement* FElement = nullptr;
  TRef<IHL7CEList> FAnswers;
  int FItemIndex;
  std::string FDateValue;
  TRadioLayout FLayout;
};

}  // namespace halyard
