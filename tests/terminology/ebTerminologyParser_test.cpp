// The terminology query language: accepted texts with the query each gives, rejected texts with
// their messages, the item state between expressions and parses, and parses on several threads.
#include <gtest/gtest.h>

#include <thread>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "parsers/ParserGuard.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebTerminologyParser.h"

namespace halyard {
namespace {

// The criteria of a query in one line: child-of ids ("!" when negated), qualifiers
// ("+rel=target", "-" when not wanted), "top:", "text:" and "minimal" when set.
std::string Describe(const TRef<ISMQuery>& query) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  for (std::int32_t i = 0; i < query->ChildOfCount(); ++i) {
    TRef<IsmRelationOf> child = query->GetChildOf(i);
    add((child->GetNegate() ? "!" : "") + child->GetConceptID());
  }
  for (std::int32_t i = 0; i < query->QualifierCount(); ++i) {
    TRef<ISMQualifier> qualifier = query->GetQualifier(i);
    add((qualifier->GetWanted() ? "+" : "-") + qualifier->GetRelationShip() + "=" +
        qualifier->GetRelationshipTo());
  }
  if (!query->GetParentTopLevelConcept().empty()) add("top:" + query->GetParentTopLevelConcept());
  if (!query->GetSearchString().empty()) add("text:" + query->GetSearchString());
  if (query->GetRetrieveMinimalSet()) add("minimal");
  return text;
}

class TerminologyParserTest : public TTerminologyTest {
 protected:
  void SetUp() override {
    TTerminologyTest::SetUp();
    RegisterTerminology();
  }
  void TearDown() override {
    ReleaseTerminologyReader();
    TTerminologyTest::TearDown();
  }
  std::string Parse(const std::string& text) {
    return Describe(TerminologyReader()->ParseTerminologyQuery(text));
  }
  // The message of the failure, "" when the text parses.
  std::string Failure(const std::string& text) {
    try {
      TerminologyReader()->ParseTerminologyQuery(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
};

TEST_F(TerminologyParserTest, AcceptedTextsAndTheQueriesTheyGive) {
  const std::pair<const char*, const char*> cases[] = {
      {"Child-Of [73211009]", "73211009"},
      {"childof [73211009]", "73211009"},
      {"CHILD_OF[73211009];", "73211009"},
      {"child of [73211009]", "73211009"},
      {"not child of [tlClinicalFinding]", "!404684003"},
      {"not child of [tlPharmProduct]", "!373873005"},
      {"child of [tlNull]", ""},
      {"child of [X-C123]", "X-C123"},
      {"has relation [rlFindingSite] with target [123037004]", "+363698007=123037004"},
      {"not has-relation [rlfindingsite] with_target [tlBodyStructure]", "-363698007=123037004"},
      {"has relation [noSuchAttribute] with target [123037004]", "+=123037004"},
      {"search phrase ['heart attack']", "text:heart attack"},
      {"search phrase [{heart attack}]", "text:heart attack"},
      {"structured", "minimal"},
      {"top level concept [tlClinicalFinding]", "top:404684003"},
      {"top_level-concept [71388002]", "top:71388002"},
      {"child of [73211009]; search phrase ['heart attack'] ; structured;",
       "73211009 text:heart attack minimal"},
      {"query( terminology , child of [404684003]; has relation [rlFindingSite] with target "
       "[tlBodyStructure] )",
       "404684003 +363698007=123037004"},
      {"query(\"terminology\",\"child of [404684003]\")", "404684003"},
      {"-- a comment line\nchild of [73211009]", "73211009"},
      {"child of [73211009] \xE2\x80\x94", "73211009"},
      {"parent of [x]", ""},
      {"in subset [x]", ""},
      {"in extension [x]", ""},
      {"has ancestor [x]", ""},
      {"has descendant [x]", ""},
      {"synonym of [x]", ""},
      {"terminology id = x", ""},
      {"not parent of [x]; child of [73211009]", "73211009"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Failure(text), "") << text;
    EXPECT_EQ(Parse(text), expected) << text;
  }
  // NUL and characters above U+00FF are passed over.
  EXPECT_EQ(Parse(std::string("child of\0 [73211009]\xE4\xB8\xAD", 23)), "73211009");
}

TEST_F(TerminologyParserTest, RejectedTextsAndTheirMessages) {
  const std::pair<const char*, const char*> cases[] = {
      // A trailing ";" inside query( ... ) expects another expression.
      {"query( terminology , child of [404684003]; )", "syntax error Line:1 Col: 44 Token: )"},
      // A hyphen cannot stand in a quoted text: the "'" is a character of its own.
      {"search phrase ['heart-attack']", "syntax error Line:1 Col: 16 Token: '"},
      {"children [73211009]", "syntax error Line:1 Col: 1 Token: children"},
      {"", "syntax error Line:1 Col: 1 Token: "},
      {"child of [73211009] child of [1]", "syntax error Line:1 Col: 21 Token: child of"},
      {"-- a comment without its line break", "syntax error Line:1 Col: 1 Token: --"},
      {"child of []", kInvalidConceptID},
      {"top level concept []", kInvalidConceptID},
      {"child of [tlNoSuchHierarchy]", kUnknownTopLevelConcept},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Failure(text), expected) << text;
  const std::string assertion = Failure("has relation [] with target [123037004]");
  EXPECT_EQ(assertion.rfind("has relation [] ... needs two concept ids", 0), 0u) << assertion;
}

TEST_F(TerminologyParserTest, EachParseStartsWithAnEmptyItemState) {
  EXPECT_NE(Failure("child of [73211009] child"), "");
  EXPECT_EQ(Parse("has relation [rlFindingSite] with target [123037004]"),
            "+363698007=123037004");
  // The search string read last is kept between parses, as the reader's own.
  Parse("search phrase ['chest pain']");
  auto* reader = dynamic_cast<TTerminologyReader*>(TerminologyReader().get());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->SearchString(), "chest pain");
  Parse("terminology id = SNOMED-CT");
  EXPECT_EQ(reader->TerminologyID(), "SNOMED-CT");
  EXPECT_EQ(reader->SearchString(), "chest pain");
}

TEST_F(TerminologyParserTest, ANestedParseOnOneThreadIsRefused) {
  ParserGuard()->Enter();
  EXPECT_EQ(Failure("child of [73211009]"), kParsingRecursion);
  ParserGuard()->Leave();
  EXPECT_EQ(Parse("child of [73211009]"), "73211009");
  EXPECT_EQ(TerminologyStack(), nullptr);
}

TEST_F(TerminologyParserTest, ThreadsParsingAtOnceEachGetTheirOwnQuery) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"child of [73211009]; not child of [tlClinicalFinding]", "73211009 !404684003"},
      {"has relation [rlFindingSite] with target [123037004]; structured",
       "+363698007=123037004 minimal"},
      {"top level concept [71388002]; child of [22298006]", "22298006 top:71388002"},
  };
  std::vector<std::string> wrong(texts.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < texts.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string got = Describe(TerminologyReader()->ParseTerminologyQuery(texts[t].first));
        if (got != texts[t].second) wrong[t] = got;
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < texts.size(); ++t) EXPECT_EQ(wrong[t], "") << texts[t].first;
}

}  // namespace
}  // namespace halyard
