// Every value of a segment in one call: ReadSegmentValues gives exactly the values, places and
// texts a caller reads walking the segment with the cursor and its counts, for received lines and
// for segments made trees, under every reading flag, and leaves the cursor where it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7FTConverter.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

struct TValueAt {
  std::int32_t Field, Repeat, Component, SubComponent;
  std::string Text;
  bool operator==(const TValueAt&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TValueAt& value) {
  return out << value.Field << "." << value.Repeat << "." << value.Component << "."
             << value.SubComponent << " \"" << value.Text << "\"";
}

// The values of segment `index` as a caller walks them: for each field (from 2 in a header),
// each repeat, component and sub-component up to the counts, at least one of each.
std::vector<TValueAt> CursorWalk(THL7_Message& message, int index) {
  std::vector<TValueAt> values;
  std::string scratch;
  message.RestorePosition({index, 1, 0, 0, 0});
  const int fields = message.Hl7FieldCount();
  const std::string name = message.GetSegmentName(index);
  const bool header = name == "MSH" || name == "FHS" || name == "BHS";
  for (int field = header ? 2 : 1; field <= fields; ++field) {
    message.RestorePosition({index, field, 0, 0, 0});
    const int repeats = std::max(message.GetHL7RepeatCount(), 1);
    for (int repeat = 1; repeat <= repeats; ++repeat) {
      message.RestorePosition({index, field, repeat, 0, 0});
      const int components = std::max(message.GetHL7ComponentCount(), 1);
      for (int component = 1; component <= components; ++component) {
        message.RestorePosition({index, field, repeat, component, 0});
        const int subComponents = std::max(message.GetHL7SubComponentCount(), 1);
        for (int subComponent = 1; subComponent <= subComponents; ++subComponent) {
          message.RestorePosition({index, field, repeat, component, subComponent});
          values.push_back(
              {field, repeat, component, subComponent, std::string(message.HL7FieldView(scratch))});
        }
      }
    }
  }
  return values;
}

// The values ReadSegmentValues gives, read after another read at the cursor (the texts stay
// valid until `values` or the message changes); the cursor is the same before and after.
std::vector<TValueAt> SegmentValues(THL7_Message& message, int index, THL7Values& values) {
  message.RestorePosition({0, 3, 2, 1, 0});
  message.ReadSegmentValues(index, values);
  THL7MessagePosition after;
  message.SavePosition(after);
  EXPECT_EQ(after.SegmentIndex, 0);
  EXPECT_EQ(after.FieldIndex, 3);
  EXPECT_EQ(after.RepeatIndex, 2);
  EXPECT_EQ(after.ComponentIndex, 1);
  EXPECT_EQ(after.SubcomponentIndex, 0);
  std::string scratch;
  message.RestorePosition({index, 1, 1, 2, 1});
  try {
    (void)message.HL7FieldView(scratch);
  } catch (const EFTException&) {
  }
  std::vector<TValueAt> result;
  for (const THL7Value& value : values)
    result.push_back(
        {value.Field, value.Repeat, value.Component, value.SubComponent, std::string(value.Text)});
  return result;
}

// The reading flags a message can be read under.
struct TFlags {
  const char* Name;
  bool Raw, ClearNulls, EscapeChanged, WordWrap;
};
constexpr TFlags kFlags[] = {{"default", false, true, false, false},
                             {"raw", true, true, false, false},
                             {"nulls kept", false, false, false, false},
                             {"escape changed after the parse", false, true, true, false},
                             {"word wrap", false, true, false, true}};

void Apply(THL7_Message& message, const TFlags& flags) {
  message.SetRaw(flags.Raw);
  message.SetClearNullFieldValues(flags.ClearNulls);
  message.SetWordwrapFT(flags.WordWrap);
  if (flags.EscapeChanged) message.SetEscape_Char('#');
}

// Every segment of `text`, received and made a tree, under every flag: the same values as the
// cursor walk of the received message.
void ExpectSameAsTheCursor(const std::string& text, bool readDelimitors = false) {
  SCOPED_TRACE(text);
  THL7Values values;
  for (const TFlags& flags : kFlags) {
    SCOPED_TRACE(flags.Name);
    auto received = MakeRef<THL7_Message>();
    auto tree = MakeRef<THL7_Message>();
    for (THL7_Message* message : {received.get(), tree.get()}) {
      message->SetReadDelimitors(readDelimitors);
      message->SetHL7MessageString(text);
    }
    for (int s = 0; s < tree->GetSegmentCount(); ++s) tree->InternalSegmentList(s);
    Apply(*received, flags);
    Apply(*tree, flags);
    for (int s = 0; s < received->GetSegmentCount(); ++s) {
      SCOPED_TRACE(s);
      std::vector<TValueAt> walked;
      try {
        walked = CursorWalk(*received, s);
      } catch (const EFTException&) {
        continue;  // a value that does not decode: see DecodingErrorsRaiseAsTheCursorRead
      }
      ASSERT_EQ(SegmentValues(*received, s, values), walked);
      ASSERT_EQ(SegmentValues(*tree, s, values), walked);
      // Twice: the second read of a line reuses the room of the first.
      ASSERT_EQ(SegmentValues(*received, s, values), walked);
    }
  }
}

TEST(HL7DecoderSegmentValuesTest, EveryValueOfATableOfMessagesAsTheCursorWalkReadsIt) {
  const std::string msh = "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ORU^R01|1|P|2.3.1\r";
  const std::string cases[] = {
      // Plain fields, repetitions, components and sub-components.
      msh + "PID|1||A~B^C&D|\r",
      msh + "PID|1||12345^^^AUSHIC^MC~87654321^^^LAB^MR||CITIZEN^JANE^^^MS",
      // Empty fields, repeats, components and trailing separators at every level.
      msh + "PID|||||\rPV1|~~|^^|&&|~^&|^~&\r",
      // Sub-components that are all empty count none; one with text among them counts all.
      msh + "OBX|1|A&&^&&B^&&|~&~|&&&&|^&|&x",
      // The null value, alone and among parts.
      msh + "OBX|\"\"|\"\"^\"\"&\"\"|a\"\"b|\"\"~\"\"|\"\"\"",
      // Escapes: decoded values, escapes among parts, an escaped separator.
      msh + "NTE|1||Comment \\.br\\with a \\H\\highlight\\N\\.|A\\T\\B^C\\S\\D&\\F\\~x\\E\\",
      // Segments of three characters, of one empty field, lower-case header names.
      msh + "PID\rPV1|\rNTE||",
      "msh|^~\\&|A^B\rPID|x",
      // A header that ends just after its encoding characters.
      "MSH|^~\\&|",
      // A batch: FHS, BHS, messages and trailers.
      "FHS|^~\\&|LAB|LAB\rBHS|^~\\&|LAB\r" + msh + "PID|1||X^Y\rBTS|1\rFTS|1",
      // Lines of several 64-byte blocks, with parts across the block ends.
      msh + "OBX|" + std::string(70, 'a') + "^" + std::string(60, 'b') + "&" + std::string(3, 'c') +
          "~" + std::string(120, 'd') + "|" + std::string(63, 'e') + "|x",
      msh + "OBX|" + std::string(63, 'a') + "^|" + std::string(127, '&') + "|" +
          std::string(62, '~') + "^",
  };
  for (const std::string& text : cases) ExpectSameAsTheCursor(text);
  // Separators of the message's own, taken from its header.
  ExpectSameAsTheCursor("MSH#*!$%#A*B!C%D$T$#E\rPID#1#X*Y%Z!W", true);
}

// Random lines of parts, separators, escapes and null values of any length up to several
// blocks, in batches of lines with and without a final break.
TEST(HL7DecoderSegmentValuesTest, RandomLinesAsTheCursorWalkReadsThem) {
  std::mt19937 random(4242);
  const char* pieces[] = {"a", "bc", "^", "~", "&", "|", "|", "\\T\\", "\"\"", "&&", ""};
  for (int round = 0; round < 150; ++round) {
    std::string text = round % 3 ? "MSH|^~\\&|A" : "FHS|^~\\&|A\rBHS|^~\\&|B\rMSH|^~\\&|C";
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int line = 0; line < lines; ++line) {
      text += line % 2 ? "\rOBX|" : "\rPID|";
      const int length = static_cast<int>(random() % 300);
      for (int i = 0; i < length;) {
        const std::string piece = pieces[random() % std::size(pieces)];
        text += piece;
        i += static_cast<int>(piece.size()) + 1;
      }
    }
    if (round % 2) text += "\r";
    ExpectSameAsTheCursor(text);
  }
}

