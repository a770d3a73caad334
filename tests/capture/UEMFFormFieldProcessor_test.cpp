// Reading order forms from metafile pages: each field's pieces joined into lines and turned into
// output values and atomic observations, and the classifier's choice among definitions.
#include "capture/UEMFFormFieldProcessor.h"

#include <gtest/gtest.h>

#include "capture/CaptureFormFixtures.h"
#include "capture/EMFPageText.h"
#include "support/EMFPageWriter.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::unique_ptr<TFormFieldsDefinition> FormProcessorTestDefinition(const std::string& text) {
  auto definition = std::make_unique<TFormFieldsDefinition>();
  definition->LoadFormDefinitionFromText(text);
  return definition;
}

// Each value's text followed by "|".
std::string FormProcessorTestValues(const TImageTextList& values) {
  std::string text;
  for (const TImageText& value : values) text += value.Text() + "|";
  return text;
}

// Each observation as "sub-ID=value|".
std::string FormProcessorTestItems(const TOBXItemList& items) {
  std::string text;
  for (const TOBXItem& item : items.Items()) text += item.OBX4 + "=" + item.OBX5 + "|";
  return text;
}

// Arial -40 selected, then `texts` as whole records at their bounds.
std::string FormProcessorTestPage(
    const std::vector<std::pair<TEMFTestRect, std::u16string>>& texts) {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  for (const auto& [bounds, text] : texts)
    page.ExtTextOutW(bounds, bounds.Left, bounds.Bottom - 10, text);
  return page.Finish();
}

// Eight characters from x = 0 to 160 whose top-left corner lies left of x = 50.
std::string FormProcessorTestStraddlingPage() {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({0, 100, 160, 140}, 0, 130, u"ABCDEFGH", 0, std::vector<std::int32_t>(8, 20));
  return page.Finish();
}

TEST(FormFieldProcessor, GapsOfASpaceWidthBecomeSpaces) {
  struct Case {
    int SecondLeft;
    TMultilineInputStratagy Mode;
    const char* Joined;
  };
  const Case cases[] = {
      {200, misLineBreak, "abc def|"},  // gap 20, space width 20
      {199, misLineBreak, "abcdef|"},   // gap 19
      {240, misLineBreak, "abc   def|"},
      {200, misSpace, "abc def|"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.SecondLeft);
    const TImageTextList pieces = {TImageText("abc", {100, 100, 180, 140}, -40, 20),
                                   TImageText("def", {test.SecondLeft, 105, 260, 145}, -40, 20)};
    const TImageTextList lines = JoinTextLines(&pieces, test.Mode);
    EXPECT_EQ(FormProcessorTestValues(lines), test.Joined);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Rect().Right, 260);
    EXPECT_EQ(lines[0].Rect().Bottom, 145);
  }
  // A piece far along the line adds a bounded run of spaces, not one per unit of the gap.
  const TImageTextList far = {TImageText("a", {0, 0, 1, 10}, -40, 1),
                              TImageText("b", {2000000000, 0, 2000000001, 10}, -40, 1)};
  EXPECT_EQ(JoinTextLines(&far, misLineBreak)[0].Text().size(), 4096u + 2);
  EXPECT_TRUE(JoinTextLines(nullptr, misLineBreak).empty());
}

