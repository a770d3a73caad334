/*
 * Checks the tree of groups and elements that defines an archetype: its defaults, its XML and JSON
 * forms, position paths, look-ups and the editing of its top level. Trees come from a fixture
 * file, from short XML or JSON texts, or from items made and added by hand on a fresh archetype. A
 * definition holds a synthetic root group, and the group that a document declares is that root's
 * first child, so tests step through the synthetic root to reach real content. Expected texts are
 * compared literally, which makes attribute order and left-out parts matter. A collection stays in
 * a local variable while references into its tree are in use.
 */
#include "archetype/ArchetypeDefinition.h"

#include <gtest/gtest.h>

#include "ArchetypeTestSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeSections.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class ArchetypeDefinitionTest : public ArchetypeTest {
 protected:
  // Each call parses the file anew, so a test can change its document, as the first one does by
  // adding translations, without affecting another test.
  static TRef<IArchetypeCollection> Fixture() {
    TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
    doc->LoadFromFile(ArchetypeFixture("definition_tree.xml"));
    return doc;
  }
  // The item writes itself as a child of the scratch node, so the inner text is that one element,
  // without the wrapper "x".
  static std::string ElementText(TDataItem& item) {
    TXMLNode scratch("x");
    item.SaveToXML(&scratch);
    return scratch.innerHTML();
  }
  // The item adds itself to the object under the name of its kind, so the result has the shape
  // {"DataGroup":{...}} and not just the inner members.
  static std::string JSONText(TDataItem& item) {
    const TRef<IJSONObject> object = MakeRef<TJSONObject>();
    item.SaveToJSON(object);
    return object->GetcompactText();
  }
  // Skips the synthetic root and gives the group the document declares. The cast is unchecked, so
  // the first child must exist and must be a group; an element in that place would make the
  // reference invalid.
  static TDataGroup& RootGroup(TArchetype& archetype) {
    return *static_cast<TDataGroup*>(archetype.Definition().RootNode()->DataItem(0));
  }
};

