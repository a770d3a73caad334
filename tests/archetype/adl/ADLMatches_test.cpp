// The ADL occurrences and match constraints: their ADL text, HL7 text, XML content and Accepts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XML/XMLLiteNode.h"
#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLcADL.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {
namespace {

// Builds occurrences and matches directly, without a parser, and compares what each one writes and
// accepts with tables of expected results. Two helpers collect the ADL text in a string buffer,
// one for occurrences and one for matches; the HL7 text comes from the match itself and the XML
// content from a scratch node. The later tests cover refused input, and the matches that hold a
// path or a nested body instead of a simple value. No test shares state with another.
std::string OccurrencesADL(const TOccurrences& occurrences, TcADLListTypes listTypes = 0) {
  TStringBuffer sb(64, 64);
  occurrences.asADL("occurrences", listTypes, sb);
  return sb.Data();
}

// The match is written at indent level 1. That shows only where a body spreads over several lines,
// because a leaf match stays on the line it continues.
std::string MatchADL(const TMatch& match, TcADLListTypes listTypes = 0) {
  TStringBuffer sb(64, 64);
  match.asADL(sb, 1, listTypes);
  return sb.Data();
}

std::unique_ptr<std::vector<std::int32_t>> Integers(std::vector<std::int32_t> values) {
  return std::make_unique<std::vector<std::int32_t>>(std::move(values));
}

TEST(ADLOccurrencesTest, TextsBoundsAndAccepts) {
  struct Case {
    std::unique_ptr<TOccurrences> occurrences;
    std::string text;
    std::int32_t low, high;
    std::int32_t accepted, refused;
  };
  // Only the fully open range shortens to "*"; with a lower bound of 1 the text stays "1..*". A
  // list accepts by membership, not by its bounds, so {1, 3, 5} takes 3 and refuses 2.
  Case cases[] = {
      {std::make_unique<TRangeOccurrences>(nullptr, 0, 1), " occurrences matches {0..1}", 0, 1, 1, 2},
      {std::make_unique<TRangeOccurrences>(nullptr, 0, kADLUnbounded), " occurrences matches {*}",
       0, kADLUnbounded, 1000, -1},
      {std::make_unique<TRangeOccurrences>(nullptr, 1, kADLUnbounded),
       " occurrences matches {1..*}", 1, kADLUnbounded, 1, 0},
      // The default writes nothing at all, not even its label.
      {std::make_unique<TOccurrences>(nullptr, 1), "", 1, 1, 1, 2},
      {std::make_unique<TOccurrences>(nullptr, 3), " occurrences matches {3}", 3, 3, 3, 1},
      {std::make_unique<TListOccurences>(nullptr, Integers({1, 3, 5})),
       " occurrences matches {1, 3, 5}", 0, 5, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OccurrencesADL(*c.occurrences), c.text);
    EXPECT_EQ(c.occurrences->RangeLow(), c.low);
    EXPECT_EQ(c.occurrences->RangeHigh(), c.high);
    EXPECT_TRUE(c.occurrences->Accepts(c.accepted));
    EXPECT_FALSE(c.occurrences->Accepts(c.refused));
  }
  // The list type flags combine with a bitwise or, and each one adds its word after a semicolon
  // inside the braces.
  TRangeOccurrences ordered(nullptr, 0, 4);
  EXPECT_EQ(OccurrencesADL(ordered, ltOrdered | ltUnique),
            " occurrences matches {0..4; ordered; unique}");
}

TEST(ADLMatchesTest, LeafTextsAndHL7Texts) {
  std::vector<TOrdinalChoiceEntry> choices = {{"local=at0003", 2}, {"local=at0004", 5}};
  // The namespace is written once, before the first code, so two codes under "ac" give
  // "[ac::ac0001, ac0002]".
  auto references = std::make_unique<TReferenceList>(nullptr);
  references->SetNameSpace("ac");
  references->Add("ac0001");
  references->Add("ac0002");
  auto path = std::make_unique<TcADLNodeReference>(nullptr);
  path->AddItem("items", "at0001");
  struct Case {
    std::unique_ptr<TMatch> match;
    TcADLMatchType type;
    std::string text;
    std::string hl7;
  };
  Case cases[] = {
      {std::make_unique<TIntegerRange>(nullptr, 5, 5), mtIntegerRange, "5", "5..5"},
      {std::make_unique<TIntegerRange>(nullptr, 1, 10), mtIntegerRange, "|1..10|", "1..10"},
      {std::make_unique<TIntegerMatchList>(nullptr, Integers({2, 4})), mtIntegerList, "2, 4",
       "2, 4"},
      {std::make_unique<TExtendedRange>(nullptr, 0.5, 2.25), mtExtendedrange, "|0.5..2.25|",
       "0.5..2.25"},
      {std::make_unique<TExtendedList>(nullptr, std::vector<double>{0.5, 1}), mtExtendedList,
       "0.5, 1.0", "0.5, 1"},
      {std::make_unique<TBooleanMatch>(nullptr, "TRUE, FALSE"), mtBoolean, "TRUE, FALSE", "N"},
      {std::make_unique<TBooleanMatch>(nullptr, "TRUE"), mtBoolean, "TRUE", "Y"},
      {std::make_unique<TCharacter>(nullptr, "abc"), mtCharacter, "'abc'", "abc"},
      {std::make_unique<TCharacter>(nullptr, "a'b\\"), mtCharacter, "'a\\'b\\\\'", "a'b\\"},
      {std::make_unique<TDuration>(nullptr, "PT1H"), mtDuration, "PT1H", "PT1H"},
      {std::make_unique<TDateMatch>(nullptr, "YYYYMMDD"), mtDate, "yyyy-mm-dd", "YYYYMMDD"},
      {std::make_unique<TDateTimeMatch>(nullptr, "YYYY"), mtDateTime, "yyyy-?\?-?? ??:??:??",
       "YYYY"},
      {std::make_unique<TDateTimeMatch>(nullptr, "x"), mtDateTime, "TDateTimeMatch", "x"},
      {std::make_unique<TNumericalComparison>(nullptr, compLT, 10), mtNumericalComparator,
       "|< 10|", "< 10"},
      {std::make_unique<TNumericalComparison>(nullptr, compNOTEQUAL, 0.5),
       mtNumericalComparator, "|<> 0.5|", "<> 0.5"},
      // A value in its delimiters is written as it is; the HL7 text loses the slashes.
      {std::make_unique<TRegexMatch>(nullptr, "/a.*/", mtRegex), mtRegex, "/a.*/", "a.*"},
      {std::make_unique<TRegexMatch>(nullptr, "^a/b^", mtRegex), mtRegex, "^a/b^", "^a/b^"},
      {std::make_unique<TRegexMatch>(nullptr, "x", mtAllowArchetype), mtAllowArchetype, "/x/",
       "x"},
      {std::make_unique<TStringListMatch>(nullptr, std::vector<std::string>{"say \"hi\"", "b"}),
       mtStringlist, "\"say \\\"hi\\\"\", \"b\"", "say \"hi\", b"},
      {std::make_unique<TOrdinalChoice>(nullptr, choices), mtOrdinalChoice,
       "2|[local::at0003], 5|[local::at0004]", "2|local::at0003, 5|local::at0004"},
      {std::make_unique<TReferenceSectionMatch>(nullptr, std::move(references)),
       mtReferenceSection, "[ac::ac0001, ac0002]", "[ac::ac0001, ac0002]"},
      {std::make_unique<TArchetypeMatch>(nullptr, std::move(path)), mtArchetype,
       "items[at0001]/", "items[at0001]/"},
      {std::make_unique<TAllowArchetypeMatch>(nullptr, "openEHR.*"), mtAllowArchetype,
       "openEHR.*", "openEHR.*"},
      {std::make_unique<TMatch>(nullptr, "v"), mtAny, "\"v\"", "v"},
      {std::make_unique<TMatch>(nullptr, "*"), mtAny, "*", "*"},
      {std::make_unique<TMatch>(nullptr, ""), mtAny, "TMatch Not Complete", ""},
  };
  for (const Case& c : cases) {
    // Names the failing row by its ADL text, since the checks below are the same for each row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.match->MatchType(), c.type);
    EXPECT_EQ(c.match->asString(), c.text);
    EXPECT_EQ(c.match->asHL7Match(), c.hl7);
    // For a leaf, asADL is asString wrapped in " matches {...}" and a line end, so one expected
    // text serves both checks.
    EXPECT_EQ(MatchADL(*c.match), " matches {" + c.text + "}\r\n");
    EXPECT_TRUE(c.match->isLeaf());
  }
  // The list type goes inside the braces but after the closing bar, as it qualifies the constraint
  // and is not part of the range.
  EXPECT_EQ(MatchADL(TIntegerRange(nullptr, 0, 3), ltOrdered), " matches {|0..3|; ordered}\r\n");
  EXPECT_EQ(MatchADL(TIntegerRange(nullptr, 2, kADLUnbounded)), " matches {|2..*|}\r\n");
}

TEST(ADLMatchesTest, AcceptsByKind) {
  TNumericalComparison lessThanTen(nullptr, compLT, 10);
  // The value arrives as text and is compared as a number. Text that is no number, such as "abc",
  // is refused without an exception.
  EXPECT_TRUE(lessThanTen.Accepts("9.5"));
  EXPECT_FALSE(lessThanTen.Accepts("10"));
  EXPECT_FALSE(lessThanTen.Accepts("abc"));
  struct Comparison {
    TcADLComparator comparator;
    const char* value;
    bool accepted;
  };
  // The limit itself is the value that tells the comparators apart: 10 passes "at least 10" and
  // fails "more than 10". "10.0" equals 10 because numbers are compared, not strings.
  for (const Comparison& c : {Comparison{compGE, "10", true}, Comparison{compGT, "10", false},
                              Comparison{compLE, "10", true}, Comparison{compNOTEQUAL, "10", false},
                              Comparison{compEQUALS, "10.0", true}}) {
    EXPECT_EQ(TNumericalComparison(nullptr, c.comparator, 10).Accepts(c.value), c.accepted)
        << ComparatorText(c.comparator);
  }
  // The constraint lists the values it allows, and the case of the input does not matter. With
  // "TRUE" alone, "false" is refused.
  TBooleanMatch both(nullptr, "TRUE, FALSE");
  EXPECT_TRUE(both.Accepts("true"));
  EXPECT_TRUE(both.Accepts("False"));
  EXPECT_FALSE(both.Accepts("maybe"));
  EXPECT_FALSE(TBooleanMatch(nullptr, "TRUE").Accepts("false"));
  TCharacter characters(nullptr, "abc");
  EXPECT_TRUE(characters.Accepts("b"));
  EXPECT_FALSE(characters.Accepts("d"));
  EXPECT_TRUE(TIntegerRange(nullptr, 1, 2).Accepts("anything"));
  // A comparator outside the enumeration is refused wherever it is used.
  TNumericalComparison broken(nullptr, static_cast<TcADLComparator>(9), 1);
  // The inner handler checks the message and then rethrows, because EXPECT_THROW checks only the
  // type and has to see the exception leave the block.
  EXPECT_THROW(
      {
        try {
          broken.Accepts("1");
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Unknown Comparator");
          throw;
        }
      },
      Exception);
  // Writing has to interpret the comparator too, so it throws just as Accepts does.
  EXPECT_THROW(broken.asHL7Match(), Exception);
}

TEST(ADLMatchesTest, XMLContent) {
  struct Case {
    std::unique_ptr<TMatch> match;
    std::string xml;
  };
  // A comparison is written as a closed range whose excluded limit moves by one: below 10 becomes
  // 0 to 9, and above 2.5 becomes 3.5 to 2147483647, the largest signed 32-bit integer. A regex
  // goes in as the node's own text without its slashes, and a boolean match adds nothing.
  Case cases[] = {
      {std::make_unique<TNumericalComparison>(nullptr, compLT, 10),
       "<rangeLowExt>0</rangeLowExt><rangeHighExt>9</rangeHighExt>"},
      {std::make_unique<TNumericalComparison>(nullptr, compGT, 2.5),
       "<rangeLowExt>3.5</rangeLowExt><rangeHighExt>2147483647</rangeHighExt>"},
      {std::make_unique<TNumericalComparison>(nullptr, compEQUALS, 7.9),
       "<rangeLowExt>7</rangeLowExt><rangeHighExt>7</rangeHighExt>"},
      {std::make_unique<TIntegerRange>(nullptr, 1, 4),
       "<rangeLowInt>1</rangeLowInt><rangeHighInt>4</rangeHighInt>"},
      {std::make_unique<TStringListMatch>(nullptr, std::vector<std::string>{"a"}),
       "<item value=\"a\" />"},
      {std::make_unique<TOrdinalChoice>(nullptr,
                                        std::vector<TOrdinalChoiceEntry>{{"local=at0003", 2}}),
       "<item code=\"at0003\" namespace=\"local\" ordinalChoice=\"2\" />"},
      {std::make_unique<TDuration>(nullptr, "P1D"), "<matchData>P1D</matchData>"},
      {std::make_unique<TRegexMatch>(nullptr, "/x/", mtRegex), "x"},
      {std::make_unique<TBooleanMatch>(nullptr, "TRUE"), ""},
  };
  for (const Case& c : cases) {
    // Each match gets a new root, since WriteToXML adds to the node it is given. innerHTML leaves
    // out the root's own tag, so the name "t" never shows.
    TXMLNode root("t");
    c.match->WriteToXML(root);
    EXPECT_EQ(root.innerHTML(), c.xml) << c.match->asString();
  }
}

TEST(ADLMatchesTest, UseNodeAndBodies) {
  // A null path is refused in the constructor, so a use-node match always has a path to write.
  EXPECT_THROW(
      {
        try {
          TUseNodeMatch match(nullptr, nullptr);
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Passed in TcADLNodeReference is nil");
          throw;
        }
      },
      EAssertionFailed);
  auto path = std::make_unique<TcADLNodeReference>(nullptr);
  path->AddItem("a", "x");
  path->AddItem("b", "y");
  TUseNodeMatch useNode(nullptr, std::move(path));
  // Each item is written as its attribute, its id in brackets and a slash, so the path ends in a
  // slash too.
  EXPECT_EQ(useNode.Path(), "a[x]/b[y]/");
  // Unlike the leaf matches, a use-node match writes its path bare, with no "matches" and no
  // braces.
  EXPECT_EQ(MatchADL(useNode), "a[x]/b[y]/\r\n");

  auto body = std::make_unique<TdADL>(nullptr);
  body->Add(TdADLLeaf::CreateStringNode(nullptr, "units", "", "kg", adlString));
  TQuantityMatch quantity(nullptr, std::move(body));
  EXPECT_EQ(quantity.MatchType(), mtQuantity);
  // asString starts at the left margin, whereas asADL at level 1 below indents by two spaces a
  // level: the closing brace by 2, the type name by 4 and the units by 6.
  EXPECT_EQ(quantity.asString(), "C_QUANTITY <\r\nunits = <\"kg\">\r\n>\r\n");
  EXPECT_EQ(MatchADL(quantity),
            " matches {\r\n    C_QUANTITY\r\n    <\r\n      units = <\"kg\">\r\n    >\r\n  }\r\n");
  TObjectmatch object(nullptr, "");
  EXPECT_FALSE(object.isLeaf());
  // An object match without children writes nothing at all, not even a pair of braces.
  EXPECT_EQ(MatchADL(object), "");
}

}  // namespace
}  // namespace halyard::adl
