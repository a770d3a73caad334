#include "html/xhtml/UHL7ContentProducer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/StrCase.h"
#include "html/HTMLExceptions.h"
#include "support/TestHelpers.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// Writes "[NAME|param|param]" for every tag.
void EchoTagParams(TTagItem&, TTagEventData& e) {
  e.Write("[" + e.TagName());
  for (const std::string& param : e.GetParams()) e.Write("|" + param);
  e.Write("]");
}

// The text produced from the template parsed, and (`copied`) from a list taking the items of
// another list's parse, as producers over shared lines do.
std::string Produce(const std::string& text, bool removeComments, bool withHandler,
                    bool copied = false) {
  TContentList parsed(text);
  parsed.RemoveComments = removeComments;
  if (copied) parsed.ParseIt();
  TEventContentList list(text);
  list.RemoveComments = removeComments;
  if (withHandler) {
    list.OnNeedContentHandlers = [](TTagItem& item) { item.ContentHandler = EchoTagParams; };
  }
  if (copied) {
    list.CopyParsedItems(parsed);
  } else {
    list.ParseIt();
  }
  return list.Content();
}

TEST(TagTemplates, ParsingAndProducing) {
  struct Case {
    const char* name;
    const char* text;
    bool removeComments;
    bool withHandler;
    const char* expected;
  };
  const Case cases[] = {
      {"no tags: itself less outer line breaks", "\r\n\n<p>a\r\nb</p>\n\r", false, false,
       "<p>a\r\nb</p>"},
      {"blanks at the ends stay", " <p> ", false, false, " <p> "},
      {"no handler: bold name", "<#PatientName>", false, false, "<b>PATIENTNAME</b>"},
      {"quoted values lose their quotes", "<#Row class=\"odd\" width=5>", false, true,
       "[ROW|class=odd|width=5]"},
      {"a quoted blank stays in the parameter", "<#Row title=\"a b\">", false, true,
       "[ROW|title=a b]"},
      {"a leading quote is not looked at", "<#Row \"a b\">", false, true, "[ROW|\"a|b\"]"},
      {"single quotes", "<#Row title='x y' n='z'>", false, true, "[ROW|title=x y|n=z]"},
      {"a closing quote only strips its own kind", "<#Row a='b\"'>", false, true, "[ROW|a=b\"]"},
      {"blanks after the hash", "<#   Name>", false, false, "<b>NAME</b>"},
      {"a second < opens no tag", "<<#A>", false, false, "<<#A>"},
      {"comments removed", "x<!-- c <#A> -->y", true, false, "xy"},
      {"comments kept", "x<!-- c -->y", false, false, "x<!-- c -->y"},
      {"one character between tags", "<#A> <#B>", false, false, "<b>A</b> <b>B</b>"},
      {"line breaks around tags go", "a\r\n<#A>\r\nb", false, false, "a<b>A</b>b"},
      {"text ending in <", "a <", false, false, "a <"},
      {"parameters of nameless tags wait", "<#A x><#B y>", false, true, "[A|x][B|y]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Produce(c.text, c.removeComments, c.withHandler), c.expected);
    EXPECT_EQ(Produce(c.text, c.removeComments, c.withHandler, true), c.expected);
  }
}

TEST(TagTemplates, UnclosedTagsRaiseWithTheLastCompletedName) {
  struct Case {
    const char* text;
    bool removeComments;
    const char* name;
  };
  const Case cases[] = {
      {"<#A b", false, "A"},
      {"<#A", false, ""},
      {"<#First><#Second x=\"open>", false, "Second"},
      {"x<!-- never closed", true, ""},
      {"<#A>then <#B", false, "A"},
      {"<#Row a=\"b'>", false, "Row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TContentList list(c.text);
    list.RemoveComments = c.removeComments;
    ExpectRaises<EHTMLError>([&] { list.ParseIt(); }, std::string(kTagNotClosedProperly) + c.name);
  }
}

TEST(TagTemplates, LiteralRunsPointIntoTheTemplate) {
  TContentList list("ab<#X>cd");
  list.ParseIt();
  ASSERT_EQ(list.Count(), 3);
  auto& first = dynamic_cast<THTMLItem&>(list.Item(0));
  auto& last = dynamic_cast<THTMLItem&>(list.Item(2));
  EXPECT_EQ(first.StartPos(), 1);
  EXPECT_EQ(first.Length(), 2);
  EXPECT_EQ(last.StartPos(), 7);
  EXPECT_EQ(dynamic_cast<TTagItem&>(list.Item(1)).TagName(), "X");
  // Producing twice gives the same text; handlers stay attached.
  EXPECT_EQ(list.Content(), "ab<b>X</b>cd");
  EXPECT_EQ(list.Content(), "ab<b>X</b>cd");
}

class ContentProducerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Producer.OnNeedContentProcedure = [this](TTagItem& item) {
      ++HandlerRequests;
      if (SameText(item.TagName(), "name")) {
        item.ContentHandler = [](TTagItem&, TTagEventData& e) { e.Writeln("Smith"); };
      }
    };
    TStringList lines;
    lines.Add("<p>");
    lines.Add("<#Name>");
    lines.Add("</p>");
    Producer.SetHTMLDoc(lines);
  }
  THL7ContentProducer Producer;
  int HandlerRequests = 0;
};