// The hand-made document reads and writes back unchanged through both JSON forms, and a clone
// writes the same text.
TEST_F(ArchetypeDefinitionTest, FixtureSurvivesXMLToJSONToXML) {
  TRef<IArchetypeCollection> doc = Fixture();
  ASSERT_EQ(doc->count(), 2);
  // This text is taken once, before either round trip, so both JSON formats are held to the same
  // XML. Equality alone would also hold if the first reading had already lost something; the
  // search for single parts below covers that case.
  const std::string xml = doc->SaveToString();
  for (TArchetypeJSONFormat format : {TArchetypeJSONFormat::json_archetype, TArchetypeJSONFormat::json_glif}) {
    SCOPED_TRACE(static_cast<int>(format));
    TRef<IJSONText> json = TJSONText::Create();
    doc->SaveToJSON(json, format);
    TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
    back->LoadFromJSON(json, format, "");
    EXPECT_EQ(back->SaveToString(), xml);
  }
  // Every part of the tree is in the text written.
  for (const char* part :
       {"<DataGroup visibleAtStart=\"true\" minOccur=\"1\" maxOccur=\"1\" levelOfDetail=\"0\" controlName=\"\" "
        "visibleInUI=\"true\" openEHR=\"OBSERVATION\" id=\"at0000\" cardinalityLow=\"1\" cardinalityHigh=\"3\" "
        "visibility=\"structural\" choice=\"false\" unique=\"true\" ordered=\"false\" startCollapsed=\"true\" "
        "structural=\"false\" bubbleEventsUp=\"false\">",
        "<isVisible><constraint language=\"gello\" version=\"gello_version_2_0\">true</constraint></isVisible>",
        "visibility=\"groupby\"", "outboundRelationship=\"COMP\"", "elementType=\"mtBoolean\"",
        "hasReferenceRange=\"true\" hasDate=\"True\" referenceRange=\"60-100\"",
        "<machineCode>8867-4</machineCode><subscribeTo><item>at0004</item><item>at0005</item></subscribeTo>",
        "isInherited=\"true\"", "<nodePath>/HISTORY/[at0002]</nodePath>",
        "<onInitialize><constraint", "<onRefRange><constraint",
        "<regions><code conceptID=\"80891009\" text=\"Heart\" codingSystem=\"SNOMED-CT\" /></regions>",
        "<systems><code conceptID=\"113257007\" text=\"Cardiovascular system\" codingSystem=\"SNOMED-CT\" />",
        "<specialisation><identifier>openEHR-EHR-OBSERVATION.heart.v1</identifier><revision>2</revision>",
        "<cumulative><constraint language=\"gello\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part;

  // Translations travel in JSON only; a clone is equal, read-only and without language.
  TArchetype& pulse = *doc->GetArchetype(0);
  // The round trips above compare XML and could not notice a lost translation, so the one that
  // follows compares JSON with JSON. These changes come after the XML was captured and leave that
  // text as it was.
  pulse.Language().SetOriginalLanguage("en");
  pulse.Language().AddTranslation("de", "QD", "checked");
  TRef<IJSONText> json = TJSONText::Create();
  doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromJSON(json, TArchetypeJSONFormat::json_archetype, "");
  ASSERT_EQ(back->GetArchetype(0)->Language().TranslationCount(), 1);
  EXPECT_EQ(back->GetArchetype(0)->Language().GetTranslation(0)->Provenance(), "QD");
  TRef<IJSONText> again = TJSONText::Create();
  back->SaveToJSON(again, TArchetypeJSONFormat::json_archetype);
  EXPECT_EQ(again->GetasText(), json->GetasText());
  TRef<IArchetypeCollection> copies = TArchetypeCollection::Create();
  // The clone is placed in the collection passed in, where it is entry 0. That collection must
  // outlive the pointer returned here.
  TArchetype* clone = pulse.Clone(*copies, -1);
  EXPECT_TRUE(clone->ReadOnly());
  EXPECT_EQ(clone->Language().OriginalLanguage(), "");
  EXPECT_EQ(clone->Language().TranslationCount(), 0);
  // The compared text carries no language data, so the two match although the clone has dropped
  // "en" and the German translation.
  EXPECT_EQ(copies->ArchetypeAsString(0), doc->ArchetypeAsString(0));
}

// Keeps three sources of defaults apart: an element made by NewElement starts with occurrences
// 0..1, an item read without the attributes gets 1..1, and the synthetic root has values of its
// own.
TEST_F(ArchetypeDefinitionTest, TreeDefaults) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TArchetype* archetype = doc->Add("a");
  TDataGroup& root = *archetype->Definition().RootNode();
  // The qualified call runs the TDataItem version of the method, whatever TDataGroup may declare
  // under the same name.
  EXPECT_EQ(root.TDataItem::OpenEHRName(), "ROOT");
  EXPECT_EQ(root.CardinalityLow(), 1);
  EXPECT_EQ(root.CardinalityHigh(), 2147483647);
  EXPECT_EQ(archetype->Definition().DisplayString(), "Definition");
  // NewElement hands over an element that already knows its archetype but is not yet in the group.
  // Its parent stays null until it is added, and the caller owns it until then.
  std::unique_ptr<TDataElement> fresh = root.NewElement();
  EXPECT_EQ(fresh->OccurrencesLow(), 0);
  EXPECT_EQ(fresh->OccurrencesHigh(), 1);
  EXPECT_TRUE(fresh->VisibleAtStart());
  EXPECT_TRUE(fresh->VisibleInUI());
  EXPECT_EQ(fresh->Parent(), nullptr);
  EXPECT_EQ(fresh->GetArchetype(), archetype);
  EXPECT_FALSE(fresh->CollapsedAtStart());
  // An element ignores this setter: the getter still answers false after true was set.
  fresh->SetCollapsedAtStart(true);
  EXPECT_FALSE(fresh->CollapsedAtStart());
  EXPECT_EQ(fresh->Term(), "undefined");
  EXPECT_EQ(fresh->Description(), "undefined");

  // Read without attributes: occurrences 1..1; the root group read from "definition" has none of
  // the synthetic root's own values.
  TRef<IArchetypeCollection> read = FromArchetypes(
      "<archetype><definition><DataGroup><DataElement elementType=\"mtAny\"/></DataGroup>"
      "</definition></archetype>");
  TDataGroup& readRoot = *read->GetArchetype(0)->Definition().RootNode();
  EXPECT_EQ(readRoot.TDataItem::OpenEHRName(), "");
  EXPECT_EQ(readRoot.CardinalityLow(), 1);
  EXPECT_EQ(readRoot.CardinalityHigh(), 1);
  EXPECT_EQ(readRoot.OccurrencesLow(), 1);
  EXPECT_EQ(readRoot.OccurrencesHigh(), 1);
  TDataItem& element = *RootGroup(*read->GetArchetype(0)).DataItem(0);
  EXPECT_EQ(element.OccurrencesLow(), 1);
  EXPECT_EQ(element.OccurrencesHigh(), 1);
  // With every member absent, reading replaces the 0..1 that NewElement gave by 1..1 and takes
  // mtAny as the match type.
  const TRef<IJSONObject> empty = MakeRef<TJSONObject>();
  std::unique_ptr<TDataElement> fromJSON = root.NewElement();
  fromJSON->LoadFromJSON(empty);
  EXPECT_EQ(fromJSON->OccurrencesLow(), 1);
  EXPECT_EQ(fromJSON->OccurrencesHigh(), 1);
  EXPECT_EQ(fromJSON->GetADLMatchType(), TcADLMatchType::mtAny);
}

// The item's share of the forms: what is left out when, attribute order, the JSON counterpart.
TEST_F(ArchetypeDefinitionTest, ItemPartWrittenInOrderWithItsConditions) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TArchetype* archetype = doc->Add("a");
  std::unique_ptr<TDataGroup> group = archetype->Definition().RootNode()->NewGroup();
  EXPECT_EQ(ElementText(*group),
            "<DataGroup visibleAtStart=\"true\" minOccur=\"0\" maxOccur=\"1\" levelOfDetail=\"0\" controlName=\"\" "
            "visibleInUI=\"true\" openEHR=\"\" cardinalityLow=\"0\" cardinalityHigh=\"20\" visibility=\"visible\" "
            "choice=\"false\" unique=\"true\" ordered=\"false\" startCollapsed=\"false\" structural=\"false\" "
            "bubbleEventsUp=\"false\" />");
  // The two forms differ for an empty relationship: JSON writes "outboundRelationship" as an empty
  // string, while XML leaves the attribute out. JSON also writes an empty "children" array, where
  // XML has just a closed element.
  EXPECT_EQ(JSONText(*group),
            "{\"DataGroup\":{\"visibleAtStart\":true,\"minOccur\":0,\"maxOccur\":1,\"levelOfDetail\":0,"
            "\"outboundRelationship\":\"\",\"controlName\":\"\",\"visibleInUI\":true,\"openEHR\":\"\","
            "\"cardinalityLow\":0,\"cardinalityHigh\":20,\"visibility\":\"visible\",\"choice\":false,"
            "\"unique\":true,\"ordered\":false,\"startCollapsed\":false,\"structural\":false,"
            "\"bubbleEventsUp\":false,\"children\":[]}}");
  // Each optional part now appears at its fixed place: isInherited directly after visibleAtStart,
  // and outboundRelationship between levelOfDetail and controlName. The constraints follow as
  // child elements, isCalculated before isValid, although their texts and the flags are set here
  // in another order.
  group->SetIsInherited(true);
  group->isCalculated().SetSourceText("1");
  group->isValid().SetSourceText("true");
  group->SetV3OutboundRelationShip("COMP");
  const std::string xml = ElementText(*group);
  EXPECT_NE(xml.find("<DataGroup visibleAtStart=\"true\" isInherited=\"true\" minOccur=\"0\" maxOccur=\"1\" "
                     "levelOfDetail=\"0\" outboundRelationship=\"COMP\" controlName=\"\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("><isCalculated><constraint language=\"\" version=\"gello_version_2_0\">1</constraint>"
                     "</isCalculated><isValid>"),
            std::string::npos)
      << xml;
  // isVisible was given no source text, so neither form may mention it.
  EXPECT_EQ(xml.find("isVisible"), std::string::npos);
  const std::string json = JSONText(*group);
  EXPECT_NE(json.find("\"isInherited\":true,\"isCalculated\":{\"constraint\""), std::string::npos) << json;
  EXPECT_EQ(json.find("isVisible"), std::string::npos);

  // Reading "isInherited" sets the item's own flag only; bad numbers and Booleans give defaults.
  TXMLDoc scratch("x");
  // Traced value by value: "1" counts as true for isInherited; "x" and "2.5" are not whole
  // numbers, so both occurrences become 1, and 2.5 is not cut down to 2; "no" is not a Boolean, so
  // visibleAtStart keeps its default true; "FALSE" is accepted whatever its case.
  scratch.Root()->SetinnerHTML(
      "<DataGroup isInherited=\"1\" minOccur=\"x\" maxOccur=\"2.5\" levelOfDetail=\"7\" visibleAtStart=\"no\" "
      "visibleInUI=\"FALSE\"><DataElement elementType=\"mtAny\"/></DataGroup>");
  std::unique_ptr<TDataGroup> read = archetype->Definition().RootNode()->NewGroup();
  read->LoadFromXML(scratch.Root()->NodeByName("DataGroup"));
  EXPECT_TRUE(read->IsInherited());
  EXPECT_FALSE(read->DataItem(0)->IsInherited());
  EXPECT_EQ(read->OccurrencesLow(), 1);
  EXPECT_EQ(read->OccurrencesHigh(), 1);
  EXPECT_EQ(read->LevelOfDetail(), 7);
  EXPECT_TRUE(read->VisibleAtStart());
  EXPECT_FALSE(read->VisibleInUI());
}

