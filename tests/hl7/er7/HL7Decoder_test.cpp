// The message object: parse and byte-exact assembly, parse failures, the cursor, writes and the
// structural operations.
#include "hl7/er7/HL7Decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "hl7/er7/HL7FTConverter.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kMSH = "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ORU^R01|1|P|2.3.1";

TRef<THL7_Message> Parsed(const std::string& text) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  return message;
}

std::string Read(THL7_Message& message, int segment, int field, int repeat = 0, int component = 0,
                 int subComponent = 0) {
  message.RestorePosition({segment, field, repeat, component, subComponent});
  return message.GetHL7FieldText();
}

void Write(THL7_Message& message, const std::string& value, int segment, int field, int repeat = 0,
           int component = 0, int subComponent = 0) {
  message.RestorePosition({segment, field, repeat, component, subComponent});
  message.SetHL7FieldText(value);
}

// ---------------------------------------------------------------------------------------------
// Parse and assembly

TEST(HL7DecoderTest, UnchangedMessagesAssembleToTheirReceivedBytesEndedByCR) {
  const std::string msh = kMSH;
  struct Case {
    std::string name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"CR", msh + "\rPID|1||X\r", msh + "\rPID|1||X\r"},
      {"LF", msh + "\nPID|1||X\n", msh + "\rPID|1||X\r"},
      {"CR LF", msh + "\r\nPID|1||X\r\n", msh + "\rPID|1||X\r"},
      {"mixed breaks", msh + "\r\nPID|1\nOBX|1\rNTE|1", msh + "\rPID|1\rOBX|1\rNTE|1\r"},
      {"no final break", "MSH|^~\\&|A", "MSH|^~\\&|A\r"},
      {"blank lines around", "\r\n  \t\r" + msh + "\r\n\r\n \n", msh + "\r"},
      {"odd spacing and trailing empty places", msh + "||\rPID| 1 ||A ^^ |||\r",
       msh + "||\rPID| 1 ||A ^^ |||\r"},
      {"PID without a separator", msh + "\rPID\r", msh + "\rPID\r"},
      {"lower-case header is not a header", "msh|^~\\&|A|\r", "msh|^~\\&|A|\r"},
      {"batch", "FHS|^~\\&|F\rBHS|^~\\&|B\r" + msh + "\rBTS|1\rFTS|1\r",
       "FHS|^~\\&|F\rBHS|^~\\&|B\r" + msh + "\rBTS|1\rFTS|1\r"},
      {"non-ASCII text", msh + "\rPID|1||Müller^José\r", msh + "\rPID|1||Müller^José\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Parsed(c.input);
    EXPECT_EQ(message->GetHL7MessageString(), c.expected);
    EXPECT_EQ(message->GetHL7MessageRawString(teUTF8), c.expected);
  }
}

TEST(HL7DecoderTest, HeaderEncodingCharactersStayOneField) {
  auto message = Parsed("MSH|^~\\&|A");
  message->SetRaw(true);
  EXPECT_EQ(Read(*message, 0, 1), "^~\\&");
  EXPECT_EQ(Read(*message, 0, 2), "A");
  message->SetRaw(false);
  ExpectRaises<EFTInvalidTerminalEscapeCodes>(
      [&] { Read(*message, 0, 1); },
      "Invalid terminal escape codes (Segment:1;Field1:Repeat:1:Component:1SubComponent:1)");
  // Not a header in lower case: the encoding characters split like any field.
  auto lower = Parsed("msh|^~\\&|A");
  lower->SetRaw(true);
  lower->SetHL7SegmentIndex(0);
  lower->SetHL7Field(1);
  EXPECT_EQ(lower->GetHL7RepeatCount(), 2);
}

