/*
 * Takes plain text, SNOMED concepts and coded choices for an archetype element and carries them to
 * and from OBX segments and OCL values. Each panel keeps its value in its own control: edits are
 * announced through ValueChanged or DelayedChange, BuildOwnResult decides whether there is
 * something to write, and WriteOBX fills the segment from the control. The coded list also depends
 * on SetChoices, which loads the entries, picks the starting one and settles whether free text is
 * allowed. In both coded panels an answer equal to the element's assumed value counts as no data.
 */
#include "archetype_ui/values/ArchetypePanelsText.h"

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/values/ArchetypeValueEditors.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "archetype_ui/values/ArchetypeValueSteps.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "ocl/OCLIntf.h"
#include "ocl/ebOCLString.h"
#include "terminology/ebTerminologyParser.h"
#include "terminology_ui/SnomedLookupCombo.h"

namespace halyard {

namespace {

constexpr int kTextPanelComboWidth = 250;
constexpr int kTextPanelEditWidth = 265;

// Gives a new object even for null, in which case it is empty, so the caller never has to test the
// result. SetFromOBX uses it so that the combo does not share a CE with the received segment.
TRef<IHL7CE> TextPanelCopyCE(const TRef<IHL7CE>& ce) {
  auto copy = MakeRef<TDefaultCE>();
  if (ce) AssignCE(ce, TRef<IHL7CE>(copy.get()), THL7Version::hl7v_unknown);
  return TRef<IHL7CE>(copy.get());
}

// WriteOBXCE is called even when ce is null, so the segment is prepared in either case and only
// the assignment is skipped.
void TextPanelWriteCE(const TRef<IOBX>& obx, const TRef<IHL7CE>& ce) {
  TRef<IHL7CE> value = WriteOBXCE(obx);
  if (value && ce) AssignCE(ce, value, THL7Version::hl7v_unknown);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TStringArchetypePanel::TStringArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args), FEditBox(new THL7Edit(ControlPanel())) {
  SetValuePanelHeights(*this, kValuePanelHeight);
  FEditBox->setObjectName(QString::fromStdString("edST" + UniqueControlName()));
  FEditBox->setGeometry(ValuePanelScaled(kValueEditorLeft), 0, ValuePanelScaled(kTextPanelEditWidth),
                        ValueEditorHeight(*FEditBox, ValuePanelScaled(21)));
  FEditBox->show();
  FitValuePanel(*this);
  // QLineEdit emits textEdited for the user's edits and not for setText, so filling the box from
  // an OBX or a calculation does not start a delayed change.
  QObject::connect(FEditBox, &QLineEdit::textEdited, this, [this] { DelayedChange(FEditBox); });
}

QLineEdit* TStringArchetypePanel::EditBox() const { return FEditBox; }

// Spaces alone are no data: a box holding three blanks trims to nothing and gives false.
bool TStringArchetypePanel::HaveData() { return !FEditBox->text().trimmed().isEmpty(); }

TRef<IOCLAny> TStringArchetypePanel::GetOCLValue() {
  // A blank box answers with an unvalued string that carries an exception text, not with a valued
  // string of spaces, so a rule can tell that nothing was entered.
  auto text = HaveData() ? TOCLString::CreateValued(FEditBox->text().toStdString())
                         : MakeRef<TOCLString>();
  if (!HaveData()) text->SetException("null string");
  return TRef<IOCLAny>(text.get());
}

void TStringArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  ElementWriteStep(engine, level, !FEditBox->text().isEmpty());
}

void TStringArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteValueIdentifier(*this, obx);
  // Text carries no abnormal flag. The first one is blanked so that a segment which already held a
  // flag does not keep it.
  obx->SetAbnormal_Flags(0, "");
  obx->SetObserv_Results_Status(ResultStatus());
  WriteOBXText(obx, "ST", FEditBox->text().toStdString());
}

void TStringArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  std::string text;
  // If no text can be taken from the OBX, the box keeps its content.
  if (TextFromOBX(obx, text)) FEditBox->setText(QString::fromStdString(text));
}

void TStringArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // There are three outcomes: a missing or undefined value clears the box, a string or a real
  // number replaces the text, and a value of another type leaves the box untouched.
  if (!value || value->unDefined()) {
    FEditBox->clear();
  } else if (Supports<IOCLString>(value) || Supports<IOCLReal>(value)) {
    FEditBox->setText(QString::fromStdString(value->GetasString()));
  }
}

// ---------------------------------------------------------------------------------------------