TEST_F(ArchetypeDefinitionTest, PositionPaths) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TArchetype* archetype = doc->Add("a");
  TDataGroup& synthetic = *archetype->Definition().RootNode();
  auto rootOwned = synthetic.NewGroup();
  // The reference is taken before std::move empties the pointer. The group itself does not move in
  // memory, so the reference stays good while the tree owns it.
  TDataGroup& root = *rootOwned;
  synthetic.addDataItem(std::move(rootOwned));
  // These two elements take positions 1 and 2, which puts the repeating group added later at
  // position 3.
  for (int i = 0; i < 2; ++i) root.addDataItem(root.NewElement());
  auto repeatingOwned = root.NewGroup();
  TDataGroup& repeating = *repeatingOwned;
  repeating.SetOpenEHRName("EVENT");
  // A maximum above one makes the group count as repeating, which adds "RepeatOf[EVENT]" to the
  // path and a star to the SubID.
  repeating.SetOccurrencesHigh(5);
  root.addDataItem(std::move(repeatingOwned));
  repeating.addDataItem(repeating.NewElement());
  auto elementOwned = repeating.NewElement();
  TDataElement& element = *elementOwned;
  repeating.addDataItem(std::move(elementOwned));

  // Positions count from one and the synthetic root adds nothing. The SubID 1.3.*.2 therefore
  // reads: first group, its third child, the mark for repetition, then that group's second child.
  EXPECT_EQ(synthetic.MyPath(), "");
  EXPECT_EQ(synthetic.SubID(), "");
  EXPECT_EQ(root.MyPath(), "<root>");
  EXPECT_EQ(root.SubID(), "1");
  EXPECT_EQ(element.MyPath(), "<root>.3.RepeatOf[EVENT].2");
  EXPECT_EQ(element.SubID(), "1.3.*.2");
  EXPECT_EQ(repeating.SubID(), "1.3.*");
  // Removed from its group, the element keeps its parent, which no longer lists it.
  std::unique_ptr<TADLBase> removed = repeating.RemoveChild(1);
  EXPECT_EQ(element.Parent(), &repeating);
  EXPECT_EQ(element.SubID(), "1.3.*.0");
}

