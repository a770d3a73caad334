// The ADL object model: the small routines, stacks and node names, the dADL and cADL trees, the
// archetype and the ADL text they write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLUtils.h"
#include "archetype/adl/ADLcADL.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

// Exercises the ADL object model from its smallest routines up to a whole archetype. The early
// tests cover text helpers, stacks and node names, the middle ones build dADL and cADL trees by
// hand and search them, and the last ones assemble an archetype and compare its complete text.
// BuiltArchetype and ExpectedText belong together: the first makes an archetype from an id, and
// the second gives the text that archetype must write, so a change to one needs the same change in
// the other.
template <class Body>
std::string MessageOf(Body&& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.what();
  }
  // A body that throws nothing yields this text, so a missing exception fails the comparison with
  // the expected message and needs no check of its own.
  return "no exception";
}

TEST(ADLUtilsTest, SmallRoutines) {
  struct Unquote {
    const char* in;
    const char* out;
  };
  // Outer spaces go first, then the quotes. A backslash is dropped and the character after it kept
  // as it is, so \n becomes the letter n and not a line break. In the last row the two-byte é goes
  // as one character, leaving no half of a UTF-8 sequence behind.
  for (const Unquote& c : {Unquote{"  \"abc\"  ", "abc"}, Unquote{"'x y'", "x y"},
                           Unquote{"  plain ", "plain"}, Unquote{"\"open", "ope"},
                           Unquote{"\"a\\\"b\\\\c\\n\"", "a\"b\\cn"}, Unquote{"", ""},
                           Unquote{"\"caf\xC3\xA9", "caf"}}) {
    EXPECT_EQ(ADLUnquote(c.in), c.out) << c.in;
  }
  // Arguments are index, count and ADL version. Only "1.1" tells first, last and single entries
  // apart; for other versions the answer is lpMiddle, even for a list of one.
  EXPECT_EQ(ADLListPosition(0, 1, "1.1"), lpSingle);
  EXPECT_EQ(ADLListPosition(0, 3, "1.1"), lpFirst);
  EXPECT_EQ(ADLListPosition(1, 3, "1.1"), lpMiddle);
  EXPECT_EQ(ADLListPosition(2, 3, "1.1"), lpLast);
  EXPECT_EQ(ADLListPosition(0, 3, "1.2"), lpMiddle);
  EXPECT_EQ(ADLListPosition(0, 1, ""), lpMiddle);
  EXPECT_EQ(ExtractBracketed("a[at0001]b"), "at0001");
  // The closing bracket has to follow the opening one, so reversed brackets give an empty result
  // just as missing ones do.
  EXPECT_EQ(ExtractBracketed("a]x[b"), "");
  EXPECT_EQ(ExtractBracketed("no brackets"), "");
  struct Pattern {
    const char* in;
    const char* date;
    const char* dateTime;
  };
  for (const Pattern& c : {Pattern{"", "yyyy-?\?-?\?", "yyyy-MM-ddT?\?:?\?:XX"},
                           Pattern{"YYYYMMDD", "yyyy-MM-dd", "yyyy-MM-ddT?\?:?\?:XX"},
                           Pattern{"YYYYMM", "yyyy-MM-?\?", "yyyy-MM-?\?T?\?:?\?:XX"},
                           Pattern{"YYYYMMXX", "yyyy-MM-?\?", "yyyy-MM-?\?T?\?:?\?:XX"},
                           Pattern{"YYYY", "yyyy-?\?-?\?", "yyyy-?\?-?\?T?\?:?\?:XX"},
                           Pattern{"yyyy-mm-?\?", "yyyy-MM-dd", "yyyy-MM-ddT?\?:?\?:XX"},
                           Pattern{"XX", "yyyy-MM-?\?", "yyyy-MM-ddThh:mm:ss"},
                           Pattern{"YYYYMMDDHHMMSS", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss"},
                           Pattern{"YYYYMMDDHHMM", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:XX"}}) {
    EXPECT_EQ(DatePatternToADL(c.in), c.date) << c.in;
    EXPECT_EQ(DateTimePatternToADL(c.in), c.dateTime) << c.in;
  }
  EXPECT_EQ(ADLFloatToStr(0.5), "0.5");
  EXPECT_EQ(MatchTypeName(mtDurationRange), "mtDurationRange");
  EXPECT_EQ(MatchTypeName(200), "mtIntegerRange");
}

TEST(ADLUtilsTest, StacksNodeNamesAndTreeItems) {
  TADLObjectStack<TReferenceList> stack;
  auto a = std::make_unique<TReferenceList>(nullptr);
  a->Add("a");
  auto b = std::make_unique<TReferenceList>(nullptr);
  b->Add("b");
  // Push takes ownership, so a and b are null afterwards and the lists are reached only through
  // the stack.
  stack.Push(std::move(a));
  stack.Push(std::move(b));
  EXPECT_EQ(stack.Pop()->Items(0), "b");
  // Pop took "b" off, and Peek leaves "a" where it is, which is why the count is still 1.
  EXPECT_EQ(stack.Peek()->Items(0), "a");
  EXPECT_EQ(stack.Count(), 1);
  stack.Pop();
  // Both calls throw on an empty stack, so callers have to check Count first or handle the
  // exception.
  EXPECT_THROW(stack.Pop(), EListError);
  EXPECT_THROW(stack.Peek(), EListError);

  TStateStack states;
  states.Push(3);
  states.Push(5);
  EXPECT_EQ(states.Peek(), 5);
  states.Clear();
  EXPECT_EQ(states.Count(), 0);
  // Clearing an empty stack is allowed; only taking a state from it throws.
  states.Clear();
  EXPECT_THROW(states.Pop(), EListError);

  TdADLNodenameStringList lines("k", {"first", "second"});
  // Whatever type a node name holds, Qualifier gives it as text, with list entries joined by a
  // comma and a space.
  EXPECT_EQ(lines.Qualifier(), "first, second");
  EXPECT_EQ(lines.NodeType(), dNodeStringList);
  TdADLNodeNameIntegerList integers("k", std::make_unique<std::vector<std::int32_t>>(
                                             std::vector<std::int32_t>{1, 20}));
  EXPECT_EQ(integers.Qualifier(), "1, 20");
  EXPECT_EQ(TdADLNodeNameExtended("k", 2.5).Qualifier(), "2.5");
  // A plain qualifier is trimmed and loses its quotes, the same result ADLUnquote gives.
  EXPECT_EQ(TdADLNodeName("k", " \"quoted\" ", dNodePlain).Qualifier(), "quoted");

  TTreeItem item(nullptr, "Concept", "", "Concept Section", 1);
  // Column -1 joins both texts with " : ", and the separator stays when the second text is empty.
  // Column 0 is the first text, and a column past the last one gives an empty string.
  EXPECT_EQ(item.DisplayText(-1), "Concept : ");
  EXPECT_EQ(item.DisplayText(0), "Concept");
  EXPECT_EQ(item.DisplayText(2), "");
  EXPECT_EQ(item.ExpandedTerm(), "Concept Section");

  // Missing parts are filled; a match already there stays.
  TcADLStackItem parts;
  parts.Match = std::make_unique<TBooleanMatch>(nullptr, "TRUE");
  // The plain pointer is kept to show that the very same match object survives, not merely an
  // equal one.
  TMatch* kept = parts.Match.get();
  parts.FixNullObjects(nullptr);
  EXPECT_EQ(parts.Match.get(), kept);
  // The filled-in occurrences are the default that writes nothing, while the filled-in cardinality
  // does write its "1..*".
  EXPECT_EQ(parts.Occurrences->asString(), "");
  EXPECT_EQ(parts.Cardinality->asString(), "1..*");
}

std::unique_ptr<TdADLLeaf> StringLeaf(std::string_view name, std::string_view key,
                                      std::string_view value) {
  // The leaf is made for no archetype, which is enough where only its name, key and value matter.
  return TdADLLeaf::CreateStringNode(nullptr, name, key, value, adlString);
}

std::string SectionADL(const TdADL& section, int level, std::string_view format) {
  TStringBuffer sb(256, 256);
  // The format picks the dialect of the output; it is separate from the version the archetype was
  // parsed from.
  section.asADL(sb, level, format);
  return sb.Data();
}

TEST(ADLdADLTest, KeyedLeavesInEachDialect) {
  struct Case {
    const char* parsedVersion;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      // Keyed siblings that stand flat, as 1.1 writes them, are gathered into one object named
      // by their attribute, whichever dialect was read: ADL 1.2 reads no key without one.
      {"1.1", "1.2",
       "  name =\r\n  <\r\n    [\"en\"] = <\"x\">\r\n    [\"de\"] = <\"y\">\r\n  >\r\n"
       "  other =\r\n  <\r\n    [\"fr\"] = <\"z\">\r\n  >\r\n"},
      {"", "1.2",
       "  name =\r\n  <\r\n    [\"en\"] = <\"x\">\r\n    [\"de\"] = <\"y\">\r\n  >\r\n"
       "  other =\r\n  <\r\n    [\"fr\"] = <\"z\">\r\n  >\r\n"},
      {"1.1", "1.1",
       "  name(en) = <\"x\">\r\n  name(de) = <\"y\">\r\n  other(fr) = <\"z\">\r\n"},
  };
  for (const Case& c : cases) {
    // The section and its leaves get a plain pointer to the archetype. Declared after it, the
    // section is destroyed first, so that pointer never outlives its target.
    auto archetype = MakeRef<TEHRArchetype>("openEHR-EHR-OBSERVATION.test.v1");
    archetype->SetParsedADLVersion(c.parsedVersion);
    TdADL section(archetype.get());
    // The two "name" leaves share one object in 1.2, and "other" gets its own although it has a
    // single key. In 1.1 the key stays in parentheses after the name and each leaf keeps its own
    // line.
    section.Add(TdADLLeaf::CreateStringNode(archetype.get(), "name", "en", "x", adlString));
    section.Add(TdADLLeaf::CreateStringNode(archetype.get(), "name", "de", "y", adlString));
    section.Add(TdADLLeaf::CreateStringNode(archetype.get(), "other", "fr", "z", adlString));
    EXPECT_EQ(SectionADL(section, 1, c.format), c.text)
        << "version \"" << c.parsedVersion << "\" format " << c.format;
  }
}

TEST(ADLdADLTest, NodesValuesAndLookups) {
  TdADL section(nullptr);
  // Holds "name" in both shapes at once: an unkeyed node with the "de" leaf inside it, and beside
  // it a flat leaf keyed "en". The lookups below have to cope with either.
  auto holder = std::make_unique<TdADLNode>(
      nullptr, std::make_unique<TdADLNodeName>("name", "", dNodePlain));
  holder->Add(StringLeaf("name", "de", "Name"));
  section.Add(std::move(holder));
  section.Add(StringLeaf("name", "en", "flat"));
  TdADLStatement* found = nullptr;
  // The key is also looked for inside the unkeyed holder, so the result is the inner leaf and not
  // the holder.
  ASSERT_TRUE(section.FindNode("name", "de", found));
  EXPECT_EQ(found->Value(), "Name");
  // With an empty key the name alone decides, and the holder comes first.
  ASSERT_TRUE(section.FindNode("name", "", found));
  EXPECT_FALSE(found->isLeaf());
  // Name and key are compared without regard to case, in Indexof as well.
  ASSERT_TRUE(section.FindNode("Name", "EN", found));
  EXPECT_EQ(found->Value(), "flat");
  EXPECT_EQ(section.Indexof("NAME", "en"), 1);
  EXPECT_FALSE(section.FindNode("name", "fr", found));
  EXPECT_FALSE(section.FindNode("other", "", found));
  EXPECT_EQ(section.Items(0)->DisplayText(0), "name");
  EXPECT_EQ(section.Items(1)->DisplayText(0), "name(en)->flat");
  EXPECT_EQ(section.Items(0)->ImageIndex(), 6);
  EXPECT_EQ(section.Items(1)->ImageIndex(), 2);
  EXPECT_EQ(section.Items(0)->IndexofValue("Name"), 0);
  // Values, unlike names and keys, are compared with their case.
  EXPECT_EQ(section.Items(0)->IndexofValue("name"), -1);

  auto list = TdADLLeaf::CreateStringNode(nullptr, "languages", "", "", adlStringList);
  std::vector<std::string> entries = {"a", "...", "b"};
  list->SetStringList(entries);
  // SetStringList takes the entries out of the caller's vector, so the vector must not be used
  // afterwards as if it still held them.
  EXPECT_TRUE(entries.empty());
  // The entry "..." is written without quotes, because it marks an open list and is not a string
  // of its own.
  EXPECT_EQ(list->Value(), "\"a\", ..., \"b\"");
  auto date = TdADLLeaf::CreateStringNode(nullptr, "when", "", "25/12/2020 10:30:00", adlDateTime);
  // The text is read day first, and the value keeps the date without the time.
  EXPECT_EQ(date->Value(), "2020-12-25");

  struct Failure {
    std::function<void()> action;
    const char* message;
  };
  TdADLNode node(nullptr, std::make_unique<TdADLNodeName>("n", "", dNodePlain));
  auto leaf = StringLeaf("l", "", "v");
  // The actions capture node and leaf by reference. That holds because they run in the loop below,
  // while both are still in scope.
  const Failure failures[] = {
      {[&] { node.ReferenceList(); }, "Do not have a reference list"},
      {[&] { node.SetReferenceList(nullptr); }, "Not supported"},
      {[&] { node.SetDataType(adlString); }, "Cannot be changed"},
      {[&] { leaf->ReferenceList(); }, "Do not have a reference list"},
  };
  for (const Failure& f : failures) EXPECT_EQ(MessageOf(f.action), f.message);
}

TEST(ADLReferenceListTest, Texts) {
  TReferenceList conceptList(nullptr);
  conceptList.SetNameSpace("local");
  conceptList.Add("at0000");
  TStringBuffer sb(64, 64);
  conceptList.asADL(sb);
  EXPECT_EQ(sb.Data(), "[local::at0000]");
  TReferenceList empty(nullptr);
  TStringBuffer none(64, 64);
  empty.asADL(none);
  // A list without codes writes no brackets, so nothing has to be removed around an absent
  // reference.
  EXPECT_EQ(none.Data(), "");
  EXPECT_THROW(empty.Items(0), EListError);
}

std::unique_ptr<TcADLStatement> Statement(std::string_view name, std::string_view reference = "") {
  auto nodeName = std::make_unique<TcADLNodeName>(name, cADLDefined);
  // The reference is stored in the node name itself. Statements can also carry their codes in a
  // separate reference list, and the tests below use both ways.
  nodeName->SetReference(reference);
  return std::make_unique<TcADLStatement>(nullptr, std::move(nodeName));
}

TEST(ADLcADLTest, StatementTextAndKeys) {
  auto element = Statement("ELEMENT", "at0005");
  // An empty list adds nothing to the text; "[at0005]" comes from the node name alone.
  element->AddReference(std::make_unique<TReferenceList>(nullptr));
  TStringBuffer sb(128, 128);
  element->asADL(sb, 1, nullptr);
  EXPECT_EQ(sb.Data(), "  ELEMENT[at0005]\r\n");

  auto value = Statement("DV_COUNT");
  value->AddOccurrences(std::make_unique<TRangeOccurrences>(nullptr, 0, 1));
  value->AddMatch(std::make_unique<TIntegerRange>(nullptr, 1, 10));
  TStringBuffer leafText(128, 128);
  value->asADL(leafText, 2, nullptr);
  // Two spaces a level give four at level 2. The occurrences come before the match, and a leaf
  // match keeps the whole statement on one line.
  EXPECT_EQ(leafText.Data(), "    DV_COUNT occurrences matches {0..1} matches {|1..10|}\r\n");
  EXPECT_THROW(value->AddMatch(std::make_unique<TObjectmatch>(nullptr, "")), EAssertionFailed);

  // The tree is OBSERVATION at0000, its attribute data, then ITEM_TREE with at0001 in a list, then
  // CLUSTER with two codes.
  TcADL definition(nullptr);
  auto root = Statement("OBSERVATION", "at0000");
  auto byList = Statement("ITEM_TREE");
  auto codes = std::make_unique<TReferenceList>(nullptr);
  codes->Add("at0001");
  byList->AddReference(std::move(codes));
  auto byName = Statement("CLUSTER");
  auto twoCodes = std::make_unique<TReferenceList>(nullptr);
  twoCodes->Add("at0002");
  twoCodes->Add("at0003");
  byName->AddReference(std::move(twoCodes));
  byList->Add(std::move(byName));
  root->Add(Statement("data"));
  // Items(0) is the "data" statement added just above, so the order of these two lines matters.
  root->Items(0)->Add(std::move(byList));
  definition.Add(std::move(root));

  // FindNode finds the root by its reference and ignores case.
  TcADLStatement* observation = definition.FindNode("AT0000");
  ASSERT_NE(observation, nullptr);
  EXPECT_EQ(observation->indexof("data"), 0);
  // indexof compares the exact case, whereas FindNode on the next line finds "data" under "DATA".
  // The two can't be swapped freely.
  EXPECT_EQ(observation->indexof("DATA"), -1);
  EXPECT_NE(observation->FindNode("DATA"), nullptr);
  struct PathCase {
    const char* path;
    const char* found;
  };
  // The first path goes from the root with at0000 to its attribute data, then to the child of data
  // that has at0001, and last to a child by its type name. A path that is empty, lacks the leading
  // slash or has an unknown code yields null, not an exception.
  for (const PathCase& c : {PathCase{"/[at0000]/data[at0001]/CLUSTER", "CLUSTER"},
                            PathCase{"/[at0000]/data[at0001]", "ITEM_TREE"},
                            PathCase{"/[at0000]", "OBSERVATION"}, PathCase{"", nullptr},
                            PathCase{"at0000", nullptr}, PathCase{"/[at9999]", nullptr},
                            PathCase{"/[at0000]/data[at0009]", nullptr}}) {
    TcADLStatement* statement = definition.NodeFromPath(c.path);
    if (c.found) {
      // ASSERT leaves the test at once, so the null pointer is not used on the next line.
      ASSERT_NE(statement, nullptr) << c.path;
      EXPECT_EQ(statement->NameID(), c.found) << c.path;
    } else {
      EXPECT_EQ(statement, nullptr) << c.path;
    }
  }
  EXPECT_EQ(MessageOf([&] { definition.Add(nullptr); }), "Trying to add nil cADL statement");
}

TEST(ADLcADLTest, NodeNamesAndPaths) {
  struct Case {
    TcADLNodeType type;
    const char* text;
  };
  // Only some kinds write their reference: in brackets for defined nodes and use_archetype, after
  // a space for use_node. The other three leave it out and end in a space.
  for (const Case& c : {Case{cADLDefined, "T[r]"}, Case{cADLUse_Node, "use_node T r"},
                        Case{cADLUse_ARchetype, "use_archetype T[r]"},
                        Case{cADLAllow_Archetype, "allow_archetype T "},
                        Case{cADLInclude_Archetype, "include T "},
                        Case{cADLExclude_Archetype, "exclude T "}}) {
    TcADLNodeName name("T", c.type);
    name.SetReference("r");
    TStringBuffer sb(32, 32);
    name.asADL(sb);
    EXPECT_EQ(sb.Data(), c.text);
  }
  TcADLNodeName broken("T", static_cast<TcADLNodeType>(9));
  TStringBuffer sb(32, 32);
  // An unknown node type is accepted when the name is made and found only when it is written.
  EXPECT_EQ(MessageOf([&] { broken.asADL(sb); }), "New Node type");

  auto useNode = std::make_unique<TcADLStatement>(
      nullptr, std::make_unique<TcADLNodeName>("ITEM", cADLUse_Node));
  useNode->AddMatch(std::make_unique<TBooleanMatch>(nullptr, "TRUE"));
  // Path expects a use_node statement to hold a use-node match and casts to it, so a boolean match
  // makes the cast fail. A plain statement returns an empty path without needing a match.
  EXPECT_THROW(useNode->Path(), EInvalidCast);
  EXPECT_EQ(Statement("X")->Path(), "");
}

// A small archetype made by code, as the HL7-to-ADL generator makes them.
TRef<IArchetype> BuiltArchetype(const std::string& id) {
  TRef<IArchetype> archetype = MakeRef<TEHRArchetype>(id);
  // The elements point back with this plain pointer while the archetype owns them through the
  // unique pointers below, so building adds no counted reference from an element to its owner.
  IArchetype* self = archetype.get();
  auto conceptList = std::make_unique<TReferenceList>(self);
  conceptList->SetNameSpace("local");
  conceptList->Add("at0000");
  archetype->SetConceptID(std::move(conceptList));
  auto description = std::make_unique<TdADL>(self);
  description->Add(TdADLLeaf::CreateStringNode(self, "lifecycle_state", "", "Draft", adlString));
  archetype->SetDescription(std::move(description));
  archetype->SetOntology(std::make_unique<TdADL>(self));
  auto terms = MakeRef<TTermList>();
  // No code is given here. The term comes out under at0000, the code the concept and the root
  // statement use, which is why the root's line ends in a comment with the id.
  terms->AddItem("en", id, "made by code", ttDefinition);
  archetype->OntologyManager()->AddTerms(*terms);
  auto definition = std::make_unique<TcADL>(self);
  auto root = std::make_unique<TcADLStatement>(
      self, std::make_unique<TcADLNodeName>("OBSERVATION", cADLDefined));
  auto codes = std::make_unique<TReferenceList>(self);
  codes->Add("at0000");
  root->AddReference(std::move(codes));
  definition->Add(std::move(root));
  archetype->SetDefinition(std::move(definition));
  return archetype;
}

std::string ExpectedText(const std::string& id) {
  // The id appears three times: in the header, in the comment after the root statement and as the
  // text of the term. Text from another archetype would therefore show.
  return "archetype\r\n  " + id +
         "\r\nconcept\r\n  [local::at0000]\r\n"
         "description\r\n  lifecycle_state = <\"Draft\">\r\n"
         // A childless object writes no braces, which ADL would not read back.
         "definition\r\n  OBSERVATION[at0000]   --" +
         id +
         "\r\n"
         "ontology\r\n  primary_language = <\"en\">\r\n  languages_available = <>\r\n"
         "  terminologies_available = <>\r\n"
         // A keyed object among its siblings opens its body one level deeper than its key.
         "  term_definitions =\r\n  <\r\n    [\"en\"] =\r\n      <\r\n        items =\r\n"
         "        <\r\n          [\"at0000\"] =\r\n            <\r\n              text = <\"" +
         id +
         "\">\r\n              description = <\"made by code\">\r\n            >\r\n"
         "        >\r\n      >\r\n  >\r\n";
}

TEST(ADLArchetypeTest, WritesItsSections) {
  TRef<IArchetype> archetype = BuiltArchetype("openEHR-EHR-OBSERVATION.a.v1");
  EXPECT_EQ(archetype->asString(), ExpectedText("openEHR-EHR-OBSERVATION.a.v1"));
  archetype->SetParent_Archetype_ID("openEHR-EHR-OBSERVATION.p.v1");
  EXPECT_NE(archetype->asString().find("specialize\r\n  openEHR-EHR-OBSERVATION.p.v1\r\n"),
            std::string::npos);
  // A section written as none leaves the archetype, and its text, without it.
  archetype->SetDefinition(nullptr);
  archetype->SetConceptID(nullptr);
  std::string text = archetype->asString();
  // The line ends on both sides limit the search to the heading itself, so "term_definitions"
  // further down can't match.
  EXPECT_EQ(text.find("\r\ndefinition\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\nconcept\r\n"), std::string::npos);
  TRef<IArchetype> bare = MakeRef<TEHRArchetype>("x");
  // Without sections only the header and the id are written, with no empty headings.
  EXPECT_EQ(bare->asString(), "archetype\r\n  x\r\n");
  // A missing buffer is refused by an assertion instead of being passed over in silence.
  EXPECT_THROW(bare->asADL(nullptr), EAssertionFailed);
}

TEST(ADLArchetypeTest, TreeDisplayAndLookup) {
  TRef<IArchetype> archetype = BuiltArchetype("id.v1");
  // Casts across from one interface to another of the same object, so it has to be dynamic and
  // checked for null before use.
  auto* tree = dynamic_cast<ITreeDisplay*>(archetype.get());
  ASSERT_NE(tree, nullptr);
  // The six items are fixed and don't depend on what is set: "Specialise" is there although this
  // archetype has no parent.
  EXPECT_EQ(tree->Count(), 6);
  EXPECT_EQ(tree->DisplayText(-1), "Archetype : id.v1");
  EXPECT_EQ(tree->DisplayText(0), "Archetype");
  EXPECT_EQ(tree->DisplayText(1), "id.v1");
  EXPECT_EQ(tree->DisplayText(2), "");
  EXPECT_EQ(tree->GetTreeItems(0)->DisplayText(0), "Specialise");
  EXPECT_EQ(tree->GetTreeItems(1)->DisplayText(-1), "Concept : local::at0000");
  EXPECT_EQ(tree->GetTreeItems(2)->DisplayText(0), "Description");
  EXPECT_EQ(tree->GetTreeItems(3)->DisplayText(0), "Language");
  EXPECT_EQ(tree->GetTreeItems(4)->DisplayText(0), "Definition");
  EXPECT_EQ(tree->GetTreeItems(4)->GetTreeItems(0)->DisplayText(0), "OBSERVATION[at0000] --id.v1");
  EXPECT_EQ(tree->GetTreeItems(5)->DisplayText(0), "Ontology");
  EXPECT_EQ(MessageOf([&] { tree->GetTreeItems(6); }), "Unknown Tree Item");

  // Without a concept list the "Concept" item shows an empty second text.
  TRef<IArchetype> noConcept = BuiltArchetype("id.v2");
  noConcept->SetConceptID(nullptr);
  EXPECT_EQ(dynamic_cast<ITreeDisplay*>(noConcept.get())->GetTreeItems(1)->DisplayText(-1),
            "Concept : ");

  // A counted reference to an element keeps its archetype alive.
  TRef<ITreeDisplay> description;
  {
    TRef<IArchetype> owner = BuiltArchetype("id.v3");
    description = TRef<ITreeDisplay>(owner->Description());
    // Counting a reference to the description counts on the archetype as well: one for owner and
    // one for the element. When owner goes, the count drops to 1 and the element stays valid.
    EXPECT_EQ(owner->MyRefCount(), 2);
  }
  EXPECT_EQ(description->Count(), 1);

  // A section made for no archetype belongs to the archetype it is given to.
  TRef<ITreeDisplay> adopted;
  {
    TRef<IArchetype> owner = MakeRef<TEHRArchetype>("id.v4");
    auto section = std::make_unique<TdADL>(nullptr);
    section->Add(TdADLLeaf::CreateStringNode(nullptr, "a", "", "b", adlString));
    // SetOntology takes the section over, so the plain pointer is kept to reach it afterwards.
    TdADL* raw = section.get();
    owner->SetOntology(std::move(section));
    // The reference is to a leaf inside the section, so the count of 2 shows that adoption reaches
    // the children and not only the section itself.
    adopted = TRef<ITreeDisplay>(raw->Items(0));
    EXPECT_EQ(owner->MyRefCount(), 2);
  }
  EXPECT_EQ(adopted->DisplayText(0), "a->b");

  EXPECT_EQ(MessageOf([&] { archetype->LoadArchetypeFromString("missing.v1"); }),
            "The Archetype \"missing.v1\" could not be located");
  // MessageOf catches the base class and sees only the message, so the exact type needs a second
  // call.
  EXPECT_THROW(archetype->LoadArchetypeFromString("missing.v1"), EADLNotAvailableError);
  EXPECT_THROW(archetype->SetLanguage(nullptr), EAssertionFailed);
}

TEST(ADLArchetypeTest, TwoThreadsWriteWhatEachWritesAlone) {
  const std::string first = "openEHR-EHR-OBSERVATION.first.v1";
  const std::string second = "openEHR-EHR-OBSERVATION.second.v1";
  // Each thread writes only its own string, and the strings are read after both joins, so no lock
  // is needed.
  std::string texts[2];
  auto work = [](const std::string& id, std::string& out) {
    for (int i = 0; i < 200; ++i) {
      std::string text = BuiltArchetype(id)->asString();
      if (text != ExpectedText(id)) {
        // Keeps the first wrong text and stops, so the comparison at the end shows what was really
        // written. A run without a mismatch stores the expected text.
        out = text;
        return;
      }
    }
    out = ExpectedText(id);
  };
  // std::thread copies its arguments, so the output string has to go through std::ref for the
  // lambda to write to the original.
  std::thread a(work, first, std::ref(texts[0]));
  std::thread b(work, second, std::ref(texts[1]));
  a.join();
  b.join();
  EXPECT_EQ(texts[0], ExpectedText(first));
  EXPECT_EQ(texts[1], ExpectedText(second));
}

}  // namespace
}  // namespace halyard::adl