TEST(HL7DecoderTest, ParseFailuresRaiseTheirTextsAndLeaveTheMessageEmpty) {
  auto expect = [](auto tag) {
    using E = decltype(tag);
    return [](THL7_Message& message, const std::string& text, const std::string& expected) {
      ExpectRaises<E>([&] { message.SetHL7MessageString(text); }, expected);
    };
  };
  struct Row {
    std::string input;
    std::string expected;
    std::function<void(THL7_Message&, const std::string&, const std::string&)> check;
  } rows[] = {
      {"", "Invalid Message, too few segments", expect(EHL7ParserTooFewSegmentsException(""))},
      {"\r\n \r\n", "Invalid Message, too few segments",
       expect(EHL7ParserTooFewSegmentsException(""))},
      {"PID|1", "No MSH/FHS at start of message", expect(EHL7ParserNoMSHFHSException(""))},
      {"BHS|^~\\&|B\rMSH|^~\\&|A", "No MSH/FHS at start of message",
       expect(EHL7ParserNoMSHFHSException(""))},
      {"Some file header\rMSH|^~\\&|A", "No MSH/FHS at start of message",
       expect(EHL7ParserNoMSHFHSException(""))},
      {"MSH|^~\\&", "Invalid MSH - too short",
       expect(EHl7ParserInvalidSegmentTooShortException(""))},
      {"MSH|^~\\&|A\rBHS|^~", "Invalid BHS - too short",
       expect(EHl7ParserInvalidSegmentTooShortException(""))},
      {"MSH|^~\\|X", "Invalid delimilters in MSH/FHS Segment",
       expect(EHl7ParserInvalidDelimitersInMSHFHSException(""))},
      {"MSH|^~\\&|A\r\rPID|1", "Segment  too short",
       expect(EHl7ParserSegmentTooShortException(""))},
      {"MSH|^~\\&|A\rPI", "Segment PI too short", expect(EHl7ParserSegmentTooShortException(""))},
      {"MSH|^~\\&|A\rPIDX|1", "Field separator not found after segment name",
       expect(EHL7ParserFieldSeparatorNotFoundException(""))},
      {"MSH#^~\\&#A", "Field separator not found after segment name",
       expect(EHL7ParserFieldSeparatorNotFoundException(""))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    auto message = Parsed(std::string(kMSH) + "\rPID|1");
    message->SetOriginalEncoding(teLatin1);
    row.check(*message, row.input, row.expected);
    EXPECT_EQ(message->GetSegmentCount(), 0);
    EXPECT_EQ(message->GetOriginalEncoding(), THL7Encoding(teUTF8));
    EXPECT_EQ(message->GetHL7MessageString(), "");
  }
  THL7ParseFailureReason reason{};
  auto message = MakeRef<THL7_Message>();
  EXPECT_FALSE(message->TrySetHL7MessageRawString(reason, "PID|1", teUTF8));
  EXPECT_EQ(reason, THL7ParseFailureReason::HL7ParseReason_NoMSHFHS);
  EXPECT_FALSE(message->TrySetHL7MessageRawString(reason, "", std::nullopt));
  EXPECT_EQ(reason, THL7ParseFailureReason::HL7ParseReason_TooFewSegments);
}

TEST(HL7DecoderTest, ReadDelimitorsTakesTheSeparatorsFromTheHeader) {
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(true);
  message->SetHL7MessageString("MSH#*@!%#A#B*C\rPID#1#x!F!y");
  EXPECT_EQ(message->GetField_Sep(), '#');
  EXPECT_EQ(message->GetComponent_Sep(), '*');
  EXPECT_EQ(message->GetRepetition_Sep(), '@');
  EXPECT_EQ(message->GetEscape_Char(), '!');
  EXPECT_EQ(message->GetSubComponent_Sep(), '%');
  EXPECT_EQ(Read(*message, 0, 3, 1, 2), "C");
  EXPECT_EQ(Read(*message, 1, 2), "x#y");
  Write(*message, "p#q*r", 1, 1);
  EXPECT_EQ(message->GetHL7MessageString(), "MSH#*@!%#A#B*C\rPID#p!F!q!S!r#x!F!y\r");
  // A sub-component separator equal to the field separator stands for "&".
  message->SetHL7MessageString("MSH|^~\\||A");
  EXPECT_EQ(message->GetSubComponent_Sep(), '&');
}

TEST(HL7DecoderTest, OnlyChangedSegmentsAreReassembled) {
  const std::string pid = "PID|1||A~B^C&D|";
  auto message = Parsed(std::string(kMSH) + "\r" + pid + "\rOBX|1||| x |\r");
  EXPECT_EQ(Read(*message, 1, 3, 2, 2, 2), "D");
  EXPECT_EQ(message->GetHL7SegmentString(1), pid);
  Write(*message, "1", 1, 1);
  EXPECT_EQ(message->GetHL7MessageString(), std::string(kMSH) + "\rPID|1||A~B^C&D\rOBX|1||| x |\r");
  // A segment written back without fields is its name and one separator.
  auto bare = Parsed("MSH|^~\\&|A\rPID");
  Write(*bare, "", 1, 1);
  EXPECT_EQ(bare->GetHL7MessageString(), "MSH|^~\\&|A\rPID|\r");
}

// Messages made from random fields: each parses and assembles to its own bytes, every position
// reads the same from the received text as from the segment's tree, and a change to one segment
// leaves the others' bytes alone.
TEST(HL7DecoderTest, GeneratedMessagesRoundTripAndReadTheSameFromTextAndTree) {
  std::mt19937 random(20240601);
  const std::string pieces[] = {"",   "",    "A",    "b c",   " x ",    "^", "~",   "&",
                                "^^", "~^&", "\"\"", "\\E\\", "\\S\\t", "é", "1.5", "&&~"};
  auto pick = [&](int bound) { return static_cast<int>(random() % bound); };
  for (int round = 0; round < 60; ++round) {
    std::string text = "MSH|^~\\&|APP|FAC";
    std::string expected = text;
    const char* breaks[] = {"\r", "\n", "\r\n"};
    int segments = 1 + pick(5);
    for (int s = 0; s < segments; ++s) {
      const char* names[] = {"PID", "OBX", "NTE", "ZXY"};
      std::string line = names[pick(4)];
      if (pick(6) != 0) {
        int fields = pick(8);
        for (int f = 0; f <= fields; ++f) {
          line += '|';
          int parts = pick(4);
          for (int p = 0; p < parts; ++p) line += pieces[pick(16)];
        }
      }
      text += breaks[pick(3)] + line;
      expected += "\r" + line;
    }
    if (pick(2) == 0) text += breaks[pick(3)];
    expected += "\r";
    SCOPED_TRACE(text);
    auto fromText = Parsed(text);
    ASSERT_EQ(fromText->GetHL7MessageString(), expected);
    fromText->SetRaw(true);
    auto fromTree = Parsed(text);
    fromTree->SetRaw(true);
    for (int s = 0; s <= segments; ++s) ASSERT_NE(fromTree->InternalSegmentList(s), nullptr);
    for (int s = 0; s <= segments; ++s) {
      fromText->SetHL7SegmentIndex(s);
      int fields = fromText->Hl7FieldCount();
      for (int f = 1; f <= fields + 1; ++f)
        for (int r = 0; r <= 3; ++r)
          for (int c = 0; c <= 3; ++c)
            for (int sc = 0; sc <= 2; ++sc) {
              SCOPED_TRACE(testing::Message()
                           << s << "." << f << "." << r << "." << c << "." << sc);
              ASSERT_EQ(Read(*fromText, s, f, r, c, sc), Read(*fromTree, s, f, r, c, sc));
              fromText->RestorePosition({s, f, r, c, 0});
              fromTree->RestorePosition({s, f, r, c, 0});
              ASSERT_EQ(fromText->GetHL7RepeatCount(), fromTree->GetHL7RepeatCount());
              ASSERT_EQ(fromText->GetHL7ComponentCount(), fromTree->GetHL7ComponentCount());
              ASSERT_EQ(fromText->GetHL7SubComponentCount(), fromTree->GetHL7SubComponentCount());
            }
    }
    // Reads past the end changed nothing.
    ASSERT_EQ(fromText->GetHL7MessageString(), expected);
    int changed = 1 + pick(segments);
    Write(*fromText, "new", changed, 2);
    auto lines = fromText->GetLines();
    auto reference = Parsed(expected);
    for (int s = 0; s <= segments; ++s) {
      if (s != changed) {
        ASSERT_EQ(lines[static_cast<std::size_t>(s)], reference->GetHL7SegmentString(s));
      }
    }
    EXPECT_EQ(Read(*fromText, changed, 2), "new");
  }
}

// ---------------------------------------------------------------------------------------------
// Cursor and values

TEST(HL7DecoderTest, ReadsAtTheCursor) {
  auto message =
      Parsed(std::string(kMSH) + "||||||UNICODE UTF-8\rPID|1||A~B^C&D||\"\"|x\\S\\y|P^Q^R|plain\r");
  struct Case {
    int segment, field, repeat, component, subComponent;
    std::string expected;
  } cases[] = {
      {0, 11, 0, 0, 0, "2.3.1"},          // MSH-12 is field 11
      {0, 17, 0, 0, 0, "UNICODE UTF-8"},  // MSH-18 is field 17
      {0, 8, 2, 0, 0, ""},                // MSH-9 has no second repeat
      {0, 8, 0, 2, 0, "R01"},
      {1, 3, 0, 0, 0, "A"},
      {1, 3, 2, 0, 0, "B"},
      {1, 3, 2, 2, 0, "C"},
      {1, 3, 2, 2, 2, "D"},
      {1, 3, 3, 0, 0, ""},  // repeat beyond the count
      {1, 3, 1, 2, 0, ""},  // component 2 of a plain repeat
      {1, 5, 0, 0, 0, ""},  // the HL7 null value
      {1, 6, 0, 0, 0, "x^y"},
      {1, 7, 0, 4, 0, ""},  // component 4 of 3
      {1, 8, 1, 1, 1, "plain"},
      {1, 8, 0, 2, 0, ""},
      {1, 0, 1, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segment << "." << c.field << "." << c.repeat << "."
                                    << c.component << "." << c.subComponent);
    EXPECT_EQ(Read(*message, c.segment, c.field, c.repeat, c.component, c.subComponent),
              c.expected);
  }
  // Parts 0 read as 1 and stay 1; a field of 0 changes nothing.
  Read(*message, 1, 3);
  EXPECT_EQ(message->GetHL7RepeatNo(), 1);
  EXPECT_EQ(message->GetHL7Component(), 1);
  EXPECT_EQ(message->GetHL7SubComponent(), 1);
  Read(*message, 1, 0);
  EXPECT_EQ(message->GetHL7RepeatNo(), 0);
  message->SetClearNullFieldValues(false);
  EXPECT_EQ(Read(*message, 1, 5), "\"\"");
}

TEST(HL7DecoderTest, FieldViewReadsWhatFieldTextReads) {
  const std::string longText(120, 'w');
  const std::string longWords = "word " + std::string(100, 'x') + " and more words to wrap";
  const std::string text = std::string(kMSH) + "\rPID|1|plain|\"\"|x\\S\\y|P^Q\\T\\^R~S&T|" +
                           longText + "|" + longWords + "|a#S#b|\\.br\\|\r";
  struct Case {
    std::string name;
    std::function<void(THL7_Message&)> setUp;
  } cases[] = {
      {"defaults", [](THL7_Message&) {}},
      {"raw", [](THL7_Message& m) { m.SetRaw(true); }},
      {"null values kept", [](THL7_Message& m) { m.SetClearNullFieldValues(false); }},
      {"word wrap", [](THL7_Message& m) { m.SetWordwrapFT(true); }},
      {"escape character changed after the parse", [](THL7_Message& m) { m.SetEscape_Char('#'); }},
      {"changed segment", [](THL7_Message& m) { m.InternalSegmentList(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Parsed(text);
    c.setUp(*message);
    std::string scratch;
    for (int field = 1; field <= 10; ++field)
      for (int repeat = 0; repeat <= 2; ++repeat)
        for (int component = 0; component <= 3; ++component) {
          SCOPED_TRACE(testing::Message() << field << "." << repeat << "." << component);
          message->RestorePosition({1, field, repeat, component, 0});
          std::string fromText = message->GetHL7FieldText();
          message->RestorePosition({1, field, repeat, component, 0});
          ASSERT_EQ(message->HL7FieldView(scratch), fromText);
        }
  }
  // A value is decoded with the escape character of the moment, not the one it came with.
  auto message = Parsed(text);
  message->SetEscape_Char('#');
  std::string scratch;
  message->RestorePosition({1, 8, 0, 0, 0});
  EXPECT_EQ(message->HL7FieldView(scratch), "a^b");
  // Values without escapes are not copied; decoded values are kept in the scratch string.
  message = Parsed(text);
  message->RestorePosition({1, 2, 0, 0, 0});
  std::string_view plain = message->HL7FieldView(scratch);
  EXPECT_EQ(plain, "plain");
  EXPECT_NE(plain.data(), scratch.data());
  message->RestorePosition({1, 4, 0, 0, 0});
  std::string_view decoded = message->HL7FieldView(scratch);
  EXPECT_EQ(decoded, "x^y");
  EXPECT_EQ(decoded.data(), scratch.data());
}

// The first part of a received field is read straight from its index entry unless a setting or
// the field's text asks for more; each case reads what the segment's tree reads, and what it
// should.
TEST(HL7DecoderTest, FirstPartsOfReceivedFieldsReadAsTheirTreeReads) {
  const std::string longPlain = "word " + std::string(100, 'x') + " and more words to wrap";
  const std::string text = std::string(kMSH) + "\rPID|plain|\"\"|a#S#b|x\\S\\y|P^Q~R|" +
                           longPlain + "\rNTE|1||note\r";
  struct Case {
    std::string name;
    std::function<void(THL7_Message&)> setUp;
    int field;
    std::string expected;
  } cases[] = {
      {"plain", [](THL7_Message&) {}, 1, "plain"},
      {"null value", [](THL7_Message&) {}, 2, ""},
      {"null value kept", [](THL7_Message& m) { m.SetClearNullFieldValues(false); }, 2, "\"\""},
      {"escape", [](THL7_Message&) {}, 4, "x^y"},
      {"escape read raw", [](THL7_Message& m) { m.SetRaw(true); }, 4, "x\\S\\y"},
      {"escape character changed", [](THL7_Message& m) { m.SetEscape_Char('#'); }, 3, "a^b"},
      {"first of components and repeats", [](THL7_Message&) {}, 5, "P"},
      // A word longer than the line (85) is cut at the line's end.
      {"word wrap", [](THL7_Message& m) { m.SetWordwrapFT(true); }, 6,
       "word " + std::string(80, 'x') + "\r\n" + std::string(20, 'x') + " and more words to wrap"},
      {"no word wrap", [](THL7_Message&) {}, 6, longPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fromText = Parsed(text);
    auto fromTree = Parsed(text);
    c.setUp(*fromText);
    c.setUp(*fromTree);
    ASSERT_NE(fromTree->InternalSegmentList(1), nullptr);
    for (int part = 0; part <= 1; ++part) {
      SCOPED_TRACE(part);
      EXPECT_EQ(Read(*fromText, 1, c.field, part, part, part), c.expected);
      EXPECT_EQ(Read(*fromTree, 1, c.field, part, part, part), c.expected);
    }
  }
  // An indexed line that is then changed, removed or replaced reads its new text.
  auto message = Parsed(text);
  EXPECT_EQ(Read(*message, 1, 1), "plain");
  EXPECT_EQ(Read(*message, 2, 3), "note");
  Write(*message, "new", 1, 1);
  EXPECT_EQ(Read(*message, 1, 1), "new");
  message->SetHL7SegmentString(2, "NTE|2||other");
  EXPECT_EQ(Read(*message, 2, 3), "other");
  message->DeleteSegment(1);
  EXPECT_EQ(Read(*message, 1, 3), "other");
}

TEST(HL7DecoderTest, ReadsPastTheEndAddNothing) {
  const std::string text = std::string(kMSH) + "\rPID|1|2|3|4|5\r";
  auto message = Parsed(text);
  EXPECT_EQ(Read(*message, 1, 30), "");
  EXPECT_EQ(message->Hl7FieldCount(), 30);
  EXPECT_EQ(Read(*message, 1, 3, 3), "");
  EXPECT_EQ(Read(*message, 1, 3, 1, 4), "");
  EXPECT_EQ(message->GetHL7MessageString(), text);
  // Once the segment is changed the widened field list is the tree's, and its trailing empty
  // fields are still not written.
  Write(*message, "X", 1, 1);
  EXPECT_EQ(message->Hl7FieldCount(), 30);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|X|2|3|4|5");
}

TEST(HL7DecoderTest, WritesAtTheCursor) {
  struct Case {
    std::string name;
    std::string segment;
    int field, repeat, component, subComponent;
    std::string value;
    bool raw, rewritable;
    std::string expected;
  } cases[] = {
      {"repeat 3 of an empty field", "PID|1", 3, 3, 0, 0, "X", false, true, "PID|1||~~X"},
      {"component 3 of an empty field", "PID|1", 3, 0, 3, 0, "X", false, true, "PID|1||^^X"},
      {"sub-component 2", "PID|1", 2, 0, 1, 2, "X", false, true, "PID|1|&X"},
      {"plain value becomes repeat 1", "PID|1|A", 2, 2, 0, 0, "B", false, true, "PID|1|A~B"},
      {"component list becomes repeat 1", "PID|1|A^B", 2, 2, 0, 0, "C", false, true, "PID|1|A^B~C"},
      {"escaped", "PID|1", 2, 0, 0, 0, "A^B|C", false, true, "PID|1|A\\S\\B\\F\\C"},
      {"raw", "PID|1", 2, 0, 0, 0, "A^B", true, true, "PID|1|A^B"},
      {"field over components, rewritable", "PID|1|A^B^C", 2, 0, 0, 0, "X", false, true, "PID|1|X"},
      {"field over components, not rewritable", "PID|1|A^B^C", 2, 0, 0, 0, "X", false, false,
       "PID|1|A^B^C"},
      {"repeat 0 of a repeating field writes repeat 1", "PID|1|A~B", 2, 0, 0, 0, "X", false, true,
       "PID|1|X~B"},
      {"component of a repeat", "PID|1|A~B^C", 2, 2, 2, 0, "Z", false, true, "PID|1|A~B^Z"},
      {"beyond the fields", "PID|1", 5, 0, 0, 0, "E", false, true, "PID|1||||E"},
      {"header field 1 is the encoding characters", "MSH|^~\\&|A", 1, 0, 0, 0, "ignored", false,
       true, "MSH|^~\\&|A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.segment.substr(0, 3) == "MSH" ? c.segment : "MSH|^~\\&|A\r" + c.segment;
    auto message = Parsed(text);
    message->SetRaw(c.raw);
    message->SetRewritable(c.rewritable);
    int segment = message->GetSegmentCount() - 1;
    Write(*message, c.value, segment, c.field, c.repeat, c.component, c.subComponent);
    EXPECT_EQ(message->GetHL7SegmentString(segment), c.expected);
  }
  auto message = Parsed("MSH|^~\\&|A\rPID|1");
  Write(*message, "A^B", 1, 2);
  EXPECT_EQ(Read(*message, 1, 2), "A^B");
  message->SetRaw(true);
  EXPECT_EQ(Read(*message, 1, 2), "A\\S\\B");
  Write(*message, "A^B", 1, 2);
  EXPECT_EQ(Read(*message, 1, 2), "A^B");
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|1|A^B");
  // A raw value cannot forge a segment; escaped, the break is a formatting command.
  for (const char* forged : {"x\rPID|666", "x\nZZZ|1"}) {
    SCOPED_TRACE(forged);
    ExpectRaises<EHL7ParameterError>([&] { Write(*message, forged, 1, 2); },
                                     "A raw value cannot hold a carriage return or line feed");
  }
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|1|A^B");
  message->SetRaw(false);
  Write(*message, "x\r\nPID|666", 1, 2);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|1|x\\.br\\PID\\F\\666");
  // The separators of the header follow the message's own.
  message->SetComponent_Sep('*');
  Write(*message, "x", 0, 1);
  EXPECT_EQ(message->GetHL7SegmentString(0), "MSH|*~\\&|A");
}

TEST(HL7DecoderTest, NextDelimiterFollowsTheGivenParts) {
  auto message = MakeRef<THL7_Message>();
  struct Case {
    int repeat, component, subComponent;
    char current, expected;
  } cases[] = {
      {1, 0, 0, '|', '~'},  {0, 1, 0, '|', '^'},  {0, 0, 0, '|', '\0'},
      {1, 1, 0, '~', '^'},  {0, 0, 0, '~', '\0'}, {0, 1, 1, '^', '&'},
      {0, 1, 0, '^', '\0'}, {1, 1, 1, '&', '\0'}, {1, 1, 1, 'x', '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << c.repeat << c.component << c.subComponent);
    message->RestorePosition({0, 1, c.repeat, c.component, c.subComponent});
    EXPECT_EQ(message->GetNextDelimiter(c.current), c.expected);
  }
}

TEST(HL7DecoderTest, CursorMisuseFails) {
  auto message = Parsed("MSH|^~\\&|A\rPID|1");
  struct Case {
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {[&] { message->SetHL7Field(-1); }, "Negative value supplied to THL7_Message.SetHL7Field"},
      {[&] { message->SetHL7RepeatNo(-1); },
       "Negative value supplied to THL7_Message.SetHL7RepeatNo"},
      {[&] { message->SetHL7Component(-1); },
       "Negative value supplied to THL7_Message.SetHL7Component"},
      {[&] { message->SetHL7SubComponent(-2); },
       "Negative value supplied to THL7_Message.SetHL7SubComponent"},
      {[&] { message->AddSegment("PI"); },
       "Passed invalid segment length to THL7Message.addSegment"},
      {[&] { message->InsertSegment(0, "PIDX"); },
       "Passed invalid segment length to THL7Message.InsertSegment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message().rfind(c.text + " (", 0), 0u) << e.Message();
    }
  }
  ExpectRaises<EHL7ParserException>([&] { Write(*message, "x", 1, 0); },
                                    "Item index not specified in THL7List");
  ExpectRaises<EListError>([&] { Read(*message, 5, 1); }, "List index out of bounds (5)");
  // Without a segment a write does nothing.
  Write(*message, "x", -1, 1);
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|1\r");
}

TEST(HL7DecoderTest, CountsAtTheCursor) {
  auto message = Parsed("MSH|^~\\&|A\rPID|1|A~~B^C&D&E|P^Q|plain|\"\"|&x");
  struct Case {
    int field, repeat, component;
    int repeats, components, subComponents;
  } cases[] = {
      {2, 0, 0, 3, 1, 0}, {2, 2, 0, 3, 0, 0}, {2, 3, 2, 3, 2, 3}, {2, 4, 0, 3, 0, 0},
      {3, 0, 1, 1, 2, 0}, {3, 2, 0, 1, 0, 0}, {4, 0, 0, 1, 0, 0}, {6, 0, 0, 1, 1, 2},
      {9, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << "." << c.repeat << "." << c.component);
    message->RestorePosition({1, c.field, c.repeat, c.component, 0});
    EXPECT_EQ(message->GetHL7RepeatCount(), c.repeats);
    EXPECT_EQ(message->GetHL7ComponentCount(), c.components);
    EXPECT_EQ(message->GetHL7SubComponentCount(), c.subComponents);
  }
  // Counting changes nothing: the selected repeat still reads its value.
  EXPECT_EQ(Read(*message, 1, 2, 1), "A");
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|1|A~~B^C&D&E|P^Q|plain|\"\"|&x\r");
}

// ---------------------------------------------------------------------------------------------
// Structure

TEST(HL7DecoderTest, RepeatsAndFieldsAreDeletedAndSwapped) {
  auto message = Parsed("MSH|^~\\&|A\rPID|A~B~C|A^B|plain|X~Y");
  message->DeleteRepeat(1, 1, 2);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|A~C|A^B|plain|X~Y");
  message->DeleteRepeat(1, 2, 1);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|A~C||plain|X~Y");
  message->DeleteRepeat(1, 3, 2);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|A~C||plain|X~Y");
  message->DeleteRepeat(1, 3, 1);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|A~C|||X~Y");
  message->SwapField(1, 1, 4);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|X~Y|||A~C");
  message->SwapRepeat(1, 1, 1, 2);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|Y~X|||A~C");
  auto components = Parsed("MSH|^~\\&|A\rPID|A^B^C");
  components->SwapRepeat(1, 1, 1, 3);
  EXPECT_EQ(components->GetHL7SegmentString(1), "PID|C^B^A");
  ExpectRaises<EListError>([&] { message->SwapField(1, 1, 9); }, "List index out of bounds (8)");
}

// A field left with one repeat, or none, counts and reads as the same text freshly parsed: a
// field that never had repeats counts no components for a plain value.
TEST(HL7DecoderTest, AFieldLeftWithOneRepeatReadsAsItsTextParsed) {
  const struct {
    const char* Field;
    int Repeat;
    const char* Left;
  } cases[] = {
      {"6^7~8", 1, "8"},      {"6~8", 1, "8"},       {"6~8", 2, "6"},
      {"6&1~8", 1, "8"},      {"6~8^9", 1, "8^9"},   {"6~8&1^9", 1, "8&1^9"},
      {"6~", 1, ""},          {"~8", 2, ""},         {"6~8~9", 2, "6~9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " without repeat " + std::to_string(c.Repeat));
    auto edited = Parsed(std::string("MSH|^~\\&|A\rZXY|") + c.Field + "|z\r");
    edited->DeleteRepeat(1, 1, c.Repeat);
    const std::string line = edited->GetHL7SegmentString(1);
    EXPECT_EQ(line, std::string("ZXY|") + c.Left + "|z");
    auto fresh = Parsed("MSH|^~\\&|A\r" + line + "\r");
    for (const int repeat : {0, 1, 2}) {
      for (const int component : {1, 2}) {
        SCOPED_TRACE(std::to_string(repeat) + "." + std::to_string(component));
        std::string counts[2];
        int side = 0;
        for (THL7_Message* message : {edited.get(), fresh.get()}) {
          message->RestorePosition({1, 1, repeat, component, 1});
          counts[side++] = std::to_string(message->GetHL7RepeatCount()) + "/" +
                           std::to_string(message->GetHL7ComponentCount()) + "/" +
                           std::to_string(message->GetHL7SubComponentCount()) + " " +
                           Read(*message, 1, 1, repeat, component, 1);
        }
        EXPECT_EQ(counts[0], counts[1]);
      }
    }
    // Written after the delete, it takes the value where the parsed text does.
    Write(*edited, "w", 1, 1, 1, 2);
    Write(*fresh, "w", 1, 1, 1, 2);
    EXPECT_EQ(edited->GetHL7SegmentString(1), fresh->GetHL7SegmentString(1));
  }
}

TEST(HL7DecoderTest, SegmentsMoveAsBlocksBothWays) {
  auto names = [](THL7_Message& message) {
    std::string result;
    for (int i = 0; i < message.GetSegmentCount(); ++i) result += message.GetSegmentName(i)[0];
    return result;
  };
  struct Case {
    int from, to, count;
    std::string expected;
  } cases[] = {
      // [A,B,C,D] with A,B moved to 2 becomes [C,D,A,B]: the block stays whole.
      {1, 3, 2, "MCDABEFG"}, {0, 2, 2, "BCMADEFG"}, {5, 0, 2, "EFMABCDG"},
      {4, 1, 3, "MDEFABCG"}, {2, 2, 3, "MABCDEFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto message = Parsed("MSH|^~\\&|A\rAAA|1\rBBB|2\rCCC|3\rDDD|4\rEEE|5\rFFF|6\rGGG|7");
    int before = message->GetUpdateNumber();
    message->MoveSegments(c.from, c.to, c.count);
    EXPECT_EQ(names(*message), c.expected);
    EXPECT_EQ(message->GetUpdateNumber(), before + 1);
  }
  auto message = Parsed("MSH|^~\\&|A\rAAA|1");
  ExpectRaises<EHL7Exception>([&] { message->MoveSegments(-1, 0, 1); },
                              "THL7_Message.MoveSegment Invalid CurIndex -1");
  ExpectRaises<EHL7Exception>([&] { message->MoveSegments(0, -2, 1); },
                              "THL7_Message.MoveSegment Invalid NewIndex -2");
}

TEST(HL7DecoderTest, UpdateNumberCountsSegmentListChangesOnly) {
  struct Case {
    std::string name;
    std::function<void(THL7_Message&)> change;
    int raised;
  } cases[] = {
      {"AddSegment", [](THL7_Message& m) { m.AddSegment("ZZZ"); }, 1},
      {"InsertSegment", [](THL7_Message& m) { m.InsertSegment(1, "ZZZ"); }, 1},
      {"DeleteSegment", [](THL7_Message& m) { m.DeleteSegment(1); }, 1},
      {"MoveSegment", [](THL7_Message& m) { m.MoveSegment(1, 2); }, 1},
      {"SwapSegment", [](THL7_Message& m) { m.SwapSegment(1, 2); }, 1},
      {"clear", [](THL7_Message& m) { m.clear(); }, 1},
      {"parse", [](THL7_Message& m) { m.SetHL7MessageString("MSH|^~\\&|A\rPID|1"); }, 3},
      {"segment text of a new segment",
       [](THL7_Message& m) { m.SetHL7SegmentString(m.AddSegment("ZZZ"), "ZZZ|1"); }, 2},
      {"segment text of a received segment",
       [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|2"); }, 0},
      {"value write", [](THL7_Message& m) { Write(m, "x", 1, 2, 1, 1, 1); }, 0},
      {"DeleteRepeat", [](THL7_Message& m) { m.DeleteRepeat(1, 1, 1); }, 0},
      {"SwapField", [](THL7_Message& m) { m.SwapField(1, 1, 2); }, 0},
      {"HL7Segments", [](THL7_Message& m) { m.SetHL7Segments(m.GetHL7Segments()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Parsed("MSH|^~\\&|A\rPID|1|2\rOBX|1");
    int before = message->GetUpdateNumber();
    c.change(*message);
    EXPECT_EQ(message->GetUpdateNumber(), before + c.raised);
  }
}

TEST(HL7DecoderTest, ChangeNumberRisesAtEveryChangeAReadCouldSee) {
  using R = THL7Message_ChangeMSH18RuleStrategy;
  struct Case {
    std::string name;
    std::function<void(THL7_Message&)> change;
  } cases[] = {
      {"AddSegment", [](THL7_Message& m) { m.AddSegment("ZZZ"); }},
      {"DeleteSegment", [](THL7_Message& m) { m.DeleteSegment(1); }},
      {"MoveSegments", [](THL7_Message& m) { m.MoveSegments(1, 2, 1); }},
      {"SwapSegment", [](THL7_Message& m) { m.SwapSegment(1, 2); }},
      {"value write", [](THL7_Message& m) { Write(m, "x", 1, 2, 1, 1, 1); }},
      {"SetFieldValue",
       [](THL7_Message& m) {
         m.RestorePosition({1, 2, 1, 1, 1});
         m.SetFieldValue(TVariant::OfString("x"));
       }},
      {"segment text of a received segment",
       [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|2"); }},
      {"DeleteRepeat", [](THL7_Message& m) { m.DeleteRepeat(1, 1, 1); }},
      {"SwapField", [](THL7_Message& m) { m.SwapField(1, 1, 2); }},
      {"SwapRepeat", [](THL7_Message& m) { m.SwapRepeat(1, 1, 1, 1); }},
      {"a segment's tree handed out", [](THL7_Message& m) { m.InternalSegmentList(1); }},
      {"HL7Segments", [](THL7_Message& m) { m.SetHL7Segments(m.GetHL7Segments()); }},
      {"SetLines", [](THL7_Message& m) { m.SetLines({"MSH|^~\\&|A", "PID|1|2"}); }},
      {"parse", [](THL7_Message& m) { m.SetHL7MessageString("MSH|^~\\&|A\rPID|1|2"); }},
      {"bytes",
       [](THL7_Message& m) {
         const std::string text = kMSH;
         m.SetHL7MessageFromBytes(std::vector<std::uint8_t>(text.begin(), text.end()), teUTF8);
       }},
      {"clear", [](THL7_Message& m) { m.clear(); }},
      {"MSH-18", [](THL7_Message& m) { m.SetMSH18EncodingValues(teUTF8, -1, R::ForceChange); }},
      {"encoding update",
       [](THL7_Message& m) { m.UpdateMSHEncodingAndGetHL7MessageRawString(teUTF8); }},
      {"OriginalEncoding", [](THL7_Message& m) { m.SetOriginalEncoding(teWindows1252); }},
      {"field separator", [](THL7_Message& m) { m.SetField_Sep('#'); }},
      {"component separator", [](THL7_Message& m) { m.SetComponent_Sep('#'); }},
      {"sub-component separator", [](THL7_Message& m) { m.SetSubComponent_Sep('#'); }},
      {"repetition separator", [](THL7_Message& m) { m.SetRepetition_Sep('#'); }},
      {"escape character", [](THL7_Message& m) { m.SetEscape_Char('#'); }},
      {"Raw", [](THL7_Message& m) { m.SetRaw(!m.GetRaw()); }},
      {"WordwrapFT", [](THL7_Message& m) { m.SetWordwrapFT(!m.GetWordwrapFT()); }},
      {"ClearNullFieldValues",
       [](THL7_Message& m) { m.SetClearNullFieldValues(!m.GetClearNullFieldValues()); }},
      {"ReadBadlyEscapedFT",
       [](THL7_Message& m) { m.SetReadBadlyEscapedFT(!m.GetReadBadlyEscapedFT()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Parsed("MSH|^~\\&|A\rPID|1|2\rOBX|1");
    const std::uint64_t before = message->ChangeNumber();
    c.change(*message);
    EXPECT_GT(message->ChangeNumber(), before);
  }
  // Reads, cursor moves and settings a read cannot see leave it standing.
  auto message = Parsed("MSH|^~\\&|A\rPID|1|a^b~c\rOBX|1");
  const std::uint64_t before = message->ChangeNumber();
  message->RestorePosition({1, 2, 2, 1, 0});
  EXPECT_EQ(message->GetHL7FieldText(), "c");
  EXPECT_EQ(message->GetHL7RepeatCount(), 2);
  message->GetHL7MessageString();
  message->SetRaw(message->GetRaw());
  message->SetField_Sep('|');
  message->SetPreamble(true);
  EXPECT_EQ(message->ChangeNumber(), before);
}

TEST(HL7DecoderTest, SegmentsAreAddedNamedAndFound) {
  std::vector<THL7ChangeType> events;
  auto message = MakeRef<THL7_Message>();
  message->SetOnNewMessages([&](THL7_Message&, THL7ChangeType type) { events.push_back(type); });
  message->SetHL7MessageString("MSH|^~\\&|A\rPID|1");
  EXPECT_EQ(message->AddSegment("pid"), 2);
  message->InsertSegment(2, "nte");
  EXPECT_EQ(message->GetSegmentName(2), "nte");
  EXPECT_EQ(message->GetSegmentName(3), "PID");
  EXPECT_EQ(message->IndexofSegment("msh"), 0);
  EXPECT_EQ(message->IndexofSegment("PID"), 1);
  EXPECT_EQ(message->IndexofSegment("ZZZ"), -1);
  message->DeleteSegment(2);
  EXPECT_EQ(events, (std::vector<THL7ChangeType>{THL7ChangeType::hl7NewMessage,
                                                 THL7ChangeType::hl7InsertSegment,
                                                 THL7ChangeType::hl7DeleteSegment}));
  // A segment without a field list counts no fields and is written as its name and a separator.
  message->SetHL7SegmentIndex(2);
  EXPECT_EQ(message->Hl7FieldCount(), 0);
  EXPECT_EQ(message->GetHL7SegmentString(2), "PID|");

  EXPECT_EQ(message->AddNewSegmentFromString("obx|1|ST|"), 3);
  EXPECT_EQ(message->GetSegmentName(3), "OBX");
  EXPECT_EQ(Read(*message, 3, 1), "1");
  EXPECT_EQ(Read(*message, 3, 2), "ST");
  EXPECT_EQ(message->AddNewSegmentFromString("OB|1"), -1);
  EXPECT_EQ(message->AddNewSegmentFromString("OBX1|"), -1);
  EXPECT_EQ(message->AddNewSegmentFromString("NTE", " NTE|1|note\r\n"), 4);
  EXPECT_EQ(message->GetHL7SegmentString(4), "NTE|1|note");
  message->SetHL7SegmentString(4, "2|other");
  EXPECT_EQ(message->GetHL7SegmentString(4), "NTE|2|other");

  message->SetLines({"MSH|^~\\&|B", "", "PID|9"});
  EXPECT_EQ(message->GetLines(), (std::vector<std::string>{"MSH|^~\\&|B", "PID|9"}));
}

TEST(HL7DecoderTest, HL7SegmentsCopiesEverySegmentDeeply) {
  // Received text with odd spacing, a changed segment, a segment without a field list and a
  // received segment whose field count was widened by a read.
  auto source = Parsed(std::string(kMSH) + "\rPID|1||A~B^C&D|||\rOBX|1|ST|| x |\rNTE|1");
  Write(*source, "changed", 2, 5);
  source->AddSegment("ZZZ");
  Read(*source, 3, 9);
  const std::string text = source->GetHL7MessageString();

  auto copy = MakeRef<THL7_Message>();
  copy->SetHL7MessageString("MSH|^~\\&|OLD\rEVN|1");
  copy->SetOriginalEncoding(teWindows1252);
  int before = copy->GetUpdateNumber();
  copy->SetHL7Segments(source->GetHL7Segments());
  EXPECT_EQ(copy->GetUpdateNumber(), before + 1);
  EXPECT_EQ(copy->GetOriginalEncoding(), THL7Encoding(teUTF8));
  EXPECT_EQ(copy->GetHL7MessageString(), text);
  copy->SetHL7SegmentIndex(3);
  EXPECT_EQ(copy->Hl7FieldCount(), 9);
  copy->SetHL7SegmentIndex(4);
  EXPECT_EQ(copy->Hl7FieldCount(), 0);

  // Neither message sees the other's later writes, and the source's received segments were not
  // turned into trees (their trailing empty places are still written).
  Write(*copy, "new", 1, 3, 2, 2, 1);
  Write(*source, "other", 2, 5);
  EXPECT_EQ(source->GetHL7SegmentString(1), "PID|1||A~B^C&D|||");
  EXPECT_EQ(copy->GetHL7SegmentString(1), "PID|1||A~B^new&D");
  EXPECT_EQ(Read(*copy, 2, 5), "changed");

  // Copying a message onto itself keeps it whole.
  source->SetHL7Segments(source->GetHL7Segments());
  EXPECT_EQ(source->GetSegmentCount(), 5);
  EXPECT_EQ(Read(*source, 2, 5), "other");
  EXPECT_EQ(source->GetHL7SegmentString(1), "PID|1||A~B^C&D|||");
}

TEST(HL7DecoderTest, InternalmasterListShowsNamesAndFieldLists) {
  auto message = Parsed(std::string(kMSH) + "\rPID|1||X");
  message->AddSegment("NTE");
  TRef<IHL7Message_Internal> internal = message;
  THL7MasterList list = internal->InternalmasterList();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Name(1), "PID");
  EXPECT_EQ(list.Object(2), nullptr);
  THL7List* fields = list.Object(1);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->Count(), 3);
  EXPECT_EQ(fields->Item(2).Text, "X");
  // The list is the message's own: a change made through it is what the message assembles.
  fields->Item(2).Text = "Y";
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|1||Y");
  EXPECT_EQ(&message->GetHL7Segments().Message(), message.get());
  ExpectRaises<EListError>([&] { list.Name(3); }, "List index out of bounds (3)");
}

TEST(HL7DecoderTest, FieldValueIsTheFieldTextAsAVariant) {
  TVariant nothing;
  TVariant flag = TVariant::OfKind(varBoolean);
  flag.Int = 1;
  TVariant big = TVariant::OfKind(varInt64);
  big.Int = 12345678901234;
  struct Case {
    std::string name;
    TVariant value;
    std::string stored;  // the ER7 of the field
  } cases[] = {
      {"string, escaped", TVariant::OfString("A^B"), "A\\S\\B"},
      {"integer", TVariant::OfInteger(-42), "-42"},
      {"64-bit integer", big, "12345678901234"},
      {"double", TVariant::OfDouble(2.5), "2.5"},
      {"boolean", flag, "True"},
      {"empty", nothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Parsed(std::string(kMSH) + "\rPID|1|old|end");
    message->RestorePosition({1, 2, 0, 0, 0});
    message->SetFieldValue(c.value);
    EXPECT_EQ(message->GetHL7SegmentString(1), "PID|1|" + c.stored + "|end");
    TVariant read = message->GetFieldValue();
    EXPECT_EQ(read.VType, varString);
    EXPECT_EQ(read.Text, message->GetHL7FieldText());
  }
  auto message = Parsed(std::string(kMSH) + "\rPID|1|old");
  message->RestorePosition({1, 2, 0, 0, 0});
  ExpectRaises<EHL7ParameterError>([&] { message->SetFieldValue(TVariant::OfKind(varNull)); },
                                   "A variant of kind 1 has no text for a field value");
  EXPECT_EQ(message->GetHL7FieldText(), "old");
}

TEST(HL7DecoderTest, BufferExpansionsCountsGrowthOfTheAssembledText) {
  auto message = Parsed(std::string(kMSH) + "\rPID|1");
  message->GetHL7MessageString();
  EXPECT_EQ(message->BufferExpansions(), 0);
  Write(*message, std::string(100000, 'x'), 1, 2);
  message->GetHL7MessageString();
  EXPECT_GE(message->BufferExpansions(), 1);
}

}  // namespace
}  // namespace halyard