TSnomedArchetypePanel::TSnomedArchetypePanel(const TArchetypePanelArgs& args)
    : TCodedEntryArchetypePanel(args) {
  const std::string unique = UniqueControlName();
  FSnomedLookup = new TSnomedLookupCombo(ControlPanel());
  FSnomedLookup->setObjectName(QString::fromStdString("lb" + unique));
  FSnomedLookup->setGeometry(ValuePanelScaled(kValueEditorLeft), 0, ValuePanelScaled(kTextPanelComboWidth),
                             ValueEditorHeight(*FSnomedLookup, ValuePanelScaled(21)));
  FSnomedLookup->SetSearchMode(TsncSearchMode::smSearch);
  FSnomedLookup->OnNewConcept = [this](QObject*) { ValueChanged(FSnomedLookup); };
  FSnomedLookup->show();
  FDateControl = AddObservationDateEdit(*this, kObservationDateLeft, [this] { ValueChanged(FDateControl); });
  SetValuePanelHeights(*this, kValuePanelHeight);
}

void TSnomedArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TCodedEntryArchetypePanel::ReadDataElement(elementMetadata);
  std::string query;
  // With no query, or an empty one, no restriction is set and nothing is logged.
  if (ConstraintChoiceQuery(elementMetadata, query) && !query.empty()) {
    try {
      FSnomedLookup->SetSnomedQuery(TerminologyReader()->ParseTerminologyQuery(query));
    } catch (...) {
      // Memory that ran out is no fault of the query: the form is not opened unrestricted.
      PassOnOutOfMemory();
      // A query the reader cannot parse leaves the look-up unrestricted.
      LogArchetypeValueException("TSnomedArchetypePanel.ReadDataElement");
    }
  }
  // Elements without a date field have no use for the date edit that the constructor created for
  // every panel of this type.
  if (!elementMetadata->HasDateField()) FDateControl->hide();
}

bool TSnomedArchetypePanel::ShowsAssumedValue() {
  TDataElement* element = DataElement();
  // The look-up may have no selected concept, so the pointer is tested before its identifier is
  // read. An element with an empty assumed value never matches.
  TRef<IHL7CE> selected = FSnomedLookup->SelectedConcept();
  return element && !element->AssumedValue().empty() && selected &&
         selected->GetIdentifier() == element->AssumedValue();
}

bool TSnomedArchetypePanel::HaveData() {
  TRef<IHL7CE> selected = FSnomedLookup->SelectedConcept();
  // ShowsAssumedValue has the last word: a concept with a code still counts as unanswered while it
  // equals the assumed value.
  return selected && !selected->GetIdentifier().empty() && !ShowsAssumedValue();
}

TRef<IOCLAny> TSnomedArchetypePanel::GetOCLValue() {
  return CodedOCLValue(FSnomedLookup->SelectedConcept());
}

void TSnomedArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  TRef<IHL7CE> selected = FSnomedLookup->SelectedConcept();
  // The identifier decides whether the step writes. The date is added only if the step hands back
  // an OBX, so it never goes out without one.
  if (TRef<IOBX> obx = ElementWriteStep(engine, level, selected && !selected->GetIdentifier().empty()))
    WriteObservationDate(obx, FDateControl);
}

void TSnomedArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  obx->SetObserv_Results_Status(ResultStatus());
  WriteValueIdentifier(*this, obx);
  TextPanelWriteCE(obx, FSnomedLookup->SelectedConcept());
}

void TSnomedArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  // Only a CE replaces the concept. The date is read for every value type.
  if (obx->GetValue_Type() == "CE") FSnomedLookup->SetNewCE(FirstOBXValueCE(obx));
  ReadObservationDate(obx, FDateControl, "TSnomedArchetypePanel.SetFromOBX");
}

void TSnomedArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // A value without a coded entry is ignored, and the earlier concept stays.
  if (TRef<IHL7CE> ce = CEFromCodedValue(value)) FSnomedLookup->SetNewCE(ce);
}

// ---------------------------------------------------------------------------------------------

