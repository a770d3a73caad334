// Every value panel writes its OBX, a new panel reads it back, and writes the same OBX again; a
// reading (the build the record's "changed?" makes) over panels whose controls were set without
// the notice the panel listens to writes what the controls show, changes nothing the panel or its
// controls hold, and writes what Save then writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "archetype/ArchetypedMessageReader.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/ValuePanelFixture.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/models/CodedValueModels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "archetype_ui/values/ArchetypePanelsCoded.h"
#include "archetype_ui/values/ArchetypePanelsDate.h"
#include "archetype_ui/values/ArchetypePanelsFreeText.h"
#include "archetype_ui/values/ArchetypePanelsQuantity.h"
#include "archetype_ui/values/ArchetypePanelsRadio.h"
#include "archetype_ui/values/ArchetypePanelsTerminology.h"
#include "archetype_ui/values/ArchetypePanelsText.h"
#include "archetype_ui/values/ArchetypeRadioGroup.h"
#include "archetype_ui/values/ebHL7Series.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7MenuButton.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilMessages.h"
#include "terminology_ui/HeldConcepts.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class ValuePanelRoundTrip : public ValuePanelTest {
 public:
  // The terminology-query rows bind their constraint codes.
  TArchetype& TheArchetype() { return *Archetype; }
  // The elements both tables use.
  TDataElement& DayDate() {
    TDataElement& e = Element(TcADLMatchType::mtDate);
    Type<TDateData>(e).SetDateMask("YYYYMMDD");
    return e;
  }
  TDataElement& DatedSection() {
    TDataElement& e = Element(TcADLMatchType::mtReferenceSection);
    e.SetHasDateField(true);
    return e;
  }
  // Left and Right as radio buttons.
  TDataElement& SidesAsRadio(bool dated) {
    TDataElement& e = Element(TcADLMatchType::mtReferenceSection);
    for (const char* code : {"at0003", "at0004"})
      Type<TReferenceSectionData>(e).Choices().Add(code);
    Type<TReferenceSectionData>(e).SetDisplayStyle(TCodeDisplayStyle::dsRadio);
    e.SetHasDateField(dated);
    return e;
  }
  // A SNOMED CT query over procedures.
  TDataElement& ProcedureQuery() {
    TDataElement& e = Element(TcADLMatchType::mtReferenceSection);
    Type<TReferenceSectionData>(e).Choices().Add("ac0001");
    return e;
  }

 protected:
  void TearDown() override {
    SetArchetypeHL7TableSource(nullptr);
    ValuePanelTest::TearDown();
  }
  // The panel's own OBX at sub-ID "1", built as a reading or as Save builds it; "" for none.
  std::string BuiltAs(TArchetypePanel& panel, bool reading) {
    TRef<THL7ResultBuilder> builder =
        THL7ResultBuilder::CreateForEngine(Doc, TMetadataType::mdQDXML, TResultingMessage::rmORU);
    builder->SetReading(reading);
    panel.BuildOwnResult(TRef<IQDBuildResult>(builder.get()), "1");
    THL7EditingModelBase* model = builder->GetModel();
    return model->OBX_Count() == 0 ? "" : Text(model->OBX(0));
  }
  // What the panel and its controls hold: the concept each combo keeps, each control's text and
  // choice, and the value the panel itself keeps (the OBX its WriteOBX fills from it, or the coded
  // text group's model, the radio panel's date; a search panel keeps its value in its combo, whose
  // WriteOBX is Save's).
  static std::string HeldState(TArchetypePanel& panel) {
    std::ostringstream state;
    state << HeldConceptsState(panel);
    for (const QLineEdit* edit : panel.findChildren<QLineEdit*>())
      state << "edit " << edit->text().toStdString() << "\n";
    for (const QComboBox* combo : panel.findChildren<QComboBox*>())
      state << "combo " << combo->currentIndex() << " " << combo->currentText().toStdString()
            << "\n";
    auto* element = dynamic_cast<TDataElementPanel*>(&panel);
    if (element && !dynamic_cast<TSnomedSearchArchetypePanel*>(&panel)) {
      TRef<IOBX> held = OBX();
      element->WriteOBX(held);
      state << "holds " << Text(held) << "\n";
    }
    if (auto* radio = dynamic_cast<TRadioChoiceArchetypePanel*>(&panel))
      state << "date " << radio->Choice().DateValue() << "\n";
    if (auto* coded = dynamic_cast<TCodedTextArchetypePanel*>(&panel))
      state << "coded " << coded->Coded().CodeIndex() << " "
            << HeldCEState(coded->Coded().Concept()) << "\n";
    return state.str();
  }
};


