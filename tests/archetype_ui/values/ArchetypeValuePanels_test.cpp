// The quantity, duration, text, SNOMED, reference-section, terminology-query and free-text
// panels over scratch elements: what each writes into the result builder, what it reads back,
// and how the terminology queries configure the coded panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/ValuePanelsTestSupport.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/values/ArchetypePanelsFreeText.h"
#include "archetype_ui/values/ArchetypePanelsQuantity.h"
#include "archetype_ui/values/ArchetypePanelsTerminology.h"
#include "archetype_ui/values/ArchetypePanelsText.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "core/UserMessages.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "ocl/ebOCLString.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"
#include "ui/ClientErrHnd.h"
#include "vmr/SnomedExpression.h"

namespace halyard {
namespace {

class ValuePanelsTest : public TValuePanelTest {
 protected:
  TDataElement* Glucose() {
    TDataElement* element = AddElement(TcADLMatchType::mtQuantity, "at0001", "glucose");
    auto* quantity = TypedDomain<TQuantityData>(element);
    quantity->SetDecimalPlaces(1);
    quantity->Add("mg/dL", "");
    quantity->Add("mmol/L", "");
    quantity->SetDefaultIndex(1);
    element->SetHasReferenceRange(true);
    element->SetReferenceRange("3.5-5.0");
    return element;
  }
  // Types into a line edit and lets the typing pause pass.
  static void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
};

TEST_F(ValuePanelsTest, EveryPanelNameIsRegistered) {
  for (const char* name :
       {"TPQArchetypePanel", "TDurationArchetypePanel", "TStringArchetypePanel", "TSnomedArchetypePanel",
        "TReferenceSectionArchetypePanel", "TSQLiteSnomedArchetypePanel", "TFragmentSnomedArchetypePanel",
        "TReferenceSectionHL7TableArchetypePanel", "TFreeTextArchetypePanel"})
    EXPECT_TRUE(IsArchetypePanelClassRegistered(name)) << name;
  // Constraint types without a panel of their own open as text.
  TDataElement* time = AddElement(TcADLMatchType::mtTime, "at0009", "time taken");
  EXPECT_EQ(time->DomainDataType()->EditorClassName(), "TTimeArchetypePanel");
  auto* panel = PanelFor<TStringArchetypePanel>(time);
  ASSERT_NE(panel, nullptr);
  Type(panel->EditBox(), "10:30");
  EXPECT_EQ(Field(Build(panel).at(0), 5), "10:30");
  for (const char* name : {"TDateTimeRangeArchetypePanel", "TTimeRangeArchetypePanel", "TUsageArchetypeData"})
    EXPECT_NE(PanelFor<TStringArchetypePanel>(time, name), nullptr) << name;
}

TEST_F(ValuePanelsTest, QuantityPanelWritesNumberUnitRangeAndFlag) {
  auto* panel = PanelFor<TPQArchetypePanel>(Glucose());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Units()->currentText(), "mmol/L");
  EXPECT_EQ(panel->Editor()->ReferenceRangeEdit()->text(), "3.5-5.0");
  EXPECT_TRUE(Build(panel).empty()) << "nothing typed, nothing written";
  Type(panel->Editor()->EditBox(), "5.1");
  panel->ValueChanged(panel->Editor());
  const auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& obx = lines[0];
  EXPECT_EQ(Field(obx, 2), "NM");
  EXPECT_EQ(Field(obx, 3), "at0001^glucose") << obx;
  EXPECT_EQ(Field(obx, 4), "1");
  EXPECT_EQ(Field(obx, 5), "5.1");
  EXPECT_EQ(Field(obx, 6), "mmol/L^^UCUM");
  EXPECT_EQ(Field(obx, 7), "3.5-5.0");
  EXPECT_EQ(Field(obx, 8), "H");
  EXPECT_EQ(Field(obx, 11), "F");
  EXPECT_NEAR(Supports<IPQ>(panel->GetOCLValue())->Getvalue()->GetasExtended(), 5.1, 1e-12);