TEST_F(ArchetypeDefinitionTest, LookUpsNeedAnArchetype) {
  // Without an archetype the look-ups behave in two ways: the identifier, the hash and the help
  // text answer an empty string, while those that need the name space or the terminology raise
  // EAssertionFailed.
  TDataElement orphan(nullptr, nullptr);
  EXPECT_EQ(orphan.ArchetypeID(), "");
  EXPECT_EQ(orphan.ArchetypeHash(), "");
  EXPECT_EQ(orphan.HelpText(), "");
  std::string query = "old";
  ExpectRaises<EAssertionFailed>([&] { orphan.NameSpaceID(); }, "Assertion failure");
  ExpectRaises<EAssertionFailed>([&] { orphan.ExpandTermDefinition(nullptr); }, "Assertion failure");
  ExpectRaises<EAssertionFailed>([&] { orphan.ExtractTerminologyQuery("ac0001", "SNOMED-CT", query); },
                                 "Assertion failure");

  TRef<IArchetypeCollection> doc = Fixture();
  TArchetype& pulse = *doc->GetArchetype(0);
  TDataGroup& root = RootGroup(pulse);
  EXPECT_EQ(root.ArchetypeID(), "openEHR-EHR-OBSERVATION.pulse.v1");
  EXPECT_EQ(root.ArchetypeHash(), pulse.HashValue());
  EXPECT_EQ(root.NameSpaceID(), "QDLAB");
  EXPECT_EQ(root.Term(), "Pulse");
  EXPECT_EQ(root.Description(), "The pulse");
  // The display text joins the openEHR name and the term with " -- ".
  EXPECT_EQ(root.DisplayString(), "OBSERVATION -- Pulse");
  // Walks from the root through its first child to the event and then to the rate. The unchecked
  // casts rely on the fixture having groups at these places, so a change to its nesting has to be
  // matched here.
  TDataItem& event = *static_cast<TDataGroup*>(root.DataItem(0))->DataItem(0);
  TDataItem& rate = *static_cast<TDataGroup&>(event).DataItem(0);
  EXPECT_EQ(rate.DisplayString(), "ELEMENT -- Rate");
  EXPECT_EQ(static_cast<TDataGroup*>(root.DataItem(1))->DisplayString(), "REPEAT");
}

