// The field index of long received lines, the parse of large texts and the reuse of large
// buffers: lines of any length read and count as their trees, large texts of every kind of line
// end parse to the same segments, and assembly into a reused buffer gives the text itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/er7/HL7Decoder.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

std::string ReadAt(THL7_Message& message, int segment, int field, int repeat, int component,
                   int subComponent) {
  message.RestorePosition({segment, field, repeat, component, subComponent});
  return message.GetHL7FieldText();
}

// A line of `tokens` random pieces: text, separators and escape sequences, so that field ends,
// first part separators and escapes fall on every offset of the line's 64-byte blocks.
std::string RandomLine(std::mt19937& random, const char* start, int tokens) {
  static const char* const kTokens[] = {"a", "bcdefgh", "|",     "|",     "^",
                                        "~", "&",       "\\E\\", "\\S\\", "0123456789abcdefghij"};
  std::string line = start;
  for (int i = 0; i < tokens; ++i) line += kTokens[random() % std::size(kTokens)];
  return line;
}

// Every field of `text` read raw and decoded (or, with `viewsOnly`, as raw views: a copy of a
// very long field costs more than the test) and counted at parts 0..2, from the text and from
// the same message made trees; the text assembles to itself.
void ExpectFieldsReadAsTheirTrees(const std::string& text, bool viewsOnly = false) {
  auto fromText = ParsedMessage(text);
  auto fromTree = ParsedMessage(text);
  for (int s = 0; s < fromTree->GetSegmentCount(); ++s) fromTree->InternalSegmentList(s);
  std::string scratchText, scratchTree;
  for (int segment = 0; segment < fromTree->GetSegmentCount(); ++segment) {
    fromTree->RestorePosition({segment, 1, 0, 0, 0});
    fromText->RestorePosition({segment, 1, 0, 0, 0});
    const int fields = fromTree->Hl7FieldCount();
    ASSERT_EQ(fromText->Hl7FieldCount(), fields);
    for (int field = 1; field <= fields; ++field)
      for (int part = 0; part <= 2; ++part) {
        SCOPED_TRACE(testing::Message() << segment << "." << field << "." << part);
        for (bool raw : {true, false}) {
          // The encoding characters are not a value: read raw only.
          if (!raw && ((segment == 0 && field == 1) || viewsOnly)) continue;
          fromText->SetRaw(raw);
          fromTree->SetRaw(raw);
          if (!viewsOnly) {
            ASSERT_EQ(ReadAt(*fromText, segment, field, part, part, 0),
                      ReadAt(*fromTree, segment, field, part, part, 0));
          }
        }
        fromText->RestorePosition({segment, field, part, part, 0});
        fromTree->RestorePosition({segment, field, part, part, 0});
        ASSERT_EQ(fromText->GetHL7RepeatCount(), fromTree->GetHL7RepeatCount());
        ASSERT_EQ(fromText->GetHL7ComponentCount(), fromTree->GetHL7ComponentCount());
        ASSERT_EQ(fromText->GetHL7SubComponentCount(), fromTree->GetHL7SubComponentCount());
        if (viewsOnly) {
          // After the counts, at the same place.
          const std::string_view view = fromText->HL7FieldView(scratchText);
          const std::string_view expected = fromTree->HL7FieldView(scratchTree);
          ASSERT_EQ(view.size(), expected.size());
          ASSERT_TRUE(view == expected);
        }
      }
  }
  EXPECT_TRUE(fromText->GetHL7MessageString() == text);
}

TEST(HL7DecoderBuffersTest, FieldsOfLongLinesReadAndCountAsTheirTrees) {
  std::mt19937 random(55);
  for (int round = 0; round < 120; ++round) {
    // Short and long lines, a header line among them (its first field stays one value).
    const int tokens = 1 + static_cast<int>(random() % 160);
    const std::string text = RandomLine(random, "MSH|^~\\&|", tokens) + "\r" +
                             RandomLine(random, "OBX|", tokens) + "\r" +
                             RandomLine(random, "NTE|", 1 + static_cast<int>(random() % 40)) + "\r";
    SCOPED_TRACE(text);
    ExpectFieldsReadAsTheirTrees(text);
  }
}

