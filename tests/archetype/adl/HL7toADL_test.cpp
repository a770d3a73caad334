// The HL7 result to ADL generator over fixture result messages: identifiers, the observation
// skeleton, value blocks and bindings, each result read back by the ADL parser.
#include "archetype/adl/HL7toADL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archetype/ArchetypeTestSupport.h"
#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLParse.h"
#include "archetype/adl/ADLcADL.h"
#include "core/DateUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/FakeLogin.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard::adl {
namespace {

// The segments under test are appended directly to this text, so it has to end with the \r that
// closes PID.
constexpr const char* kResultHeader =
    "MSH|^~\\&|LAB|HARBOUR|HALYARD|CLINIC|20240506101500||ORU^R01|C1|P|2.3.1\r"
    "PID|1||123||Citizen^Jane\r";
// OBR-3 is "^LAB^1234^L" and OBR-4 "2951-2^Sodium^LN". The archetype identifier takes its parts
// from both fields.
constexpr const char* kSodiumOBR = "OBR|1||^LAB^1234^L|2951-2^Sodium^LN\r";

// "name[key]/name[key]=value" for every leaf below `statement`.
void DADLLines(TdADLStatement& statement, const std::string& prefix,
               std::vector<std::string>& lines) {
  // The path grows on the way down: "list", then "list[1]", then the leaf gives
  // "list/list[1]/units=mmol/L". A statement without a qualifier gets no brackets.
  std::string name = prefix + statement.Attribute_Id();
  if (!statement.Qualifier().empty()) name += "[" + statement.Qualifier() + "]";
  // Only leaves write a line; a branch shows up solely as the prefix of the leaves below it.
  if (statement.isLeaf()) {
    lines.push_back(name + "=" + statement.Value());
    return;
  }
  for (int i = 0; i < statement.Count(); ++i) DADLLines(*statement.Items(i), name + "/", lines);
}

// The lines keep the order of the statements, so comparing two results also compares order, and
// the author test can rely on the first line.
std::vector<std::string> DADLLines(TdADL& section) {
  std::vector<std::string> lines;
  for (int i = 0; i < section.Count(); ++i) DADLLines(*section.Items(i), "", lines);
  return lines;
}

// The lines of the ontology's bindings: "terminology code=value".
std::vector<std::string> Bindings(IArchetype& archetype) {
  std::vector<std::string> lines;
  TdADLStatement* top = nullptr;
  // An ontology without bindings is no error here and gives an empty list.
  if (!archetype.Ontology()->FindNode("term_binding", "", top)) return lines;
  for (int i = 0; i < top->Count(); ++i) {
    TdADLStatement* terminology = top->Items(i);
    TdADLStatement* items = nullptr;
    // A terminology entry with no "items" below it adds nothing, and the loop goes on to the next
    // one.
    if (!terminology->FindNode("items", "", items)) continue;
    for (int j = 0; j < items->Count(); ++j)
      lines.push_back(terminology->Qualifier() + " " + items->Items(j)->Qualifier() + "=" +
                      items->Items(j)->Value());
  }
  return lines;
}

// The "items" attribute of the first observation: the path of the openEHR skeleton.
TcADLStatement* ObservationItems(IArchetype& archetype) {
  // The first definition node is taken without a check, so a caller has to know that the
  // definition is not empty.
  TcADLStatement* node = archetype.Definition()->Items(0);
  for (const char* name : {"data", "EVENT_SERIES", "events", "EVENT", "data", "ITEM_TREE", "items"}) {
    // Every step needs exactly one child with the expected name, otherwise the answer is nullptr
    // and the caller decides whether that is a failure. The number of children is not tested for
    // the final "items" node, which holds one ELEMENT per OBX.
    if (node->ChildCount() != 1 || node->Items(0)->NameID() != name) return nullptr;
    node = node->Items(0);
  }
  return node;
}

// The element must have at least one child, as Items(0) is read before anything is tested. A child
// with another name, or one whose match is not a dADL block, gives the marker line "no value
// block", so a mismatch shows in the comparison instead of ending in a null dereference.
std::vector<std::string> ValueLines(TcADLStatement& element) {
  auto* body = dynamic_cast<TdADLMatch*>(element.Items(0)->Matches());
  if (element.Items(0)->NameID() != "value" || !body) return {"no value block"};
  return DADLLines(*body->asdADL());
}

// Convert turns message segments into an archetype, and ExpectReadsBack writes that archetype as
// text, parses it and compares both sides through the helpers above. The helpers flatten the trees
// to lines, so a failed comparison prints readable paths.
class HL7toADLTest : public ArchetypeTest {
 protected:
  TRef<IArchetype> Convert(const std::string& segments, TadlFormat format = TadlFormat::openEHR) {
    // The message and the generator are gone when Convert returns; the tests go on using the
    // archetype through its own reference.
    THL7ComboBase combo;
    combo.LoadFromString(kResultHeader + segments);
    THL7toADL generator;
    // A given author keeps the description independent of who is logged in. The name contains <
    // and >, which also delimit ADL values, so the read back covers them inside a quoted string.
    generator.SetAuthor("Author <author@halyard.invalid>");
    return generator.Convert(combo, format);
  }
  // The text the model writes reads back as the same archetype: identifier, description,
  // elements with their codes and value blocks, and bindings.
  static void ExpectReadsBack(IArchetype& archetype) {
    const std::string text = archetype.asString();
    TRef<IArchetype> read;
    // The ASSERT macros leave this helper only, so the calling test carries on after a failure
    // here. The generated text is printed when the parser refuses it.
    ASSERT_NO_THROW(read = ParseADL(text, "Autodetect")) << text;
    EXPECT_EQ(read->ArchetypeID(), archetype.ArchetypeID());
    EXPECT_EQ(DADLLines(*read->Description()), DADLLines(*archetype.Description()));
    EXPECT_EQ(Bindings(*read), Bindings(archetype));
    // The counts must agree before nodes are compared, because the loop below indexes both
    // archetypes with the same numbers.
    ASSERT_EQ(read->Definition()->Count(), archetype.Definition()->Count());
    // Testing the count first keeps ObservationItems from reading a node of an empty definition.
    // The element comparison covers the first observation; further ones enter through the count
    // above.
    TcADLStatement* written = archetype.Definition()->Count() ? ObservationItems(archetype) : nullptr;
    if (!written) return;
    TcADLStatement* items = ObservationItems(*read);
    // Once the written archetype has the full skeleton, the parsed one must have it too.
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->ChildCount(), written->ChildCount());
    for (int i = 0; i < items->ChildCount(); ++i) {
      EXPECT_EQ(items->Items(i)->NodeID(), written->Items(i)->NodeID());
      EXPECT_EQ(ValueLines(*items->Items(i)), ValueLines(*written->Items(i)));
    }
  }
};

