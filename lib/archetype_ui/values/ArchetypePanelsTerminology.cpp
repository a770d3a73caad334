/*
 * Lets the user pick a SNOMED concept from a search combo, or an entry of an HL7 table from a
 * list, and moves the choice between control, OBX and OCL value. In the SNOMED panels the combo is
 * the only store of the value: each derived class creates its own kind, passes it to the shared
 * base and keeps a typed pointer to the same object. Its ReadDataElement then sets up the search
 * from the element's query. Received and calculated concepts both go in through SetNewCE. Saving
 * reads the combo's own concept, whereas the data checks and OCL values use a copy, so that asking
 * does not alter it.
 */
#include "archetype_ui/values/ArchetypePanelsTerminology.h"

#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/values/ArchetypeValueEditors.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "archetype_ui/values/ArchetypeValueSteps.h"
#include "controls_ui/HL7DateEdit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "terminology/ebTerminologyParser.h"
#include "terminology_ui/SnomedSelectionCombos.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr int kSnomedSearchWidth = 250;

}  // namespace

TSnomedSearchArchetypePanel::TSnomedSearchArchetypePanel(const TArchetypePanelArgs& args,
                                                         TSnomedResultSetCombo* combo,
                                                         std::string readLocation)
    : TCodedEntryArchetypePanel(args), FCombo(combo), FReadLocation(std::move(readLocation)) {
  const std::string unique = UniqueControlName();
  // The derived constructors create the combo without a parent; from here on the control panel
  // owns and deletes it.
  FCombo->setParent(ControlPanel());
  FCombo->setObjectName(QString::fromStdString("lb" + unique));
  FCombo->setGeometry(ValuePanelScaled(kValueEditorLeft), 0, ValuePanelScaled(kSnomedSearchWidth),
                      ValueEditorHeight(*FCombo, ValuePanelScaled(21)));
  FCombo->OnNewConcept = [this](QObject*) { ValueChanged(FCombo); };
  // QWidget::setParent leaves a widget hidden, so the combo must be shown explicitly.
  FCombo->show();
  FDateControl = AddObservationDateEdit(*this, kObservationDateLeft, [this] { ValueChanged(FDateControl); });
  SetValuePanelHeights(*this, kValuePanelHeight);
}

TRef<IHL7CE> TSnomedSearchArchetypePanel::Concept() const { return FCombo->SelectedConcept(); }

TRef<IHL7CE> TSnomedSearchArchetypePanel::ConceptAsShown() const {
  return FCombo->ConceptAsShown();
}

bool TSnomedSearchArchetypePanel::ElementQuery(TDataElement* element, std::string& query) const {
  return ConstraintChoiceQuery(element, query);
}

void TSnomedSearchArchetypePanel::HideDateWithoutField(TDataElement* element) {
  if (element && !element->HasDateField()) FDateControl->hide();
}

bool TSnomedSearchArchetypePanel::ShowsAssumedValue() {
  TDataElement* element = DataElement();
  const std::string identifier = ConceptAsShown()->GetIdentifier();
  // The identifier is tested for being empty as well, so a concept without a code never passes for
  // the assumed value.
  return element && !element->AssumedValue().empty() && !identifier.empty() &&
         identifier == element->AssumedValue();
}

// An answer equal to the assumed value does not count as data. With an assumed value of A and the
// combo on A this is false; once the user picks B it is true. A concept without an identifier is
// no data either.
bool TSnomedSearchArchetypePanel::HaveData() {
  return !ConceptAsShown()->GetIdentifier().empty() && !ShowsAssumedValue();
}

TRef<IOCLAny> TSnomedSearchArchetypePanel::GetOCLValue() {
  return CodedOCLValue(ConceptAsShown());
}

void TSnomedSearchArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                                 const std::string& level) {
  // Save's build writes free text into the combo's concept; a reading writes a copy.
  const TRef<IHL7CE> chosen = BuildReadsAsShown(engine) ? ConceptAsShown() : Concept();
  // The test and the writer use the same chosen object, so the concept that is written is the one
  // that was tested. The writer is passed in because WriteOBX would go to the combo's own concept
  // even for a reading.
  if (TRef<IOBX> obx = ElementWriteStep(
          engine, level, !chosen->GetIdentifier().empty(),
          [this, &chosen](const TRef<IOBX>& into) { WriteConceptOBX(into, chosen); }))
    WriteObservationDate(obx, FDateControl);
}

// Writes the combo's own concept, so free text is merged into it here.
void TSnomedSearchArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteConceptOBX(obx, Concept());
}

void TSnomedSearchArchetypePanel::WriteConceptOBX(const TRef<IOBX>& obx,
                                                  const TRef<IHL7CE>& chosen) {
  obx->SetObserv_Results_Status(ResultStatus());
  WriteValueIdentifier(*this, obx);
  // The source comes first and the target second: the chosen concept goes into the CE of the OBX.
  // Without such a CE nothing is assigned.
  if (TRef<IHL7CE> value = WriteOBXCE(obx)) AssignCE(chosen, value, THL7Version::hl7v_unknown);
}

void TSnomedSearchArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  // A value of any other type leaves the concept as it is, yet the observation date below is still
  // read.
  if (obx->GetValue_Type() == "CE")
    if (TRef<IHL7CE> value = FirstOBXValueCE(obx)) SetNewCE(value);
  ReadObservationDate(obx, FDateControl, FReadLocation);
}

void TSnomedSearchArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // A value that yields no coded entry leaves the present concept in place.
  if (TRef<IHL7CE> ce = CEFromCodedValue(value)) SetNewCE(ce);
}

// ---------------------------------------------------------------------------------------------

TSQLiteSnomedArchetypePanel::TSQLiteSnomedArchetypePanel(const TArchetypePanelArgs& args)
    : TSnomedSearchArchetypePanel(args, new TebSnomedLiteSelectionCombo(nullptr),
                                  "TSQLiteSnomedArchetypePanel.SetFromOBX") {
  // The cast holds because this constructor has just passed an object of exactly this type to the
  // base. Both pointers name the same combo, and its parent owns it.
  FSnomedLookup = static_cast<TebSnomedLiteSelectionCombo*>(FCombo);
}

void TSQLiteSnomedArchetypePanel::SetNewCE(const TRef<IHL7CE>& ce) { FSnomedLookup->SetNewCE(ce); }

void TSQLiteSnomedArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TSnomedSearchArchetypePanel::ReadDataElement(elementMetadata);
  std::string query;
  if (ElementQuery(elementMetadata, query)) {
    // Searching backwards from position 0 can match only at the start: "SM-1" passes, "XSM-1" does
    // not, and "SMF-1" fails at its third character. A match restricts the combo to a top-level
    // concept, while any other query is parsed.
    if (query.rfind("SM-", 0) == 0) {
      FSnomedLookup->SetTopLevelConcept(TopLevelConceptForQuery(query));
    } else {
      try {
        FSnomedLookup->SetupWithQuery(TerminologyReader()->ParseTerminologyQuery(query));
      } catch (...) {
        // Memory that ran out is no fault of the query: the form is not opened unrestricted.
        PassOnOutOfMemory();
        // The combo searches the whole terminology; the form still opens.
        LogArchetypeValueException("TSQLiteSnomedArchetypePanel.ReadDataElement");
      }
    }
  }
  HideDateWithoutField(elementMetadata);
}

// ---------------------------------------------------------------------------------------------

TFragmentSnomedArchetypePanel::TFragmentSnomedArchetypePanel(const TArchetypePanelArgs& args)
    : TSnomedSearchArchetypePanel(args, new TebSnomedFragmentSelectionCombo(nullptr),
                                  "TFragmentSnomedArchetypePanel.SetFromOBX") {
  FSnomedLookup = static_cast<TebSnomedFragmentSelectionCombo*>(FCombo);
}

void TFragmentSnomedArchetypePanel::SetNewCE(const TRef<IHL7CE>& ce) { FSnomedLookup->SetNewCE(ce); }

void TFragmentSnomedArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TSnomedSearchArchetypePanel::ReadDataElement(elementMetadata);
  std::string query;
  if (ElementQuery(elementMetadata, query)) {
    std::string fragment;
    // Only a query that carries a fragment name reaches the combo. If setting the name fails, the
    // error is logged and the form still opens.
    if (FragmentNameForQuery(query, fragment)) {
      try {
        FSnomedLookup->SetFragmentName(fragment);
      } catch (...) {
        // Must come before the logging: exhausted memory is passed on and not treated as a bad
        // fragment.
        PassOnOutOfMemory();
        LogArchetypeValueException("TFragmentSnomedArchetypePanel.ReadDataElement");
      }
    } else if (TRef<IebLog> log = FrameworkLog()) {
      // A query without a fragment name is reported in the log alone, and no fragment is set on
      // the combo.
      log->SendString(1, kNoFragmentName, "");
    }
  }
  HideDateWithoutField(elementMetadata);
}

TRef<IOCLAny> TFragmentSnomedArchetypePanel::GetOCLValue() {
  // Stricter than the shared version: the assumed value, or a concept without an identifier, is
  // answered with a null concept, so a rule does not see it as a choice.
  if (!HaveData()) return CodedOCLValue(nullptr);
  return TSnomedSearchArchetypePanel::GetOCLValue();
}

void TFragmentSnomedArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  // A missing or undefined result empties the combo here, so that an answer calculated earlier
  // does not linger. Other results take the shared path.
  if (!value || value->unDefined()) {
    FSnomedLookup->ResetSelection();
    FSnomedLookup->clear();
    return;
  }
  TSnomedSearchArchetypePanel::SetCalculatedValue(value);
}

// ---------------------------------------------------------------------------------------------

void TReferenceSectionHL7TableArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  // The base has already called SetChoices with the element's own choices. The second call below
  // replaces them with the table's entries.
  TReferenceSectionArchetypePanel::ReadDataElement(elementMetadata);
  std::string query;
  // Without a query an empty list is used, so the choices loaded by the base do not stay on offer.
  TRef<IHL7CEList> entries = ConstraintChoiceQuery(elementMetadata, query)
                                 ? HL7TableChoices(query)
                                 : TRef<IHL7CEList>(MakeRef<TCEDecoder>().get());
  SetChoices(entries);
}

}  // namespace halyard