TReferenceSectionArchetypePanel::TReferenceSectionArchetypePanel(const TArchetypePanelArgs& args)
    : TCodedEntryArchetypePanel(args) {
  const std::string unique = UniqueControlName();
  SetValuePanelHeights(*this, kValuePanelHeight);
  FCEList = new THL7CEComboBox(ControlPanel());
  FCEList->setObjectName(QString::fromStdString("ceList" + unique));
  FCEList->setGeometry(ValuePanelScaled(kValueEditorLeft), 0, ValuePanelScaled(kTextPanelComboWidth),
                       ValueEditorHeight(*FCEList, ValuePanelScaled(21)));
  // The order of the entries has to stay as supplied: SetChoices works out an index in the
  // supplied list and selects it in the combo, and Selected pairs the combo's index with CEItems.
  // Sorting would pull these apart.
  FCEList->SetSorted(false);
  FCEList->show();
  // QComboBox emits activated when the user picks an entry, not when code sets the index, so
  // loading choices does not report a change.
  QObject::connect(FCEList, &QComboBox::activated, this, [this] { ValueChanged(FCEList); });
  // Free text typed into the combo is reported once the typing pauses.
  QObject::connect(FCEList, &QComboBox::editTextChanged, this, [this] {
    // This signal also fires when code changes the text. The focus test keeps such changes from
    // being reported while the user is elsewhere.
    if (FCEList->hasFocus()) DelayedChange(FCEList);
  });
  FDateControl = AddObservationDateEdit(*this, kObservationDateLeft, [this] { ValueChanged(FDateControl); });
  // The flag box takes the same place as the date edit, since SetChoices shows it only after
  // hiding the date.
  const int right = FDateControl->x();
  FAbnormalFlags = new QComboBox(ControlPanel());
  FAbnormalFlags->setObjectName(QString::fromStdString("cbAbnormal" + unique));
  for (const std::string& flag : AbnormalFlagChoices()) FAbnormalFlags->addItem(QString::fromStdString(flag));
  // Adding the first item to an empty combo selects it. The index of -1 undoes that, so no flag is
  // set until one is chosen.
  FAbnormalFlags->setCurrentIndex(-1);
  FAbnormalFlags->setGeometry(right, 0, ValuePanelScaled(60),
                              ValueEditorHeight(*FAbnormalFlags, ValuePanelScaled(21)));
  FAbnormalFlags->hide();
  FitValuePanel(*this);
  QObject::connect(FAbnormalFlags, &QComboBox::activated, this, [this] { ValueChanged(FAbnormalFlags); });
}

// Called by ReadDataElement here and again by the HL7 table panel with other entries, so it must
// replace all that an earlier call loaded. It copes with a missing element, a null list and a
// domain type that is not a reference section: these give no assumed value, no entries and a
// default index of -1.
void TReferenceSectionArchetypePanel::SetChoices(const TRef<IHL7CEList>& entries) {
  TDataElement* element = DataElement();
  auto* type = element ? dynamic_cast<TReferenceSectionData*>(element->DomainDataType()) : nullptr;
  FCEList->SetCEItems(entries);
  std::vector<TRef<IHL7CE>> list;
  for (int i = 0; entries && i < entries->GetCount(); ++i) list.push_back(entries->GetItem(i));
  // The starting entry depends on the assumed value and the default index. A negative result
  // leaves nothing selected.
  const int index = InitialChoiceIndex(list, element ? element->AssumedValue() : std::string(),
                                       type ? type->DefaultIndex() : -1);
  FCEList->setCurrentIndex(index);
  // With a date field the date edit stays. Without one it is hidden, and the flags take its place
  // if the element has a reference range.
  if (element && !element->HasDateField()) {
    FDateControl->hide();
    if (element->HasReferenceRange()) FAbnormalFlags->show();
  }
  FCEList->SetAllowTextValue(type && type->AllowTextValue());
  // Selected once more because SetAllowTextValue may affect the edit line; the text must match the
  // entry or Selected would take it for free text. An index of -1 needs no repeat.
  if (index >= 0) FCEList->setCurrentIndex(index);
}

void TReferenceSectionArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TCodedEntryArchetypePanel::ReadDataElement(elementMetadata);
  auto entries = MakeRef<TCEDecoder>();
  // Another domain type leaves the list empty. SetChoices still runs, so entries of an earlier
  // element do not remain.
  if (auto* type = dynamic_cast<TReferenceSectionData*>(elementMetadata->DomainDataType()))
    elementMetadata->ExpandTermBindingList(type->Choices(), TRef<IHL7CEList>(entries.get()),
                                           kPreferredBindingTerminology);
  SetChoices(TRef<IHL7CEList>(entries.get()));
}

// True only if the text still is that of the current entry. An editable combo can keep its index
// while the user types: with entry 2 reading "Mild" and the text changed to "Mild pain", this
// gives false and the answer is treated as free text. The range test also protects callers that go
// on to fetch the item.
bool TReferenceSectionArchetypePanel::Selected() const {
  const int index = FCEList->currentIndex();
  return index >= 0 && FCEList->CEItems() && index < FCEList->CEItems()->GetCount() &&
         FCEList->itemText(index) == FCEList->currentText();
}

