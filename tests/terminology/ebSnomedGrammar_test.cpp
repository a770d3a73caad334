/*
 * Tests the SNOMED expression parser and the model it builds: which texts are accepted, how an
 * expression is printed back, and how utterances are named, validated, compared and refined. Text
 * goes in through ParseSnomedExpression, or through a parser object where its error, tokens or
 * highlighting matter, and comes out as an utterance of concepts and attributes. The fixture
 * registers the parser before each test and empties the concept cache after it.
 */
#include "terminology/ebSnomedGrammar.h"

#include <gtest/gtest.h>

#include <string>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "parsers/SSLex.h"
#include "support/TestHelpers.h"
#include "terminology/SnomedCTParser.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSnomedCTParser.h"
#include "util/UtilExceptions.h"

namespace halyard {

class SnomedGrammarTest : public TTerminologyServerTest {
 protected:
  void SetUp() override {
    TTerminologyServerTest::SetUp();
    RegisterSnomedCTParser();
  }
  // The cache is released before the base fixture ends, so that no concept fetched in one test
  // answers in the next.
  void TearDown() override {
    ReleaseSMCache();
    TTerminologyServerTest::TearDown();
  }
  static TRef<IebSnomedUtterance> Parsed(const std::string& text) {
    TRef<IebSnomedUtterance> parsed = ParseSnomedExpression(text, "");
    // ASSERT cannot be used in a function that returns a value; the text in the message tells
    // which expression failed.
    EXPECT_TRUE(parsed) << text;
    return parsed;
  }
};

TEST_F(SnomedGrammarTest, AcceptedAndRejectedTexts) {
  // The printed text is normalised, not echoed: concepts, attributes and groups are sorted as
  // text, which is why 10000000 comes before 9000000, terms are dropped, and parentheses around a
  // value without attributes go away. Ungrouped attributes have to precede the first group.
  // Identifiers need at least six digits and no leading zero.
  struct Case {
    const char* text;
    const char* printed;  // nullptr: not an expression
  } cases[] = {
      {"22298006", "22298006"},
      {" 22298006\r\n", "22298006"},
      {"22298006| Test heart muscle infarction |", "22298006"},
      {"12345", nullptr},
      {"012345", nullptr},
      {"123456", "123456"},
      {"90013008:363698007=90003000,116676008=90004006{363698007=90003000}",
       "90013008:116676008=90004006,363698007=90003000{363698007=90003000}"},
      {"90013008:{363698007=90003000}116676008=90004006", nullptr},
      {"90013008:{363698007=90003000}{116676008=90004006}",
       "90013008:{116676008=90004006}{363698007=90003000}"},
      {"90006008+22298006", "22298006+90006008"},
      {"9000000+10000000", "10000000+9000000"},
      {"404684003:246075003=(90018004:363698007=90001003)",
       "404684003:246075003=(90018004:363698007=90001003)"},
      {"404684003:246075003=(90018004)", "404684003:246075003=90018004"},
      {"", nullptr},
      {"22298006:", nullptr},
      {"22298006|unclosed", nullptr},
      {"22298006||", nullptr},
      {"22298006=90001003", nullptr},
      {"abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IebSnomedUtterance> parsed = ParseSnomedExpression(c.text, "");
    if (!c.printed) {
      EXPECT_FALSE(parsed);
      continue;
    }
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->asSnomedGrammar(false), c.printed);
  }
}

TEST_F(SnomedGrammarTest, ParserKeepsTermsAndNamesTokens) {
  TRef<ISnomedCTParser> parser = CreateSnomedCTParser();
  ASSERT_TRUE(parser->Parse("22298006| Test heart muscle infarction |"));
  TRef<IebSnomedUtterance> result = parser->GetSnomedYacc()->FParseResult;
  ASSERT_TRUE(result);
  // The term is kept exactly as typed between the bars, blanks included.
  EXPECT_EQ(result->GetConcept(0)->GetName(), " Test heart muscle infarction ");
  EXPECT_EQ(result->Count(), 1);
  EXPECT_FALSE(result->isComplex());

  EXPECT_FALSE(parser->Parse("22298006 $"));
  EXPECT_FALSE(parser->LastError().empty());
  // A failed parse must also clear the result of the one before, or a caller would take the old
  // expression for the new one.
  EXPECT_FALSE(parser->GetSnomedYacc()->FParseResult);

  SSLex* lexer = parser->GetLexer();
  ASSERT_TRUE(lexer);
  EXPECT_EQ(lexer->TokenToString(70), "Token Not Found");
  EXPECT_EQ(lexer->TokenToString(58), "conceptid");
  EXPECT_EQ(lexer->TokenToString(62), "term");
  EXPECT_EQ(lexer->TokenToString(-1), "eof");
  EXPECT_EQ(lexer->TokenToString(-2), "%error");
  EXPECT_EQ(parser->SelectTextAttribute(62), hlString);
  EXPECT_EQ(parser->SelectTextAttribute(61), hlBold);
  EXPECT_EQ(parser->SelectTextAttribute(58), hlNumber);
  EXPECT_EQ(parser->SelectTextAttribute(1), hlNormal);

  // A parse result takes the display name given.
  EXPECT_EQ(ParseSnomedExpression("22298006", "Shown")->GetName(), "Shown");
}

TEST_F(SnomedGrammarTest, NestingIsBounded) {
  // Each level wraps the text once more: depth 1 gives "123456:1234567=(123456)". The limit itself
  // still parses and one level more is refused.
  const auto nested = [](int depth) {
    std::string text = "123456";
    for (int level = 0; level < depth; ++level) text = "123456:1234567=(" + text + ")";
    return text;
  };
  EXPECT_TRUE(ParseSnomedExpression(nested(kMaxSnomedExpressionDepth), ""));
  TRef<ISnomedCTParser> parser = CreateSnomedCTParser();
  EXPECT_FALSE(parser->Parse(nested(kMaxSnomedExpressionDepth + 1)));
  EXPECT_EQ(parser->LastError(), "Expression nested deeper than 200 parentheses");
  // Parentheses inside a term do not count.
  EXPECT_TRUE(ParseSnomedExpression("123456|" + std::string(300, '(') + "|", ""));
}

// ---- The model

TEST_F(SnomedGrammarTest, NamesAndVerbosePrinting) {
  TRef<IebSnomedUtterance> infarction = Parsed("22298006");
  // The parsed text is a bare code, so the name is looked up rather than taken from the text.
  EXPECT_EQ(infarction->GetName(), "Test heart muscle infarction");
  EXPECT_EQ(infarction->Getcode(), "22298006");
  EXPECT_EQ(infarction->GetCodeSystem(), "SNOMED-CT");
  EXPECT_EQ(infarction->PreferredName(), "Test heart muscle infarction");
  EXPECT_EQ(infarction->TopLevelConceptId(), "404684003");
  EXPECT_EQ(Parsed("90006008")->Synonyms().Count(), 1);
  EXPECT_EQ(Parsed("90006008:363698007=90001003")->asSnomedGrammar(true),
            "90006008|Test acute heart attack|:363698007|Finding site|=90001003|Test heart "
            "structure|");
  // A new coded value starts with another system name than an utterance reports; impliesCodedValue
  // accepts "SCT" all the same.
  EXPECT_EQ(MakeRef<TebCodedValue>()->GetCodeSystem(), "SCT");
}

TEST_F(SnomedGrammarTest, FailuresOfEmptyAndBadUtterances) {
  ExpectRaisesPrefix<EAssertionFailed>([] { TebSnomedUtterance::CreateFromCode("12a4", ""); },
                                       "Can only create from a simple code");
  TRef<TebSnomedUtterance> empty = MakeRef<TebSnomedUtterance>();
  ExpectRaisesPrefix<EAssertionFailed>([&] { empty->CanonicalForm(false); },
                                       "Concept count is zero");
  ExpectRaisesPrefix<EAssertionFailed>([&] { empty->TopLevelConceptId(); }, "No Concepts");
  ExpectRaisesPrefix<EAssertionFailed>([&] { empty->Validate(); }, "No Parent Concepts");
  // Of the calls tried here on an utterance without concepts, this one answers instead of raising.
  EXPECT_EQ(empty->PreferredName(), "");
}

TEST_F(SnomedGrammarTest, Validation) {
  EXPECT_FALSE(Parsed("99999997")->Validate());
  EXPECT_FALSE(Parsed("90006008:363698007=99999997")->Validate());
  EXPECT_TRUE(Parsed("90006008:363698007=90001003")->Validate());
  EXPECT_TRUE(Parsed("90006008:{363698007=90001003}")->Validate());
  // Laterality refines body structures, not findings.
  EXPECT_FALSE(Parsed("90006008:272741003=90001003")->Validate());
  // One allowed attribute does not carry the group: the finding site is fine, yet the laterality
  // beside it fails the whole expression.
  EXPECT_FALSE(Parsed("90006008:{363698007=90001003,272741003=90001003}")->Validate());
}

TEST_F(SnomedGrammarTest, Subsumption) {
  TRef<IebSnomedUtterance> attack = Parsed("90006008");
  TRef<IebSnomedUtterance> infarction = Parsed("22298006");
  // Implying runs upwards and includes equality: 90006008 implies itself and its ancestor
  // 22298006, while the ancestor does not imply it.
  EXPECT_TRUE(attack->impliesConceptID("90006008"));
  EXPECT_TRUE(attack->impliesConceptID("22298006"));
  EXPECT_FALSE(infarction->impliesConceptID("90006008"));
  EXPECT_TRUE(attack->implies(infarction));
  EXPECT_FALSE(infarction->implies(attack));
  EXPECT_TRUE(attack->implies(Parsed("90006008")));
  EXPECT_FALSE(attack->implies(nullptr));
  EXPECT_TRUE(attack->impliesCodedValue(MakeRef<TebCodedValue>("404684003", "", "SCT")));
  // The same code in another coding system does not count.
  EXPECT_FALSE(attack->impliesCodedValue(MakeRef<TebCodedValue>("90006008", "", "LN")));
  EXPECT_TRUE(attack->impliesCodedValue(attack));

  // A refined expression against a concept it does not descend from: by canonical forms.
  Server->SetReplyFor("SNOMED_CANONICAL_FORM",
                      std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" +
                          TFakeTerminologyServer::Row(
                              {"Finding site(363698007)", "Body Structure(123037004)", "0"}));
  TRef<IebSnomedUtterance> refined = Parsed("404684003:363698007=90001003");
  // The bare concept does not imply 90005007. With the finding site it does, since the canonical
  // form set above asks for a finding site of 123037004, and 90001003 lies below that.
  EXPECT_TRUE(refined->impliesConceptID("90005007"));
  EXPECT_FALSE(Parsed("404684003")->impliesConceptID("90005007"));
  EXPECT_THROW(refined->impliesConceptID("99999997"), EHL7FailedMethod);
}

TEST_F(SnomedGrammarTest, HasRelationship) {
  TRef<IebSnomedUtterance> refined = Parsed("90006008:363698007=90001003");
  EXPECT_TRUE(refined->HasRelationship("90006008", kIsARelationship));
  // For "is a" the expression's own concept counts and its ancestor does not, unlike in
  // impliesConceptID. An attribute's value, however, also matches through its ancestors, so
  // 123037004 is found by way of 90001003.
  EXPECT_FALSE(refined->HasRelationship("22298006", kIsARelationship));
  EXPECT_TRUE(refined->HasRelationship("123037004", "363698007"));
  EXPECT_TRUE(refined->HasRelationship("90001003", "363698007"));
  EXPECT_FALSE(refined->HasRelationship("90002005", "363698007"));
  EXPECT_FALSE(refined->HasRelationship("90001003", "116676008"));
  EXPECT_FALSE(refined->HasRelationship("1234", "363698007"));
}

TEST_F(SnomedGrammarTest, AddAttributeKeepsTheMoreSpecificValue) {
  const auto site = [](const char* code) {
    return TebSnomedAttribute::CreateValued("Finding site",
                                            TebSnomedUtterance::CreateFromCode(code, ""), true);
  };
  EXPECT_EQ(site("90001003")->GetName()->Getcode(), "363698007");
  EXPECT_EQ(TebSnomedAttribute::CreateValued("363698007", nullptr, false)->GetName()->GetName(),
            "Finding site");
  EXPECT_EQ(TebSnomedAttribute::CreateValued("No such", nullptr, false)->GetName()->Getcode(),
            "-1");
  TRef<TebSnomedAttributeList> list = MakeRef<TebSnomedAttributeList>();
  // With true the list compares values of the same attribute: 90001003 lies below 123037004 and
  // takes its place, and the wider value added again changes nothing. 90002005 is neither above
  // nor below it and gets an entry of its own. With false even a repeated value is appended.
  list->AddAttribute(site("123037004"), true);
  list->AddAttribute(site("90001003"), true);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetAttribute(0)->GetValue()->Getcode(), "90001003");
  list->AddAttribute(site("123037004"), true);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetAttribute(0)->GetValue()->Getcode(), "90001003");
  list->AddAttribute(site("90002005"), true);
  EXPECT_EQ(list->GetCount(), 2);
  list->AddAttribute(site("90001003"), false);
  EXPECT_EQ(list->GetCount(), 3);

  // The text names no attribute, so both come from the definition of the concept itself.
  TRef<IebSnomedAttributeList> defining = Parsed("90013008")->Defining_attributes();
  ASSERT_EQ(defining->GetCount(), 2);
  EXPECT_EQ(defining->GetAttribute(0)->GetName()->Getcode(), "363698007");
  EXPECT_EQ(defining->GetAttribute(0)->GetValue()->Getcode(), "90003000");
}

}  // namespace halyard