TEST_F(ValuePanelRoundTrip, EachPanelWritesReadsAndWritesTheSameOBX) {
  using TMake = std::function<TDataElement&(ValuePanelRoundTrip&)>;
  using TEnter = std::function<void(TArchetypePanel&)>;
  const struct Case {
    const char* ClassName;
    TMake Make;
    TEnter Enter;
    const char* Expected;  // the value part of the OBX, from OBX-2
  } cases[] = {
      {"TDateArchetypePanel", [](ValuePanelRoundTrip& t) -> TDataElement& { return t.DayDate(); },
       [](TArchetypePanel& p) {
         QTest::keyClicks(As<TDateArchetypePanel>(p).DateControl(), "31/01/2024");
       },
       "DT|@|1|20240131||||||F"},
      {"TDateTimeArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtDateTime);
         Type<TDateTimeData>(e).SetDateTimeMask("YYYYMMDDHHMMXX");
         return e;
       },
       [](TArchetypePanel& p) {
         // Typed, a blank would fill in the time of day.
         Edit(*As<TDateArchetypePanel>(p).DateControl(), "31/01/2024 10:15");
       },
       "TS|@|1|202401311015||||||F"},
      {"TBooleanArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         Type<TBooleanData>(e).SetAllowUnknown(true);
         return e;
       },
       [](TArchetypePanel& p) { Choose(*As<TBooleanArchetypePanel>(p).Answer(), 2); },
       "CE|@|1|64957009^Uncertain^SCT||||||F"},
      {"TBooleanCheckBoxArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         Type<TBooleanData>(e).SetNormalValue(rtti_false);
         return e;
       },
       [](TArchetypePanel& p) { As<TBooleanCheckBoxArchetypePanel>(p).Answer()->click(); },
       "CE|@|1|31874001^True^SCT|||A|||F"},
      {"TINTArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Element(TcADLMatchType::mtIntegerRange);
       },
       [](TArchetypePanel& p) {
         QTest::keyClicks(As<TINTArchetypePanel>(p).EditBox()->findChild<QLineEdit*>(), "42");
       },
       "NM|@|1|42||||||F"},
      {"TRealArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtExtendedrange);
         Type<TExtendedRangeData>(e).SetDecimalPlaces(3);
         return e;
       },
       [](TArchetypePanel& p) { QTest::keyClicks(As<TRealArchetypePanel>(p).EditBox(), "3.125"); },
       "NM|@|1|3.125||||||F"},
      {"TCodedOrdinalArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Ordinals(TCodeDisplayStyle::dsList);
       },
       [](TArchetypePanel& p) { Choose(*As<TCodedOrdinalArchetypePanel>(p).CEList(), 1); },
       "CE|@|1|24484000^Severe^SNOMED-CT^2^^ORDINAL||||||F"},
      {"TCodedOrdinalByDayArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtOrdinalDay);
         Type<TOrdinalDayData>(e).SetDayCount(3);
         return e;
       },
       [](TArchetypePanel& p) {
         std::vector<QSpinBox*> days = As<TCodedOrdinalByDayArchetypePanel>(p).Edit()->ValueFields();
         days[0]->setValue(2);
         days[2]->setValue(5);
         As<TCodedOrdinalByDayArchetypePanel>(p).Edit()->Recalculate();
       },
       "CE|@|1|^2 + 0 + 5 = 7^^7^^ORDINAL||||||F"},
      {"TSimpleSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.DatedSection(); },
       [](TArchetypePanel& p) {
         auto& panel = As<TSimpleSnomedArchetypePanel>(p);
         panel.SnomedLookup()->SetSelectedConcept(NewCE("71388002", "Procedure", "SCT"));
         QTest::keyClicks(panel.DateControl(), "31/01/2024");
       },
       "CE|@|1|71388002^Procedure^SCT||||||F|||20240131"},
      {"TReferenceSectionRadioArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.SidesAsRadio(false); },
       [](TArchetypePanel& p) {
         As<TReferenceSectionRadioArchetypePanel>(p).RadioGroup()->ClickItem(1);
       },
       "CE|@|1|24028007^Right^SCT||||||F"},
      {"TBooleanRadioButtonPanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtBoolean);
         Type<TBooleanData>(e).SetUseYesNo(true);
         return e;
       },
       [](TArchetypePanel& p) { As<TBooleanRadioButtonPanel>(p).RadioGroup()->ClickItem(1); },
       "CE|@|1|64100000^No^SCT||||||F"},
      {"TCodedOrdinalRadioArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Ordinals(TCodeDisplayStyle::dsRadio);
       },
       [](TArchetypePanel& p) {
         As<TCodedOrdinalRadioArchetypePanel>(p).RadioGroup()->ClickItem(1);
       },
       "CE|@|1|24484000^Severe^SNOMED-CT^2^^ORDINAL||||||F"},
      {"TPQArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtQuantity);
         Type<TQuantityData>(e).SetDecimalPlaces(1);
         Type<TQuantityData>(e).Add("mmol/L", "");
         e.SetHasReferenceRange(true);
         e.SetReferenceRange("3.5-5.0");
         return e;
       },
       [](TArchetypePanel& p) { Edit(*As<TPQArchetypePanel>(p).Editor()->EditBox(), "5.14"); },
       "NM|@|1|5.14|mmol/L^^UCUM|3.5-5.0|H|||F"},
      {"TPQArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Element(TcADLMatchType::mtQuantity);
       },
       [](TArchetypePanel& p) { Edit(*As<TPQArchetypePanel>(p).Editor()->EditBox(), "1 - 5"); },
       "SN|@|1|^1^-^5||||||F"},
      {"TDurationArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtDuration);
         Type<TDurationData>(e).SetDurationMask("PT2H");
         return e;
       },
       [](TArchetypePanel&) {}, "ST|@|1|Offset: PT2H"},
      {"TStringArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.Element(TcADLMatchType::mtString); },
       [](TArchetypePanel& p) { Edit(*As<TStringArchetypePanel>(p).EditBox(), "left knee"); },
       "ST|@|1|left knee||||||F"},
      {"TSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.DatedSection(); },
       [](TArchetypePanel& p) {
         auto& panel = As<TSnomedArchetypePanel>(p);
         panel.SnomedLookup()->SetNewCE(NewCE("31874001", "Yes", "SCT"));
         QTest::keyClicks(panel.DateControl(), "31/01/2024");
       },
       "CE|@|1|31874001^Yes^SCT||||||F|||20240131"},
      {"TReferenceSectionArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtReferenceSection);
         for (const char* code : {"at0003", "at0005"})
           Type<TReferenceSectionData>(e).Choices().Add(code);
         return e;
       },
       [](TArchetypePanel& p) { Choose(*As<TReferenceSectionArchetypePanel>(p).CEList(), 1); },
       // Without a bound code the local code goes out as the main code, in the archetype's system.
       "CE|@|1|at0005^Both^99A-AADB4DC03718DB6D||||||F"},
      {"TSQLiteSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.ProcedureQuery(); },
       [](TArchetypePanel& p) {
         As<TSQLiteSnomedArchetypePanel>(p).SnomedLookup()->SetNewCE(
             NewCE("9000201", "Test procedure biopsy", "SCT"));
       },
       "CE|@|1|9000201^Test procedure biopsy^SCT||||||F"},
      {"TFragmentSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Element(TcADLMatchType::mtReferenceSection);
       },
       [](TArchetypePanel& p) {
         auto& panel = As<TFragmentSnomedArchetypePanel>(p);
         panel.SnomedLookup()->SetNewCE(NewCE("64957009", "Uncertain", "SCT"));
         panel.ValueChanged(panel.SnomedLookup());
       },
       "CE|@|1|64957009^Uncertain^SCT||||||F"},
      {"TReferenceSectionHL7TableArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         t.TheArchetype().Ontology().ConstraintDefinition().AddConstraintBinding("ac0002", "SNOMED-CT",
                                                                              "HL7TABLE-0001");
         SetArchetypeHL7TableSource([](const std::string&) {
           auto list = MakeRef<TCEDecoder>();
           list->Add(NewCE("M", "Male", "HL70001"));
           list->Add(NewCE("F", "Female", "HL70001"));
           return TRef<IHL7CEList>(list.get());
         });
         TDataElement& e = t.Element(TcADLMatchType::mtReferenceSection);
         Type<TReferenceSectionData>(e).Choices().Add("ac0002");
         return e;
       },
       [](TArchetypePanel& p) {
         Choose(*As<TReferenceSectionHL7TableArchetypePanel>(p).CEList(), 1);
       },
       "CE|@|1|F^Female^HL70001||||||F"},
      {"TFreeTextArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtAny);
         e.DomainDataType()->SetHL7Datatypes({THL7Datatype::ST, THL7Datatype::FT});
         return e;
       },
       [](TArchetypePanel& p) {
         As<TFreeTextArchetypePanel>(p).EditBox()->SetTextByPanel("first line\rsecond line");
       },
       "FT|@|1|first line\\.br\\second line||||||F"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.ClassName);
    TDataElement& element = entry.Make(*this);
    TArchetypePanel* first = Panel(entry.ClassName, element);
    entry.Enter(*first);
    EXPECT_TRUE(first->HaveData());

    const std::string written = Written(*first);
    EXPECT_EQ(written, std::string("OBX||") + entry.Expected);
    TArchetypePanel* second = Panel(entry.ClassName, element);
    Receive(*second, Last);
    EXPECT_TRUE(second->HaveData());
    EXPECT_EQ(Written(*second), written);
  }
}