bool TReferenceSectionArchetypePanel::ShowsAssumedValue() {
  TDataElement* element = DataElement();
  if (!element || element->AssumedValue().empty() || !Selected()) return false;
  // Selected has already checked the list and the index, so the item can be fetched directly. The
  // match is on the alternate identifier, whereas the SNOMED panel compares the identifier.
  return FCEList->CEItems()->GetItem(FCEList->currentIndex())->GetAlternateIdentifier() ==
         element->AssumedValue();
}

bool TReferenceSectionArchetypePanel::HaveData() {
  // A listed entry is judged first and counts unless it is the assumed one. Free text counts only
  // where it is allowed and not blank.
  if (Selected()) return !ShowsAssumedValue();
  return FCEList->AllowTextValue() && !FCEList->currentText().trimmed().isEmpty();
}

TRef<IOCLAny> TReferenceSectionArchetypePanel::GetOCLValue() {
  // An assumed or blank answer is passed to the rules as a null concept.
  if (!HaveData()) return CodedOCLValue(nullptr);
  return CodedOCLValue(FCEList->CE());
}

void TReferenceSectionArchetypePanel::Clear() {
  FCEList->SetCEItems(TRef<IHL7CEList>(MakeRef<TCEDecoder>().get()));
  FCEList->clear();
  FCEList->setEditText(QString());
}

void TReferenceSectionArchetypePanel::VisibilityChanged() {
  TCodedEntryArchetypePanel::VisibilityChanged();
  FCEList->setFocusPolicy(Visible() ? Qt::StrongFocus : Qt::NoFocus);
}

void TReferenceSectionArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                     const std::string& level) {
  // Any one of three reasons is enough: a listed answer other than the assumed one, the demand to
  // write even when empty, or text that is not blank where free text is allowed.
  const bool write = (Selected() && !ShowsAssumedValue()) || WriteHL7EvenIfEmpty() ||
                     (FCEList->AllowTextValue() && !FCEList->currentText().trimmed().isEmpty());
  if (TRef<IOBX> obx = ElementWriteStep(engine, level, write)) WriteObservationDate(obx, FDateControl);
}

void TReferenceSectionArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  obx->SetObserv_Results_Status(ResultStatus());
  WriteValueIdentifier(*this, obx);
  TextPanelWriteCE(obx, FCEList->CE());
  // Works on the CE inside the segment, so it must come after the line that fills it.
  PromoteLocalCode(FirstOBXValueCE(obx));
  // isHidden tells whether the box itself was hidden. isVisible would also be false when only a
  // parent is off screen, and the flag would then be lost from the segment.
  if (!FAbnormalFlags->isHidden())
    obx->SetAbnormal_Flags(0, FAbnormalFlags->currentText().toStdString());
}

void TReferenceSectionArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string type = obx->GetValue_Type();
  if (type == "CE") {
    FCEList->SetCE(TextPanelCopyCE(FirstOBXValueCE(obx)));
  } else if (type == "ST") {
    // Plain text is wrapped in a CE that has only its text set, since the combo takes its value in
    // that form. Where free text is allowed the words also go into the edit line.
    auto ce = MakeRef<TDefaultCE>();
    ce->SetText(FirstOBXValueText(obx));
    FCEList->SetCE(TRef<IHL7CE>(ce.get()));
    if (FCEList->AllowTextValue()) FCEList->setEditText(QString::fromStdString(ce->GetText()));
  }
  // The segment's date takes precedence: a flag is looked at only when there is no date.
  if (!obx->GetDate_Of_Observation().empty()) {
    ReadObservationDate(obx, FDateControl, "TReferenceSectionArchetypePanel.SetFromOBX");
  } else if (obx->GetAbnormal_Flags_Count() > 0 && !obx->GetAbnormal_Flags(0).empty()) {
    FAbnormalFlags->show();
    // The box is not editable, so a flag that is not among its choices leaves the selection as it
    // was.
    FAbnormalFlags->setCurrentText(QString::fromStdString(obx->GetAbnormal_Flags(0)));
  }
}

void TReferenceSectionArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (!value || value->unDefined()) {
    Clear();
    return;
  }
  TRef<IHL7CE> ce = CEFromCodedValue(value);
  if (!ce) return;
  // A coded entry without an identifier deselects the list, while a value that yields no entry at
  // all has already returned above without a change.
  if (ce->GetIdentifier().empty()) {
    FCEList->setCurrentIndex(-1);
  } else {
    FCEList->SetCE(ce);
  }
}

}  // namespace halyard
