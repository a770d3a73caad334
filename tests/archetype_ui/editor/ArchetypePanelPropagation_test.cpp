// A change in one panel through the archetype's rules: who is a target, level of detail, the
// construction guard, the answers and failures of isVisible, isCalculated and isValid, the
// Calculate broadcast, and the levels of broadcasts and of the built result.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <chrono>
#include <tuple>

#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/ArchetypePanelTestSupport.h"
#include "archetype_ui/editor/ArchetypeBroadcast.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "connection/HL7MonitorIntf.h"
#include "core/Exception.h"
#include "gello/GelloVM.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "ui/ClientErrHnd.h"
#include "vmr/GelloDebug.h"

namespace halyard {
namespace {

using namespace archetypeuitest;

// OBSERVATION at0000 with the clusters at0001 (element at0005) and at0002 (element at0006), and
// the elements at0003 (subscribed to [at0000][at0001]) and at0004. The clusters pass their
// children's changes up.
class PropagationTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    First = Group(Root, "CLUSTER", "at0001");
    First->SetBubbleEventsUp(true);
    Source = Element(First, "at0005");
    Second = Group(Root, "CLUSTER", "at0002");
    Second->SetBubbleEventsUp(true);
    Other = Element(Second, "at0006");
    Subscriber = Element(Root, "at0003");
    Subscriber->SubscribeTo().Add("[at0000][at0001]");
    Plain = Element(Root, "at0004");
  }

  TDataGroup* First = nullptr;
  TDataGroup* Second = nullptr;
  TDataElement* Source = nullptr;
  TDataElement* Other = nullptr;
  TDataElement* Subscriber = nullptr;
  TDataElement* Plain = nullptr;
};

TEST_F(PropagationTest, SubscribersHearOnlyThePanelsBelowTheirEntries) {
  Rule(Subscriber->isVisible());
  Rule(Plain->isVisible());
  AnswerRules([](const std::string&) { return BooleanAnswer(rtti_true); });
  Build();
  AfterChange();
  EXPECT_EQ(PanelOf(Source)->MyPath(), "[at0000][at0001][at0005]");
  EXPECT_EQ(PanelOf(Other)->MyPath(), "[at0000][at0002][at0006]");

  PanelOf(Source)->Type(5);
  EXPECT_EQ(RuleRuns, (std::vector<std::string>{NodeID("at0003", "@isVisible"), NodeID("at0004", "@isVisible")}));
  EXPECT_EQ(PanelOf(Subscriber)->Recalculations, 1);
  EXPECT_TRUE(Controller.DataChanged());

  RuleRuns.clear();
  PanelOf(Other)->Type(6);
  // The subscriber is skipped; a panel without subscriptions hears every change.
  EXPECT_EQ(RuleRuns, std::vector<std::string>{NodeID("at0004", "@isVisible")});
  EXPECT_EQ(PanelOf(Subscriber)->Recalculations, 1);
  EXPECT_EQ(PanelOf(Plain)->Recalculations, 2);
  // The panel that changed is not told of its own change.
  EXPECT_EQ(PanelOf(Other)->Recalculations, 1);
}

TEST_F(PropagationTest, NothingReactsBeforeTheFirstAfterChange) {
  Rule(Plain->isVisible());
  AnswerRules([](const std::string&) { return BooleanAnswer(rtti_false); });
  Build();
  PanelOf(Source)->Type(5);
  EXPECT_TRUE(RuleRuns.empty());
  EXPECT_FALSE(Controller.DataChanged());
  EXPECT_TRUE(PanelOf(Plain)->Visible());

  AfterChange();
  EXPECT_EQ(PanelOf(Plain)->Initialisations, 1);
  PanelOf(Source)->Type(6);
  EXPECT_EQ(RuleRuns.size(), 1u);
  EXPECT_FALSE(PanelOf(Plain)->Visible());
  // A hidden panel stays in the layout as a one-pixel line and takes no input.
  EXPECT_EQ(PanelOf(Plain)->height(), 1);
  EXPECT_FALSE(PanelOf(Plain)->isEnabled());

  // Before-change stops the reactions again.
  RuleRuns.clear();
  Top->ProcessBroadcast(TBroadcastType::btBeforeChange, "", {}, "");
  PanelOf(Source)->Type(7);
  EXPECT_TRUE(RuleRuns.empty());
}

