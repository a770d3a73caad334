// GELLO rules of archetype items: what a rule holds, when it counts as valid and is written, its
// XML and JSON forms and copies.
#include "archetype/ArchetypeConstraint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "archetype/RegisterArchetype.h"
#include "core/StringList.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The rule is written below an "isVisible" element, so a rule that writes nothing still gives a
// text to compare: the bare "<isVisible />".
std::string RuleXML(TConstraint& rule) {
  TXMLNode parent("isVisible");
  rule.SaveToXML(&parent);
  return parent.WriteToString();
}

// The parent is held as IJSONObject for SaveToJSON and converted to IJSONValue to get its text. A
// rule that adds no member leaves "{}".
std::string RuleJSON(TConstraint& rule) {
  TRef<IJSONObject> parent = MakeRef<TJSONObject>();
  rule.SaveToJSON(parent);
  return TRef<IJSONValue>(parent)->GetcompactText();
}

// The root element plays the parent, so the text passed in becomes its children, among which the
// rule looks for "constraint". The document ends with this call, so what the tests read from the
// rule afterwards cannot rest on its nodes.
void LoadRuleXML(TConstraint& rule, const std::string& children) {
  RegisterArchetype();
  TXMLDoc doc;
  doc.ReadFromString("<isVisible>" + children + "</isVisible>");
  rule.LoadFromXML(doc.Root());
}

// The whole text is the parent object; the rule's own values sit one level down, under
// "constraint".
void LoadRuleJSON(TConstraint& rule, const std::string& text) {
  rule.LoadFromJSON(TJSONText::CreateFromString(text)->GetRoot()->GetasObject());
}

// Adds each entry as it is, blank ones included, so a test can tell a source of one blank line
// from a source of two.
TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

TEST(ArchetypeConstraint, NewRuleIsEmptyInvalidAndWritesNothing) {
  TConstraint rule(nullptr, nullptr);
  EXPECT_EQ(rule.Language(), "");
  EXPECT_EQ(rule.Version(), "gello_version_2_0");
  EXPECT_EQ(rule.Source().Count(), 0);
  EXPECT_FALSE(rule.Valid());
  EXPECT_FALSE(rule.DoNotPersist());
  EXPECT_FALSE(rule.Watched());
  EXPECT_EQ(RuleXML(rule), "<isVisible />");
  EXPECT_EQ(RuleJSON(rule), "{}");
}

// Being valid and being written are separate questions. The source {" ", ""} counts as valid, but
// its text trims to nothing, so neither form is written; DoNotPersist stops the writing and leaves
// Valid() true.
TEST(ArchetypeConstraint, WhatIsValidAndWhatIsWritten) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Source;
    bool DoNotPersist;
    std::string Version;
    bool Valid;
    std::string XML;
    std::string JSON;
  };
  const std::vector<TCase> cases = {
      {"one blank line empties the source", {"   "}, false, "gello_version_2_0", false, "<isVisible />", "{}"},
      {"two blank lines: valid, yet nothing to write", {" ", ""}, false, "gello_version_2_0", true, "<isVisible />", "{}"},
      {"not persisted though valid", {"true"}, true, "gello_version_2_0", true, "<isVisible />", "{}"},
      {"trimmed text with the version",
       {"  ", "let x : Integer = 1", "x > 0  "},
       false,
       "gello_version_1_0",
       true,
       "<isVisible><constraint language=\"GELLO\" version=\"gello_version_1_0\">let x : Integer = 1\nx &gt; 0"
       "</constraint></isVisible>",
       "{\"constraint\":{\"language\":\"GELLO\",\"version\":\"gello_version_1_0\",\"source\":"
       "\"let x : Integer = 1\\nx > 0\"}}"},
      {"no version attribute when empty",
       {"true"},
       false,
       "",
       true,
       "<isVisible><constraint language=\"GELLO\">true</constraint></isVisible>",
       "{\"constraint\":{\"language\":\"GELLO\",\"source\":\"true\"}}"},
  };
  // A new rule for each row keeps the flag and version of one case out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TConstraint rule(nullptr, nullptr);
    rule.SetLanguage("GELLO");
    rule.SetVersion(c.Version);
    rule.SetSource(Lines(c.Source));
    rule.SetDoNotPersist(c.DoNotPersist);
    EXPECT_EQ(rule.Valid(), c.Valid);
    EXPECT_EQ(RuleXML(rule), c.XML);
    EXPECT_EQ(RuleJSON(rule), c.JSON);
  }
}