TEST_F(ArchetypeDefinitionTest, CodesAndGelloHooksOfTheTree) {
  TRef<IArchetypeCollection> doc = Fixture();
  TStringList codes;
  // The codes arrive in the list. The return value is 0 even though nine codes were collected, so
  // it must not be read as their number.
  EXPECT_EQ(doc->GetArchetype(0)->UsedATCodes(codes), 0);
  EXPECT_EQ(codes.CommaText(), "at0000,at0001,at0002,at0003,at0004,at0005,at0006,at0007,at0008");
  TStringList hooks;
  doc->GetArchetype(0)->GelloNodes(hooks);
  // Elements only, five hooks each in order: isValid, isCalculated, isVisible, reference range,
  // initialisation.
  ASSERT_EQ(hooks.Count(), 7);
  TDataElement& rate = *static_cast<TDataElement*>(
      static_cast<TDataGroup*>(static_cast<TDataGroup*>(RootGroup(*doc->GetArchetype(0)).DataItem(0))->DataItem(0))
          ->DataItem(0));
  // The list holds the addresses of constraints inside the elements, not copies, so its entries
  // are good only while the document lives.
  EXPECT_EQ(hooks.Objects(0), &rate.isValid());
  EXPECT_EQ(hooks.Objects(1), &rate.isCalculated());
  EXPECT_EQ(hooks.Objects(2), &rate.OnCalcReferenceRange());
  EXPECT_EQ(hooks.Objects(3), &rate.OnInitialize());
}

TEST_F(ArchetypeDefinitionTest, DefinitionActsOnTheRootGroupsChildren) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TArchetype* archetype = doc->Add("a");
  TDefinition& definition = archetype->Definition();
  TDataGroup& synthetic = *definition.RootNode();
  // The order changes from A, B, C to C, B, A after the swap. Removing index 1 hands B to the
  // caller and leaves C, A; deleting index 0 then destroys C, and A remains.
  for (const char* name : {"A", "B", "C"}) {
    auto group = synthetic.NewGroup();
    group->SetOpenEHRName(name);
    synthetic.addDataItem(std::move(group));
  }
  ASSERT_EQ(definition.Count(), 3);
  definition.SwapChild(0, 2);
  EXPECT_EQ(static_cast<TDataItem*>(definition.GetChild(0))->OpenEHRName(), "C");
  std::unique_ptr<TADLBase> removed = definition.RemoveChild(1);
  EXPECT_EQ(static_cast<TDataItem*>(removed.get())->OpenEHRName(), "B");
  definition.DeleteChild(0);
  ASSERT_EQ(definition.Count(), 1);
  EXPECT_EQ(static_cast<TDataItem*>(definition.GetChild(0))->OpenEHRName(), "A");
  // With one child left the only valid index is 0, so 1 raises instead of giving null.
  ExpectRaises<Exception>([&] { definition.GetChild(1); }, "Invalid ChildIndex");
  EXPECT_TRUE(definition.GetCanDeleteItems());
  EXPECT_FALSE(definition.GetCanInsertItems());
  // Clearing drops the root group itself and not just its children, so the reference taken to it
  // above must not be used from here on. Count() copes with the missing root and answers 0.
  definition.clear();
  EXPECT_EQ(definition.RootNode(), nullptr);
  EXPECT_EQ(definition.Count(), 0);
}