  // Validation reports a text that is no number.
  Type(panel->Editor()->EditBox(), "abc");
  TebErrorHandler errors;
  panel->Validate(&errors);
  ASSERT_EQ(errors.ErrorCount(), 1);
  EXPECT_EQ(errors.GetError(0).ErrorText(), "Glucose does not appear to be numeric \"abc\"");
}

// More decimals than the archetype keeps (one here) are refused where they are typed: leaving
// the edit says so, and the form's OK is refused with the same words; the form would otherwise
// show 5.1 and keep and send 5.14. Within the places nothing is said.
TEST_F(ValuePanelsTest, QuantityRefusesMoreDecimalsThanTheArchetypeKeepsOnEntry) {
  auto* panel = PanelFor<TPQArchetypePanel>(Glucose());
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> shown;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { shown.push_back(text); });
  const struct {
    const char* typed;
    const char* said;  // "" when nothing is
  } cases[] = {
      {"5.14", "Glucose takes at most 1 decimal place: \"5.14\""},
      {"<0.25", "Glucose takes at most 1 decimal place: \"<0.25\""},
      {"5.1", ""},
      {"5", ""},
      {"<0.5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    shown.clear();
    Type(panel->Editor()->EditBox(), c.typed);
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(panel->Editor()->EditBox(), &left);
    QApplication::processEvents();
    TebErrorHandler errors;
    panel->Validate(&errors);
    if (*c.said) {
      EXPECT_EQ(shown, std::vector<std::string>{c.said}) << "said on leaving the edit";
      ASSERT_EQ(errors.ErrorCount(), 1);
      EXPECT_EQ(errors.GetError(0).ErrorText(), c.said) << "and refused at OK";
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(errors.ErrorCount(), 0);
    }
  }
  SetMessageBoxHook(nullptr);
}

TEST_F(ValuePanelsTest, QuantityWithARangeRuleLeavesTheRangeToTheRule) {
  TDataElement* element = Glucose();
  element->OnCalcReferenceRange().SetLanguage("gello");
  // The rule cannot run here (no patient record): its failure is swallowed and the range stays.
  element->OnCalcReferenceRange().SetSourceText("'2.0-4.0'");
  auto* panel = PanelFor<TPQArchetypePanel>(element);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Editor()->ReferenceRangeEdit()->text(), "") << "the element's range waits for the rule";
  panel->Editor()->ReferenceRangeEdit()->setText("2.0-4.0");
  panel->Quantity().ReferenceRange = "2.0-4.0";
  panel->Recalculate(true);
  EXPECT_EQ(panel->Editor()->ReferenceRangeEdit()->text(), "2.0-4.0");
  Type(panel->Editor()->EditBox(), "4.5");
  panel->ValueChanged(panel->Editor());
  const auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 7), "2.0-4.0");
  EXPECT_EQ(Field(lines[0], 8), "H");
}

TEST_F(ValuePanelsTest, QuantityPanelKeepsAReceivedValueThatIsNoNumber) {
  auto* panel = PanelFor<TPQArchetypePanel>(Glucose());
  panel->SetFromOBX(OBXFrom("OBX|1|NM|at0001^glucose^local|1|abc|mmol/L|3.5-5.0"));
  EXPECT_EQ(panel->Editor()->EditBox()->text(), "ERROR");
  EXPECT_TRUE(panel->Editor()->EditBox()->font().bold());
  const auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 2), "NM");
  EXPECT_EQ(Field(lines[0], 5), "abc");
  EXPECT_EQ(Field(lines[0], 8), "");
}

TEST_F(ValuePanelsTest, DurationPanelWritesItsOffsetText) {
  TDataElement* element = AddElement(TcADLMatchType::mtDurationRange, "at0002", "interval");
  auto* range = TypedDomain<TDurationRangeData>(element);
  range->SetRangeLow("P1M");
  range->SetRangeHigh("P3M");
  auto* panel = PanelFor<TDurationArchetypePanel>(element);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->DisplayLabel()->text(), "Offset: P1M - P3M");
  const auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 2), "ST");
  EXPECT_EQ(Field(lines[0], 5), "Offset: P1M - P3M");
}