TEST(FormFieldProcessor, FieldsGiveTheirOutputValuesAndObservations) {
  const std::string twoLines =
      FormProcessorTestPage({{{100, 100, 300, 140}, u"abc "}, {{100, 200, 300, 240}, u"def"}});
  const std::string emptyPage = FormProcessorTestPage({});
  struct Case {
    const char* Name;
    std::string Definition;
    std::string Page;
    const char* Values;
    const char* Items;
  };
  const std::string field = "FFD=1\r\nF,50,50,1000,1000,";
  const std::vector<Case> cases = {
      {"lines kept apart", field + "0,0,,1,0,-1,-1,,0", twoLines, "abc |def|", ""},
      {"lines run together", field + "0,0,,1,0,-1,-1,,1", twoLines, "abc def|", ""},
      {"literal on an empty page", field + "0,0,,1,0,-1,-1,,0,0,0,L,,QML", emptyPage, "QML|", ""},
      {"replacement per line", field + "0,0,,1,0,-1,-1,,0,0,0,R,<$1>,([a-z])[a-z]", twoLines,
       "<a>|<d>|", ""},
      {"replacement over the joined lines", field + "0,0,,1,0,-1,-1,,0,0,0,M,$1+$2,(c)\\s+(d)",
       twoLines, "c+d|", ""},
      {"no replacement without a match", field + "0,0,,1,0,-1,-1,,0,0,0,R,x,zzz", twoLines, "", ""},
      {"lines on a y modulus", field + "0,0,,1,0,-1,-1,,0,0,0,C,,,0,,200,0", twoLines, "def|", ""},
      {"a divisor of 0 ends the pass", field + "0,0,,1,0,-1,-1,,0,0,0,C,,,0,,0,0", twoLines, "",
       ""},
      {"captured mapping over two lines", field + "0,0,,1,0,-1,-1,|ST|1^X|1||C", twoLines,
       "abc |def|", "1=abc\r\ndef\r\n|"},
      {"pattern-less literal over the joined text", field + "0,0,,1,0,-1,-1,|ST|1^X|1|v", twoLines,
       "abc |def|", "1=v|"},
      {"pattern-less literal on each line", field + "0,0,,1,0,-1,-1,|ST|1^X|1|v|L|0|A", twoLines,
       "abc |def|", "1=v|1=v|"},
      {"pattern-less literal where no string reached", field + "0,0,,1,0,-1,-1,|ST|1^X|1|v",
       emptyPage, "", "1=v|"},
      {"pattern-less literal where none was kept", field + "0,0,,1,0,-1,-1,|ST|1^X|1|v",
       FormProcessorTestStraddlingPage(), "", ""},
      {"enclosed keeps the characters inside", "FFD=1\r\nF,50,50,1000,1000,-1,0,,1",
       FormProcessorTestStraddlingPage(), "DEFGH|", ""},
      {"enclosed top-left keeps none of them",
       "FFD=1\r\nF,50,50,1000,1000,-1,0,,1,0,-1,-1,,0,0,0,,,,-1", FormProcessorTestStraddlingPage(),
       "", ""},
      {"mapping replacement with an empty result",
       field + "0,0,,1,0,-1,-1,def|ST|1^X|2|$9|R;abc|ST|1^X|1.1|[$0]|M", twoLines, "abc |def|",
       "1.1=[abc]|2=|"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TEMFFormFieldProcessor processor;
    processor.SetFormFieldDefs(FormProcessorTestDefinition(test.Definition));
    TEMFPageText page{TMetafile(test.Page)};
    processor.ProcessFields(page, true);
    ASSERT_EQ(processor.OutputFields()->count("F"), 1u);
    EXPECT_EQ(FormProcessorTestValues(processor.OutputFields()->at("F")), test.Values);
    EXPECT_EQ(FormProcessorTestItems(processor.AtomicOBXs()), test.Items);
  }
}

TEST(FormFieldProcessor, PathologyFormGivesItsFieldsAndObservations) {
  TEMFFormFieldProcessor processor;
  processor.SetFormFieldDefs(FormProcessorTestDefinition(CaptureFormPathologyDefinition()));
  TEMFPageText page{TMetafile(CaptureFormPathologyPage())};
  processor.ProcessFields(page, true);
  TFieldDictionary& output = *processor.OutputFields();
  EXPECT_EQ(FormProcessorTestValues(output["Title"]), "PATHOLOGY REQUEST|");
  EXPECT_EQ(FormProcessorTestValues(output["Patient"]), "SMITH, John|");
  EXPECT_EQ(FormProcessorTestValues(output["Address"]), "12 Smith St|Brisbane QLD 4000|");
  EXPECT_EQ(FormProcessorTestValues(output["Doctor"]), "Dr Jones|");
  EXPECT_EQ(FormProcessorTestValues(output["FormName"]), "QML Pathology|");
  ASSERT_EQ(output["FormName"].size(), 1u);
  EXPECT_EQ(output["FormName"][0].Rect().Left, -1);
  EXPECT_EQ(FormProcessorTestItems(processor.AtomicOBXs()),
            "1=|1.1=Urine|2=FBE^Full blood count^LN|");
  EXPECT_TRUE(processor.AtomicOBXs()[0].Prunable);
  // Without observations asked for, and without output values kept.
  processor.SetOutputFields(nullptr);
  processor.ProcessFields(page, false);
  EXPECT_TRUE(processor.AtomicOBXs().Empty());
  EXPECT_EQ(processor.Fields().at("Doctor").size(), 1u);
}

TEST(FormFieldProcessor, FailingRecordEndsOnlyThatFieldsPass) {
  TEMFPageWriter writer;
  writer.CreateFont(1, -40, u"Arial");
  writer.SelectObject(1);
  writer.ExtTextOutW({100, 100, 300, 140}, 100, 130, u"before");
  writer.DeleteObject(0);  // a record that fails
  writer.ExtTextOutW({100, 200, 300, 240}, 100, 230, u"after");
  TEMFFormFieldProcessor processor;
  processor.SetFormFieldDefs(FormProcessorTestDefinition(
      "FFD=1\r\nA,0,0,1000,1000\r\nB,0,0,1,1,0,0,,1,0,-1,-1,,0,0,0,L,,v\r\n"));
  TEMFPageText page{TMetafile(writer.Finish())};
  processor.ProcessFields(page, false);
  EXPECT_EQ(FormProcessorTestValues(processor.OutputFields()->at("A")), "before|");
  EXPECT_EQ(FormProcessorTestValues(processor.OutputFields()->at("B")), "v|");
  EXPECT_EQ(page.LastFailure(), "ProcessDeleteObject 0 not allowed");
}

TEST(FormFieldProcessor, TwoFieldsOfOneNameFailTheRun) {
  auto definition = std::make_unique<TFormFieldsDefinition>();
  definition->FieldSelectionList.emplace_back("A,0,0,10,10");
  definition->FieldSelectionList.emplace_back("A,20,20,30,30");
  TEMFFormFieldProcessor processor;
  processor.SetFormFieldDefs(std::move(definition));
  TEMFPageText page{TMetafile(FormProcessorTestPage({}))};
  ExpectRaises<EListError>([&] { processor.ProcessFields(page, false); }, "Duplicates not allowed");
}

// ---------------------------------------------------------------------------------------------
// Classification

std::unique_ptr<TEMFFormProcessor> FormClassifierTestProcessor(const std::string& definition) {
  auto processor = std::make_unique<TEMFFormProcessor>();
  processor->SetFormFieldDefs(FormProcessorTestDefinition(definition));
  return processor;
}

TEST(FormClassifier, FieldTestsDecideWhetherAPageIsAForm) {
  const std::string page = FormProcessorTestPage({{{100, 100, 300, 140}, u"abc"}});
  const std::string straddling = FormProcessorTestStraddlingPage();
  const std::string runaway =
      FormProcessorTestPage({{{100, 100, 900, 140}, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"}});
  struct Case {
    const char* Name;
    std::string Field;
    std::string Page;
    bool Matches;
  };
  const std::vector<Case> cases = {
      {"no input fields", "F,0,0,10,10,0,-1,,1", page, true},
      {"required text present", "F,50,50,500,500,0,-1", page, true},
      {"required text absent", "F,600,600,900,900,0,-1", page, false},
      {"pattern without a list passes", "F,600,600,900,900,0,0,x", page, true},
      {"pattern against an empty list fails", "F,50,50,1000,1000,0,0,.*", straddling, false},
      {"pattern anchored before the final line break", "F,50,50,500,500,0,0,^abc\\r\\n$", page,
       true},
      {"pattern anchored at the very end", "F,50,50,500,500,0,0,^abc$", page, false},
      {"exact point", "F,50,50,500,500,0,0,,0,-1,100,100", page, true},
      {"exact point missed by one", "F,50,50,500,500,0,0,,0,-1,101,100", page, false},
      {"exact point within (2, 3)", "F,50,50,500,500,0,0,,0,-1,102,97,,0,2,3", page, true},
      {"exact point beyond (2, 3)", "F,50,50,500,500,0,0,,0,-1,102,96,,0,2,3", page, false},
      {"pattern reaching the match limit", "F,50,50,1000,500,0,0,(a+)+$", runaway, false},
      {"font height filtered out", "F,50,50,500,500,0,-1,,0,0,-1,-1,,0,0,0,,,,0,-42", page, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    auto processor = FormClassifierTestProcessor("FFD=1\r\n" + test.Field + "\r\n");
    TEMFPageText pageText{TMetafile(test.Page)};
    std::vector<int> failed;
    EXPECT_EQ(processor->DoesMetaFileMatchFormDefinition(pageText, &failed), test.Matches);
    EXPECT_EQ(failed.size(), test.Matches ? 0u : 1u);
  }
}

TEST(FormClassifier, FirstMatchingDefinitionInOrderWins) {
  TEMFPageText page{TMetafile(CaptureFormPathologyPage())};
  TEMFFormClassifier classifier;
  classifier.Add(FormClassifierTestProcessor(CaptureFormRadiologyDefinition()));
  TEMFFormProcessor* found = nullptr;
  EXPECT_FALSE(classifier.TryFindFormDefinitionForMetafile(page, found));
  EXPECT_EQ(found, nullptr);

  classifier.Add(FormClassifierTestProcessor(CaptureFormPathologyDefinition()));
  auto anyPage = FormClassifierTestProcessor(CaptureFormAnyPageDefinition());
  classifier.Add(*anyPage);
  ASSERT_TRUE(classifier.TryFindFormDefinitionForMetafile(page, found));
  EXPECT_EQ(found, classifier.FormProcessors()[1]);
  // Texts of the last field tested, in top-left order.
  EXPECT_TRUE(found->ImageTextList().empty());  // the last field tested encloses no text

  TEMFPageText other{TMetafile(FormProcessorTestPage({{{100, 100, 300, 140}, u"x"}}))};
  ASSERT_TRUE(classifier.TryFindFormDefinitionForMetafile(other, found));
  EXPECT_EQ(found, anyPage.get());
}

TEST(FormClassifier, ShortCircuitRecordsTheFailedField) {
  auto processor = FormClassifierTestProcessor(
      "FFD=1\r\nA,0,0,10,10,0,-1\r\nB,50,50,500,500,0,-1\r\nC,0,0,10,10,0,-1\r\n");
  TEMFPageText page{TMetafile(FormProcessorTestPage({{{100, 100, 300, 140}, u"abc"}}))};
  std::vector<int> failed;
  EXPECT_FALSE(processor->DoesMetaFileMatchFormDefinition(page, &failed));
  EXPECT_EQ(failed, std::vector<int>({0}));
  processor->ShortCircuitEvaluation = false;
  failed.clear();
  EXPECT_FALSE(processor->DoesMetaFileMatchFormDefinition(page, &failed));
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(processor->ImageTextList().empty());  // field C collected, not tested
}

TEST(FormClassifier, MatchLimitIsLoggedOncePerDefinition) {
  TTestServices services;
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  services.Log = log;
  StartTestFramework(services);
  const std::string runaway = "FFD=1\r\nF,50,50,1000,500,0,0,(a+)+$\r\n";
  TEMFPageText page{TMetafile(
      FormProcessorTestPage({{{100, 100, 900, 140}, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"}}))};
  auto first = FormClassifierTestProcessor(runaway);
  auto second = FormClassifierTestProcessor(runaway);
  for (int run = 0; run < 3; ++run)
    EXPECT_FALSE(first->DoesMetaFileMatchFormDefinition(page, nullptr));
  EXPECT_FALSE(second->DoesMetaFileMatchFormDefinition(page, nullptr));
  const std::vector<TLoggedCall> calls = log->CallsWith(2, "match limit");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Value, "(a+)+$");
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
