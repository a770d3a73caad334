#include "archetype/ArchetypeGroups.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ConstraintsRemote.h"
#include "archetype/ConstraintsText.h"
#include "core/Exception.h"
#include "json/JSONExceptions.h"
#include "json/JSONValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class ArchetypeGroupsTest : public ArchetypeTest {
 protected:
  void TearDown() override {
    SetArchetypeManagerLookup(nullptr);
    ArchetypeTest::TearDown();
  }
  // A group read from the children text of a "DataGroup" element.
  std::unique_ptr<TDataGroup> ReadGroup(const std::string& attributes, const std::string& children) {
    TXMLDoc scratch("x");
    scratch.Root()->SetinnerHTML("<DataGroup " + attributes + ">" + children + "</DataGroup>");
    std::unique_ptr<TDataGroup> group = std::make_unique<TDataGroup>(Doc.get(), Archetype);
    group->LoadFromXML(scratch.Root()->NodeByName("DataGroup"));
    return group;
  }
  static std::string Written(TDataItem& item) {
    TXMLNode scratch("x");
    item.SaveToXML(&scratch);
    return scratch.innerHTML();
  }
  static TDataGroup& Root(TArchetype& archetype) {
    return *static_cast<TDataGroup*>(archetype.Definition().RootNode()->DataItem(0));
  }
  static TDataItem& At(TArchetype& archetype, std::initializer_list<int> positions) {
    TDataItem* item = &Root(archetype);
    for (int position : positions) item = static_cast<TDataGroup*>(item)->DataItem(position);
    return *item;
  }

  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  TArchetype* Archetype = Doc->Add("a");
};

TEST_F(ArchetypeGroupsTest, GroupDefaultsAndClear) {
  TDataGroup group(Doc.get(), Archetype);
  EXPECT_EQ(group.CardinalityLow(), 0);
  EXPECT_EQ(group.CardinalityHigh(), 20);
  EXPECT_TRUE(group.Unique());
  EXPECT_FALSE(group.Ordered());
  EXPECT_EQ(group.DisplayString(), "CLUSTER");
  group.addDataItem(group.NewElement());
  group.Regions().Add("1=a");
  group.SetChoiceNode(true);
  group.SetVisibility(TNodeVisibility::nvGroupBy);
  group.SetOrdered(true);
  group.clear();
  EXPECT_EQ(group.Count(), 0);
  EXPECT_EQ(group.CardinalityLow(), 1);
  EXPECT_EQ(group.CardinalityHigh(), 0);
  EXPECT_FALSE(group.ChoiceNode());
  EXPECT_EQ(group.Regions().Count(), 0);
  EXPECT_EQ(group.Visibility(), TNodeVisibility::nvVisible);
  EXPECT_TRUE(group.Ordered());
  // "unique" and "ordered" are written but not read.
  std::unique_ptr<TDataGroup> read = ReadGroup("unique=\"false\" ordered=\"true\"", "");
  EXPECT_TRUE(read->Unique());
  EXPECT_FALSE(read->Ordered());
}

