// The value behind the radio-button panels.
#include "archetype_ui/models/RadioChoiceModels.h"

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/StrCase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "iso21090/IsoTypesGen.h"
#include "ocl/ebOCLBoolean.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {

namespace {

constexpr int kRadioGroupWidth = 250;
constexpr int kBooleanGroupWidth = 125;
// One row of buttons: 41 is kButtonHeight (20) plus kGroupMargin (21), the same height a vertical
// group with a single button gets.
constexpr int kHorizontalGroupHeight = 41;
constexpr int kHorizontalGroupWidth = 510;
constexpr int kBooleanWidthWithUnknown = 165;
constexpr int kBooleanWidthYesNo = 100;
constexpr int kButtonHeight = 20;
constexpr int kGroupMargin = 21;
constexpr int kControlPanelMargin = 3;

struct TRadioBooleanAnswer {
  const char* Identifier;
  const char* Text;
};
// The order is a contract: index 0 is yes, 1 is no and 2 is uncertain in the initial value, the
// OCL value and the calculated value. Uncertain must stay last, because a two-answer panel takes
// just the first two entries.
constexpr TRadioBooleanAnswer kRadioBooleanAnswers[] = {
    {kSNOMEDTrueCode, "Yes"}, {kSNOMEDFalseCode, "No"}, {kSNOMEDUncertainCode, "Uncertain"}};

}  // namespace

// An ordinal panel starts on its first answer, the other kinds start with nothing selected. The
// list is still empty here, so the ordinal 0 is checked against the real count later, in
// ReadDataElement.
TRadioChoiceModel::TRadioChoiceModel(TRadioChoiceKind kind)
    : FKind(kind),
      FAnswers(NewPanelCEList()),
      FItemIndex(kind == TRadioChoiceKind::rcOrdinal ? 0 : -1) {
  FLayout.GroupWidth = kind == TRadioChoiceKind::rcBoolean ? kBooleanGroupWidth : kRadioGroupWidth;
}

int TRadioChoiceModel::Count() const { return FAnswers->GetCount(); }

// Depends on the current Count(), so the answers must be filled first; with an empty list every
// value gives -1.
void TRadioChoiceModel::SetItemIndex(int value) {
  FItemIndex = value >= 0 && value < Count() ? value : -1;
}

// Captions come in the order of FAnswers, so a button's position is also the index that
// SetItemIndex expects.
std::vector<std::string> TRadioChoiceModel::Captions() const {
  std::vector<std::string> captions;
  for (int index = 0; index < Count(); ++index)
    captions.push_back(CEToDisplayText(FAnswers->GetItem(index), false, false));
  return captions;
}

// Needs FElement set and FAnswers filled. Without an assumed value, or without a matching entry,
// the selection stays as the caller left it.
void TRadioChoiceModel::ApplyAssumedValue() {
  const std::string& assumed = FElement->AssumedValue();
  if (assumed.empty()) return;
  // The last matching entry wins.
  for (int index = 0; index < Count(); ++index) {
    TRef<IHL7CE> entry = FAnswers->GetItem(index);
    if (entry->GetIdentifier() == assumed || entry->GetAlternateIdentifier() == assumed)
      FItemIndex = index;
  }
}

// Call this after the answers are filled, since columns and height come from Count(). Three
// vertical buttons give a group height of 20 * 3 + 21 = 81 and a control panel height of 84. A
// horizontal group also hides the date; a vertical one leaves the date flag and the width alone.
void TRadioChoiceModel::LayOut(bool horizontal, int horizontalWidth) {
  const int buttons = Count();
  if (horizontal) {
    FLayout.Columns = buttons;
    FLayout.GroupHeight = kHorizontalGroupHeight;
    FLayout.GroupWidth = horizontalWidth;
    FLayout.DateHidden = true;
  } else {
    FLayout.Columns = 1;
    FLayout.GroupHeight = kButtonHeight * buttons + kGroupMargin;
  }
  FLayout.ControlPanelHeight = FLayout.GroupHeight + kControlPanelMargin;
}