// Fields a read past the line has reached count, and read as empty values; a changed segment
// (a tree) reads through the cursor as it stands.
TEST(HL7DecoderSegmentValuesTest, FieldsReachedByReadsAndChangedSegmentsReadAsTheCursor) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString("MSH|^~\\&|A\rPID|1|X^Y\rOBX|1|A~B");
  std::string scratch;
  message->RestorePosition({1, 6, 0, 0, 0});
  EXPECT_EQ(message->HL7FieldView(scratch), "");
  message->RestorePosition({2, 2, 3, 0, 0});
  message->SetHL7FieldText("C^D");
  THL7Values values;
  for (int s = 0; s < message->GetSegmentCount(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<TValueAt> walked = CursorWalk(*message, s);
    EXPECT_EQ(SegmentValues(*message, s, values), walked);
  }
  ASSERT_EQ(CursorWalk(*message, 1).size(), 7u);
  EXPECT_EQ(CursorWalk(*message, 1).back(), (TValueAt{6, 1, 1, 1, ""}));
  // An added segment without fields has no values.
  message->AddSegment("ZZZ");
  message->ReadSegmentValues(3, values);
  EXPECT_TRUE(values.empty());
  ExpectRaises<EListError>([&] { message->ReadSegmentValues(4, values); },
                           "List index out of bounds (4)");
}

// A value that does not decode raises as the cursor read of it does, naming its place, and the
// cursor is left where it was.
TEST(HL7DecoderSegmentValuesTest, DecodingErrorsRaiseAsTheCursorRead) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString("MSH|^~\\&|A\rPID|1|X^Y\\");
  const std::string expected =
      "Invalid terminal escape codes (Segment:2;Field2:Repeat:1:Component:2SubComponent:1)";
  ExpectRaises<EFTInvalidTerminalEscapeCodes>([&] { CursorWalk(*message, 1); }, expected);
  message->RestorePosition({0, 2, 0, 0, 0});
  THL7Values values;
  ExpectRaises<EFTInvalidTerminalEscapeCodes>([&] { message->ReadSegmentValues(1, values); },
                                              expected);
  THL7MessagePosition after;
  message->SavePosition(after);
  EXPECT_EQ(after.SegmentIndex, 0);
  EXPECT_EQ(after.FieldIndex, 2);
  message->SetRaw(true);
  message->ReadSegmentValues(1, values);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[2].Text, "Y\\");
}

}  // namespace
}  // namespace halyard
