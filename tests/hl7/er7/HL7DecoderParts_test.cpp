// Counts and reads below the first part of received fields: they answer from the received text
// what the field's tree answers, follow the field read last, and stay sound on very long fields
// and on fields of many empty repetitions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/er7/HL7Decoder.h"

namespace halyard {
namespace {

TRef<THL7_Message> ParsedParts(const std::string& text, bool readDelimitors = false) {
  return readDelimitors ? ParsedWithSeparators(text) : ParsedMessage(text);
}

std::string ReadPart(THL7_Message& message, int segment, int field, int repeat, int component,
                 int subComponent) {
  message.RestorePosition({segment, field, repeat, component, subComponent});
  return message.GetHL7FieldText();
}

// Every read and count of field 2 of segment 1 at positions 0..4 of each level, from the text of
// `text` and from the same message made trees.
void ExpectTextAnswersAsTree(const std::string& text, bool readDelimitors) {
  auto fromText = ParsedParts(text, readDelimitors);
  auto fromTree = ParsedParts(text, readDelimitors);
  for (int s = 0; s < fromTree->GetSegmentCount(); ++s) fromTree->InternalSegmentList(s);
  for (THL7_Message* message : {fromText.get(), fromTree.get()}) message->SetRaw(true);
  for (int field = 1; field <= 3; ++field)
    for (int r = 0; r <= 4; ++r)
      for (int c = 0; c <= 4; ++c)
        for (int sc = 0; sc <= 3; ++sc) {
          SCOPED_TRACE(testing::Message() << field << "." << r << "." << c << "." << sc);
          ASSERT_EQ(ReadPart(*fromText, 1, field, r, c, sc), ReadPart(*fromTree, 1, field, r, c, sc));
          fromText->RestorePosition({1, field, r, c, sc});
          fromTree->RestorePosition({1, field, r, c, sc});
          ASSERT_EQ(fromText->GetHL7RepeatCount(), fromTree->GetHL7RepeatCount());
          ASSERT_EQ(fromText->GetHL7ComponentCount(), fromTree->GetHL7ComponentCount());
          ASSERT_EQ(fromText->GetHL7SubComponentCount(), fromTree->GetHL7SubComponentCount());
          // Asked directly, with the repeat and component given (negative ones included).
          ASSERT_EQ(fromText->SubComponentCount(field, r - 1, c - 1),
                    fromTree->SubComponentCount(field, r - 1, c - 1));
        }
  EXPECT_EQ(fromText->GetHL7MessageString(), ParsedParts(text, readDelimitors)->GetHL7MessageString());
}

TEST(HL7DecoderPartsTest, ReceivedFieldsCountAndReadAsTheirTrees) {
  const char* fields[] = {
      "",        "A",         "^",      "~",    "&",        "A~",         "~A",    "A^",
      "^A",      "A&",        "&A",     "~~",   "^^&",      "&&",         "A&&",   "A~B^C&D&E~",
      "&x",      "x&",        "^&^",    "~&~^", "A^B^^",    "A~~B",       "~^~&~", "a^b&c~d^&~",
      "\\E\\^x", "A\\S\\B^C", "\"\"^x", "\"\"", "A^\"\"&B", "^^^^^~~~~~",
  };
  // The default separators, and headers whose separators coincide (a separator that is two
  // of them counts as the higher).
  const char* headers[] = {"MSH|^~\\&|A", "MSH|^^\\&|A", "MSH|^~\\^|A", "MSH|^~\\~|A",
                           "FHS|&~\\^|A"};
  for (const char* header : headers)
    for (const char* field : fields) {
      const std::string text =
          std::string(header) + "\rPID|" + field + "|" + field + "^z|x~" + field + "\rNTE|1\r";
      SCOPED_TRACE(text);
      ExpectTextAnswersAsTree(text, true);
      if (std::string(header) == "MSH|^~\\&|A") ExpectTextAnswersAsTree(text, false);
    }
}

TEST(HL7DecoderPartsTest, PartsFollowTheFieldReadLast) {
  auto message = ParsedParts("MSH|^~\\&|A\rPID|A^B^C|D~E&F|G\rPV1|A^B^C^D\r");
  struct Case {
    int segment, field, repeat, component, subComponent;
    const char* value;
    int components;
  } cases[] = {
      {1, 1, 1, 3, 0, "C", 3}, {1, 2, 2, 1, 2, "F", 1}, {1, 1, 1, 2, 0, "B", 3},
      {2, 1, 1, 4, 0, "D", 4}, {1, 2, 1, 1, 0, "D", 1}, {2, 1, 1, 1, 0, "A", 4},
      {1, 3, 1, 1, 0, "G", 0}, {1, 1, 1, 1, 0, "A", 3},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << round << ":" << c.segment << "." << c.field << "."
                                      << c.repeat << "." << c.component);
      EXPECT_EQ(ReadPart(*message, c.segment, c.field, c.repeat, c.component, c.subComponent), c.value);
      message->RestorePosition({c.segment, c.field, c.repeat, 0, 0});
      EXPECT_EQ(message->GetHL7ComponentCount(), c.components);
    }

