// The class a child panel gets for its element or group, the class registry panels are made
// from, the child list, the panel unit's start-up pair and its control names.
#include <gtest/gtest.h>

#include <QToolButton>

#include <functional>

#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/ArchetypePanelTestSupport.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/tree/ToolsPanel.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace archetypeuitest;

class PanelChoiceTest : public PanelTest {};

TEST_F(PanelChoiceTest, ElementClassesByTypeFlagsAndOccurrences) {
  struct TCase {
    const char* Name;
    TcADLMatchType Type;
    std::function<void(TDomainDataType&)> Flags;
    int OccurrencesHigh;
    const char* Caller;
    const char* Expected;
  };
  const auto none = [](TDomainDataType&) {};
  const std::vector<TCase> cases = {
      {"integer", TcADLMatchType::mtIntegerRange, none, 1, "TSectionHeaderArchetypePanel", "TINTArchetypePanel"},
      {"repeating", TcADLMatchType::mtIntegerRange, none, 3, "TSectionHeaderArchetypePanel", kRepeatingElementPanel},
      // The repeating panel asks again for each instance and gets the element's own class.
      {"instance", TcADLMatchType::mtIntegerRange, none, 3, "trepeatingelementpanel", "TINTArchetypePanel"},
      {"string", TcADLMatchType::mtString, none, 1, "", "TStringArchetypePanel"},
      {"real", TcADLMatchType::mtExtendedrange, none, 1, "", "TRealArchetypePanel"},
      {"quantity", TcADLMatchType::mtQuantity, none, 1, "", "TPQArchetypePanel"},
      {"yes/no", TcADLMatchType::mtBoolean,
       [](TDomainDataType& d) { dynamic_cast<TBooleanData&>(d).SetUseYesNo(true); }, 1, "",
       "TBooleanRadioButtonPanel"},
      {"unknown allowed", TcADLMatchType::mtBoolean,
       [](TDomainDataType& d) { dynamic_cast<TBooleanData&>(d).SetAllowUnknown(true); }, 1, "",
       "TBooleanArchetypePanel"},
      {"check box", TcADLMatchType::mtBoolean, none, 1, "", "TBooleanCheckBoxArchetypePanel"},
      {"empty ordinal", TcADLMatchType::mtOrdinalChoice, none, 1, "", "TStringArchetypePanel"},
      {"ordinal by day", TcADLMatchType::mtOrdinalDay, none, 1, "", "TCodedOrdinalByDayArchetypePanel"},
      {"person", TcADLMatchType::mtAny,
       [](TDomainDataType& d) { d.SetHL7Datatypes({THL7Datatype::XCN}); }, 1, "", "TXCNArchetypePanel"},
      {"address", TcADLMatchType::mtAny,
       [](TDomainDataType& d) { d.SetHL7Datatypes({THL7Datatype::AD}); }, 1, "", "TXADArchetypePanel"},
      {"free text", TcADLMatchType::mtAny, none, 1, "", "TFreeTextArchetypePanel"},
      {"date", TcADLMatchType::mtDate, none, 1, "", "TDateArchetypePanel"},
      {"date and time", TcADLMatchType::mtDateTime, none, 1, "", "TDateTimeArchetypePanel"},
      {"duration", TcADLMatchType::mtDuration, none, 1, "", "TDurationArchetypePanel"},
      {"duration range", TcADLMatchType::mtDurationRange, none, 1, "", "TDurationArchetypePanel"},
      {"date range", TcADLMatchType::mtDateRange, none, 1, "", "TDateRangeArchetypePanel"},
      {"multimedia", TcADLMatchType::mtMultimedia, none, 1, "", "TMultimediaArchetypePanel"},
      {"allow archetype", TcADLMatchType::mtAllowArchetype, none, 1, "", "TAllowArchetypePanel"},
      // The four names no panel of their own stands behind (the value panels show them as text).
      {"time", TcADLMatchType::mtTime, none, 1, "", "TTimeArchetypePanel"},
      {"date-time range", TcADLMatchType::mtDateTimeRange, none, 1, "", "TDateTimeRangeArchetypePanel"},
      {"time range", TcADLMatchType::mtTimeRange, none, 1, "", "TTimeRangeArchetypePanel"},
      {"use archetype", TcADLMatchType::mtArchetype, none, 1, "", "TUsageArchetypeData"},
      {"no coded choices", TcADLMatchType::mtReferenceSection, none, 1, "", "TSnomedArchetypePanel"},
      {"local codes in a list", TcADLMatchType::mtReferenceSection,
       [](TDomainDataType& d) { dynamic_cast<TReferenceSectionData&>(d).Choices().Add("at0010"); }, 1, "",
       "TReferenceSectionArchetypePanel"},
      {"local codes as radio buttons", TcADLMatchType::mtReferenceSection,
       [](TDomainDataType& d) {
         auto& section = dynamic_cast<TReferenceSectionData&>(d);
         section.Choices().Add("at0010");
         section.SetDisplayStyle(TCodeDisplayStyle::dsRadioHorizontal);
       },
       1, "", "TReferenceSectionRadioArchetypePanel"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataElement* element = Element(Root, "at0001");
    element->CreateDomainDataType(c.Type);
    ASSERT_TRUE(element->DomainDataType());
    c.Flags(*element->DomainDataType());
    element->SetOccurrencesHigh(c.OccurrencesHigh);
    EXPECT_EQ(TArchetypePanel::PanelClassForElement(element, c.Caller), c.Expected);
  }
}

TEST_F(PanelChoiceTest, GroupClassesByNameCodeAndCardinality) {
  struct TCase {
    const char* Name;
    const char* Code;
    int CardinalityHigh;
    int Items;
    bool Choice;
    int OccurrencesHigh;
    bool CallerIsRepeatNode;
    const char* Expected;
  };
  const std::vector<TCase> cases = {
      {"items", "", 2, 1, false, 1, false, "TGenericGroupRepeater"},
      {"items", "", 2, 2, false, 1, false, "TRedundantPanel"},
      {"items", "", 1, 1, false, 1, false, "TRedundantPanel"},
      {"defining_code", "at0003", 1, 0, false, 1, false, "TRedundantPanel"},
      // Names compare with letter case: "Items" is no transparent group.
      {"Items", "", 2, 1, false, 1, false, "TSectionHeaderArchetypePanel"},
      {"ITEM_TREE", "at0003", 1, 1, false, 1, false, "TRedundantPanel"},
      {"ITEM_TREE", "", 1, 1, false, 1, false, "TSectionHeaderArchetypePanel"},
      {"whatever", "at0000", 1, 1, false, 1, false, "TSectionHeaderArchetypePanel"},
      {"protocol", "at0003", 1, 1, false, 3, false, "TSectionHeaderArchetypePanel"},
      {"CLUSTER", "at0003", 1, 1, false, 3, false, "TSectionHeaderArchetypePanel"},
      {"events", "at0003", 1, 1, false, 1, false, "TEventsArchetypePanel"},
      {"any", "at0003", 1, 1, true, 1, false, "TEventsArchetypePanel"},
      {"EVENT", "at0003", 1, 1, false, 1, false, "TEVENTArchetypePanel"},
      {"REPEAT", "at0003", 1, 1, false, 1, false, "TGenericGroupRepeater"},
      {"CODED_TEXT", "at0003", 1, 1, false, 1, false, "TCodedTextArchetypePanel"},
      {"any", "at0003", 1, 1, false, 3, true, "TSectionHeaderArchetypePanel"},
      {"any", "at0003", 1, 1, false, 3, false, "TRepeatingClusterPanel"},
      {"any", "at0003", 1, 1, false, 1, false, "TSectionHeaderArchetypePanel"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.Code + " " + std::to_string(c.OccurrencesHigh));
    TDataGroup* group = Group(Root, c.Name, c.Code);
    group->SetCardinalityHigh(c.CardinalityHigh);
    group->SetChoiceNode(c.Choice);
    group->SetOccurrencesHigh(c.OccurrencesHigh);
    for (int i = 0; i < c.Items; ++i) Element(group, "at0004");
    EXPECT_EQ(TArchetypePanel::PanelClassForGroup(group, c.CallerIsRepeatNode), c.Expected);
  }
}

TEST_F(PanelChoiceTest, PanelsAreMadeByRegisteredNameOnly) {
  Build();
  TArchetypePanel* parent = PanelOf<TTestGroupPanel>(Root);
  // Names compare without letter case; the panel keeps the registered spelling.
  TArchetypePanel* made = parent->AddPanel("ttestelementpanel");
  EXPECT_EQ(made->PanelClassName(), kTestElementPanel);
  EXPECT_EQ(made->ParentPanel(), parent);
  EXPECT_EQ(made->Level(), parent->Level() + 1);
  EXPECT_EQ(parent->PanelList().Lastpanel(), made);
  ExpectRaises<EQDException>([&] { parent->AddPanel("TNoSuchArchetypePanel"); },
                             "Class TNoSuchArchetypePanel not found");
  EXPECT_EQ(parent->PanelList().Lastpanel(), made);
}

TEST_F(PanelChoiceTest, APanelWithoutAControllerIsAProgrammingError) {
  TTestElementPanel panel({Box, nullptr, Box, nullptr});
  ExpectRaisesPrefix<EAssertionFailed>([&] { panel.Controller(); }, kPanelControllerIsNil);
  TDataElement* element = Element(Root, "at0001");
  panel.ReadDataElement(element);
  EXPECT_EQ(panel.DataItem(), element);
  EXPECT_THROW(panel.ReadDataElement(nullptr), EAssertionFailed);
  EXPECT_THROW(panel.ReadDataGroup(nullptr), EAssertionFailed);
}

TEST_F(PanelChoiceTest, ChildListAndToolsRouting) {
  TArchetypePanelList list;
  EXPECT_EQ(list.TotalHeight(), 1);
  EXPECT_EQ(list.Lastpanel(), nullptr);
  EXPECT_EQ(list.PanelIndex(nullptr), -1);

  Build();
  TArchetypePanel* group = PanelOf<TTestGroupPanel>(Root);
  // A group whose control panel is one line high has no tools and no children to ask.
  EXPECT_EQ(group->ControlPanel()->height(), 1);
  EXPECT_FALSE(group->EnableAdd([] {}));
  TArchetypePanel* child = group->AddPanel(kTestElementPanel);
  TArchetypePanel* second = group->AddPanel(kTestElementPanel);
  EXPECT_EQ(group->PanelList().TotalHeight(), child->height() + second->height() + 1);
  EXPECT_EQ(group->height(), group->ControlPanel()->height() + group->PanelList().TotalHeight() + 2);
  EXPECT_EQ(second->y(), child->y() + child->height());
  // The host shows the last child whole.
  EXPECT_LE(second->y() + second->height(), group->HostPanel()->height());

  // The first visible child that shows tools takes the button.
  child->SetVisible(false);
  int added = 0;
  EXPECT_TRUE(group->EnableAdd([&] { ++added; }));
  EXPECT_FALSE(child->ToolsPanel()->AddEnabled());
  ASSERT_TRUE(second->ToolsPanel()->AddEnabled());
  second->ToolsPanel()->AddButton()->click();
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(group->EnableDel([] {}));
  second->ProcessBroadcast(TBroadcastType::btUpdate, kClearTools, {}, "");
  EXPECT_FALSE(second->ToolsPanel()->AddEnabled());
  EXPECT_FALSE(second->ToolsPanel()->DelEnabled());

  // Hidden and shown again, the parent follows the child's height.
  const int shown = group->height();
  second->SetVisible(false);
  EXPECT_EQ(second->height(), 1);
  EXPECT_LT(group->height(), shown);
  second->SetVisible(true);
  EXPECT_EQ(group->height(), group->PanelList().TotalHeight() + group->ControlPanel()->height() + 2);

  group->PanelList().RemovePanel(second);
  EXPECT_FALSE(group->PanelList().IsChildPanel(second));
  EXPECT_EQ(group->PanelList().Lastpanel(), child);
}

TEST_F(PanelChoiceTest, DestroyedPanelsSayGoodbyeAndTheirObservationsGoUndefined) {
  Build();
  TArchetypePanel* group = PanelOf<TTestGroupPanel>(Root);
  auto* child = dynamic_cast<TTestElementPanel*>(group->AddPanel(kTestElementPanel));
  child->Value = 4;
  std::vector<std::string> messages;
  child->SetOnPanelChanged([&](TArchetypePanel* sender, const std::string& message, int) {
    EXPECT_EQ(sender, child);
    messages.push_back(message);
  });
  TRef<HL7_v2_VMR_V1::IObservation> observation = child->GetObservation();
  EXPECT_FALSE(observation->unDefined());
  delete child;
  EXPECT_EQ(messages, std::vector<std::string>{kPanelDestroyMessage});
  EXPECT_EQ(group->PanelList().Count(), 0);
  EXPECT_TRUE(observation->unDefined());
}

// Registered as the program does, before the framework starts.
TEST(ArchetypePanelUnit, RegistrationAddsTheStartUpPairAndStartsTheControlNames) {
  RegisterArchetypeUI();
  bool found = false;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures()) {
    if (StartShutKey(proc) == "00090-ArchetypePanel") found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(UniqueControlName(), "X_1");
  EXPECT_EQ(UniqueControlName(), "X_2");
  int index = 0;
  EXPECT_TRUE(SectionHeaderNames().Find("protocol", index));
  EXPECT_FALSE(SectionHeaderNames().Find("Protocol", index));
  EXPECT_TRUE(TransparentGroupNames().Find("defining_code", index));
  EXPECT_EQ(SectionHeaderNames().Count(), 11);
  EXPECT_EQ(TransparentGroupNames().Count(), 11);
}

}  // namespace
}  // namespace halyard