TEST_F(PropagationTest, IsVisibleAnswersDuringAChangeAndInTheCalculateBroadcast) {
  Rule(Plain->isVisible());
  Plain->SetVisibleAtStart(false);
  struct TCase {
    const char* Name;
    std::function<TRef<IOCLAny>()> Answer;
    bool Before;
    bool AfterChange;   // visibility after a change elsewhere
    bool AfterCalculate;  // visibility after the Calculate broadcast
  };
  const std::vector<TCase> cases = {
      {"true", [] { return BooleanAnswer(rtti_true); }, false, true, true},
      {"false", [] { return BooleanAnswer(rtti_false); }, true, false, false},
      // Unknown keeps the visibility during a change; the broadcast restores VisibleAtStart.
      {"unknown", [] { return BooleanAnswer(rtti_unknown); }, true, true, false},
      {"unknown hidden", [] { return BooleanAnswer(rtti_unknown); }, false, false, false},
      // A rule that raises never stops the form: visible on a change, VisibleAtStart on calculate.
      {"raises", []() -> TRef<IOCLAny> { throw EQDException("rule broke"); }, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    delete Top;
    Top = nullptr;
    AnswerRules([&](const std::string&) { return c.Answer(); });
    Build();
    AfterChange();
    PanelOf(Plain)->SetVisible(c.Before);
    PanelOf(Source)->Type(1);
    EXPECT_EQ(PanelOf(Plain)->Visible(), c.AfterChange);
    PanelOf(Plain)->SetVisible(!c.AfterCalculate);
    Top->ProcessBroadcast(TBroadcastType::btCalculate, kForceCalculate, {}, "");
    EXPECT_EQ(PanelOf(Plain)->Visible(), c.AfterCalculate);
    EXPECT_FALSE(PanelOf(Plain)->DataChanging());
  }
}

TEST_F(PropagationTest, IsCalculatedValuesAndFailures) {
  Rule(Plain->isCalculated());
  TRef<IOCLAny> answer;
  bool raise = false;
  AnswerRules([&](const std::string&) -> TRef<IOCLAny> {
    if (raise) throw EQDException("no calculation");
    return answer;
  });
  Build();
  AfterChange();
  TTestElementPanel* plain = PanelOf(Plain);

  answer = TRef<IOCLAny>(MakeRef<TOCLInteger>(42).get());
  PanelOf(Source)->Type(1);
  ASSERT_TRUE(plain->Calculated);
  EXPECT_EQ(plain->Calculated->GetasString(), "42");

  // No answer becomes a null value that says so.
  answer = nullptr;
  PanelOf(Source)->Type(2);
  ASSERT_TRUE(plain->Calculated);
  EXPECT_TRUE(plain->Calculated->unDefined());

  plain->Value = 9;
  raise = true;
  PanelOf(Source)->Type(3);
  EXPECT_EQ(plain->Clears, 1);
  EXPECT_FALSE(plain->Value);
  EXPECT_FALSE(plain->DataChanging());

  // The Calculate broadcast clears as well, and initialises after.
  const int initialised = plain->Initialisations;
  Top->ProcessBroadcast(TBroadcastType::btCalculate, kForceCalculate, {}, "");
  EXPECT_EQ(plain->Clears, 2);
  EXPECT_EQ(plain->Initialisations, initialised + 1);
}

// A value the isCalculated rule sets is the rule's: from the Calculate broadcast that opens the
// form, and after a change, its editors take no typing and Tab passes them by; a panel whose
// value only starts from onInitialize, and an editor kept open on purpose (a reference range),
// stay editable.
TEST_F(PropagationTest, ACalculatedValueIsReadOnlyOnScreen) {
  Rule(Plain->isCalculated());
  Rule(Other->OnInitialize());
  AnswerRules([](const std::string&) { return TRef<IOCLAny>(MakeRef<TOCLInteger>(6).get()); });
  Build();
  const auto editors = [](TArchetypePanel* panel) {
    auto* value = new QLineEdit(panel->ControlPanel());
    auto* range = new QLineEdit(panel->ControlPanel());
    range->setProperty(kTypedOverCalculation, true);
    auto* spin = new QSpinBox(panel->ControlPanel());
    auto* choice = new QComboBox(panel->ControlPanel());
    choice->addItems({"mild", "severe"});
    auto* option = new QRadioButton(QStringLiteral("severe"), panel->ControlPanel());
    return std::make_tuple(value, range, spin, choice, option);
  };
  const auto [plainValue, plainRange, plainSpin, plainChoice, plainOption] = editors(PanelOf(Plain));
  const auto [otherValue, otherRange, otherSpin, otherChoice, otherOption] = editors(PanelOf(Other));
  const auto [sourceValue, sourceRange, sourceSpin, sourceChoice, sourceOption] =
      editors(PanelOf(Source));
  AfterChange();
  Top->ProcessBroadcast(TBroadcastType::btCalculate, kForceCalculate, {}, "");
  const struct {
    const char* Name;
    QWidget* Editor;
    bool ReadOnly;
  } cases[] = {
      {"calculated value", plainValue, true},    {"calculated spin box", plainSpin, true},
      {"calculated's range", plainRange, false}, {"initialised value", otherValue, false},
      {"initialised spin box", otherSpin, false}, {"plain value", sourceValue, false},
      {"calculated choice", plainChoice, true},   {"calculated option", plainOption, true},
      {"initialised choice", otherChoice, false}, {"initialised option", otherOption, false},
      {"plain choice", sourceChoice, false},      {"plain option", sourceOption, false},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (pass == 0 ? " after the broadcast" : " after a change"));
      // A choice (combo box or option button) has no read-only state: it is disabled.
      const bool readOnly = qobject_cast<QLineEdit*>(c.Editor)
                                ? qobject_cast<QLineEdit*>(c.Editor)->isReadOnly()
                            : qobject_cast<QAbstractSpinBox*>(c.Editor)
                                ? qobject_cast<QAbstractSpinBox*>(c.Editor)->isReadOnly()
                                : !c.Editor->isEnabled();
      EXPECT_EQ(readOnly, c.ReadOnly);
      EXPECT_EQ(bool(c.Editor->focusPolicy() & Qt::TabFocus), !c.ReadOnly);
    }
    PanelOf(Source)->Type(1);
  }
}