TEST_F(ContentProducerTest, ParsesOnceAndAgainAfterALineChanges) {
  EXPECT_EQ(Producer.Content(), "<p>Smith\r\n</p>");
  EXPECT_EQ(Producer.Content(), "<p>Smith\r\n</p>");
  EXPECT_EQ(HandlerRequests, 1);
  Producer.EditHTMLDoc().Put(0, "<div><#Other>");
  EXPECT_EQ(Producer.Content(), "<div><b>OTHER</b>Smith\r\n</p>");
  EXPECT_EQ(HandlerRequests, 3);
}

TEST_F(ContentProducerTest, CountsHowOftenTheBufferGrew) {
  EXPECT_EQ(Producer.BufferStart, 4096);
  EXPECT_EQ(Producer.BufferGrowSize, 4096);
  Producer.Content();
  EXPECT_EQ(Producer.Efficiency(), 0);
  Producer.BufferStart = 4;
  Producer.BufferGrowSize = 2;
  Producer.Content();
  EXPECT_GT(Producer.Efficiency(), 0);
  TStringBuffer buffer(4096, 4096);
  buffer.AddString("before ");
  Producer.AddContent(buffer);
  EXPECT_EQ(Producer.Efficiency(), 0);
  EXPECT_EQ(buffer.Data(), "before <p>Smith\r\n</p>");
}

// Producers over the same shared lines: parsed once between them, each with its own handlers,
// and an edit of one leaves the lines the others read as they were.
TEST(SharedTemplateProducers, ShareTheLinesButNotTheirHandlers) {
  auto lines = std::make_shared<TStringList>();
  lines->Add("<p>");
  lines->Add("<#Name>");
  lines->Add("</p>");
  const std::shared_ptr<const TStringList> shared = lines;
  const auto namedBy = [](THL7ContentProducer& producer, std::string name, int& requests) {
    producer.OnNeedContentProcedure = [name, &requests](TTagItem& item) {
      ++requests;
      item.ContentHandler = [name](TTagItem&, TTagEventData& e) { e.Write(name); };
    };
  };
  THL7ContentProducer first;
  THL7ContentProducer second;
  THL7ContentProducer third;
  int firstRequests = 0;
  int secondRequests = 0;
  int thirdRequests = 0;
  namedBy(first, "Smith", firstRequests);
  namedBy(second, "Jones", secondRequests);
  namedBy(third, "Brown", thirdRequests);
  first.SetSharedHTMLDoc(shared);
  second.SetSharedHTMLDoc(shared);
  third.ShareHTMLDoc(second);
  EXPECT_EQ(first.Content(), "<p>Smith</p>");
  EXPECT_EQ(second.Content(), "<p>Jones</p>");
  EXPECT_EQ(third.Content(), "<p>Brown</p>");
  EXPECT_EQ(first.Content(), "<p>Smith</p>");
  EXPECT_EQ(firstRequests, 1);
  EXPECT_EQ(secondRequests, 1);

  second.EditHTMLDoc().Put(0, "<div>");
  EXPECT_EQ(second.Content(), "<div>Jones</p>");
  EXPECT_EQ((*lines)[0], "<p>");
  THL7ContentProducer later;
  int laterRequests = 0;
  namedBy(later, "White", laterRequests);
  later.SetSharedHTMLDoc(shared);
  EXPECT_EQ(later.Content(), "<p>White</p>");
  EXPECT_EQ(first.Content(), "<p>Smith</p>");
  EXPECT_EQ(third.Content(), "<p>Brown</p>");
}

TEST(SharedTemplateProducers, SharedLinesThatDoNotParseKeepTheItemsReadBeforeTheError) {
  auto lines = std::make_shared<TStringList>();
  lines->Add("<p><#Name></p>");
  lines->Add("<#Broken x");
  THL7ContentProducer producer;
  producer.SetSharedHTMLDoc(lines);
  ExpectRaises<EHTMLError>([&] { producer.Content(); },
                           std::string(kTagNotClosedProperly) + "Broken");
  EXPECT_EQ(producer.Content(), "<p><b>NAME</b></p>");
}

TEST_F(ContentProducerTest, AFailedParseKeepsTheItemsReadBeforeIt) {
  Producer.EditHTMLDoc().Add("<#Broken x");
  ExpectRaises<EHTMLError>([&] { Producer.Content(); },
                           std::string(kTagNotClosedProperly) + "Broken");
  // No handlers were attached, so the name tag renders bold.
  EXPECT_EQ(Producer.Content(), "<p><b>NAME</b></p>");
}

}  // namespace
}  // namespace halyard