  // A new text at the same offsets is read as itself, whichever way it comes in.
  auto expectParts = [&](const char* pid, int components, const char* last) {
    message->RestorePosition({1, 1, 1, 0, 0});
    EXPECT_EQ(message->GetHL7ComponentCount(), components);
    EXPECT_EQ(ReadPart(*message, 1, 1, 1, components, 0), last);
    EXPECT_EQ(message->GetHL7SegmentString(1), pid);
  };
  message->SetHL7MessageString("MSH|^~\\&|A\rPID|A^B^X^Y|D\r");
  expectParts("PID|A^B^X^Y|D", 4, "Y");
  message->SetHL7MessageRawString("MSH|^~\\&|A\rPID|A^B|D\r", teUTF8);
  expectParts("PID|A^B|D", 2, "B");
  auto other = ParsedParts("MSH|^~\\&|A\rPID|Q^R^S\r");
  message->SetHL7Segments(other->GetHL7Segments());
  expectParts("PID|Q^R^S", 3, "S");
  // A written segment answers from its tree.
  message->RestorePosition({1, 1, 1, 2, 0});
  message->SetHL7FieldText("T");
  expectParts("PID|Q^T^S", 3, "S");
}

// Every value of `message` as a caller walking it reads them: the counts say how many there are
// at each level, each value is read as a view; one line per value, its place and its text.
// Field 1 of the header (the encoding characters) is not a value.
std::string WalkEveryValue(THL7_Message& message) {
  std::string walk, scratch;
  for (int segment = 0; segment < message.GetSegmentCount(); ++segment) {
    message.RestorePosition({segment, 1, 0, 0, 0});
    const int fields = message.Hl7FieldCount();
    for (int field = segment == 0 ? 2 : 1; field <= fields; ++field) {
      message.RestorePosition({segment, field, 0, 0, 0});
      const int repeats = std::max(message.GetHL7RepeatCount(), 1);
      for (int repeat = 1; repeat <= repeats; ++repeat) {
        message.RestorePosition({segment, field, repeat, 0, 0});
        const int components = std::max(message.GetHL7ComponentCount(), 1);
        for (int component = 1; component <= components; ++component) {
          message.RestorePosition({segment, field, repeat, component, 0});
          const int subComponents = std::max(message.GetHL7SubComponentCount(), 1);
          for (int subComponent = 1; subComponent <= subComponents; ++subComponent) {
            message.RestorePosition({segment, field, repeat, component, subComponent});
            walk += std::to_string(segment) + "." + std::to_string(field) + "." +
                    std::to_string(repeat) + "." + std::to_string(component) + "." +
                    std::to_string(subComponent) + "=";
            walk += message.HL7FieldView(scratch);
            walk += "\n";
          }
        }
      }
    }
  }
  return walk;
}

// Lines and fields of every length up to a few 64-byte blocks, so that field ends, part
// separators and line ends fall on every offset of the blocks the indexes read, with the next
// line's separators right after them; the last line ends the text with or without a break, so
// the last block of the text is read too.
TEST(HL7DecoderPartsTest, EveryValueOfLinesOfAnyLengthReadsAsTheTree) {
  std::mt19937 random(5512);
  const char pieces[] = "ab^~&||";
  for (int round = 0; round < 60; ++round) {
    std::string text = "MSH|^~\\&|A";
    const int lines = 1 + static_cast<int>(random() % 6);
    for (int line = 0; line < lines; ++line) {
      text += line % 2 ? "\rOBX|" : "\rPID|";
      const int length = static_cast<int>(random() % 200);
      for (int i = 0; i < length; ++i) text += pieces[random() % (sizeof(pieces) - 1)];
    }
    if (round % 2) text += "\r";
    SCOPED_TRACE(text);
    auto fromText = ParsedParts(text);
    auto fromTree = ParsedParts(text);
    for (int s = 0; s < fromTree->GetSegmentCount(); ++s) fromTree->InternalSegmentList(s);
    ASSERT_EQ(WalkEveryValue(*fromText), WalkEveryValue(*fromTree));
    // Walked again: the indexes are made already.
    ASSERT_EQ(WalkEveryValue(*fromText), WalkEveryValue(*fromTree));
  }
}

TEST(HL7DecoderPartsTest, AMillionEmptyRepetitionsCountAndRead) {
  constexpr int kEmpty = 1000000;
  const std::string field = std::string(kEmpty, '~') + "x^y";
  auto message = ParsedParts("MSH|^~\\&|A\rOBX|1|" + field + "|z\r");
  message->RestorePosition({1, 2, 0, 0, 0});
  EXPECT_EQ(message->GetHL7RepeatCount(), kEmpty + 1);
  struct Case {
    int repeat;
    int components;
    const char* value;
  } cases[] = {{1, 0, ""},      {2, 0, ""},           {kEmpty / 2, 0, ""},
               {kEmpty, 0, ""}, {kEmpty + 1, 2, "x"}, {kEmpty + 2, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat);
    message->RestorePosition({1, 2, c.repeat, 0, 0});
    EXPECT_EQ(message->GetHL7ComponentCount(), c.components);
    EXPECT_EQ(message->GetHL7SubComponentCount(), 0);
    EXPECT_EQ(ReadPart(*message, 1, 2, c.repeat, 1, 0), c.value);
  }
  EXPECT_EQ(ReadPart(*message, 1, 2, kEmpty + 1, 2, 0), "y");
  // Every repetition read in turn: each read is a look-up.
  std::size_t bytes = 0;
  std::string scratch;
  for (int repeat = 1; repeat <= kEmpty + 1; ++repeat) {
    message->RestorePosition({1, 2, repeat, 1, 1});
    bytes += message->HL7FieldView(scratch).size();
  }
  EXPECT_EQ(bytes, 1u);
  EXPECT_EQ(ReadPart(*message, 1, 3, 0, 0, 0), "z");
  EXPECT_EQ(message->GetHL7SegmentString(1), "OBX|1|" + field + "|z");
}

TEST(HL7DecoderPartsTest, AFiftyMegabyteFieldCountsAndReadsWhole) {
  const std::string plain(std::size_t(50) << 20, 'A');
  const std::string shorter(std::size_t(5) << 20, 'A');
  struct Case {
    const char* name;
    std::string field;
    int repeats, components;
    std::size_t firstLength;
    const char* second;
  } cases[] = {
      {"no separator", plain, 1, 0, plain.size(), ""},
      {"one component after it", shorter + "^B", 1, 2, shorter.size(), "B"},
      {"one component before it", "B^" + shorter, 1, 2, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = ParsedParts("MSH|^~\\&|A\rOBX|1|ED|" + c.field + "|z\r");
    message->RestorePosition({1, 3, 0, 0, 0});
    EXPECT_EQ(message->GetHL7RepeatCount(), c.repeats);
    EXPECT_EQ(message->GetHL7ComponentCount(), c.components);
    EXPECT_EQ(message->GetHL7SubComponentCount(), 0);
    std::string scratch;
    message->RestorePosition({1, 3, 0, 0, 0});
    EXPECT_EQ(message->HL7FieldView(scratch).size(), c.firstLength);
    message->RestorePosition({1, 3, 1, 2, 0});
    std::string_view second = message->HL7FieldView(scratch);
    if (c.second)
      EXPECT_EQ(second, c.second);
    else
      EXPECT_EQ(second.size(), shorter.size());
    EXPECT_EQ(ReadPart(*message, 1, 4, 0, 0, 0), "z");
  }
}

}  // namespace
}  // namespace halyard