TEST_F(PropagationTest, LevelOfDetailHidesAtTheBroadcastAndOnAChange) {
  Other->SetLevelOfDetail(3);
  Plain->SetLevelOfDetail(0);
  Subscriber->SetLevelOfDetail(2);
  Build();
  AfterChange(2);
  EXPECT_FALSE(PanelOf(Other)->Visible());
  EXPECT_TRUE(PanelOf(Plain)->Visible());
  EXPECT_TRUE(PanelOf(Subscriber)->Visible());
  AfterChange(3);
  EXPECT_TRUE(PanelOf(Other)->Visible());
  AfterChange(0);
  EXPECT_TRUE(PanelOf(Plain)->Visible());
  EXPECT_FALSE(PanelOf(Subscriber)->Visible());

  // During a change the configured level (2 unless set) hides the detail and skips its rules.
  AfterChange(3);
  TDataGroup* cluster = Second;
  cluster->SetLevelOfDetail(3);
  Rule(Other->isVisible());
  AnswerRules([](const std::string&) { return BooleanAnswer(rtti_true); });
  PanelOf(Source)->Type(1);
  EXPECT_FALSE(PanelOf<TTestGroupPanel>(cluster)->Visible());
  EXPECT_TRUE(RuleRuns.empty());

  Setting("LEVEL_OF_DETAIL", "3");
  PanelOf(Source)->Type(2);
  EXPECT_EQ(RuleRuns, std::vector<std::string>{NodeID("at0006", "@isVisible")});
}

TEST_F(PropagationTest, NoObservationRootReachesNobody) {
  Rule(Plain->isVisible());
  AnswerRules([](const std::string&) { return BooleanAnswer(rtti_false); });
  Root->SetOpenEHRName("CLUSTER");
  Root->SetLocalCode("at0009");
  Build();
  AfterChange();
  TTestElementPanel* source = PanelOf(Source);
  source->Value = 1;
  ASSERT_TRUE(source->CachedOCLValue());
  EXPECT_EQ(source->CachedOCLValue()->GetasString(), "1");
  source->Type(2);
  EXPECT_TRUE(RuleRuns.empty());
  EXPECT_FALSE(Controller.DataChanged());
  // The kept value is dropped all the same.
  EXPECT_EQ(source->CachedOCLValue()->GetasString(), "2");
}