TEST_F(HL7toADLTest, SodiumResult) {
  TRef<IArchetype> archetype =
      Convert(std::string(kSodiumOBR) + "OBX|1|NM|2951-2^Sodium^LN||140|mmol/L|135-145|N|||F\r");
  // The parts are 2951-2 from OBR-4.1, 1234 from OBR-3.3 and L from OBR-3.4.
  EXPECT_EQ(archetype->ArchetypeID(), "hl7-v2-OBSERVATION.2951-2-1234-L.v1");
  ASSERT_EQ(archetype->ConceptID()->Count(), 1);
  // The concept is a node code, not a text: the same code names the root observation and leads to
  // its term in the ontology.
  const std::string conceptCode = archetype->ConceptID()->Items(0);
  TcADLStatement* observation = archetype->Definition()->Items(0);
  EXPECT_EQ(observation->NameID(), "OBSERVATION");
  EXPECT_EQ(observation->NodeID(), conceptCode);
  EXPECT_EQ(archetype->OntologyManager()->TermDisplayString(conceptCode, "en"), "Sodium");
  // The description tells the order's term from those of the elements, which are described as
  // "Describes Test".
  EXPECT_EQ(archetype->OntologyManager()->TermDescription(conceptCode, "en"), "Main Test name");

  // The skeleton's cardinalities, occurrences and terms.
  TcADLStatement* data = observation->Items(0);
  EXPECT_EQ(data->Cardinality()->asString(), "1..*");
  TcADLStatement* series = data->Items(0);
  EXPECT_EQ(archetype->OntologyManager()->TermDisplayString(series->NodeID(), "en"), "history");
  EXPECT_EQ(archetype->OntologyManager()->TermDescription(series->NodeID(), "en"), "@structural@");
  // Attribute and type nodes alternate, so each pair of Items(0) calls passes an attribute
  // ("events") to reach the next type (EVENT).
  TcADLStatement* event = series->Items(0)->Items(0);
  EXPECT_EQ(event->NameID(), "EVENT");
  EXPECT_EQ(event->Occurrences()->asString(), "1..*");
  EXPECT_EQ(archetype->OntologyManager()->TermDisplayString(event->NodeID(), "en"), "any event");
  TcADLStatement* tree = event->Items(0)->Items(0);
  // The capital S is part of the expected text: the tree's term differs in case from the
  // "@structural@" of the series above.
  EXPECT_EQ(archetype->OntologyManager()->TermDescription(tree->NodeID(), "en"), "@Structural@");
  TcADLStatement* items = ObservationItems(*archetype);
  ASSERT_NE(items, nullptr);
  // The upper bound is the number of OBX segments under the order: one here, and "1..2" for the
  // order with two results further down.
  EXPECT_EQ(items->Cardinality()->asString(), "1..1");
  EXPECT_EQ(items->ListTypes(), ltOrdered);
  ASSERT_EQ(items->ChildCount(), 1);
  TcADLStatement* element = items->Items(0);
  EXPECT_EQ(element->NameID(), "ELEMENT");
  // An element describes what a result may look like, so it is optional, and the reading 140 does
  // not occur in its value block: the magnitude is the open range from 0.0.
  EXPECT_EQ(element->Occurrences()->asString(), "0..1");
  EXPECT_EQ(ValueLines(*element),
            (std::vector<std::string>{"property=numeric", "list/list[1]/units=mmol/L",
                                      "list/list[1]/magnitude=>=0.0",
                                      "list/list[1]/referencerange=135-145"}));
  // The statement's value is the bare ">=0.0"; the bars that mark an interval in ADL appear in the
  // written text.
  EXPECT_NE(archetype->asString().find("magnitude = <|>=0.0|>"), std::string::npos);
  // The order and its OBX carry the same code 2951-2, and it is bound once, under the concept's
  // code.
  EXPECT_EQ(Bindings(*archetype),
            (std::vector<std::string>{"LN " + conceptCode + "=[LN::2951-2]"}));

  // The author comes from Convert and the submission date is the day of the conversion, so that
  // line is built from the clock. The other lines are fixed texts.
  EXPECT_EQ(DADLLines(*archetype->Description()),
            (std::vector<std::string>{
                "author=Author <author@halyard.invalid>", "submission/organisation=Quandrel",
                "submission/date=" + FormatDateTime("yyyy-mm-dd", Now()), "status=experimental",
                "revision=1.0", "description/description[en]/purpose=Illustrate ADL describing HL7",
                "description/description[en]/use=experimental",
                "description/description[en]/misuse=please", "adl_version=1.2", "rights=free"}));
  ExpectReadsBack(*archetype);
}