// Lines of 64 MB and more keep a field index of 64-bit offsets; shorter lines around them keep
// theirs, and both read and count as their trees.
TEST(HL7DecoderBuffersTest, FieldsOfVeryLongLinesReadAndCountAsTheirTrees) {
  const std::size_t kPayload = std::size_t(64) << 20;
  struct Case {
    const char* name;
    const char* before;
    std::size_t payload;
    const char* after;
  } cases[] = {
      {"one long first part", "OBX|1|ED|", kPayload, "^x&y~z|\\E\\|w"},
      {"parts before and after it", "OBX|1|ED|a^b~c&d|e^", kPayload, "^f|g\\S\\h"},
      {"a line of exactly the limit", "OBX|", kPayload - 6, "^b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "MSH|^~\\&|A\rPID|1|p^q~r\r";
    text.reserve(text.size() + c.payload + 64);
    text += c.before;
    text.append(c.payload, 'A');
    text += c.after;
    text += "\rNTE|1|n^o&p\r";
    ExpectFieldsReadAsTheirTrees(text, true);
  }
}

// A batch of `lines` segments "PID|<n>" with each line ended by `end`.
std::string LargeText(int lines, const std::string& end) {
  std::string text = "MSH|^~\\&|A" + end;
  for (int i = 1; i < lines; ++i) text += "PID|" + std::to_string(i) + end;
  return text;
}

TEST(HL7DecoderBuffersTest, LargeTextsParseToTheSameSegmentsWhateverTheirLineEnds) {
  constexpr int kLines = 20000;  // well over the size from which segments are counted first
  const std::string expected = LargeText(kLines, "\r");
  const std::string last = std::to_string(kLines - 1);
  // The second half of "mixed" is a batch without its header line (11 bytes).
  const std::string half = LargeText(kLines / 2, "\r");
  struct Case {
    const char* name;
    std::string text;
    int segments;
    std::string lastValue;
    std::string assembled;
  } cases[] = {
      {"CR", expected, kLines, last, expected},
      {"LF", LargeText(kLines, "\n"), kLines, last, expected},
      {"CR LF", LargeText(kLines, "\r\n"), kLines, last, expected},
      {"mixed", half + LargeText(kLines / 2, "\n").substr(11), kLines - 1,
       std::to_string(kLines / 2 - 1), half + half.substr(11)},
      {"blank lines around and between", "\r\n \r" + expected + "   \r   \r\nPID|x\r  \r\n\r  \n",
       kLines + 3, "x", expected + "   \r   \rPID|x\r"},
      {"a million empty lines after the last", expected + std::string(1000000, '\r') + "\r\n\n",
       kLines, last, expected},
  };
  auto reused = MakeRef<THL7_Message>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = MakeRef<THL7_Message>();
    for (THL7_Message* message : {fresh.get(), reused.get()}) {
      message->SetHL7MessageString(c.text);
      ASSERT_EQ(message->GetSegmentCount(), c.segments);
      EXPECT_EQ(ReadAt(*message, c.segments - 1, 1, 0, 0, 0), c.lastValue);
      EXPECT_EQ(ReadAt(*message, 1, 1, 0, 0, 0), "1");
      EXPECT_EQ(message->GetHL7MessageString(), c.assembled);
    }
  }
}

TEST(HL7DecoderBuffersTest, AssemblyIntoAReusedBufferGivesTheTextItself) {
  // Texts of a few megabytes, so the buffer of one is kept for the assembly of the next.
  const std::string payload(std::size_t(3) << 20, 'Q');
  auto text = [&](char mark, std::size_t extra) {
    return "MSH|^~\\&|A\rOBX|1|ED|" + std::string(1, mark) + payload + std::string(extra, 'R') +
           "|z\r";
  };
  auto message = MakeRef<THL7_Message>();
  struct Step {
    char mark;
    std::size_t extra;
  } steps[] = {{'a', 0}, {'b', 0}, {'c', 1000}, {'d', 500000}, {'e', 0}, {'f', 0}};
  // The output handed out before, changed by its caller: it stays the caller's own.
  std::string kept, keptExpected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mark);
    const std::string expected = text(step.mark, step.extra);
    message->SetHL7MessageString(std::string(expected));
    std::string assembled = message->GetHL7MessageString();
    EXPECT_EQ(assembled, expected);
    EXPECT_TRUE(kept == keptExpected);
    kept = std::move(assembled);
    keptExpected = expected;
    kept[20] = keptExpected[20] = '#';
    EXPECT_EQ(message->GetHL7MessageString(), expected);
    EXPECT_EQ(message->GetHL7MessageRawString(teUTF8), expected);
    EXPECT_EQ(ReadAt(*message, 1, 4, 0, 0, 0), "z");
  }
  // A changed segment and a copy of the message's own segments assemble as they should, and a
  // small text after the large ones too.
  message->RestorePosition({1, 4, 0, 0, 0});
  message->SetHL7FieldText("y");
  const std::string changed = message->GetHL7MessageString();
  EXPECT_EQ(changed.substr(changed.size() - 3), "|y\r");
  message->SetHL7Segments(message->GetHL7Segments());
  EXPECT_EQ(message->GetHL7MessageString(), changed);
  message->SetHL7MessageString("MSH|^~\\&|A\rPID|1\r");
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|1\r");
}