TEST_F(PropagationTest, ValidationAddsTheRulesMessageOrItsOwn) {
  Rule(Plain->isValid());
  TRef<IOCLAny> answer;
  AnswerRules([&](const std::string&) { return answer; });
  Build();
  AfterChange();
  TebErrorHandler errors;
  TBroadcastData data;
  data.Errors = &errors;

  answer = BooleanAnswer(rtti_true);
  Top->ProcessBroadcast(TBroadcastType::btValidate, "", data, "");
  EXPECT_EQ(errors.ErrorCount(), 0);
  answer = BooleanAnswer(rtti_unknown);
  Top->ProcessBroadcast(TBroadcastType::btValidate, "", data, "");
  EXPECT_EQ(errors.ErrorCount(), 0);
  EXPECT_FALSE(PanelOf(Plain)->EditState);

  answer = BooleanAnswer(rtti_false);
  Top->ProcessBroadcast(TBroadcastType::btValidate, "", data, "");
  ASSERT_EQ(errors.ErrorCount(), 1);
  EXPECT_EQ(errors.GetError(0).ErrorText(), kValidationFailed);
  EXPECT_EQ(errors.GetError(0).ErrorType(), etValidation);
  EXPECT_EQ(PanelOf(Plain)->EditState, TValidationState::vsValidation);

  // A hidden panel is not validated.
  PanelOf(Plain)->SetVisible(false);
  Top->ProcessBroadcast(TBroadcastType::btValidate, "", data, "");
  EXPECT_EQ(errors.ErrorCount(), 1);
}

TEST_F(PropagationTest, ATracedRuleWritesItsSourceAndFailureToTheMonitor) {
  Rule(Plain->isVisible(), "broken rule");
  AnswerRules([](const std::string&) -> TRef<IOCLAny> { throw EQDException("rule broke"); });
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  monitor->Clear();
  monitor->SetActive(true);
  HL7_v2_VMR_V1::GelloArchetypeDebug()->AddEvent(NodeID("at0004", "@isVisible"));
  Build();
  AfterChange();
  PanelOf(Source)->Type(1);
  HL7_v2_VMR_V1::GelloArchetypeDebug()->clear();
  monitor->SetActive(false);

  ASSERT_EQ(monitor->Count(), 1);
  TRef<IHL7MessageSet> entry = monitor->GetMessageSet(0);
  EXPECT_EQ(entry->Request(), Plain->DisplayString() + ".isVisible\r\n\r\nbroken rule");
  EXPECT_NE(entry->Response().find("EQDException:rule broke"), std::string::npos) << entry->Response();
  EXPECT_TRUE(PanelOf(Plain)->Visible());
}

TEST_F(PropagationTest, LevelsOfTheResultAndOfBroadcasts) {
  Build();
  std::vector<std::string> written;
  std::vector<std::string> broadcasts;
  for (TDataItem* item : {static_cast<TDataItem*>(Source), static_cast<TDataItem*>(Other),
                          static_cast<TDataItem*>(Subscriber)}) {
    PanelOf(item)->Written = &written;
    PanelOf(item)->Broadcasts = &broadcasts;
  }
  TArchetypePanel* archetypeRoot = PanelOf<TTestGroupPanel>(Root);
  TRef<IQDBuildResult> engine(MakeRef<TNotesOnlyBuildResult>().get());
  archetypeRoot->BuildResult(engine, "");
  EXPECT_EQ(written, (std::vector<std::string>{"1.1", "2.1", "3"}));
  EXPECT_EQ((*engine->GetNotes())[0], ": TTestGroupPanel");
  EXPECT_EQ((*engine->GetNotes())[1], "1: TTestGroupPanel");
  EXPECT_EQ((*engine->GetNotes())[2], "1.1: TTestElementPanel");

  archetypeRoot->ProcessBroadcast(TBroadcastType::btUpdate, kResetEdit, {}, "");
  EXPECT_EQ(broadcasts, (std::vector<std::string>{".1.1", ".2.1", ".3"}));

  // Sub-IDs: empty for the root and the containers directly below it.
  EXPECT_EQ(Top->SubID(), "");
  EXPECT_EQ(Top->PanelList().GetArchetypePanel(0)->SubID(), "");
  EXPECT_EQ(archetypeRoot->SubID(), "1");
  EXPECT_EQ(PanelOf<TTestGroupPanel>(First)->SubID(), "1.1");
  EXPECT_EQ(PanelOf(Source)->SubID(), "1.1.1");
  EXPECT_EQ(PanelOf(Subscriber)->SubID(), "1.3");

  // A hidden panel writes nothing, and neither do its children.
  written.clear();
  PanelOf<TTestGroupPanel>(First)->SetVisible(false);
  archetypeRoot->BuildResult(engine, "");
  EXPECT_EQ(written, (std::vector<std::string>{"2.1", "3"}));
}