// Visibility reads back as written: the short names of "visibility", else the enumeration names
// of "visible", else visible.
TEST_F(ArchetypeGroupsTest, VisibilityReadsBackAsWritten) {
  struct Case {
    const char* attributes;
    TNodeVisibility expected;
  };
  const Case cases[] = {
      {"visibility=\"groupby\"", TNodeVisibility::nvGroupBy},
      {"visibility=\"Structural\"", TNodeVisibility::nvStructural},
      {"visibility=\"visible\" visible=\"nvGroupBy\"", TNodeVisibility::nvVisible},
      {"visible=\"NVSTRUCTURAL\"", TNodeVisibility::nvStructural},
      {"visibility=\"nvGroupBy\" visible=\"nvgroupby\"", TNodeVisibility::nvGroupBy},
      {"visibility=\"hidden\" visible=\"groupby\"", TNodeVisibility::nvVisible},
      {"", TNodeVisibility::nvVisible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(ReadGroup(c.attributes, "")->Visibility(), c.expected);
  }
  for (TNodeVisibility value : {TNodeVisibility::nvVisible, TNodeVisibility::nvStructural, TNodeVisibility::nvGroupBy}) {
    TDataGroup group(Doc.get(), Archetype);
    group.SetVisibility(value);
    TXMLNode scratch("x");
    group.SaveToXML(&scratch);
    TDataGroup back(Doc.get(), Archetype);
    back.LoadFromXML(scratch.NodeByName("DataGroup"));
    EXPECT_EQ(back.Visibility(), value);
    const TRef<IJSONObject> object = MakeRef<TJSONObject>();
    group.SaveToJSON(object);
    TDataGroup fromJSON(Doc.get(), Archetype);
    fromJSON.LoadFromJSON(object->ObjectByName("DataGroup"));
    EXPECT_EQ(fromJSON.Visibility(), value);
  }
  EXPECT_EQ(NodeVisibilityText(TNodeVisibility::nvGroupBy), "groupby");
  EXPECT_EQ(NodeVisibilityText(TNodeVisibility::nvStructural), "structural");
}

TEST_F(ArchetypeGroupsTest, ReadingAddsToWhatTheGroupHolds) {
  TXMLDoc scratch("x");
  scratch.Root()->SetinnerHTML(
      "<DataGroup><DataElement elementType=\"mtAny\"/><Other/><DataGroup/>"
      "<regions><code conceptID=\"1\" text=\"a=b\"/><skip conceptID=\"2\"/></regions></DataGroup>");
  TDataGroup group(Doc.get(), Archetype);
  for (int i = 0; i < 2; ++i) group.LoadFromXML(scratch.Root()->NodeByName("DataGroup"));
  ASSERT_EQ(group.Count(), 4);
  EXPECT_TRUE(group.DataItem(0)->isLeaf());
  EXPECT_FALSE(group.DataItem(1)->isLeaf());
  EXPECT_EQ(group.DataItem(3)->Parent(), &group);
  EXPECT_EQ(group.IndexOfChild(group.DataItem(3)), 3);
  EXPECT_EQ(group.Regions().CommaText(), "1=a=b,1=a=b");
  // JSON regions need both members.
  const TRef<IJSONObject> object = MakeRef<TJSONObject>();
  object->AddArray("regions")->AddObject()->Add("conceptID", std::string("1"));
  EXPECT_THROW(group.LoadFromJSON(object), EJSONError);
}

// An element whose reading fails is still appended, so the group owns it; the failure names the
// text read.
TEST_F(ArchetypeGroupsTest, MatchTypesByName) {
  struct Case {
    const char* elementType;
    TcADLMatchType expected;
    const char* written;
  };
  const Case cases[] = {
      {"mtQuantity", TcADLMatchType::mtQuantity, "mtQuantity"},
      {"MTUSENODE", TcADLMatchType::mtUseNode, "mtUseNode"},
      {"mtObject", TcADLMatchType::mtAny, "mtAny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elementType);
    std::unique_ptr<TDataGroup> group =
        ReadGroup("", std::string("<DataElement elementType=\"") + c.elementType + "\"/>");
    auto& element = static_cast<TDataElement&>(*group->DataItem(0));
    EXPECT_EQ(element.GetADLMatchType(), c.expected);
    EXPECT_NE(Written(element).find(std::string("elementType=\"") + c.written + "\""), std::string::npos);
  }
  EXPECT_NE(dynamic_cast<TAnyData*>(
                static_cast<TDataElement*>(ReadGroup("", "<DataElement elementType=\"mtObject\"/>")->DataItem(0))
                    ->DomainDataType()),
            nullptr);
  for (const char* attribute : {"elementType=\"mtNothing\"", ""}) {
    SCOPED_TRACE(attribute);
    TXMLDoc scratch("x");
    scratch.Root()->SetinnerHTML(std::string("<DataGroup><DataElement id=\"at1\" ") + attribute +
                                 "/><DataElement/></DataGroup>");
    TDataGroup group(Doc.get(), Archetype);
    const std::string name = attribute[0] ? "mtNothing" : "";
    ExpectRaises<EQDException>([&] { group.LoadFromXML(scratch.Root()->NodeByName("DataGroup")); },
                               "unknown ADL Match type: " + name);
    EXPECT_EQ(group.Count(), 1);
  }
  const TRef<IJSONObject> object = MakeRef<TJSONObject>();
  object->Add("elementType", std::string("mtWhatever"));
  TDataElement element(Doc.get(), Archetype);
  ExpectRaises<EQDException>([&] { element.LoadFromJSON(object); }, "unknown ADL Match type: mtWhatever");
}

// Match types without a member fail before the element's data type is touched.
TEST_F(ArchetypeGroupsTest, MatchTypeWithoutMemberKeepsTheConstraint) {
  TDataElement element(Doc.get(), Archetype);
  element.SetADLMatchType(TcADLMatchType::mtArchetype);
  auto* kept = static_cast<TUseArchetypeData*>(element.DomainDataType());
  kept->SetArchetypeID("b.v1");
  for (TcADLMatchType type : {TcADLMatchType::mtdADL, TcADLMatchType::mtInclude, TcADLMatchType::mtExclude}) {
    SCOPED_TRACE(ADLMatchTypeName(type));
    ExpectRaises<EAssertionFailed>([&] { element.CreateDomainDataType(type); },
                                   ADLMatchTypeName(type) + " has no object assigned to it");
    ExpectRaises<EAssertionFailed>([&] { element.SetADLMatchType(type); },
                                   ADLMatchTypeName(type) + " has no object assigned to it");
    ASSERT_EQ(element.DomainDataType(), kept);
    EXPECT_EQ(kept->ArchetypeID(), "b.v1");
  }
  // The same type keeps the object and its content; another replaces it.
  element.SetADLMatchType(TcADLMatchType::mtArchetype);
  EXPECT_EQ(element.DomainDataType(), kept);
  element.SetADLMatchType(TcADLMatchType::mtString);
  EXPECT_NE(dynamic_cast<TStringData*>(element.DomainDataType()), nullptr);
}

TEST_F(ArchetypeGroupsTest, ElementFlagsAndChildren) {
  struct Case {
    const char* attributes;
    bool hasDate;
    bool hasReferenceRange;
  };
  const Case cases[] = {
      {"hasDate=\"True\" hasReferenceRange=\"true\"", true, true},
      {"hasDate=\"FALSE\" hasReferenceRange=\"TRUE\"", false, true},
      {"hasDate=\"true\" hasReferenceRange=\"1\"", true, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    std::unique_ptr<TDataGroup> group =
        ReadGroup("", std::string("<DataElement elementType=\"mtAny\" ") + c.attributes + "/>");
    auto& element = static_cast<TDataElement&>(*group->DataItem(0));
    EXPECT_EQ(element.HasDateField(), c.hasDate);
    EXPECT_EQ(element.HasReferenceRange(), c.hasReferenceRange);
    const std::string expected = std::string("hasReferenceRange=\"") + (c.hasReferenceRange ? "true" : "false") +
                                 "\" hasDate=\"" + (c.hasDate ? "True" : "False") + "\"";
    EXPECT_NE(Written(element).find(expected), std::string::npos) << Written(element);
  }
  TDataElement element(Doc.get(), Archetype);
  EXPECT_EQ(element.DomainDataType(), nullptr);
  EXPECT_EQ(element.Count(), 1);
  // The child is made by the first GetChild: asked first, before the member is read (the order
  // in which a macro's two arguments are evaluated is the compiler's).
  TADLBase* child = element.GetChild(0);
  EXPECT_EQ(child, element.DomainDataType());
  EXPECT_EQ(element.GetADLMatchType(), TcADLMatchType::mtAny);
  ExpectRaises<EAssertionFailed>([&] { element.GetChild(1); }, "Assertion failure");
  EXPECT_EQ(element.DisplayString(), "ELEMENT -- uncoded");
  EXPECT_EQ(element.IndexOfChild(&element), -1);
  EXPECT_EQ(element.DeReference(), &element);
  // The element's own openEHR name hides the item-level one; reading sets both.
  element.SetOpenEHRName("ELEMENT");
  EXPECT_EQ(element.TDataItem::OpenEHRName(), "");
}

TEST_F(ArchetypeGroupsTest, CopyToAddsSubscriptionsAndKeepsTheSameDataType) {
  TDataElement source(Doc.get(), Archetype);
  source.SetADLMatchType(TcADLMatchType::mtArchetype);
  static_cast<TUseArchetypeData*>(source.DomainDataType())->SetArchetypeID("b.v1");
  source.SubscribeTo().Add("at0002");
  source.SubscribeTo().Add("");
  source.SetMachineCode("M");
  TDataElement target(Doc.get(), Archetype);
  target.SetADLMatchType(TcADLMatchType::mtArchetype);
  TDomainDataType* kept = target.DomainDataType();
  target.SubscribeTo().Add("at0001");
  source.CopyTo(target);
  EXPECT_EQ(target.SubscribeTo().CommaText(), "at0001,at0002");
  EXPECT_EQ(target.DomainDataType(), kept);
  EXPECT_EQ(static_cast<TUseArchetypeData*>(kept)->ArchetypeID(), "b.v1");
  EXPECT_EQ(target.MachineCode(), "M");
}

class ArchetypeDeReferenceTest : public ArchetypeGroupsTest {
 protected:
  void SetUp() override {
    ArchetypeGroupsTest::SetUp();
    Fixture->LoadFromFile(ArchetypeFixture("definition_tree.xml"));
    Pulse = Fixture->GetArchetype(0);
  }
  TDataElement& Element(int position) { return static_cast<TDataElement&>(At(*Pulse, {position})); }

  TRef<IArchetypeCollection> Fixture = TArchetypeCollection::Create();
  TArchetype* Pulse = nullptr;
};

// A use-node element stands for a copy of the node: the copy carries the element's isVisible rule,
// its VisibleAtStart and its parent; the node itself, and so what is saved, stays as it was.
TEST_F(ArchetypeDeReferenceTest, UseNodeGivesACopyAndSavingKeepsTheNodesRule) {
  const std::string before = Fixture->SaveToString();
  auto& event = static_cast<TDataGroup&>(At(*Pulse, {0, 0}));
  event.isVisible().SetSourceText("self.shown");
  const std::string saved = Fixture->SaveToString();
  TDataElement& useNode = Element(2);
  TDataItem* standIn = useNode.DeReference();
  ASSERT_NE(standIn, &event);
  ASSERT_NE(standIn, &useNode);
  EXPECT_EQ(standIn->LocalCode(), "at0002");
  EXPECT_EQ(standIn->Count(), 2);
  EXPECT_EQ(standIn->isVisible().SourceText(), "self.visible");
  EXPECT_TRUE(standIn->isVisible().DoNotPersist());
  EXPECT_FALSE(standIn->VisibleAtStart());
  EXPECT_EQ(standIn->TempParent(), &Root(*Pulse));
  EXPECT_EQ(event.isVisible().SourceText(), "self.shown");
  EXPECT_FALSE(event.isVisible().DoNotPersist());
  EXPECT_TRUE(event.VisibleAtStart());
  EXPECT_EQ(event.TempParent(), nullptr);
  EXPECT_EQ(Fixture->SaveToString(), saved);
  EXPECT_NE(saved, before);
  // Asked again, the same copy; once the node changes, a new copy that shows the change, while
  // the first stays alive.
  EXPECT_EQ(useNode.DeReference(), standIn);
  event.SetLevelOfDetail(9);
  TDataItem* second = useNode.DeReference();
  EXPECT_NE(second, standIn);
  EXPECT_EQ(second->LevelOfDetail(), 9);
  EXPECT_EQ(standIn->LocalCode(), "at0002");
}

TEST_F(ArchetypeDeReferenceTest, UseNodeWithABadPath) {
  TDataElement& useNode = Element(2);
  static_cast<TUseNodeData*>(useNode.DomainDataType())->SetNodePath("/NOWHERE");
  ExpectRaises<EQDException>([&] { useNode.DeReference(); },
                             "Invalid Path Statement: \"/NOWHERE\", Original Exception: EHL7FailedMethod - "
                             "Unable to follow path \"openEHR-EHR-OBSERVATION.pulse.v1:/NOWHERE\"");
}

TEST_F(ArchetypeDeReferenceTest, UseArchetypeFromTheDocumentOrTheManager) {
  TDataElement& slot = Element(3);
  TDataItem* used = slot.DeReference();
  ASSERT_NE(used, &slot);
  EXPECT_EQ(used->ArchetypeID(), "openEHR-EHR-CLUSTER.device.v1");
  EXPECT_EQ(used->TDataItem::OpenEHRName(), "CLUSTER");
  EXPECT_EQ(used->TempParent(), &Root(*Pulse));
  EXPECT_EQ(Fixture->count(), 2);

  // Known nowhere: the element itself, unchanged.
  auto* reference = static_cast<TUseArchetypeData*>(slot.DomainDataType());
  reference->SetArchetypeID("openEHR-EHR-CLUSTER.elsewhere.v1");
  EXPECT_EQ(slot.DeReference(), &slot);
  EXPECT_FALSE(slot.isVisible().DoNotPersist());

  // The manager's document: a read-only clone joins this document.
  TRef<IArchetypeCollection> served = TArchetypeCollection::Create();
  served->LoadFromString(
      "<qda:qdArchetypes><archetype><concept><identifier>openEHR-EHR-CLUSTER.elsewhere.v1</identifier>"
      "</concept><definition><DataGroup openEHR=\"CLUSTER\" id=\"at0000\"/></definition></archetype>"
      "</qda:qdArchetypes>",
      "");
  SetArchetypeManagerLookup([&](const std::string& id) { return id == "openEHR-EHR-CLUSTER.elsewhere.v1" ? served : nullptr; });
  used = slot.DeReference();
  ASSERT_EQ(Fixture->count(), 3);
  EXPECT_TRUE(Fixture->GetArchetype(2)->ReadOnly());
  EXPECT_EQ(used->ArchetypeID(), "openEHR-EHR-CLUSTER.elsewhere.v1");

  // The used archetype must have one root group.
  Fixture->GetArchetype(2)->Definition().RootNode()->addDataItem(
      Fixture->GetArchetype(2)->Definition().RootNode()->NewGroup());
  ExpectRaises<EAssertionFailed>([&] { slot.DeReference(); },
                                 "Archetype must have a single root node in definition");
}

TEST_F(ArchetypeDeReferenceTest, AllowArchetypeStandsForItselfAndKeepsItsRule) {
  TDataElement& slot = Element(4);
  const std::string saved = Fixture->SaveToString();
  EXPECT_EQ(slot.DeReference(), &slot);
  EXPECT_FALSE(slot.isVisible().DoNotPersist());
  EXPECT_EQ(Fixture->SaveToString(), saved);
}

}  // namespace
}  // namespace halyard
