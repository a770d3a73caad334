// Order-form definitions: the line text read and written back, the defaults of short lines,
// the quoting of the three list levels, and definitions refused at load with their line.
#include "capture/UImageFormField.h"

#include <gtest/gtest.h>

#include "capture/CaptureFormFixtures.h"
#include "capture/UFormFieldRegex.h"
#include "core/Streams.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/TestServerProcess.h"

namespace halyard {
namespace {

// Definitions go in as text, come out through Serialise, SaveToText or a file, and are compared as
// text, so parser and writer check each other. A whole definition starts with a version line and
// has one field per line after it, while a TFieldSelection reads a single such line. One item of
// that line can hold a list of mappings, which are themselves delimited lists, so the quoting
// rules are tested alone as well as through the fields. The remaining tests cover the errors
// raised while loading and the three results of the pattern class that fields use.
TFormFieldsDefinition FormDefinitionTestLoad(const std::string& text) {
  TFormFieldsDefinition definition;
  definition.LoadFormDefinitionFromText(text);
  return definition;
}

TEST(FormFieldDefinitions, WrittenTextReadsBackToTheSameText) {
  for (const char* fixture : {CaptureFormPathologyDefinition(), CaptureFormRadiologyDefinition(),
                              CaptureFormAnyPageDefinition()}) {
    const std::string written = FormDefinitionTestLoad(fixture).SaveToText();
    // The second writing is compared with the first and not with the fixture, because a first load
    // may fill in defaults and reorder mappings. From then on the text must stay the same.
    EXPECT_EQ(FormDefinitionTestLoad(written).SaveToText(), written);
  }
  // The mapping list comes back sorted by sub-ID with all eight parts, quoted at each level.
  const TFormFieldsDefinition pathology = FormDefinitionTestLoad(CaptureFormPathologyDefinition());
  std::vector<std::string> lines;
  pathology.SaveFieldDefinition(lines);
  // The seven lines are the version line and six fields, so the last field has index 5. This must
  // be an assertion, as the fixed indexes below would otherwise read past the end.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "FFD=1");
  // True is written as -1 and false as 0. The pattern holds backslash letters and no real line
  // break, so the field stays on one line.
  EXPECT_EQ(lines[1],
            "Title,50,50,1000,200,0,-1,^PATHOLOGY REQUEST\\r\\n$,0,-1,100,100,,0,0,0,C,,,0,,,,1");
  // The mapping list is one item of the line, quoted as a whole because a pattern in it holds a
  // comma. Semicolons part the mappings and bars their parts; the sub-IDs run 1, 1.1, 2.
  EXPECT_EQ(lines[4],
            "Tests,250,580,1300,700,0,0,,1,0,-1,-1,"
            "\"|CE|60572-5^^LN^ENTRY^^EN 13606|1||L|-1|C;"
            "Chlamydia PCR, (\\w+)|ST|5678-9^Chlamydia^LN|1.1|$1|R|0|C;"
            "FBE|CE|1234-5^Blood count^LN|2|FBE^Full blood count^LN|L|0|A\","
            "0,0,0,C,,,0,,,,1");
  EXPECT_EQ(pathology.Items(5).DisplayNameAndRegion(), "FormName - [0, 0]-[1,1]");
}

TEST(FormFieldDefinitions, ShortLineTakesEveryDefault) {
  // Five items, the name and four coordinates, are the least a field can have; a line with four is
  // refused in a later test.
  const TFieldSelection field("Name,1,2,3,4");
  EXPECT_EQ(field.FieldName, "Name");
  EXPECT_EQ(field.Selection.Left + field.Selection.Top + field.Selection.Right, 6);
  EXPECT_EQ(field.Selection.Bottom, 4);
  EXPECT_FALSE(field.Enclosed);
  EXPECT_FALSE(field.FeatureRequired);
  // Without a pattern the field has no regex object at all, so callers must test the pointer. The
  // mapping list below behaves the same way.
  EXPECT_EQ(field.FeatureRegex(), nullptr);
  EXPECT_EQ(field.FieldType, ftInput);
  EXPECT_FALSE(field.FeatureExactPointMatch);
  EXPECT_EQ(field.FeatureExactPointCoord.X, -1);
  EXPECT_EQ(field.FeatureExactPointCoord.Y, -1);
  EXPECT_EQ(field.MultiLineInputStrategy, misLineBreak);
  EXPECT_EQ(field.OutputValueStrategy(), TValueCaptureStrategy::Captured);
  EXPECT_EQ(field.RegexAtomicOBXMapList(), nullptr);
  EXPECT_FALSE(field.MatchYModulus);
  EXPECT_EQ(field.PageNo, 1);
}

TEST(FormFieldDefinitions, BooleansKeysAndModulusItemsReadAsWritten) {
  struct Case {
    const char* Line;
    const char* Written;  // the line written back
  };
  // The written form is normalised: TRUE and 1 both become -1, and a short line gains all its
  // later items. In the second case the word junk reads as false, although an unknown word in
  // either of the two earlier booleans is an error.
  const Case cases[] = {
      {"A,0,0,9,9,TRUE,1", "A,0,0,9,9,-1,-1,,0,0,-1,-1,,0,0,0,C,,,0,,,,1"},
      {"A,0,0,9,9,false,0,,1,junk,5,6", "A,0,0,9,9,0,0,,1,0,5,6,,0,0,0,C,,,0,,,,1"},
      // Divisor and remainder must both be integers for the modulus test to be on.
      {"A,0,0,9,9,0,0,,0,0,-1,-1,,0,0,0,,,,0,,4,x", "A,0,0,9,9,0,0,,0,0,-1,-1,,0,0,0,C,,,0,,,,1"},
      {"A,0,0,9,9,0,0,,0,0,-1,-1,,1,2,3,R,<$1>,(\\d+),-1,-40,4,-3,2",
       "A,0,0,9,9,0,0,,0,0,-1,-1,,1,2,3,R,<$1>,(\\d+),-1,-40,4,-3,2"},
      // A literal value is no pattern: brackets need not balance.
      {"A,0,0,9,9,0,0,,0,0,-1,-1,,0,0,0,L,,((,", "A,0,0,9,9,0,0,,0,0,-1,-1,,0,0,0,L,,((,0,,,,1"},
      // Mappings: missing key gives Literal, missing or invalid Prunable gives true.
      {"A,0,0,9,9,0,0,,0,0,-1,-1,x|ST|1^X|3|v|C|maybe",
       "A,0,0,9,9,0,0,,0,0,-1,-1,x|ST|1^X|3|v|C|-1|C,0,0,0,C,,,0,,,,1"},
      {"A,0,0,9,9,0,0,,0,0,-1,-1,\"a,b|ST|1^X|3|\"\"q\"\"|M|0|A\"",
       "A,0,0,9,9,0,0,,0,0,-1,-1,\"a,b|ST|1^X|3|q|M|0|A\",0,0,0,C,,,0,,,,1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Line);
    const TFieldSelection field(test.Line);
    EXPECT_EQ(field.Serialise(), test.Written);
    // Reading the normalised line again must change nothing, so repeated saving cannot drift.
    EXPECT_EQ(TFieldSelection(field.Serialise()).Serialise(), test.Written);
  }
  // Delimiters and quotes of every level inside a mapping survive the three levels of quoting.
  TFieldSelection awkward("A,0,0,9,9");
  // The pattern holds the delimiters of all three levels and a quote. At the innermost level the
  // value becomes "say ""q""; then, |" in quotes, and each outer level that quotes its item
  // doubles the quotes again.
  const TAtomicFieldOBXMap map("a,b;c|d\"e", "ST", "1^X", "3", "say \"q\"; then, |",
                               TValueCaptureStrategy::Literal, false, TValueMatchStrategy::AnyLine);
  awkward.SetRegexAtomicTranslationMap(SerialiseAtomicFieldOBXMapList({map}));
  const TFieldSelection read(awkward.Serialise());
  // Both assertions guard the calls to front() that follow: the pointer may be null, and front()
  // on an empty list is undefined.
  ASSERT_NE(read.RegexAtomicOBXMapList(), nullptr);
  ASSERT_EQ(read.RegexAtomicOBXMapList()->size(), 1u);
  EXPECT_EQ(read.RegexAtomicOBXMapList()->front().RegexString(), "a,b;c|d\"e");
  EXPECT_EQ(read.RegexAtomicOBXMapList()->front().OBX5, "say \"q\"; then, |");
  EXPECT_EQ(read.Serialise(), awkward.Serialise());
}

TEST(FormFieldDefinitions, DelimitedListsQuoteOnlyWhatNeedsIt) {
  struct Case {
    std::vector<std::string> Items;
    const char* Text;
  };
  // An empty list and a list of one empty string must differ in the text, so the lone empty item
  // is written as a pair of quotes. Two empty items need none, since the comma already shows them.
  // Spaces are kept and do not cause quoting.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{" a ", "b"}, " a ,b"},
      {{"a,b", "say \"hi\""}, "\"a,b\",\"say \"\"hi\"\"\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    EXPECT_EQ(WriteFormDelimitedText(test.Items, ','), test.Text);
    EXPECT_EQ(ReadFormDelimitedText(test.Text, ','), test.Items);
  }
  ExpectRaises<EQDException>([] { ReadFormDelimitedText("\"open,b", ','); },
                             "Quote not closed in \"\"open,b\"");
  // Text after a closing quote is an error and is not joined to the item, so a misplaced quote
  // cannot silently change a value.
  ExpectRaises<EQDException>([] { ReadFormDelimitedText("\"a\"b,c", ','); },
                             "Text after a closing quote in \"\"a\"b,c\"");
}

TEST(FormFieldDefinitions, BadDefinitionsAreRefusedNamingTheLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"", "Invalid Form field defintion"},
      {"FFD=2\r\n", "Unknown field definition version \"2\""},
      {"FFD\r\nA,0,0,1,1\r\n", "Form field definition version not found"},
      {"FFD=1\r\n\r\nA,0,0,1\r\n",
       "Form field definition line 3: Field selection serialisation invalid"},
      {"FFD=1\r\nA,0,x,1,1\r\n", "Form field definition line 2: 'x' is not a valid integer value"},
      {"FFD=1\r\nA,0,0,1,1,yes\r\n",
       "Form field definition line 2: Selection Enclosed parameter incorrect"},
      {"FFD=1\r\nA,0,0,1,1,0,maybe\r\n",
       "Form field definition line 2: Feature Required Point parameter incorrect"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,,0,0,0,Q\r\n",
       "Form field definition line 2: Invalid OBX5Strategy key"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,x|ST|1|2|v|Z\r\n",
       "Form field definition line 2: Invalid OBX5Strategy key"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,x|ST|1|2|v|L|0|B\r\n",
       "Form field definition line 2: Invalid ValueMatchStrategy key"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,x|ST|1|2\r\n",
       "Form field definition line 2: List index out of bounds (4)"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,x|ST|1|a|v;y|ST|1|2|v\r\n",
       "Form field definition line 2: 'a' is not a valid integer value"},
      {"FFD=1\r\nA,0,0,1,1,0,0,,0,0,-1,-1,x|ST|1|2.b|v\r\n",
       "Form field definition line 2: 'b' is not a valid integer value"},
      {"FFD=1\r\nA,0,0,1,1,0,0,(abc\r\n",
       "Form field definition line 2: Invalid regular expression \"(abc\" at offset 4: missing "
       "closing parenthesis"},
      {"FFD=1\r\n\"A,0,0,1,1\r\n",
       "Form field definition line 2: Quote not closed in "
       "\"\"A,0,0,1,1\""},
      {"FFD=1\r\nA,0,0,1,1\r\nB,0,0,1,1\r\nA,5,5,9,9\r\n",
       "Form field definition line 4: Duplicate field name \"A\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    ExpectRaises<EQDException>([&] { FormDefinitionTestLoad(test.Text); }, test.Message);
  }
  // Letter case counts in field names; the fields before a bad line stay loaded.
  TFormFieldsDefinition definition;
  // The byte order mark is a literal of its own because a hex escape takes every hex digit that
  // follows, so the F of FFD would become part of it. This text also shows that bare line feeds
  // are accepted.
  definition.LoadFormDefinitionFromText(
      "\xEF\xBB\xBF"
      "FFD=1\nA,0,0,1,1\na,0,0,1,1\n");
  EXPECT_EQ(definition.Count(), 2);
  // The failed load has already dropped A and a from the load before, and it keeps B, which was
  // read before the bad third line. A caller that catches the error therefore holds a partial
  // definition.
  EXPECT_THROW(definition.LoadFormDefinitionFromText("FFD=1\r\nB,0,0,1,1\r\nC,0\r\n"),
               EQDException);
  ASSERT_EQ(definition.Count(), 1);
  EXPECT_EQ(definition.Items(0).FieldName, "B");
  ExpectRaises<EArgumentException>([&] { definition.Items(1); }, "Argument out of range");
}

TEST(FormFieldDefinitions, PatternsTellTheMatchLimitFromNoMatch) {
  // Thirty letters can be divided among the nested repeats in 2^29 ways, and the final c makes
  // each of them fail, so the matcher gives up at its limit before it can answer no.
  const std::string runaway = std::string(30, 'a') + "c";
  const TFormFieldRegex nested("(a+)+$", true);
  std::string result;
  EXPECT_EQ(nested.IsMatch(runaway), TFormRegexResult::LimitReached);
  EXPECT_EQ(nested.ReplaceAll(runaway, "x", result), TFormRegexResult::LimitReached);
  // The same object still matches after hitting the limit, so the limit applies to a call and not
  // to the pattern.
  EXPECT_EQ(nested.IsMatch("caa"), TFormRegexResult::Match);

  const TFormFieldRegex notEmpty("a*", true);
  const TFormFieldRegex emptyAllowed("a*", false);
  // In a text without an a this pattern can match only the empty string, so the constructor's
  // second argument alone decides the result.
  EXPECT_EQ(notEmpty.IsMatch("bbb"), TFormRegexResult::NoMatch);
  EXPECT_EQ(emptyAllowed.IsMatch("bbb"), TFormRegexResult::Match);

  // Groups by number; an unknown one gives nothing; UTF-8 texts match by character.
  const TFormFieldRegex groups("(\\w)(\\d)", true);
  // The two pairs are swapped one by one, a1 to 1a and b2 to 2b, and the space between them is
  // copied unchanged.
  ASSERT_EQ(groups.ReplaceAll("a1 b2", "$2$1$9", result), TFormRegexResult::Match);
  EXPECT_EQ(result, "1a 2b");
  const TFormFieldRegex oneCharacter("^.$", true);
  // The text is one character of two bytes; matched by bytes, the single dot between the anchors
  // would fail.
  EXPECT_EQ(oneCharacter.IsMatch("\xC3\xA9"), TFormRegexResult::Match);
  ExpectRaisesPrefix<EQDException>([&] { groups.ReplaceAll("a1", "${1", result); },
                                   "Invalid replacement \"${1\" for \"(\\w)(\\d)\": ");
}

TEST(FormFieldDefinitions, FileHoldsAByteOrderMarkAndCRLFLines) {
  const ScopedFolder folder("ffd");
  const std::string fileName = folder.File("form.ffd");
  const TFormFieldsDefinition written = FormDefinitionTestLoad(CaptureFormRadiologyDefinition());
  written.SaveToFile(fileName);
  const std::string bytes = ReadTestFile(fileName);
  // The mark belongs to the file only: SaveToText returns the text without it, and loading the
  // file drops it again.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + written.SaveToText());
  TFormFieldsDefinition read;
  read.LoadFormDefinition(fileName);
  EXPECT_EQ(read.SaveToText(), written.SaveToText());
  // A value holding a line break could not be read back: it is not written.
  read.Items(0).OutputValueReplacementString = "a\r\nb";
  // The value was assigned through Items, which gives access to the stored field itself, so the
  // change reaches the writer.
  ExpectRaises<EQDException>([&] { read.SaveToText(); },
                             "Field \"Title\" holds a line break and cannot be written");
}

}  // namespace
}  // namespace halyard