// A batch of about `bytes` bytes (several megabytes: its assembly as it came is one copy past the
// caches) of lines of every length from a few bytes to a few kilobytes.
std::string LargeBatch(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = "FHS|^~\\&|F\rBHS|^~\\&|B\r";
  for (int message = 1; text.size() < bytes; ++message) {
    text += "MSH|^~\\&|A|B|||20240601||ORU^R01|" + std::to_string(message) + "|P|2.5\r";
    for (int obx = 1 + static_cast<int>(random() % 5); obx > 0; --obx)
      text += "OBX|" + std::to_string(obx) + "|ST|c^d||" +
              std::string(random() % (random() % 8 == 0 ? 5000 : 90), 'a' + obx) + "\r";
  }
  return text + "BTS|1\rFTS|1\r";
}

// The message's assembly segment by segment, the way every changed message is assembled.
std::string SegmentBySegment(THL7_Message& message) {
  std::string text;
  for (int i = 0; i < message.GetSegmentCount(); ++i) text += message.GetHL7SegmentString(i) + '\r';
  return text;
}

// Large texts loaded one after another into one message, each assembled into the buffer of the
// text before, which may be longer or shorter than the new text and of any alignment: every
// assembly gives the text itself, and the output handed out before stays as its caller left it.
TEST(HL7DecoderBuffersTest, LargeTextsAssembleIntoTheBufferBeforeAsThemselves) {
  const std::string base = LargeBatch(std::size_t(7) << 20, 5);
  // Each text is `base` with its first OBX-5 longer by `change` bytes, or, for a negative
  // change, with about as many bytes of whole messages cut from it; with `mark`, it is received
  // as bytes after a byte-order mark (its lines then start 3 bytes into the buffer).
  struct Case {
    const char* name;
    std::ptrdiff_t change;
    bool mark;
  } cases[] = {
      {"first", 0, false},
      {"same length again", 0, false},
      {"after a byte-order mark", 17, true},
      {"one byte longer", 1, false},
      {"63 bytes longer", 63, false},
      {"a few percent longer", 200 << 10, false},
      {"shorter", -(1 << 20), false},
      {"far longer", 5 << 20, false},
      {"much shorter again", -(3 << 20), false},
  };
  auto message = MakeRef<THL7_Message>();
  std::string kept, keptExpected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = base;
    const std::size_t value = text.find("||", text.find("\rOBX|")) + 2;
    const std::size_t valueEnd = text.find('\r', value);
    if (c.change >= 0) {
      text.insert(valueEnd, static_cast<std::size_t>(c.change), 'p');
    } else {
      // Whole messages are cut from the second on.
      const std::size_t from = text.find("\rMSH|", valueEnd) + 1;
      const auto cut = static_cast<std::size_t>(-c.change);
      const std::size_t to = text.find("\rMSH|", from - 1 + cut) + 1;
      text.erase(from, to - from);
    }
    if (c.mark)
      message->SetHL7MessageRawString("\xEF\xBB\xBF" + text, teUTF8);
    else
      message->SetHL7MessageString(std::string(text));
    std::string assembled = message->GetHL7MessageRawString(teUTF8);
    ASSERT_EQ(assembled.size(), text.size());
    EXPECT_TRUE(assembled == text);
    // The assembly with a read flag changed (the records as they were) is the same copy.
    message->SetClearNullFieldValues(false);
    EXPECT_TRUE(message->GetHL7MessageString() == text);
    message->SetClearNullFieldValues(true);
    EXPECT_TRUE(kept == keptExpected);
    kept = std::move(assembled);
    keptExpected = text;
    kept[kept.size() / 2] = keptExpected[keptExpected.size() / 2] = '#';
    EXPECT_TRUE(ReadAt(*message, 3, 5, 0, 0, 0) ==
                text.substr(value, text.find('\r', value) - value));
  }
}