TEST_F(PropagationTest, PathsAndTheObservationSeenByRules) {
  TDataGroup* items = Group(Root, "items", "");
  TDataGroup* cluster = Group(items, "CLUSTER", "at0007");
  TDataElement* deep = Element(cluster, "at0008");
  Build();
  EXPECT_EQ(PanelOf(deep)->MyPath(), "[at0000]/items[at0007][at0008]");
  // The observation reads the panel live.
  TTestElementPanel* panel = PanelOf(deep);
  TRef<HL7_v2_VMR_V1::IObservation> observation = panel->GetObservation();
  EXPECT_TRUE(observation->unDefined());
  panel->Value = 12;
  observation = panel->GetObservation();
  EXPECT_FALSE(observation->unDefined());
  EXPECT_EQ(observation->Getvalue()->GetasString(), "12");
  EXPECT_EQ(observation->Getunique_id(), panel->SubID());

  // An ancestor without an item below the container is a programming error.
  auto* orphan = dynamic_cast<TTestElementPanel*>(Top->AddPanel(kTestElementPanel));
  auto* below = dynamic_cast<TTestElementPanel*>(orphan->AddPanel(kTestElementPanel));
  below->ReadDataElement(deep);
  EXPECT_THROW(below->MyPath(), EAssertionFailed);
}

TEST_F(PropagationTest, RealRulesReadThePanels) {
  // Without the debugger: the compiled rule reads the leaf's own value.
  Plain->isVisible().SetLanguage(kGelloLanguage);
  Plain->isVisible().SetSourceText(
      "imports openEHR_EHR_OBSERVATION_panels_v1\ncontext ArchetypeRoot\nnode.value.oclAsType(Integer) > 3");
  Build();
  AfterChange();
  TTestElementPanel* plain = PanelOf(Plain);
  plain->Type(2);
  PanelOf(Source)->Type(1);
  EXPECT_FALSE(plain->Visible());
  plain->Type(5);
  PanelOf(Source)->Type(1);
  EXPECT_TRUE(plain->Visible());
}