// The OBX with "@" for OBX-3 (the element's own identifier, checked elsewhere); "" for none.
std::string Masked(const std::string& obx) {
  if (obx.empty()) return obx;
  const std::size_t third = obx.find('|', obx.find('|', 4) + 1);
  return obx.substr(0, third + 1) + "@" + obx.substr(obx.find('|', third + 1));
}

// Free text typed into a combo's line, as a person types it.
void TypeInto(QLineEdit& edit, const char* text) {
  edit.setText(QString::fromUtf8(text));
  emit edit.textEdited(edit.text());
}

// Text set into an edit with no notice: only a reading of the control sees it.
void SetQuietly(QLineEdit& edit, const char* text) {
  const QSignalBlocker quiet(&edit);
  edit.setText(QString::fromUtf8(text));
}

TEST_F(ValuePanelRoundTrip, AReadingWritesWhatTheControlsShowAndChangesNothing) {
  using TMake = std::function<TDataElement&(ValuePanelRoundTrip&)>;
  using TSet = std::function<void(TArchetypePanel&)>;
  const struct Case {
    const char* ClassName;
    TMake Make;
    TSet Set;
    const char* Expected;  // the OBX from OBX-2, "@" for OBX-3; "" when none is written
  } cases[] = {
      {"TDateArchetypePanel", [](ValuePanelRoundTrip& t) -> TDataElement& { return t.DayDate(); },
       [](TArchetypePanel& p) {
         SetQuietly(*As<TDateArchetypePanel>(p).DateControl(), "31/01/2024");
       },
       "DT|@|1|20240131||||||F"},
      {"TSimpleSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.DatedSection(); },
       [](TArchetypePanel& p) {
         auto& panel = As<TSimpleSnomedArchetypePanel>(p);
         panel.SnomedLookup()->SetSelectedConcept(NewCE("71388002", "Procedure", "SCT"));
         SetQuietly(*panel.DateControl(), "31/01/2024");
       },
       "CE|@|1|71388002^Procedure^SCT||||||F|||20240131"},
      {"TReferenceSectionRadioArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.SidesAsRadio(true); },
       [](TArchetypePanel& p) {
         auto& panel = As<TReferenceSectionRadioArchetypePanel>(p);
         panel.RadioGroup()->ClickItem(1);
         SetQuietly(*panel.DateControl(), "31/01/2024");
       },
       "CE|@|1|24028007^Right^SCT||||||F|||20240131"},
      // Free text, no term chosen: Save writes it into the combo's concept, a reading does not.
      {"TSQLiteSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& { return t.ProcedureQuery(); },
       [](TArchetypePanel& p) {
         TypeInto(*As<TSQLiteSnomedArchetypePanel>(p).SnomedLookup(), "knee pain");
       },
       ""},
      {"TFragmentSnomedArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         return t.Element(TcADLMatchType::mtReferenceSection);
       },
       [](TArchetypePanel& p) {
         TypeInto(*As<TFragmentSnomedArchetypePanel>(p).SnomedLookup(), "mild-ish");
       },
       ""},
      {"TCodedTextArchetypePanel",
       [](ValuePanelRoundTrip& t) -> TDataElement& {
         TDataElement& e = t.Element(TcADLMatchType::mtReferenceSection);
         for (const char* code : {"at0001", "at0002"})
           Type<TReferenceSectionData>(e).Choices().Add(code);
         return e;
       },
       [](TArchetypePanel& p) {
         auto& panel = As<TCodedTextArchetypePanel>(p);
         panel.NameCode()->SetNewCE(NewCE("22298006", "Myocardial infarction", "SCT"));
         panel.CEList()->setCurrentIndex(1);
       },
       "CE|@|1|22298006^Myocardial infarction^SCT"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.ClassName);
    TArchetypePanel& panel = *Panel(entry.ClassName, entry.Make(*this));
    entry.Set(panel);
    const std::string held = HeldState(panel);
    // The questions rules and groups ask, then the reading twice.
    panel.HaveData();
    panel.GetOCLValue();
    const std::string read = BuiltAs(panel, true);
    EXPECT_EQ(BuiltAs(panel, true), read);
    EXPECT_EQ(HeldState(panel), held) << "read as it stands";
    EXPECT_EQ(Masked(read), *entry.Expected ? std::string("OBX||") + entry.Expected : "");
    // Save writes the same and takes what the controls show in.
    EXPECT_EQ(BuiltAs(panel, false), read);
    EXPECT_NE(HeldState(panel), held) << "Save takes the controls in";
  }
}

}  // namespace
}  // namespace halyard