TEST_F(HL7toADLTest, ElementsByValueAndCode) {
  struct Case {
    const char* name;
    const char* obx;
    std::vector<std::string> value;
    const char* text;
    std::vector<std::string> bindings;  // "terminology=value", the element's code left out
  };
  // OBX-2 chooses the property: in these cases ST gives "string", FT "free text", NM and SN with
  // units "numeric", NM without units "count", while CE and ED keep their own names. Number types
  // add a magnitude, OBX-6 the units and OBX-7 the reference range. A missing name is replaced by
  // a text that depends on the code. For "X^^PIT" the binding is to PIT, and the X is not used; an
  // alternate code adds a second binding, but the element keeps the first name.
  const Case cases[] = {
      {"string without units or range", "OBX|1|ST|8310-5^Temperature note^LN||warm\r",
       {"property=string"}, "Temperature note", {"LN=[LN::8310-5]"}},
      {"numeric without units", "OBX|1|NM|26464-8^White cells^LN||7\r",
       {"property=count", "list/list[1]/magnitude=>=0.0"}, "White cells", {"LN=[LN::26464-8]"}},
      {"structured numeric with units", "OBX|1|SN|2345-7^Glucose^LN||^5.4|mmol/L\r",
       {"property=numeric", "list/list[1]/units=mmol/L", "list/list[1]/magnitude=>=0.0"},
       "Glucose", {"LN=[LN::2345-7]"}},
      {"free text with a range", "OBX|1|FT|COMMENT^Comment text^L||text||normal\r",
       {"property=free text", "list/list[1]/referencerange=normal"}, "Comment text",
       {"L=[L::COMMENT]"}},
      {"other value type", "OBX|1|CE|ABO^Blood group^L||A^A^L\r", {"property=CE"}, "Blood group",
       {"L=[L::ABO]"}},
      {"PIT without text", "OBX|1|ST|X^^PIT||line\r", {"property=string"}, "PIT Display Segment",
       {"AUSPDI=[AUSPDI::PIT]"}},
      {"index LOINC without text", "OBX|1|ST|8251-1^^LN||line\r", {"property=string"}, "Comment",
       {"LN=[LN::8251-1]"}},
      {"display code without text", "OBX|1|ED|PDF^^AUSPDI||^AP^PDF^Base64^AA==\r",
       {"property=ED"}, "Display Segment", {"AUSPDI=[AUSPDI::PDF]"}},
      {"alternate code", "OBX|1|ST|1234-5^Glucose^LN^ABC^Gluc^L||x\r", {"property=string"},
       "Glucose", {"LN=[LN::1234-5]", "L=[L::ABC]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sodium order stays the same throughout, so differences between the cases come from the
    // OBX alone.
    TRef<IArchetype> archetype = Convert(std::string(kSodiumOBR) + c.obx);
    TcADLStatement* items = ObservationItems(*archetype);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->ChildCount(), 1);
    TcADLStatement* element = items->Items(0);
    EXPECT_EQ(ValueLines(*element), c.value);
    const std::string code = element->NodeID();
    EXPECT_EQ(archetype->OntologyManager()->TermDisplayString(code, "en"), c.text);
    EXPECT_EQ(archetype->OntologyManager()->TermDescription(code, "en"), "Describes Test");
    // Node codes are handed out during conversion, so the table cannot name them. The loop keeps
    // the lines whose key, the part between the first blank and the first "=", is this element's
    // code, and cuts that key out: "LN code=[LN::2345-7]" becomes "LN=[LN::2345-7]". The order's
    // own binding has another key and drops out.
    std::vector<std::string> bindings;
    for (const std::string& line : Bindings(*archetype)) {
      const std::size_t blank = line.find(' ');
      const std::size_t equals = line.find('=');
      if (line.substr(blank + 1, equals - blank - 1) == code)
        bindings.push_back(line.substr(0, blank) + line.substr(equals));
    }
    EXPECT_EQ(bindings, c.bindings);
    ExpectReadsBack(*archetype);
  }
}

TEST_F(HL7toADLTest, OrdersAndIdentifiers) {
  // Each OBR adds a top-level observation; the identifier is the last order's.
  TRef<IArchetype> two = Convert(std::string(kSodiumOBR) +
                                 "OBX|1|NM|2951-2^Sodium^LN||140|mmol/L\r"
                                 "OBX|2|NM|2823-3^Potassium^LN||4.1|mmol/L\r"
                                 "OBR|2||^NATA^2345^L|24331-1^Lipids^2345\r"
                                 "OBX|1|NM|2093-3^Cholesterol^LN||5.1|mmol/L\r");
  // Here OBR-4.3 is "2345", the same as OBR-3.3, and the identifier ends in NATA from OBR-3.2,
  // where the sodium order's ends in L from OBR-3.4.
  EXPECT_EQ(two->ArchetypeID(), "hl7-v2-OBSERVATION.24331-1-2345-NATA.v1");
  ASSERT_EQ(two->Definition()->Count(), 2);
  // The count covers the first order's two results; the cholesterol result belongs to the second
  // observation.
  EXPECT_EQ(ObservationItems(*two)->Cardinality()->asString(), "1..2");
  EXPECT_EQ(ObservationItems(*two)->ChildCount(), 2);
  const std::string lipids = two->Definition()->Items(1)->NodeID();
  // The concept follows the last order, as the identifier does, although the first observation is
  // still the first definition node.
  EXPECT_EQ(two->ConceptID()->Items(0), lipids);
  std::vector<std::string> bindings = Bindings(*two);
  // The terminology name joins OBR-3.2 and OBR-3.3, and the same "NATA-2345" appears inside the
  // bound value.
  EXPECT_NE(std::find(bindings.begin(), bindings.end(),
                      "NATA-2345 " + lipids + "=[NATA-2345::24331-1]"),
            bindings.end());
  ExpectReadsBack(*two);

  // An OBX named as its order, with a code of its own, still reads back.
  ExpectReadsBack(*Convert("OBR|1||^LAB^1^L|2345-7^Glucose^LN\r"
                           "OBX|1|NM|2339-0^Glucose^LN||5.4|mmol/L\r"));

  // An identifier that would begin with a digit gets "_" in front (the NEHTA form).
  TRef<IArchetype> nehta =
      Convert("OBR|1||^LAB^1^L|2951-2^Sodium^LN\rOBX|1|NM|2951-2^Sodium^LN||140|mmol/L|135-145\r",
              TadlFormat::NEHTA);
  EXPECT_EQ(nehta->ArchetypeID(), "_2951-2.LN.LAB.halyard");
  // This form has no openEHR skeleton: the elements sit directly below the group, so
  // ObservationItems does not apply to it.
  TcADLStatement* group = nehta->Definition()->Items(0);
  EXPECT_EQ(group->NameID(), "DATA_GROUP");
  EXPECT_EQ(group->Cardinality()->asString(), "1..*");
  ASSERT_EQ(group->ChildCount(), 1);
  TcADLStatement* element = group->Items(0);
  EXPECT_EQ(element->NameID(), "DATA_ELEMENT");
  // The value details are separate child nodes here and not one dADL block, so names and match
  // texts are compared instead of ValueLines. The magnitude is the same range from zero upwards,
  // written |0..*|.
  std::vector<std::string> matches;
  for (int i = 0; i < element->ChildCount(); ++i)
    matches.push_back(element->Items(i)->NameID() + " " + element->Items(i)->Matches()->asString());
  EXPECT_EQ(matches, (std::vector<std::string>{"DATATYPE \"numeric\"", "UNITS \"mmol/L\"",
                                               "MAGNITUDE |0..*|", "REFERENCE_RANGE \"135-145\""}));
  EXPECT_NE(std::find(Bindings(*nehta).begin(), Bindings(*nehta).end(),
                      "LN " + group->NodeID() + "=LN"),
            Bindings(*nehta).end());
}

TEST_F(HL7toADLTest, MessagesWithoutOrders) {
  // No OBR: no definition node, and the identifier is not taken from the message.
  TRef<IArchetype> none = Convert("OBX|1|ST|8310-5^Note^LN||warm\r");
  // The result is still an archetype with a placeholder identifier, not a null reference or an
  // exception.
  EXPECT_EQ(none->ArchetypeID(), "Unknown");
  EXPECT_EQ(none->Definition()->Count(), 0);
  EXPECT_EQ(none->ConceptID(), nullptr);
  // ADL needs a concept and a definition node, so such an archetype does not read back; the
  // HL7-to-ADL form offers no message without an order.
  EXPECT_THROW(ParseADL(none->asString(), "Autodetect"), Exception);

  // An OBX before the first OBR is left out with one log line; those after it are elements.
  auto log = MakeRef<TLinesLog>();
  // The log is in place before the conversion, because the skipped segment is reported while the
  // message is being converted.
  RunningTestFramework().FLog = log;
  TRef<IArchetype> early = Convert("OBX|1|ST|8310-5^Early note^LN||x\r" + std::string(kSodiumOBR) +
                                   "OBX|1|NM|2951-2^Sodium^LN||140|mmol/L\r");
  TcADLStatement* items = ObservationItems(*early);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->ChildCount(), 1);
  EXPECT_EQ(early->OntologyManager()->TermDisplayString(items->Items(0)->NodeID(), "en"),
            "Sodium");
  // The whole text is searched, so the early segment may not survive in the ontology either.
  EXPECT_EQ(early->asString().find("Early note"), std::string::npos);
  // CallsWith picks out the calls for this message, so a size of one also shows that the OBX after
  // the order was not reported.
  const std::vector<TLoggedCall> skipped = log->CallsWith(2, kHL7toADLOBXBeforeOBR);
  ASSERT_EQ(skipped.size(), 1u);
  // The logged value is the raw OBX-3, with code, name and coding system, which identifies the
  // segment that was left out.
  EXPECT_EQ(skipped[0].Value, "8310-5^Early note^LN");
  RunningTestFramework().FLog = nullptr;
  ExpectReadsBack(*early);
}

TEST_F(HL7toADLTest, AuthorIsTheLoggedInUser) {
  THL7ComboBase combo;
  combo.LoadFromString(std::string(kResultHeader) + kSodiumOBR);
  // SetAuthor is not called, unlike in Convert, so the author has to come from the framework's
  // login. The message has an order but no OBX, which is enough for a description.
  THL7toADL generator;
  EXPECT_FALSE(generator.FindSnomedCodes());
  auto login = MakeRef<TFakeLogin>();
  login->User = "jo";
  RunningTestFramework().FSecurity = login;
  // The author is the first leaf of the description, so the front line is the one to compare.
  EXPECT_EQ(DADLLines(*generator.Convert(combo, TadlFormat::openEHR)->Description()).front(),
            "author=jo");
  // Nobody logged in: no author, and no log-in is asked for.
  login->Active = false;
  // The same generator is used again and the user is still "jo". The empty author shows that the
  // login state is read at each conversion and that the earlier name is not kept.
  EXPECT_EQ(DADLLines(*generator.Convert(combo, TadlFormat::openEHR)->Description()).front(),
            "author=");
  EXPECT_EQ(login->Logins, 0);
  RunningTestFramework().FSecurity = nullptr;
}

}  // namespace
}  // namespace halyard::adl
