// The field counted or read last answers the next counts and reads at it without being located
// again: those answers are the ones the message gives when it has to locate the field afresh,
// in any order of reads, and every change of the message forgets the field.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/er7/HL7Decoder.h"

namespace halyard {
namespace {

struct TPosition {
  int segment, field, repeat, component, subComponent;
};

// Everything the cursor answers at `at`: the value and the three counts.
std::string AnswersAt(THL7_Message& message, const TPosition& at) {
  message.RestorePosition({at.segment, at.field, at.repeat, at.component, at.subComponent});
  std::string answers = message.GetHL7FieldText();
  message.RestorePosition({at.segment, at.field, at.repeat, at.component, at.subComponent});
  answers += "|" + std::to_string(message.GetHL7RepeatCount());
  answers += "|" + std::to_string(message.GetHL7ComponentCount());
  answers += "|" + std::to_string(message.GetHL7SubComponentCount());
  // A view read right after the counts, at the same place.
  std::string scratch;
  answers += "|" + std::string(message.HL7FieldView(scratch));
  return answers;
}

// What a message parsed from `text` answers at `at` when nothing was read from it before.
std::string FreshAnswersAt(const std::string& text, bool raw, const TPosition& at) {
  auto fresh = ParsedMessage(text);
  fresh->SetRaw(raw);
  return AnswersAt(*fresh, at);
}

// A line of random pieces (text, separators, escapes, a null value), long enough that field
// ends and separators fall on every offset of the line's 64-byte blocks.
std::string RandomCursorLine(std::mt19937& random, const char* start, int tokens) {
  static const char* const kTokens[] = {"a",
                                        "bcdefgh",
                                        "|",
                                        "|",
                                        "^",
                                        "~",
                                        "&",
                                        "^&",
                                        "\\E\\",
                                        "\"\"",
                                        "0123456789abcdefghij0123456789abcdefghij"};
  std::string line = start;
  for (int i = 0; i < tokens; ++i) line += kTokens[random() % std::size(kTokens)];
  return line;
}

TEST(HL7DecoderCursorFieldTest, ReadsInAnyOrderAnswerAsAFreshMessage) {
  std::mt19937 random(5505);
  for (int round = 0; round < 40; ++round) {
    const std::string text =
        RandomCursorLine(random, "MSH|^~\\&|", 20) + "\r" +
        RandomCursorLine(random, "OBX|", 1 + static_cast<int>(random() % 200)) + "\r" +
        RandomCursorLine(random, "NTE|", 1 + static_cast<int>(random() % 60)) + "\r";
    SCOPED_TRACE(text);
    const bool raw = round % 2 == 0;
    auto message = ParsedMessage(text);
    message->SetRaw(raw);
    // Random places, so the field asked for is now the one asked for before, now another of
    // the same line or of another line; numbers 0 and past the parts included.
    for (int read = 0; read < 300; ++read) {
      const TPosition at{1 + static_cast<int>(random() % 2), 1 + static_cast<int>(random() % 12),
                         static_cast<int>(random() % 4), static_cast<int>(random() % 4),
                         static_cast<int>(random() % 3)};
      SCOPED_TRACE(testing::Message() << at.segment << "." << at.field << "." << at.repeat << "."
                                      << at.component << "." << at.subComponent);
      ASSERT_EQ(AnswersAt(*message, at), FreshAnswersAt(text, raw, at));
      // Now and then the same place again, and a neighbour in the same field.
      if (read % 3 == 0) {
        ASSERT_EQ(AnswersAt(*message, at), FreshAnswersAt(text, raw, at));
        const TPosition next{at.segment, at.field, at.repeat, at.component + 1, 1};
        ASSERT_EQ(AnswersAt(*message, next), FreshAnswersAt(text, raw, next));
      }
    }
  }
}

TEST(HL7DecoderCursorFieldTest, EveryChangeForgetsTheFieldReadLast) {
  const std::string text =
      "MSH|^~\\&|A\rPID|1|A^B~C&D^E|x\\E\\y^z|Q\rOBX|1|ST|F^G^H|r1~r2&s\rNTE|1|N^O\r";
  using TChange = std::function<void(THL7_Message&)>;
  struct Case {
    const char* name;
    TChange change;
  } cases[] = {
      {"value written in the field",
       [](THL7_Message& m) {
         m.RestorePosition({1, 2, 1, 2, 0});
         m.SetHL7FieldText("W");
       }},
      {"value written in another field of the line",
       [](THL7_Message& m) {
         m.RestorePosition({1, 4, 0, 0, 0});
         m.SetHL7FieldText("V^U");
       }},
      {"segment inserted before", [](THL7_Message& m) { m.InsertSegment(1, "ZZZ"); }},
      {"segment deleted", [](THL7_Message& m) { m.DeleteSegment(1); }},
      {"segment moved", [](THL7_Message& m) { m.MoveSegment(2, 1); }},
      {"segments moved as a block", [](THL7_Message& m) { m.MoveSegments(2, 1, 2); }},
      {"segments swapped", [](THL7_Message& m) { m.SwapSegment(1, 2); }},
      {"segment text set", [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|9|K^L^M|n"); }},
      {"fields swapped", [](THL7_Message& m) { m.SwapField(1, 2, 3); }},
      {"repeat deleted", [](THL7_Message& m) { m.DeleteRepeat(1, 2, 1); }},
      {"segment's list handed out and changed",
       [](THL7_Message& m) { m.InternalSegmentList(1)->Item(1).Child.reset(); }},
      {"new text at the same offsets",
       [](THL7_Message& m) {
         m.SetHL7MessageString(
             "MSH|^~\\&|A\rPID|1|a~b~c~d~e|x\\E\\y~z|Q\rOBX|1|ST|f~g~h|r1^r2&s\rNTE|1|n~o\r");
       }},
      {"new bytes at the same offsets",
       [](THL7_Message& m) {
         m.SetHL7MessageRawString(
             "MSH|^~\\&|A\rPID|1|a&b&c&d&e|x\\E\\y&z|Q\rOBX|1|ST|f&g&h|r1^r2~s\rNTE|1|n&o\r",
             teUTF8);
       }},
      {"segments of another message",
       [](THL7_Message& m) {
         m.SetHL7Segments(ParsedMessage("MSH|^~\\&|A\rPID|1|P^Q^R^S|T\r")->GetHL7Segments());
       }},
      {"cleared and a segment added",
       [](THL7_Message& m) {
         m.clear();
         m.AddNewSegmentFromString("MSH|^~\\&|B");
         m.AddNewSegmentFromString("PID|2|J~K^L|");
       }},
      {"escape character changed", [](THL7_Message& m) { m.SetEscape_Char('#'); }},
  };
  // Reads at these places first (the changed field and its line, others), the change, then
  // every place is compared with a message that had the same change before any read.
  std::vector<TPosition> places;
  for (int segment = 1; segment <= 2; ++segment)
    for (int field = 1; field <= 4; ++field)
      for (int repeat = 0; repeat <= 2; ++repeat)
        for (int component = 0; component <= 3; ++component)
          places.push_back({segment, field, repeat, component, component == 1 ? 2 : 0});
  for (const Case& c : cases)
    for (const TPosition& warm :
         {TPosition{1, 2, 1, 2, 0}, TPosition{1, 3, 1, 2, 0}, TPosition{2, 4, 2, 1, 2}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", read before at " << warm.segment << "."
                                      << warm.field << "." << warm.repeat << "." << warm.component);
      auto read = ParsedMessage(text);
      AnswersAt(*read, warm);
      c.change(*read);
      auto cold = ParsedMessage(text);
      c.change(*cold);
      for (const TPosition& at : places) {
        if (at.segment >= cold->GetSegmentCount()) continue;
        SCOPED_TRACE(testing::Message() << at.segment << "." << at.field << "." << at.repeat << "."
                                        << at.component << "." << at.subComponent);
        ASSERT_EQ(AnswersAt(*read, at), AnswersAt(*cold, at));
      }
      EXPECT_EQ(read->GetHL7MessageString(), cold->GetHL7MessageString());
    }
}

// The first parts of every field of the lines, each read as a view right after the one before
// (so that all but a line's first are answered from the line the last read was in).
std::string FirstPartViews(THL7_Message& message) {
  std::string views, scratch;
  for (int segment = 0; segment < message.GetSegmentCount(); ++segment)
    // Field 1 of the header holds the encoding characters, no value.
    for (int field = segment == 0 ? 2 : 1; field <= 6; ++field) {
      message.RestorePosition({segment, field, 0, 0, 0});
      const std::string_view view = message.HL7FieldView(scratch);
      // A value that holds an escape is decoded into the scratch; any other is the message's.
      views += (view.data() == scratch.data() && !view.empty() ? "decoded:" : "") +
               std::string(view) + "|";
    }
  return views;
}

TEST(HL7DecoderCursorFieldTest, FirstPartsReadAlongALineAnswerAfterChanges) {
  const std::string text =
      "MSH|^~\\&|A\rPID|1|A^B|x\\E\\y^z|\"\"|Q\\H\\R\rOBX|1|ST|F^G|r1~r2|\\T\\\r";
  using TChange = std::function<void(THL7_Message&)>;
  struct Case {
    const char* name;
    TChange change;
  } cases[] = {
      {"nothing", [](THL7_Message&) {}},
      {"first part written in the field read last",
       [](THL7_Message& m) {
         m.RestorePosition({2, 5, 0, 0, 0});
         m.SetHL7FieldText("new");
       }},
      {"field read before written with an escape",
       [](THL7_Message& m) {
         m.RestorePosition({1, 2, 1, 1, 0});
         m.SetHL7FieldText("a|b");
       }},
      {"segment text set", [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|2|K|\\F\\"); }},
      {"escape character changed", [](THL7_Message& m) { m.SetEscape_Char('#'); }},
      {"word wrap on", [](THL7_Message& m) { m.SetWordwrapFT(true); }},
      {"raw on", [](THL7_Message& m) { m.SetRaw(true); }},
      {"null values kept", [](THL7_Message& m) { m.SetClearNullFieldValues(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ParsedMessage(text);
    FirstPartViews(*read);
    c.change(*read);
    auto cold = ParsedMessage(text);
    c.change(*cold);
    const std::string expected = FirstPartViews(*cold);
    EXPECT_EQ(FirstPartViews(*read), expected);
    EXPECT_EQ(FirstPartViews(*read), expected);
  }
  // The views themselves: plain values point into the message, escaped ones are decoded.
  EXPECT_EQ(FirstPartViews(*ParsedMessage(text)),
            "A|||||1|A|decoded:x\\y||decoded:Q\x02"
            "R||1|ST|F|r1|decoded:&||");
}

}  // namespace
}  // namespace halyard
