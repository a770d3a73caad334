// Segments given as text and segments of batches: text that would add segment breaks or bad
// names is refused, a batch segment keeps the separators of its own header when written, and
// the text copy between messages with different separators keeps every value.
#include "hl7/er7/HL7Decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

}  // namespace
}  // namespace halyard