// A large batch edited in one place assembles as its segments one by one, and as the received
// text with that one change made in it.
TEST(HL7DecoderBuffersTest, AnEditOfOneMessageOfALargeBatchShowsInItsAssembly) {
  const std::string received = LargeBatch(std::size_t(7) << 20, 9);
  struct Case {
    const char* name;
    std::function<void(THL7_Message&)> edit;
    // The received text with the edit made in it.
    std::function<std::string(std::string)> expected;
  } cases[] = {
      {"none", [](THL7_Message&) {}, [](std::string text) { return text; }},
      {"a value of the first message",
       [](THL7_Message& m) {
         m.RestorePosition({2, 9, 1, 1, 1});
         m.SetHL7FieldText("X1");
       },
       [](std::string text) { return text.replace(text.find("|1|P|"), 2, "|X1"); }},
      {"a value of the last message",
       [](THL7_Message& m) {
         m.RestorePosition({m.GetSegmentCount() - 3, 3, 1, 2, 1});
         m.SetHL7FieldText("e");
       },
       [](std::string text) {
         const std::size_t line = text.rfind("\rOBX|") + 1;
         return text.replace(text.find("^d|", line), 2, "^e");
       }},
      {"a segment deleted in the middle",
       [](THL7_Message& m) { m.DeleteSegment(m.GetSegmentCount() / 2); },
       [](std::string text) {
         const auto middle = std::count(text.begin(), text.end(), '\r') / 2;
         std::size_t at = 0;
         for (std::ptrdiff_t i = 0; i < middle; ++i) at = text.find('\r', at) + 1;
         return text.erase(at, text.find('\r', at) + 1 - at);
       }},
      {"a segment added", [](THL7_Message& m) { m.AddSegmentLine("ZZ1|q"); },
       [](std::string text) { return text + "ZZ1|q\r"; }},
  };
  auto message = MakeRef<THL7_Message>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads the batch into the message that assembled the one before.
    message->SetHL7MessageString(received);
    EXPECT_TRUE(message->GetHL7MessageString() == received);
    c.edit(*message);
    const std::string expected = c.expected(received);
    const std::string assembled = message->GetHL7MessageRawString(teUTF8);
    ASSERT_EQ(assembled.size(), expected.size());
    EXPECT_TRUE(assembled == expected);
    EXPECT_TRUE(SegmentBySegment(*message) == expected);
  }
}

