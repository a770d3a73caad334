// Segments given as text and segments of batches: text that would add segment breaks or bad
// names is refused, a batch segment keeps the separators of its own header when written, the
// text copy between messages with different separators keeps every value, and a copy taken as
// the source's line gives what the copy through its text gives.
#include "hl7/er7/HL7Decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hl7/model/HL7MessageObjects.h"
#include "hl7/HL7SegmentFixtures.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {


TEST(HL7DecoderSegmentTextTest, LineBreaksAndBadNamesAreRefused) {
  struct Case {
    const char* Name;
    std::function<void(THL7_Message&)> Call;
    const char* Message;
  } cases[] = {
      {"segment text with CR", [](THL7_Message& m) { m.SetHL7SegmentString(1, "1|a\rOBX|2"); },
       kSegmentTextLineBreak},
      {"segment text with LF", [](THL7_Message& m) { m.SetHL7SegmentString(1, "1|a\nb"); },
       kSegmentTextLineBreak},
      {"new segment with an inner CR",
       [](THL7_Message& m) { m.AddNewSegmentFromString("NTE", "NTE|1|a\rZZZ|b"); },
       kSegmentTextLineBreak},
      {"name holding the field separator", [](THL7_Message& m) { m.AddSegment("P|D"); },
       kInvalidSegmentName},
      {"name holding a component separator", [](THL7_Message& m) { m.AddSegment("P^D"); },
       kInvalidSegmentName},
      {"name holding a control character", [](THL7_Message& m) { m.AddSegment("P\rD"); },
       kInvalidSegmentName},
      {"inserted name holding the escape", [](THL7_Message& m) { m.InsertSegment(1, "Z\\Z"); },
       kInvalidSegmentName},
      {"new segment from text with a bad name",
       [](THL7_Message& m) { m.AddNewSegmentFromString("Z~Z", "1|2"); }, kInvalidSegmentName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = ParsedWithSeparators("MSH|^~\\&|A\rPID|1|x\r");
    ExpectRaises<EHL7ParameterError>([&] { c.Call(*message); }, c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|1|x\r");
  }
  // Text without line breaks is taken as before; a trimmed new segment loses its line end.
  auto message = ParsedWithSeparators("MSH|^~\\&|A\rPID|1|x\r");
  message->SetHL7SegmentString(1, "PID|2|y");
  EXPECT_EQ(message->AddNewSegmentFromString("NTE", " NTE|1|note\r\n"), 2);
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|2|y\rNTE|1|note\r");
}

TEST(HL7DecoderSegmentTextTest, ABatchSegmentIsWrittenWithTheSeparatorsOfItsOwnHeader) {
  const std::string text =
      "FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|^~\\&|A\rPID|1|a^b~c\rMSH#$~\\&#C\rPID#1#d$e\rBTS#1\r";
  auto message = ParsedWithSeparators(text);
  ASSERT_EQ(message->GetHL7MessageString(), text);
  message->RestorePosition({3, 3, 0, 0, 0});
  message->SetHL7FieldText("x|y^z");
  message->RestorePosition({3, 2, 2, 2, 0});
  message->SetHL7FieldText("q");
  EXPECT_EQ(message->GetHL7SegmentString(3), "PID|1|a^b~c^q|x\\F\\y\\S\\z");
  message->RestorePosition({5, 3, 0, 0, 0});
  message->SetHL7FieldText("m$n");
  EXPECT_EQ(message->GetHL7SegmentString(5), "PID#1#d$e#m\\S\\n");
  // The first message's header stays in its own separators too.
  message->RestorePosition({2, 2, 0, 0, 0});
  message->SetHL7FieldText("A2");
  EXPECT_EQ(message->GetHL7SegmentString(2), "MSH|^~\\&|A2");
}

// Copies a segment's text from a message of one set of separators to a message of another.
std::string CopiedText(const std::string& sourceHeader, const std::string& segment,
                       const std::string& targetHeader, const std::string& name) {
  auto source = ParsedWithSeparators(sourceHeader + "\r" + segment + "\r");
  auto target = ParsedWithSeparators(targetHeader + "\r" + name + targetHeader[3] + "\r");
  auto from = LibrarySegment<IHL7Segment>(source, name, 1);
  auto to = LibrarySegment<IHL7Segment>(target, name, 1);
  auto* toObject = dynamic_cast<THL7MessageSegment*>(to.get());
  toObject->HL7Assign(from, false, THL7Version::hl7v2_3_1);
  return target->GetHL7SegmentString(1);
}

TEST(HL7DecoderSegmentTextTest, TheTextCopyBetweenSeparatorsKeepsEveryValue) {
  struct Case {
    const char* Name;
    std::string Source;
    std::string Expected;
  } cases[] = {
      {"separators mapped", "ZXY|a^b~c&d|e", "ZXY#a$b%c!d#e"},
      {"a literal that separates in the target", "ZXY|a#b|c$d", "ZXY#a@F@b#c@S@d"},
      {"escapes keep their codes", "ZXY|\\F\\x\\.br\\y", "ZXY#@F@x@.br@y"},
      {"a lone escape character", "ZXY|a\\b", "ZXY#a@E@b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CopiedText("MSH|^~\\&|A", c.Source, "MSH#$%@!#B", "ZXY"), c.Expected);
  }
}

// Every value of segment `index` with its place, as a caller walking the counts reads them.
std::string ValuesOf(THL7_Message& message, std::int32_t index) {
  THL7Values values;
  message.ReadSegmentValues(index, values);
  message.RestorePosition({index, 1, 0, 0, 0});
  std::string text = std::to_string(message.Hl7FieldCount()) + " fields";
  for (const THL7Value& value : values)
    text += " " + std::to_string(value.Field) + "." + std::to_string(value.Repeat) + "." +
            std::to_string(value.Component) + "." + std::to_string(value.SubComponent) + "=" +
            std::string(value.Text);
  return text;
}

// Components written as a segment object writes them through the cursor: each read first and
// written only where it differs, an empty value only while the message is rewritable.
void WriteComponentsThroughCursor(THL7_Message& message, std::int32_t index, std::int32_t field,
                                  const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const THL7MessagePosition at{index, field, 0, static_cast<std::int32_t>(i + 1), 0};
    message.ClearFieldPosition();
    message.RestorePosition(at);
    if (message.GetHL7FieldText() == values[i]) continue;
    if (values[i].empty() && !message.GetRewritable()) continue;
    message.ClearFieldPosition();
    message.RestorePosition(at);
    message.SetHL7FieldText(values[i]);
  }
}

bool WriteComponentsAsText(THL7_Message& message, std::int32_t index, std::int32_t field,
                           const std::vector<std::string>& values) {
  switch (values.size()) {
    case 1:
      return message.SetComponentsAsText(index, field, {values[0]});
    case 2:
      return message.SetComponentsAsText(index, field, {values[0], values[1]});
    default:
      return message.SetComponentsAsText(index, field, {values[0], values[1], values[2]});
  }
}

// A header field's components written into the received line give exactly what the writes
// through the cursor give (which make the line a tree): the assembly, the segment's text, its
// field count and every value, also after a second write of either kind; where the line cannot
// be written so, nothing changes and the cursor's writes follow.
TEST(HL7DecoderSegmentTextTest, ComponentsWrittenIntoTheLineGiveWhatTheCursorsWritesGive) {
  const std::vector<std::string> quandrel = {"Quandrel", "Quandrel", "L"};
  using namespace std::string_literals;
  struct Case {
    std::string Text;
    std::int32_t Index, Field;
    std::vector<std::string> Values;
    bool AsText;
    bool Rewritable = true;
    bool ReadDelimitors = false;
  } cases[] = {
      {"MSH|^~\\&|APP|FAC|HALYARD\rPID|1\r", 0, 3, quandrel, true},
      {"MSH|^~\\&|APP|A^B^C|R\r", 0, 3, {"X", "", ""}, false},
      {"MSH|^~\\&|APP|A^B^C|R\r", 0, 3, {"X", "", ""}, true, false},
      {"MSH|^~\\&|APP|A^B^C\r", 0, 3, {"", "", ""}, false},
      {"MSH|^~\\&|APP|FAC|R\r", 0, 3, {"X"}, false},
      {"MSH|^~\\&|APP|||A^B^C\r", 0, 3, {"N", "U", ""}, true},
      {"MSH|^~\\&|APP|A^^C|R\r", 0, 3, {"A", "", "C"}, true},
      {"MSH|^~\\&|APP\r", 0, 3, quandrel, true},
      {"MSH|^~\\&|\r", 0, 3, {"", "U"}, false},
      {"MSH|^~\\&|APP|FAC\r", 0, 3, {"FAC"}, true},
      {"FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|^~\\&|A|P\rPID|1\rMSH|^~\\&|B|Q\rBTS|2\rFTS|1\r", 4, 3,
       quandrel, true},
      {"MSH|^~\\&|APP|A~B|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|A&B^C|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|A\\T\\B|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|\"\"|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|R\r", 0, 3, {"A^B", "", ""}, false},
      {"MSH|^~\\&|APP|FAC|R\r", 0, 3, {"A\\B", "", ""}, false},
      {"MSH|^~\\&|APP|FAC|R\r", 0, 3, {"\"\"", "", ""}, false},
      {"MSH|^~\\&|APP|FAC|R\r", 0, 3, {"\xC3\xA9", "", ""}, false},
      {"MSH|^~\\&|APP|FAC|R||\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|R^\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|^|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A~&|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A^B&|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A~B^C&D|R\r", 0, 3, quandrel, true},
      // Another field assembles as its tree only where no separator ends the part it divides.
      {"MSH|^~\\&|APP|FAC|A&^B|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A^~B|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A&~B|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|A~|R\r", 0, 3, quandrel, false},
      {"MSH|^~\\&|APP|FAC|~A^&B~~C&&D|R\r", 0, 3, quandrel, true},
      {"MSH|$~\\&|APP|A$B|R\r", 0, 3, {"X", "Y", "Z"}, true, true, true},
      {"MSH|^^\\&|APP|FAC|R\r", 0, 3, quandrel, false, true, true},
      {"MSH|\0~\\&|APP|FAC|R\r"s, 0, 3, {"", "C", "A"}, false, true, true},
      {"MSH|\"~\\&|APP|FAC|R\r", 0, 3, quandrel, false, true, true},
      {"MSH|^~\\&|APP|FAC\rPID|1|A^B\r", 1, 2, {"X", "", "Z"}, true},
      {"MSH|^~\\&|APP|FAC\rZZZ\r", 1, 2, quandrel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto parse = [&] {
      auto message = MakeRef<THL7_Message>();
      message->SetReadDelimitors(c.ReadDelimitors);
      message->SetHL7MessageString(c.Text);
      message->SetRewritable(c.Rewritable);
      return message;
    };
    auto asText = parse();
    auto throughCursor = parse();
    const bool taken = WriteComponentsAsText(*asText, c.Index, c.Field, c.Values);
    EXPECT_EQ(taken, c.AsText);
    if (!taken) {
      EXPECT_EQ(asText->GetHL7MessageString(), c.Text);
      WriteComponentsThroughCursor(*asText, c.Index, c.Field, c.Values);
    }
    WriteComponentsThroughCursor(*throughCursor, c.Index, c.Field, c.Values);
    auto same = [&](const char* step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(asText->GetHL7SegmentString(c.Index), throughCursor->GetHL7SegmentString(c.Index));
      EXPECT_EQ(ValuesOf(*asText, c.Index), ValuesOf(*throughCursor, c.Index));
      EXPECT_EQ(asText->GetHL7MessageString(), throughCursor->GetHL7MessageString());
      EXPECT_EQ(asText->GetHL7MessageRawString(teUTF8),
                throughCursor->GetHL7MessageRawString(teUTF8));
      // Read at the cursor, counted, and copied into another message.
      for (std::int32_t field = 1; field <= 6; ++field)
        for (std::int32_t component = 0; component <= 3; ++component) {
          const THL7MessagePosition at{c.Index, field, 0, component, 0};
          auto readAt = [&](THL7_Message& message) {
            try {
              message.RestorePosition(at);
              const std::string text = message.GetHL7FieldText();
              message.RestorePosition(at);
              return text + "/" + std::to_string(message.GetHL7RepeatCount()) + "/" +
                     std::to_string(message.GetHL7ComponentCount());
            } catch (const Exception& e) {
              return "failed: " + e.Message();
            }
          };
          EXPECT_EQ(readAt(*asText), readAt(*throughCursor)) << field << "." << component;
        }
      auto copy = MakeRef<THL7_Message>();
      copy->SetHL7Segments(asText->GetHL7Segments());
      EXPECT_EQ(copy->GetHL7MessageString(), throughCursor->GetHL7MessageString());
    };
    same("first write");
    // Written again, into the line where it can be, or through the cursor.
    const std::vector<std::string> again = {"Second", "", "T"};
    if (!WriteComponentsAsText(*asText, c.Index, c.Field, again))
      WriteComponentsThroughCursor(*asText, c.Index, c.Field, again);
    WriteComponentsThroughCursor(*throughCursor, c.Index, c.Field, again);
    same("second write");
    // Another field written through the cursor after the line was written.
    for (auto* message : {asText.get(), throughCursor.get()}) {
      message->RestorePosition({c.Index, 5, 0, 2, 0});
      message->SetHL7FieldText("w");
    }
    same("a cursor write");
  }
}

TEST(HL7DecoderSegmentTextTest, ASegmentLineKeptAsTextReadsAsTheParsedSegment) {
  const std::string lines[] = {
      "ZXY|a^b~c&d|\\F\\x\\.br\\y|&s",
      "STF|PK1|AB4^^^NS&1.2&ISO^UPIN~CD^^^L|Family^Given^^^Dr||||||1^^QD|^WPN^PH^^^^555",
      "NTE|1||x^^~",  // trailing empty places, which an assembled tree drops
      "PID|",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    auto kept = MakeRef<THL7_Message>();
    auto parsed = MakeRef<THL7_Message>();
    ASSERT_EQ(kept->AddSegmentLine(line), 0);
    ASSERT_EQ(parsed->AddNewSegmentFromString(line.substr(0, 3), line), 0);
    EXPECT_EQ(ValuesOf(*kept, 0), ValuesOf(*parsed, 0));
    // Unchanged, the line comes back byte for byte; once written, as the parsed tree does.
    EXPECT_EQ(kept->GetHL7SegmentString(0), line);
    kept->RestorePosition({0, 2, 1, 2, 0});
    parsed->RestorePosition({0, 2, 1, 2, 0});
    kept->SetHL7FieldText("w^v");
    parsed->SetHL7FieldText("w^v");
    EXPECT_EQ(kept->GetHL7SegmentString(0), parsed->GetHL7SegmentString(0));
    EXPECT_EQ(ValuesOf(*kept, 0), ValuesOf(*parsed, 0));
  }
  // Appended behind received segments, which stay as they were.
  auto message = ParsedWithSeparators("MSH|^~\\&|A\rPID|1|x\r");
  const std::string before = ValuesOf(*message, 1);
  EXPECT_EQ(message->AddSegmentLine("NTE|1|a~b"), 2);
  EXPECT_EQ(message->AddSegmentLine("ZZ1|c"), 3);
  EXPECT_EQ(ValuesOf(*message, 1), before);
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rPID|1|x\rNTE|1|a~b\rZZ1|c\r");
}

// A segment's copy as it is made through its text: the source's ER7 read out and set as the
// target's text (a segment without fields taken as empty), which parses it into a tree.
void CopyThroughText(THL7_Message& target, std::int32_t index, THL7_Message& source,
                     std::int32_t sourceIndex) {
  std::string text = source.GetHL7SegmentString(sourceIndex);
  if (text.size() <= 3) text.clear();
  target.SetHL7SegmentString(index, text);
}

// The line a copy target holds before the copy.
std::string TargetLine(const std::string& name) {
  return name + (name == "MSH" ? "|^~\\&|old|x" : "|old|x");
}

// A target message holding a header and a received segment named `name` to copy over.
TRef<THL7_Message> CopyTarget(const std::string& name) {
  return ParsedWithSeparators("MSH|^~\\&|T\r" + TargetLine(name) + "\r");
}

// Segment `index` of two messages read every way a reader reads it: its text, its values, and
// at the cursor each place's text and counts, also past its last field.
std::string ReadEveryWay(THL7_Message& message, std::int32_t index) {
  std::string text = message.GetHL7SegmentString(index) + "\n" + ValuesOf(message, index);
  for (std::int32_t field = 1; field <= 9; ++field)
    for (std::int32_t component = 0; component <= 3; ++component) {
      try {
        message.RestorePosition({index, field, 0, component, 0});
        text += "\n" + message.GetHL7FieldText();
        message.RestorePosition({index, field, 0, component, 0});
        text += "/" + std::to_string(message.GetHL7RepeatCount()) + "/" +
                std::to_string(message.GetHL7ComponentCount());
      } catch (const Exception& e) {
        text += "\nfailed: " + e.Message();
      }
    }
  return text + "\n" + message.GetHL7MessageString();
}

// A segment copied as its line (CopySegmentLine) reads, assembles, is written and is copied on
// exactly as its copy through its text, which makes a tree; where the line could differ from
// that tree, nothing is taken and the caller copies through the text.
TEST(HL7DecoderSegmentTextTest, ASegmentCopiedAsItsLineGivesWhatTheCopyThroughItsTextGives) {
  using namespace std::string_literals;
  struct Case {
    const char* Name;
    std::string Source;
    std::int32_t Index;
    bool Taken;
    std::function<void(THL7_Message&)> Change = nullptr;
    std::string TargetName = "";
  } cases[] = {
      {"plain fields and components", "MSH|^~\\&|A\rOBX|1|NM|718-7^Hb^LN||120|g/L|F\r", 1, true},
      {"repetitions, sub-components and escapes",
       "MSH|^~\\&|A\rNTE|1||a\\.br\\b~c&d^e|\\H\\x\\N\\\r", 1, true},
      {"bytes beyond ASCII and a control character", "MSH|^~\\&|A\rNTE|1|caf\xC3\xA9\x01|x\r", 1,
       true},
      {"the header", "MSH|^~\\&|APP|FAC^1.2^ISO||R|20240601\rPID|1\r", 0, true},
      {"long values with parts across sixteen-byte blocks",
       "MSH|^~\\&|A\rOBX|1|ED|x||" + std::string(15, 'a') + "^" + std::string(16, 'b') + "~" +
           std::string(15, 'c') + "&" + std::string(20, 'd') + "|F\r",
       1, true},
      {"a long value whose part ends at the edge of a block",
       "MSH|^~\\&|A\rOBX|1|ED|x||" + std::string(15, 'a') + "^~" + std::string(20, 'b') + "\r", 1,
       false},
      {"a long value ending in a separator",
       "MSH|^~\\&|A\rNTE|1|" + std::string(31, 'a') + "^|x\r", 1, false},
      {"a long value with an empty sub-component before a component",
       "MSH|^~\\&|A\rNTE|1|" + std::string(47, 'a') + "&^" + std::string(20, 'b') + "\r", 1,
       false},
      {"trailing empty fields", "MSH|^~\\&|A\rOBX|1|NM|x||\r", 1, false},
      {"a trailing empty component", "MSH|^~\\&|A\rPID|1|a^\r", 1, false},
      {"a part of separators alone", "MSH|^~\\&|A\rPID|1|^~&|x\r", 1, false},
      {"an empty sub-component before a component", "MSH|^~\\&|A\rPID|1|a&^b\r", 1, false},
      {"a header of separators alone", "MSH|^~\\&|A|||\r", 0, false},
      {"a segment without fields", "MSH|^~\\&|A\rPID\rNTE|1\r", 1, false},
      {"another name", "MSH|^~\\&|A\rPID|1|x\r", 1, false, nullptr, "ZZZ"},
      {"other separators", "MSH|#~\\&|A\rPID|1|a#b\r", 1, false},
      {"a batch message under a header of other separators",
       "FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|^~\\&|A\rPID|1\rMSH#$~\\&#C\rPID#1#d$e\rBTS#1\r", 5, false},
      {"a batch message under a first header with other parts",
       "FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|$~\\&|A\rPID|1|a^\rMSH|^~\\&|C\rPID|1\rBTS|1\r", 3, false},
      {"a batch message whose header has other parts",
       "FHS|^~\\&|F\rBHS|^~\\&|B\rMSH|^~\\&|A\rPID|1\rMSH|$~\\&|C\rPID|1|a^\rBTS|1\r", 5, false},
      {"a tree written through the cursor", "MSH|^~\\&|A\rPID|1|a^b\r", 1, true,
       [](THL7_Message& m) {
         m.RestorePosition({1, 4, 0, 2, 0});
         m.SetHL7FieldText("x&y");
       }},
      {"a tree whose raw value ends in a separator", "MSH|^~\\&|A\rPID|1|a^b\r", 1, true,
       [](THL7_Message& m) {
         m.SetRaw(true);
         m.RestorePosition({1, 3, 0, 0, 0});
         m.SetHL7FieldText("c^");
         m.SetRaw(false);
       }},
      {"a tree emptied", "MSH|^~\\&|A\rPID|1|a^b\r", 1, true,
       [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|"); }},
      {"a line with components written into it", "MSH|^~\\&|A|FAC|R\r", 0, true,
       [](THL7_Message& m) { ASSERT_TRUE(m.SetComponentsAsText(0, 3, {"Q", "Q", "L"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto source = ParsedWithSeparators(c.Source);
    auto textSource = ParsedWithSeparators(c.Source);
    if (c.Change) {
      c.Change(*source);
      c.Change(*textSource);
    }
    const std::string name =
        c.TargetName.empty() ? source->GetSegmentName(c.Index) : c.TargetName;
    auto asLine = CopyTarget(name);
    auto throughText = CopyTarget(name);
    // Both sides read past their last field first.
    for (auto* message : {source.get(), textSource.get()}) {
      message->RestorePosition({c.Index, 12, 0, 0, 0});
      message->GetHL7FieldText();
    }
    for (auto* message : {asLine.get(), throughText.get()}) {
      message->RestorePosition({1, 12, 0, 0, 0});
      message->GetHL7FieldText();
    }
    const bool taken = asLine->CopySegmentLine(1, *source, c.Index);
    EXPECT_EQ(taken, c.Taken);
    if (!taken) {
      EXPECT_EQ(asLine->GetHL7SegmentString(1), TargetLine(name));
      CopyThroughText(*asLine, 1, *source, c.Index);
    }
    CopyThroughText(*throughText, 1, *textSource, c.Index);
    EXPECT_EQ(ReadEveryWay(*asLine, 1), ReadEveryWay(*throughText, 1));
    EXPECT_EQ(ReadEveryWay(*source, c.Index), ReadEveryWay(*textSource, c.Index));
    // Copied on: the copy's line is the source of the next copy, also within one message.
    auto nextAsLine = CopyTarget(name);
    auto nextThroughText = CopyTarget(name);
    if (!nextAsLine->CopySegmentLine(1, *asLine, 1)) CopyThroughText(*nextAsLine, 1, *asLine, 1);
    CopyThroughText(*nextThroughText, 1, *throughText, 1);
    EXPECT_EQ(ReadEveryWay(*nextAsLine, 1), ReadEveryWay(*nextThroughText, 1));
    const std::int32_t again = nextAsLine->AddSegment(name);
    nextThroughText->AddSegment(name);
    if (!nextAsLine->CopySegmentLine(again, *nextAsLine, 1))
      CopyThroughText(*nextAsLine, again, *nextAsLine, 1);
    CopyThroughText(*nextThroughText, again, *nextThroughText, 1);
    EXPECT_EQ(ReadEveryWay(*nextAsLine, again), ReadEveryWay(*nextThroughText, again));
    // Written through the cursor after the copy, and read past its end first.
    for (auto* message : {asLine.get(), throughText.get()}) {
      message->RestorePosition({1, 12, 0, 0, 0});
      message->GetHL7FieldText();
    }
    EXPECT_EQ(asLine->GetHL7MessageString(), throughText->GetHL7MessageString());
    for (auto* message : {asLine.get(), throughText.get()}) {
      message->RestorePosition({1, 2, 0, 2, 0});
      message->SetHL7FieldText("w");
    }
    EXPECT_EQ(ReadEveryWay(*asLine, 1), ReadEveryWay(*throughText, 1));
  }
}

// A line written in place (SetSegmentLine) reads, assembles and is copied on exactly as its copy
// through its text: where a tree would drop or write parts otherwise (a part that a separator
// ends, a last field without data), wherever the part falls among the blocks the check passes.
TEST(HL7DecoderSegmentTextTest, ASegmentLineWrittenInPlaceGivesWhatTheCopyThroughItsTextGives) {
  std::vector<std::string> lines = {
      "OBX|1|NM|718-7^Hb^LN||120|g/L|F",
      "NTE|1||a\\.br\\b~c&d^e|\\H\\x",
      "OBX|1|FT|x||a^",
      "OBX|1|FT|x||a^|b",
      "OBX|1|FT|x||a^~b",
      "OBX|1|FT|x||a~^b",
      "OBX|1|FT|x||a&^b",
      "OBX|1|FT|x||a^&b",
      "OBX|1|FT|x||a&~b",
      "OBX|1|FT|x||a~~b",
      "OBX|1|FT|x|",
      "OBX|1|FT|x||^~&",
      "OBX|1|FT|x||\\",
      "OBX|^",
      "OBX|",
      "MSH|^~\\&|A|||",
      "MSH|^~\\&|A|B",
  };
  // Each kind of part ended by a separator, and one that is not, before and after the edges of
  // the blocks of 16 and 64 bytes.
  for (const char* parts : {"^|", "^~", "&^", "~|", "^&"})
    for (std::size_t plain : {10, 11, 12, 13, 14, 58, 59, 60, 61, 62, 63, 122, 123, 124})
      lines.push_back("OBX|1|FT|x||" + std::string(plain, 'a') + parts + "b" +
                      std::string(70, 'c') + "|F");
  lines.push_back("OBX|1|FT|x||" + std::string(200, 'a') + "^");
  lines.push_back("OBX|1|FT|x||" + std::string(200, 'a') + "|^^");
  // Lines none of whose part separators ends its part, also written by a writer that tells so:
  // their last field is still checked.
  const std::vector<std::string> partsEndingNone = {
      "OBX|1|FT|x||a^b",   "OBX|1|FT|x||a^b|",
      "OBX|1|FT|x|",       "OBX|",
      "OBX|1|FT|x||a~^b|", "OBX|1|FT|x||" + std::string(200, 'a') + "&b|",
  };
  lines.insert(lines.end(), partsEndingNone.begin(), partsEndingNone.end());
  for (bool told : {false, true}) {
    for (const std::string& line : told ? partsEndingNone : lines) {
      SCOPED_TRACE(line + (told ? ", told that no part ends" : ""));
      const std::string name = line.substr(0, 3);
      auto source = ParsedWithSeparators("MSH|^~\\&|A\r" + line + "\r");
      auto inPlace = CopyTarget(name);
      auto throughText = CopyTarget(name);
      inPlace->SetSegmentLine(1, THL7Separators(), [&](std::string& out) {
        out += line;
        return told;
      });
      CopyThroughText(*throughText, 1, *source, 1);
      EXPECT_EQ(inPlace->GetHL7MessageString(), throughText->GetHL7MessageString());
      EXPECT_EQ(ReadEveryWay(*inPlace, 1), ReadEveryWay(*throughText, 1));
      auto next = CopyTarget(name);
      auto nextThroughText = CopyTarget(name);
      if (!next->CopySegmentLine(1, *inPlace, 1)) CopyThroughText(*next, 1, *inPlace, 1);
      CopyThroughText(*nextThroughText, 1, *throughText, 1);
      EXPECT_EQ(ReadEveryWay(*next, 1), ReadEveryWay(*nextThroughText, 1));
    }
  }
}

// A line known to stand for its tree is known so only while its text stands: the source loaded
// again with a line that does not is copied through its text.
TEST(HL7DecoderSegmentTextTest, ALineCopiedOnceIsCheckedAgainWhenItsTextChanges) {
  auto source = ParsedWithSeparators("MSH|^~\\&|A\rPID|1|a^b\r");
  auto first = CopyTarget("PID");
  ASSERT_TRUE(first->CopySegmentLine(1, *source, 1));
  source->SetHL7MessageString("MSH|^~\\&|A\rPID|1|a^\r");
  auto second = CopyTarget("PID");
  EXPECT_FALSE(second->CopySegmentLine(1, *source, 1));
  EXPECT_EQ(second->GetHL7SegmentString(1), "PID|old|x");
}

// Segment objects copy through the line where it stands for its tree: both the copy of a class
// without a routine of its own and the first step of every copy routine, between segments at
// other places in their messages.
TEST(HL7DecoderSegmentTextTest, SegmentObjectsCopyTheLineOfTheirSource) {
  const std::string sourceText = "MSH|^~\\&|A\rZXY|1|x\rZXY|2|b^c~d\rOBX|1|NM|y^z||5|F\r";
  for (const char* name : {"ZXY", "OBX"}) {
    SCOPED_TRACE(name);
    const std::int32_t at = std::string(name) == "ZXY" ? 2 : 3;
    auto source = ParsedWithSeparators(sourceText);
    auto target = ParsedWithSeparators("MSH|^~\\&|T\rPID|1\r");
    target->AddSegment(name);
    target->AddSegment("ZZZ");
    auto from = LibrarySegment<IHL7Segment>(source, name, at);
    auto to = LibrarySegment<IHL7Segment>(target, name, 2);
    dynamic_cast<THL7MessageSegment*>(to.get())->HL7Assign(from, false, THL7Version::hl7v2_3_1);
    auto expected = ParsedWithSeparators("MSH|^~\\&|T\rPID|1\r");
    expected->AddSegment(name);
    expected->AddSegment("ZZZ");
    CopyThroughText(*expected, 2, *ParsedWithSeparators(sourceText), at);
    EXPECT_EQ(ReadEveryWay(*target, 2), ReadEveryWay(*expected, 2));
    EXPECT_EQ(target->GetHL7SegmentString(2), source->GetHL7SegmentString(at));
  }
}

TEST(HL7DecoderSegmentTextTest, ASegmentLineThatIsNoPlainSegmentIsNotTaken) {
  // Not a plain segment's line: -1, nothing added.
  for (const char* line : {"", "ZX", "ZXY", "ZXY^a", " ZXY|a", "MSH|^~\\&|A", "BHS|^~\\&"}) {
    SCOPED_TRACE(line);
    auto message = ParsedWithSeparators("MSH|^~\\&|A\r");
    EXPECT_EQ(message->AddSegmentLine(line), -1);
    EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\r");
  }
  // What AddNewSegmentFromString refuses, refused the same way.
  struct Case {
    const char* Line;
    const char* Message;
  } cases[] = {
      {"NTE|1|a\rZZZ|b", kSegmentTextLineBreak},
      {"NTE|1|a\n", kSegmentTextLineBreak},
      {"Z^Y|1", kInvalidSegmentName},
      {"Z\tY|1", kInvalidSegmentName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    auto message = ParsedWithSeparators("MSH|^~\\&|A\r");
    ExpectRaises<EHL7ParameterError>([&] { message->AddSegmentLine(c.Line); }, c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\r");
  }
}

}  // namespace
}  // namespace halyard