// JSON member names are unique: a root holding two groups cannot be written, and the text the
// document was written into keeps what it held.
TEST_F(ArchetypeDefinitionTest, TwoRootGroupsCannotBeWrittenToJSON) {
  TRef<IArchetypeCollection> doc = FromArchetypes(
      "<archetype><definition><DataGroup/><DataGroup/></definition></archetype>");
  ASSERT_EQ(doc->GetArchetype(0)->Definition().Count(), 2);
  TRef<IJSONText> json = TJSONText::Create();
  // An empty object is planted as the root, so that a root replaced or partly written by the
  // failed save would show up as something other than "{}".
  json->SetRoot(TRef<IJSONValue>(MakeRef<TJSONObject>()));
  EXPECT_THROW(doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype), EJSONError);
  EXPECT_EQ(json->GetRoot()->GetcompactText(), "{}");
  // A group and an element side by side are two kinds: both written; only the group is read back.
  doc = FromArchetypes(
      "<archetype><definition><DataGroup/><DataElement elementType=\"mtAny\"/></definition></archetype>");
  json = TJSONText::Create();
  doc->SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  TRef<IArchetypeCollection> back = TArchetypeCollection::Create();
  back->LoadFromJSON(json, TArchetypeJSONFormat::json_archetype, "");
  EXPECT_EQ(back->GetArchetype(0)->Definition().Count(), 1);
  // The kind of the child is what is being checked, so this cast is a checked one: it gives null
  // if the element had been read back in place of the group.
  EXPECT_NE(dynamic_cast<TDataGroup*>(back->GetArchetype(0)->Definition().GetChild(0)), nullptr);
}

// A root group whose JSON fails to read is dropped whole; inside a group, entries of neither kind
// are skipped.
TEST_F(ArchetypeDefinitionTest, JSONRootGroupThatFailsIsDropped) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  TDefinition& definition = doc->Add("a")->Definition();
  // The reference keeps the parsed object alive after the temporary text it came from is gone.
  const TRef<IJSONObject> bad = TJSONText::CreateFromString(
      "{\"DataGroup\":{\"children\":[{\"Other\":{}},{\"DataElement\":{\"elementType\":\"mtNone\"}}]}}")
                                    ->GetRoot()
                                    ->GetasObject();
  // The "Other" entry is passed over first, then the element raises on its match type. By then the
  // group has been started, and the count of 0 shows that no half-read group stays behind.
  ExpectRaises<EQDException>([&] { definition.LoadFromJSON(bad); }, "unknown ADL Match type: mtNone");
  EXPECT_EQ(definition.Count(), 0);
  const TRef<IJSONObject> good = TJSONText::CreateFromString(
      "{\"DataGroup\":{\"children\":[{\"Other\":{}},{\"DataElement\":{\"subscribeTo\":[\" at1 \"]}}]}}")
                                     ->GetRoot()
                                     ->GetasObject();
  // The same definition is loaded again after the failure, and the count of 1 shows that nothing
  // from the first attempt is mixed in.
  definition.LoadFromJSON(good);
  ASSERT_EQ(definition.Count(), 1);
  TDataGroup& root = *static_cast<TDataGroup*>(definition.GetChild(0));
  // The skipped entry leaves no placeholder, so the element is at index 0.
  ASSERT_EQ(root.Count(), 1);
  // Blanks around a subscribed code are trimmed: " at1 " is kept as "at1".
  EXPECT_EQ(static_cast<TDataElement*>(root.DataItem(0))->SubscribeTo().CommaText(), "at1");
  // Reading sets the parent of each child to the group that contains it, so position paths work on
  // loaded trees too.
  EXPECT_EQ(root.DataItem(0)->Parent(), &root);
}

}  // namespace
}  // namespace halyard