void TRadioChoiceModel::ReadDataElement(TDataElement* element) {
  // The pointer is kept, not owned: the assumed value, the ordinal OCL value and WriteOBX read the
  // element again later, so it must outlive those calls.
  FElement = element;
  FAnswers->Clear();
  if (!element) return;
  TDomainDataType* type = element->DomainDataType();
  // Set before LayOut, which turns the flag on for a horizontal group whatever the element says.
  FLayout.DateHidden = FKind == TRadioChoiceKind::rcOrdinal || !element->HasDateField();
  switch (FKind) {
    case TRadioChoiceKind::rcReferenceSection: {
      auto* section = dynamic_cast<TReferenceSectionData*>(type);
      if (!section) return;
      element->ExpandTermBindingList(section->Choices(), FAnswers, kSNOMEDTerminology);
      FItemIndex = -1;
      ApplyAssumedValue();
      // A valid default index beats the assumed value: if the assumed code matches entry 1 and the
      // default index is 2, entry 2 is selected. An index outside the list leaves the assumed
      // choice.
      if (section->DefaultIndex() >= 0 && section->DefaultIndex() < Count())
        FItemIndex = section->DefaultIndex();
      LayOut(section->DisplayStyle() == TCodeDisplayStyle::dsRadioHorizontal,
             kHorizontalGroupWidth);
      break;
    }
    case TRadioChoiceKind::rcBoolean: {
      auto* boolean = dynamic_cast<TBooleanData*>(type);
      if (!boolean) return;
      const int answers = boolean->AllowUnknown() ? 3 : 2;
      for (int index = 0; index < answers; ++index)
        FAnswers->Add(NewCE(kRadioBooleanAnswers[index].Identifier,
                            kRadioBooleanAnswers[index].Text, kSNOMEDCodingSystem));
      int initial = -1;
      switch (boolean->InitialValue()) {
        case rtti_true: initial = 0; break;
        case rtti_false: initial = 1; break;
        case rtti_unknown: initial = 2; break;
      }
      // An unknown initial value gives 2, which exists only with three answers; with two, 2 < 2
      // fails and nothing is selected.
      FItemIndex = initial < Count() ? initial : -1;
      LayOut(true, boolean->AllowUnknown() ? kBooleanWidthWithUnknown : kBooleanWidthYesNo);
      break;
    }
    case TRadioChoiceKind::rcOrdinal: {
      auto* ordinal = dynamic_cast<TOrdinalData*>(type);
      if (!ordinal) return;
      FillOrdinalChoices(*element, *ordinal, FAnswers);
      ApplyAssumedValue();
      // The index is not reset for this kind, so the constructor's 0 survives when no assumed
      // value matches. This call turns it into -1 if the list came out empty.
      SetItemIndex(FItemIndex);
      LayOut(ordinal->DisplayStyle() == TCodeDisplayStyle::dsRadioHorizontal,
             kHorizontalGroupWidth);
      break;
    }
  }
}

// Always false for an ordinal panel, so there any selected answer counts as entered data, the
// starting one included.
bool TRadioChoiceModel::ShowsAssumedValue() const {
  if (FKind == TRadioChoiceKind::rcOrdinal || !FElement) return false;
  const std::string& assumed = FElement->AssumedValue();
  if (assumed.empty() || FItemIndex < 0) return false;
  TRef<IHL7CE> entry = FAnswers->GetItem(FItemIndex);
  return entry->GetAlternateIdentifier() == assumed || entry->GetIdentifier() == assumed;
}

bool TRadioChoiceModel::HaveData() const { return FItemIndex >= 0 && !ShowsAssumedValue(); }

int TRadioChoiceModel::FirstSharingCode(const TRef<IHL7CE>& ce) const {
  for (int index = 0; index < Count(); ++index)
    if (CECodesMatch(FAnswers->GetItem(index), ce)) return index;
  return -1;
}

int TRadioChoiceModel::FirstSameCE(const TRef<IHL7CE>& ce) const {
  for (int index = 0; index < Count(); ++index)
    if (SameCE(ce, FAnswers->GetItem(index), false)) return index;
  return -1;
}

// With no selection each kind still returns a value: a null concept, the unknown Boolean or a null
// ordinal. For the Boolean kind, index 2 and -1 both give unknown.
TRef<IOCLAny> TRadioChoiceModel::GetOCLValue() const {
  switch (FKind) {
    case TRadioChoiceKind::rcReferenceSection:
      if (FItemIndex < 0) return NullConceptOCLValue();
      return ConceptOCLValue(FAnswers->GetItem(FItemIndex));
    case TRadioChoiceKind::rcBoolean: {
      TRTTIExtendedBoolean answer = rtti_unknown;
      if (FItemIndex == 0) answer = rtti_true;
      if (FItemIndex == 1) answer = rtti_false;
      return TRef<IOCLAny>(TOCLBoolean::BooleanValue(answer).get());
    }
    case TRadioChoiceKind::rcOrdinal:
      break;
  }
  if (FItemIndex < 0 || !FElement) return NullOrdinalOCLValue();
  auto* ordinal = dynamic_cast<TOrdinalData*>(FElement->DomainDataType());
  // The binding is expanded into a fresh CE, so the entry in FAnswers is not the target.
  // FItemIndex addresses both FAnswers and the ordinal list, so the two must keep the same order.
  TRef<IHL7CE> bound = NewDefaultCE();
  FElement->ExpandTermBindingOrdinal(FAnswers->GetItem(FItemIndex)->GetIdentifier(), bound,
                                     ordinal->OrdinalList().GetOrdinalItem(FItemIndex).Value,
                                     kSNOMEDTerminology);
  return TRef<IOCLAny>(HL7_CE_To_ISO_CD(bound).get());
}