TEST_F(ValuePanelsTest, TextPanelStripsControlCharactersAndWritesBlanks) {
  TDataElement* element = AddElement(TcADLMatchType::mtString, "at0003", "comment");
  auto* panel = PanelFor<TStringArchetypePanel>(element);
  ASSERT_NE(panel, nullptr);
  panel->SetFromOBX(OBXFrom("OBX|1|ST|at0003^comment^local||abc\x02\x03"));
  EXPECT_EQ(panel->EditBox()->text(), "abc");
  panel->EditBox()->setText("   ");
  EXPECT_FALSE(panel->HaveData());
  const auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u) << "the write test looks at the untrimmed text";
  EXPECT_EQ(Field(lines[0], 2), "ST");
}

TEST_F(ValuePanelsTest, SnomedPanelLogsAReceivedDateItCannotShow) {
  TDataElement* element = AddElement(TcADLMatchType::mtReferenceSection, "at0007", "finding");
  auto* panel = PanelFor<TSnomedArchetypePanel>(element);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->DateControl()->isHidden()) << "no date field";
  panel->SetFromOBX(OBXFrom("OBX|1|CE|at0007^finding||9000101^Test finding cough^SCT||||||F|||20261399"));
  EXPECT_EQ(panel->SnomedLookup()->SelectedConcept()->GetIdentifier(), "9000101");
  EXPECT_EQ(Framework->Log().LinesWith("TSnomedArchetypePanel.SetFromOBX").size(), 1u);
  EXPECT_EQ(panel->DateControl()->text(), "");
  panel->SetFromOBX(OBXFrom("OBX|1|CE|at0007^finding||9000101^Test finding cough^SCT||||||F|||202612301015+1100"));
  EXPECT_FALSE(panel->DateControl()->isHidden()) << "a received date shows the date";
  EXPECT_EQ(panel->DateControl()->HL7DateTime(), "2026123010");
}

TEST_F(ValuePanelsTest, ReferenceSectionChoicesDefaultsFlagsAndLocalCodes) {
  TDataElement* element = AddElement(TcADLMatchType::mtReferenceSection, "at0004", "side");
  for (auto [code, text] : {std::pair{"at0010", "Left"}, {"at0011", "Right"}, {"at0012", "Both"}})
    Archetype->Ontology().TerminologyDefinition().AddTermDefinition(code, "en", text, "", "", "");
  auto* type = TypedDomain<TReferenceSectionData>(element);
  TStringList choices;
  for (const char* code : {"at0010", "at0011", "at0012"}) choices.Add(code);
  type->SetChoices(choices);
  type->SetDefaultIndex(2);
  element->SetAssumedValue("at0010");
  element->SetHasReferenceRange(true);
  auto* panel = PanelFor<TReferenceSectionArchetypePanel>(element);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->CEList()->currentIndex(), 2) << "a default index wins over the assumed value";
  EXPECT_TRUE(panel->DateControl()->isHidden());
  EXPECT_FALSE(panel->AbnormalFlags()->isHidden());
  panel->AbnormalFlags()->setCurrentText("HH");
  auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 2), "CE");
  EXPECT_EQ(Field(lines[0], 5).substr(0, 11), "at0012^Both") << lines[0];
  EXPECT_EQ(Field(lines[0], 8), "HH");

  // Free text allowed: a typed text that is no entry goes out as a CE with only that text.
  TDataElement* other = AddElement(TcADLMatchType::mtReferenceSection, "at0008", "other side");
  TypedDomain<TReferenceSectionData>(other)->SetChoices(choices);
  TypedDomain<TReferenceSectionData>(other)->SetAllowTextValue(true);
  auto* typed = PanelFor<TReferenceSectionArchetypePanel>(other);
  typed->CEList()->setCurrentIndex(-1);
  typed->CEList()->setEditText("under the arm");
  EXPECT_TRUE(typed->HaveData());
  lines = Build(typed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 5), "^under the arm");

  // A received flag without a date shows the flag.
  panel->SetFromOBX(OBXFrom("OBX|1|CE|at0004^side^local||at0011^Right^local|||L"));
  EXPECT_EQ(panel->AbnormalFlags()->currentText(), "L");
  EXPECT_EQ(panel->CEList()->currentText(), "Right");
}