// A received message is assembled as one copy of its text while it stands: every kind of edit
// after the parse (and after an assembly) shows in the next assembly.
TEST(HL7DecoderBuffersTest, AnEditOfAReceivedMessageShowsInItsAssembly) {
  const std::string received = "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|c\r";
  struct Case {
    const char* name;
    std::function<void(THL7_Message&)> edit;
    const char* assembled;
  } cases[] = {
      {"none", [](THL7_Message&) {}, "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|c\r"},
      {"value",
       [](THL7_Message& m) {
         m.RestorePosition({2, 3, 1, 1, 1});
         m.SetHL7FieldText("d");
       },
       "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|d\r"},
      {"insert", [](THL7_Message& m) { m.InsertSegment(1, "NTE"); },
       "MSH|^~\\&|A\rNTE|\rPID|1||x~y\rOBX|1|ST|c\r"},
      {"add", [](THL7_Message& m) { m.AddSegment("NTE"); },
       "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|c\rNTE|\r"},
      {"delete", [](THL7_Message& m) { m.DeleteSegment(1); }, "MSH|^~\\&|A\rOBX|1|ST|c\r"},
      {"move", [](THL7_Message& m) { m.MoveSegment(2, 1); },
       "MSH|^~\\&|A\rOBX|1|ST|c\rPID|1||x~y\r"},
      {"swap", [](THL7_Message& m) { m.SwapSegment(1, 2); },
       "MSH|^~\\&|A\rOBX|1|ST|c\rPID|1||x~y\r"},
      {"segment text", [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|2"); },
       "MSH|^~\\&|A\rPID|2\rOBX|1|ST|c\r"},
      {"line", [](THL7_Message& m) { m.AddSegmentLine("ZZ1|q"); },
       "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|c\rZZ1|q\r"},
      {"repeat deleted", [](THL7_Message& m) { m.DeleteRepeat(1, 3, 2); },
       "MSH|^~\\&|A\rPID|1||x\rOBX|1|ST|c\r"},
      {"tree written", [](THL7_Message& m) { m.InternalSegmentList(2)->Item(0).Text = "9"; },
       "MSH|^~\\&|A\rPID|1||x~y\rOBX|9|ST|c\r"},
      {"segments copied", [](THL7_Message& m) { m.SetHL7Segments(m.GetHL7Segments()); },
       "MSH|^~\\&|A\rPID|1||x~y\rOBX|1|ST|c\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = ParsedMessage(received);
    EXPECT_EQ(message->GetHL7MessageString(), received);
    c.edit(*message);
    EXPECT_EQ(message->GetHL7MessageString(), c.assembled);
    EXPECT_EQ(message->GetHL7MessageRawString(teUTF8), c.assembled);
  }
}

// A received name that holds a separator cannot be written back, as a name given later cannot.
TEST(HL7DecoderBuffersTest, AReceivedNameHoldingASeparatorIsRefusedAtAssembly) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZ^1|x\rOBX|1\r");
  ExpectRaises<EHL7SerialisationDelimiterException>(
      [&] { message->GetHL7MessageRawString(teUTF8); },
      "Segment 1 name \"Z^1\" contains a character which cannot be mapped for target "
      "encoding, as it collides with HL7 delimiters (it would become \"Z^1\").");
}

// A parse fills the records of the last message in place: nothing of that message (trees,
// names of added segments, fields reached past the end, field indexes) may show in the next.
TEST(HL7DecoderBuffersTest, AParseAfterAnotherKeepsNothingOfTheLastMessage) {
  const std::string texts[] = {
      "MSH|^~\\&|A|B\rPID|1||123^^^X~456||DOE^JOHN\rOBX|1|ST|C^D||v\\E\\w\rNTE|1||n\r",
      "MSH|^~\\&|Q\rZZ1|a|b^c\r",
      "FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|^~\\&|M\rPV1|1|O\rOBR|1|2^3&4\rOBX|1\rBTS|1\rFTS|1\r",
      "MSH|#$%!|A#B$C\rPID|1#2|x!y$z\r",
  };
  auto reused = MakeRef<THL7_Message>();
  THL7Values got, expected;
  for (int round = 0; round < 2; ++round)
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      reused->SetHL7MessageString(text);
      auto fresh = ParsedMessage(text);
      ASSERT_EQ(reused->GetSegmentCount(), fresh->GetSegmentCount());
      for (int segment = 0; segment < fresh->GetSegmentCount(); ++segment) {
        EXPECT_EQ(reused->GetSegmentName(segment), fresh->GetSegmentName(segment));
        reused->RestorePosition({segment, 1, 0, 0, 0});
        fresh->RestorePosition({segment, 1, 0, 0, 0});
        EXPECT_EQ(reused->Hl7FieldCount(), fresh->Hl7FieldCount());
        reused->ReadSegmentValues(segment, got);
        fresh->ReadSegmentValues(segment, expected);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].Text, expected[i].Text);
          EXPECT_EQ(got[i].Field, expected[i].Field);
          EXPECT_EQ(got[i].SubComponent, expected[i].SubComponent);
        }
      }
      EXPECT_EQ(reused->GetHL7MessageString(), text);
      // Leave state behind for the next text: a tree, a read past the end, an added segment.
      reused->RestorePosition({1, 2, 1, 2, 0});
      reused->SetHL7FieldText("changed");
      reused->RestorePosition({0, 30, 0, 0, 0});
      (void)reused->GetHL7FieldText();
      reused->AddSegment("ZL1");
      reused->AddSegment("ZZ9");
    }
}

}  // namespace
}  // namespace halyard