bool TRadioChoiceModel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string valueType = obx->GetValue_Type();
  if (FKind == TRadioChoiceKind::rcOrdinal) {
    if (valueType != "CE") return false;
    TRef<IHL7CE> received = FirstOBXValueCE(obx);
    const int match = received ? FirstSameCE(received) : -1;
    // An ordinal value without a match leaves the current selection, unlike the other kinds, which
    // clear it first.
    if (match < 0) return false;
    FItemIndex = match;
    return true;
  }
  // Cleared before the value is looked at, so an unmatched answer or another value type ends with
  // no selection, and the method still returns true.
  FItemIndex = -1;
  if (valueType == "CE") {
    if (TRef<IHL7CE> received = FirstOBXValueCE(obx)) FItemIndex = FirstSharingCode(received);
  } else if (valueType == "ST") {
    const std::string text = FirstOBXValueText(obx);
    if (!text.empty()) {
      for (int index = 0; index < Count(); ++index) {
        TRef<IHL7CE> entry = FAnswers->GetItem(index);
        if (SameText(entry->GetText(), text) || SameText(entry->GetAlternateText(), text)) {
          FItemIndex = index;
          break;
        }
      }
    }
  }
  // Runs whether or not an answer matched. An empty observation date leaves the earlier date and
  // its visibility unchanged.
  const std::string observed = obx->GetDate_Of_Observation();
  if (!observed.empty()) {
    FLayout.DateHidden = false;
    FDateValue = RemoveHL7TimeZone(observed);
  }
  return true;
}

bool TRadioChoiceModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (TRef<ICD> coded = Supports<ICD>(value)) {
    TRef<IHL7CE> ce = CEFromConcept(coded);
    if (FKind == TRadioChoiceKind::rcOrdinal) {
      const int match = FirstSameCE(ce);
      if (match < 0) return false;
      FItemIndex = match;
      return true;
    }
    // A concept without a code clears the selection instead of being searched for; the call
    // reports true even when no answer shares the code.
    FItemIndex = ce->GetIdentifier().empty() ? -1 : FirstSharingCode(ce);
    return true;
  }
  if (FKind != TRadioChoiceKind::rcBoolean) return false;
  TRef<IOCLBoolean> answer = Supports<IOCLBoolean>(value);
  if (!answer) return false;
  switch (answer->asOCLBoolean()) {
    case rtti_false: FItemIndex = 1; break;
    case rtti_true: FItemIndex = 0; break;
    // Unknown selects the third answer if the panel offers it, otherwise it clears the selection.
    default: FItemIndex = Count() >= 3 ? 2 : -1; break;
  }
  return true;
}

void TRadioChoiceModel::WriteOBX(const TRef<IOBX>& obx) const {
  TRef<IHL7CE> value = WriteOBXCE(obx);
  if (FKind == TRadioChoiceKind::rcOrdinal) {
    if (FItemIndex < 0 || !FElement) return;
    auto* ordinal = dynamic_cast<TOrdinalData*>(FElement->DomainDataType());
    FElement->ExpandTermBindingOrdinal(FAnswers->GetItem(FItemIndex)->GetIdentifier(), value,
                                       ordinal->OrdinalList().GetOrdinalItem(FItemIndex).Value,
                                       kSNOMEDTerminology);
    return;
  }
  // With nothing selected a default CE is assigned, so the OBX value is still written.
  TRef<IHL7CE> chosen = FItemIndex >= 0 ? FAnswers->GetItem(FItemIndex) : NewDefaultCE();
  AssignCE(chosen, value, THL7Version::hl7v_unknown);
  // Applied to the value in the OBX, after the assignment, so an answer known just by its
  // alternate code goes out with a primary one.
  PromoteAlternateCode(value);
}

void TRadioChoiceModel::WriteDate(const TRef<IOBX>& obx) const {
  if (!HasDateStep() || FDateValue.empty()) return;
  // The zone is removed here too, because SetDateValue stores its text as given.
  obx->SetDate_Of_Observation(RemoveHL7TimeZone(FDateValue));
}

// Each alternate field is copied before it is cleared. A CE with no identifier and alternate code
// "A1" ends with identifier "A1" and no alternate. An existing primary text is kept and the
// alternate text dropped; a CE that already has an identifier is not touched.
void TRadioChoiceModel::PromoteAlternateCode(const TRef<IHL7CE>& ce) {
  if (!ce->GetIdentifier().empty() || ce->GetAlternateIdentifier().empty()) return;
  ce->SetIdentifier(ce->GetAlternateIdentifier());
  ce->SetAlternateIdentifier("");
  ce->SetNameOfCodingSystem(ce->GetNameOfAlternateCodingSystem());
  ce->SetNameOfAlternateCodingSystem("");
  if (ce->GetText().empty() && !ce->GetAlternateText().empty()) ce->SetText(ce->GetAlternateText());
  ce->SetAlternateText("");
}

}  // namespace halyard