TEST_F(ValuePanelsTest, FreeTextValueTypesByTheElementsTypes) {
  TDataElement* element = AddElement(TcADLMatchType::mtAny, "at0005", "report");
  auto* panel = PanelFor<TFreeTextArchetypePanel>(element, "TFreeTextArchetypePanel");
  ASSERT_NE(panel, nullptr);
  const struct {
    THL7Datatypes types;
    const char* text;
    const char* type;
  } rows[] = {
      {{THL7Datatype::ST, THL7Datatype::FT}, "one line", "ST"},
      {{THL7Datatype::ST, THL7Datatype::FT}, "one\rtwo", "FT"},
      {{THL7Datatype::FT}, "one line", "FT"},
      {{THL7Datatype::ST}, "one\rtwo", "ST"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    element->DomainDataType()->SetHL7Datatypes(row.types);
    panel->EditBox()->SetTextByPanel(std::string(row.text) + "\r\r");
    const auto lines = Build(panel);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Field(lines[0], 2), row.type);
    EXPECT_EQ(LastOBX()->ValueAsString().find("\r\n", LastOBX()->ValueAsString().size() - 2),
              std::string::npos)
        << "no trailing line ends";
  }
  panel->EditBox()->SetTextByPanel("   ");
  EXPECT_FALSE(panel->HaveData());
  EXPECT_EQ(Build(panel).size(), 1u);
}

TEST_F(ValuePanelsTest, FreeTextWithAnInitializeRuleRemembersTheReceivedText) {
  TDataElement* element = AddElement(TcADLMatchType::mtAny, "at0006", "summary");
  element->OnInitialize().SetSourceText("'from the rule'");
  auto* panel = PanelFor<TFreeTextArchetypePanel>(element, "TFreeTextArchetypePanel");
  ASSERT_NE(panel, nullptr);
  panel->SetFromOBX(OBXFrom("OBX|1|FT|at0006^summary^local||received text"));
  EXPECT_EQ(panel->EditBox()->toPlainText(), "");
  EXPECT_TRUE(panel->EditBox()->Model().HasMenuItem("Revert to original Text"));
  panel->SetCalculatedValue(TRef<IOCLAny>(TOCLString::CreateValued("a <b>bold</b> word").get()));
  EXPECT_EQ(panel->EditBox()->toPlainText(), "a bold word");
  EXPECT_EQ(StripTrailingLineEnds(panel->EditBox()->HL7FreeText()), "a \x02" "bold\x03 word");
}

// ---------------------------------------------------------------------------------------------

class TerminologyQueryPanelsTest : public ValuePanelsTest {
 protected:
  // A coded element whose choices are `choices`; the first bound to `query` for SNOMED-CT.
  TDataElement* Coded(const std::string& code, std::vector<std::string> choices, const std::string& query) {
    TDataElement* element = AddElement(TcADLMatchType::mtReferenceSection, code, "coded " + code);
    TStringList list;
    for (const auto& choice : choices) list.Add(choice);
    TypedDomain<TReferenceSectionData>(element)->SetChoices(list);
    if (!query.empty())
      Archetype->Ontology().ConstraintDefinition().AddConstraintBinding(choices.at(0), "SNOMED-CT", query);
    return element;
  }
};

TEST_F(TerminologyQueryPanelsTest, SnomedQueriesPickTheHierarchy) {
  const struct {
    const char* query;
    TsmTopLevelConcept top;
  } rows[] = {{"SM-Procedure and medication", TsmTopLevelConcept::tlProcedure},
              {"SM-Medication", TsmTopLevelConcept::tlPharmProduct},
              {"SM-anything else", TsmTopLevelConcept::tlClinicalFinding}};
  int n = 20;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.query);
    const std::string code = "ac00" + std::to_string(n++);
    auto* panel = PanelFor<TSQLiteSnomedArchetypePanel>(Coded("at00" + std::to_string(n), {code}, row.query),
                                                        "TSQLiteSnomedArchetypePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->SnomedLookup()->TopLevelConcept(), row.top);
  }
  // Two choices, or one that is no constraint reference, leave the combo as it was made.
  auto* two = PanelFor<TSQLiteSnomedArchetypePanel>(Coded("at0030", {"ac0030", "ac0031"}, "SM-procedure"),
                                                    "TSQLiteSnomedArchetypePanel");
  EXPECT_EQ(two->SnomedLookup()->TopLevelConcept(), TsmTopLevelConcept::tlNull);
  auto* local = PanelFor<TSQLiteSnomedArchetypePanel>(Coded("at0032", {"at0033"}, "SM-procedure"),
                                                      "TSQLiteSnomedArchetypePanel");
  EXPECT_EQ(local->SnomedLookup()->TopLevelConcept(), TsmTopLevelConcept::tlNull);
}