TEST_F(PropagationTest, ARuleThatLoopsStopsAtItsLimitAndTheFormGoesOn) {
  // A calculation that never ends, beside a rule that works.
  Plain->isCalculated().SetLanguage(kGelloLanguage);
  Plain->isCalculated().SetSourceText(
      "imports openEHR_EHR_OBSERVATION_panels_v1\ncontext ArchetypeRoot\n"
      "def: spin(x : Integer) : Integer = spin(x + 1)\nspin(1)");
  Other->isVisible().SetLanguage(kGelloLanguage);
  Other->isVisible().SetSourceText(
      "imports openEHR_EHR_OBSERVATION_panels_v1\ncontext ArchetypeRoot\nnode.value.oclAsType(Integer) > 3");
  const auto start = std::chrono::steady_clock::now();
  Build();
  AfterChange();
  TTestElementPanel* plain = PanelOf(Plain);
  PanelOf(Source)->Type(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
  // The looping rule's field: an undefined value, and the panel marked.
  ASSERT_TRUE(plain->Calculated);
  EXPECT_TRUE(plain->Calculated->unDefined());
  EXPECT_EQ(plain->EditState, TValidationState::vsValidation);
  EXPECT_EQ(Plain->isCalculated().LimitMessage(), kGelloVMTimeLimit);
  // The rest of the form still answers.
  TTestElementPanel* other = PanelOf(Other);
  other->Type(2);
  PanelOf(Source)->Type(2);
  EXPECT_FALSE(other->Visible());
  other->Type(5);
  PanelOf(Source)->Type(3);
  EXPECT_TRUE(other->Visible());
  EXPECT_FALSE(other->EditState);
}

// Twelve calculations that never end: one keystroke gives them one budget between them, not one
// each (twelve quarter seconds would hold the window three seconds), and each is marked stopped.
TEST_F(PropagationTest, TwelveLoopingRulesShareOneBudgetPerKeystroke) {
  std::vector<TDataElement*> looping;
  for (int index = 0; index < 12; ++index) {
    TDataElement* element = Element(Root, "at01" + std::string(index < 10 ? "0" : "") + std::to_string(index));
    element->isCalculated().SetLanguage(kGelloLanguage);
    element->isCalculated().SetSourceText(
        "imports openEHR_EHR_OBSERVATION_panels_v1\ncontext ArchetypeRoot\n"
        "def: spin(x : Integer) : Integer = spin(x + 1)\nspin(1)");
    looping.push_back(element);
  }
  Build();
  AfterChange();
  const auto start = std::chrono::steady_clock::now();
  PanelOf(Source)->Type(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The budget is a quarter of a second; half the old twelve-fold wait leaves a loaded machine
  // room and still tells one budget from twelve.
  EXPECT_LT(seconds, 1.5);
  for (TDataElement* element : looping) {
    SCOPED_TRACE(element->LocalCode());
    EXPECT_EQ(element->isCalculated().LimitMessage(), kGelloVMTimeLimit);
    TTestElementPanel* panel = PanelOf(element);
    ASSERT_TRUE(panel->Calculated);
    EXPECT_TRUE(panel->Calculated->unDefined());
    EXPECT_EQ(panel->EditState, TValidationState::vsValidation);
  }
  // The next keystroke has a budget of its own.
  PanelOf(Source)->Type(2);
  EXPECT_EQ(looping.back()->isCalculated().LimitMessage(), kGelloVMTimeLimit);
}

TEST_F(PropagationTest, AReceivedResultFillsThePanelsByPosition) {
  Build();
  THL7ComboBase container;
  container.LoadFromString(
      "MSH|^~\\&|A|B|C|D|20250101||ORU^R01|1|P|2.3.1\rOBR|1||F1|60572-5^VMR^LN|||20240101\r"
      "OBX|1|RP|60572-5^Panels^LN|1|" + std::string(kPanelsArchetypeID) + "^HALYARD^TEXT^Octet-stream\r"
      "OBX|2|NM|X^Count^L|1.1.1|5||||||F|||20240102\r"
      "OBX|3|NM|X^Sub^L|1.3|7\r");
  TArchetypedMessageReader reader;
  reader.ReadHL7Message(container.HL7Decoder());
  // MSH, then the OBR with the archetype's root OBX.
  TArchetypeNode* root = reader.GetNode(0)->GetChild(0);
  ASSERT_EQ(root->GetSegmentName(), "OBX");

  TTestGroupPanel* archetypeRoot = PanelOf<TTestGroupPanel>(Root);
  archetypeRoot->SetHL7DataChanged(true);
  PanelOf(Plain)->SetHaveExistingData(true);
  archetypeRoot->ReadHL7data(root);
  EXPECT_FALSE(archetypeRoot->HL7DataChanged());
  EXPECT_TRUE(archetypeRoot->HaveExistingData());
  // A structural gap holds no value; the OBX in it does, with its observation time.
  EXPECT_FALSE(PanelOf<TTestGroupPanel>(First)->HaveExistingData());
  EXPECT_TRUE(PanelOf(Source)->HaveExistingData());
  EXPECT_EQ(PanelOf(Source)->ObservationDateTime(), "20240102");
  EXPECT_TRUE(PanelOf(Subscriber)->HaveExistingData());
  // A panel no node reaches keeps its state; reading never reports a change.
  EXPECT_TRUE(PanelOf(Plain)->HaveExistingData());
  EXPECT_FALSE(PanelOf(Other)->HaveExistingData());
  EXPECT_FALSE(Controller.DataChanged());

  archetypeRoot->ProcessBroadcast(TBroadcastType::btUpdate, kResetEdit, {}, "");
  EXPECT_FALSE(PanelOf(Source)->HaveExistingData());
  EXPECT_FALSE(PanelOf(Plain)->HaveExistingData());
}

TEST_F(PropagationTest, EnteringAPanelTellsItsAncestorsAndUnfoldsThem) {
  Build();
  auto* cluster = PanelOf<TTestGroupPanel>(First);
  TArchetypePanel* archetypeRoot = PanelOf<TTestGroupPanel>(Root);
  archetypeRoot->SetPanelClassName(kSectionHeaderPanelClass);
  const int open = cluster->height();
  cluster->SetCollapsed(true);
  PanelOf(Source)->PanelEnter();
  EXPECT_EQ(cluster->ChildFocusedPanel(), PanelOf(Source));
  EXPECT_EQ(archetypeRoot->ChildFocusedPanel(), cluster);
  EXPECT_EQ(Top->ChildFocusedPanel(), Top->PanelList().GetArchetypePanel(0));
  EXPECT_TRUE(archetypeRoot->Highlighted());
  EXPECT_FALSE(cluster->Collapsed());
  EXPECT_EQ(cluster->height(), open);
  EXPECT_EQ(Controller.UpdateCount(), 0);
}

}  // namespace
}  // namespace halyard