// One rule goes through all the loads, so each block starts from what the block before left.
// Reordering them changes the expected values.
TEST(ArchetypeConstraint, ReadingXML) {
  TConstraint rule(nullptr, nullptr);
  LoadRuleXML(rule, "<other/>");
  EXPECT_EQ(rule.Version(), "gello_version_2_0") << "no constraint element: nothing changes";

  // Without a "version" attribute the version read is empty, not the constructor's.
  LoadRuleXML(rule, "<constraint language=\"gello\">\n  a\n  b  \n</constraint>");
  EXPECT_EQ(rule.Language(), "gello");
  EXPECT_EQ(rule.Version(), "");
  // Trimming takes the outer blanks of the whole text, not those of each line: the indent before
  // "b" stays.
  EXPECT_EQ(rule.SourceText(), "a\n  b");
  EXPECT_TRUE(rule.Valid());

  // An empty text keeps the lines held; the attributes are read all the same.
  LoadRuleXML(rule, "<constraint version=\"gello_version_0_9\">  </constraint>");
  // The element has no "language" attribute, so the "gello" read before is replaced by an empty
  // text, just as a missing version is.
  EXPECT_EQ(rule.Language(), "");
  EXPECT_EQ(rule.Version(), "gello_version_0_9");
  EXPECT_EQ(rule.SourceText(), "a\n  b");

  // What is written reads back the same.
  TConstraint copy(nullptr, nullptr);
  // The last read emptied the language; setting it again gives the round trip a value in all three
  // parts of the rule.
  rule.SetLanguage("gello");
  TXMLNode parent("isVisible");
  rule.SaveToXML(&parent);
  // Reads the very node that was written, with no text parsed in between.
  copy.LoadFromXML(&parent);
  EXPECT_EQ(RuleXML(copy), RuleXML(rule));
  EXPECT_EQ(RuleJSON(copy), RuleJSON(rule));
}

TEST(ArchetypeConstraint, ReadingJSON) {
  TConstraint rule(nullptr, nullptr);
  LoadRuleJSON(rule, "{\"constraint\":{\"language\":\"GELLO\",\"source\":\" x \\n y \"}}");
  EXPECT_EQ(rule.Language(), "GELLO");
  EXPECT_EQ(rule.Version(), "");
  EXPECT_EQ(rule.SourceText(), "x \n y");

  // No "constraint" member: the language from the first load is still held.
  LoadRuleJSON(rule, "{}");
  EXPECT_EQ(rule.Language(), "GELLO");

  // A rule without a required member raises and keeps what it held.
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Missing;
  };
  const std::vector<TCase> cases = {
      {"no language", "{\"constraint\":{\"version\":\"gello_version_1_0\",\"source\":\"z\"}}", "language"},
      {"no source", "{\"constraint\":{\"language\":\"ocl\",\"version\":\"gello_version_1_0\"}}", "source"},
  };
  // Both rows use the rule loaded above, so a half-done read would show. In "no source" the
  // language "ocl" is present, yet "GELLO" must remain after the error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRaises<EJSONError>([&] { LoadRuleJSON(rule, c.Text); },
                             std::string("Object member \"") + c.Missing + "\" not found.");
    EXPECT_EQ(rule.Language(), "GELLO");
    EXPECT_EQ(rule.Version(), "");
    EXPECT_EQ(rule.SourceText(), "x \n y");
  }
}

TEST(ArchetypeConstraint, AssignCopiesTheProgramNotTheFlags) {
  TConstraint source(nullptr, nullptr);
  source.SetLanguage("gello");
  source.SetVersion("gello_version_0_9");
  source.SetSource(Lines({"1", "2"}));
  source.SetDoNotPersist(true);
  source.SetWatched(true);
  TConstraint target(nullptr, nullptr);
  // The old line must be replaced; were the lines appended, the text would be "old\n1\n2".
  target.SetSource(Lines({"old"}));
  target.Assign(source);
  EXPECT_EQ(target.Language(), "gello");
  EXPECT_EQ(target.Version(), "gello_version_0_9");
  EXPECT_EQ(target.SourceText(), "1\n2");
  EXPECT_FALSE(target.DoNotPersist());
  EXPECT_FALSE(target.Watched());
  // Changing the source after Assign shows that the two rules do not share one list of lines.
  source.SetSource(Lines({"changed"}));
  EXPECT_EQ(target.SourceText(), "1\n2");
}

TEST(ArchetypeConstraint, KnownGelloVersions) {
  // Letter case does not matter, and an empty version counts as known.
  for (const char* known : {"", "gello_version_unspecified", "gello_version_0_9", "GELLO_VERSION_1_0", "gello_version_2_0"})
    EXPECT_TRUE(IsKnownGelloVersion(known)) << known;
  // The last entry differs from a known version by its leading blank alone: the check does not
  // trim.
  for (const char* unknown : {"gello_version_3_0", "2.0", " gello_version_2_0"})
    EXPECT_FALSE(IsKnownGelloVersion(unknown)) << unknown;
}

}  // namespace
}  // namespace halyard