TEST_F(TerminologyQueryPanelsTest, SnomedConceptsGoOutAsCEWithTheDateWithoutZone) {
  TDataElement* element = Coded("at0040", {"ac0040"}, "SM-finding");
  element->SetHasDateField(true);
  element->SetAssumedValue("64100000");
  auto* panel = PanelFor<TSQLiteSnomedArchetypePanel>(element, "TSQLiteSnomedArchetypePanel");
  ASSERT_NE(panel, nullptr);
  panel->SetFromOBX(OBXFrom("OBX|1|CE|at0040^x^local||31874001^Yes^SCT||||||F|||20261230101500+1100"));
  EXPECT_EQ(panel->SnomedLookup()->SelectedConcept()->GetIdentifier(), "31874001");
  EXPECT_TRUE(panel->HaveData());
  EXPECT_TRUE(Supports<ISnomedUtterance>(panel->GetOCLValue()));
  auto lines = Build(panel);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], 2), "CE");
  EXPECT_EQ(Field(lines[0], 5), "31874001^Yes^SCT");
  EXPECT_EQ(Field(lines[0], 14).find('+'), std::string::npos) << lines[0];
  // The assumed value counts as no data and is written all the same.
  panel->SetFromOBX(OBXFrom("OBX|1|CE|at0040^x^local||64100000^No^SCT"));
  EXPECT_FALSE(panel->HaveData());
  EXPECT_TRUE(panel->ShowsAssumedValue());
  EXPECT_EQ(Build(panel).size(), 1u);
}

TEST_F(TerminologyQueryPanelsTest, FragmentNamesAndHL7Tables) {
  auto* fragment = PanelFor<TFragmentSnomedArchetypePanel>(Coded("at0050", {"ac0050"}, "SMF-Severities"),
                                                           "TFragmentSnomedArchetypePanel");
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(fragment->SnomedLookup()->FragmentName(), "Severities");
  EXPECT_TRUE(fragment->GetOCLValue()->unDefined()) << "a null CD without a concept";

  std::vector<std::string> asked;
  SetArchetypeHL7TableSource([&](const std::string& table) {
    asked.push_back(table);
    auto list = MakeRef<TCEDecoder>();
    list->Add(TRef<IHL7CE>(MakeRef<TDefaultCE>("M", "Male", "HL70001", "", "", "").get()));
    list->Add(TRef<IHL7CE>(MakeRef<TDefaultCE>("F", "Female", "HL70001", "", "", "").get()));
    return TRef<IHL7CEList>(list.get());
  });
  TDataElement* sex = Coded("at0051", {"ac0051"}, "HL7TABLE-0001-x");
  TypedDomain<TReferenceSectionData>(sex)->SetDefaultIndex(5);
  auto* table = PanelFor<TReferenceSectionHL7TableArchetypePanel>(sex);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(asked, std::vector<std::string>{"0001-x"});
  EXPECT_EQ(table->CEList()->count(), 2);
  EXPECT_EQ(table->CEList()->currentIndex(), -1) << "a default index past the end selects nothing";
  TDataElement* wrong = Coded("at0052", {"ac0052"}, "HL7TABL-0001");
  auto* error = PanelFor<TReferenceSectionHL7TableArchetypePanel>(wrong, "TReferenceSectionHL7TableArchetypePanel");
  ASSERT_EQ(error->CEList()->count(), 1);
  EXPECT_EQ(error->CEList()->CEItems()->GetItem(0)->GetText(), "Lookup Table not found!");
  SetArchetypeHL7TableSource(nullptr);
}

}  // namespace
}  // namespace halyard
