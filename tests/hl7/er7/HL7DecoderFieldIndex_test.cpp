// The field index of a received line is made up to the field asked for and extended when a later
// one is asked for: reads and counts in any order, before and after an extension, across lines
// indexed in between and after changes, answer as the line's tree does.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7List.h"

namespace halyard {
namespace {

// The message of `text`, and the same message with every segment made a tree.
struct TTextAndTree {
  explicit TTextAndTree(const std::string& text)
      : FromText(ParsedMessage(text)), FromTree(ParsedMessage(text)) {
    for (int s = 0; s < FromTree->GetSegmentCount(); ++s) FromTree->InternalSegmentList(s);
  }

  // The value and the three counts at a position, from both (field 1 of the header, the
  // encoding characters, is no value).
  void ExpectSameAt(int segment, int field, int repeat, int component, int subComponent) {
    if (field == 1 && FromTree->GetSegmentName(segment) == "MSH") return;
    SCOPED_TRACE(testing::Message() << segment << "." << field << "." << repeat << "." << component
                                    << "." << subComponent);
    for (THL7_Message* message : {FromText.get(), FromTree.get()})
      message->RestorePosition({segment, field, repeat, component, subComponent});
    ASSERT_EQ(FromText->GetHL7FieldText(), FromTree->GetHL7FieldText());
    ASSERT_EQ(FromText->GetHL7RepeatCount(), FromTree->GetHL7RepeatCount());
    ASSERT_EQ(FromText->GetHL7ComponentCount(), FromTree->GetHL7ComponentCount());
    ASSERT_EQ(FromText->GetHL7SubComponentCount(), FromTree->GetHL7SubComponentCount());
  }

  // Every field of every segment, its first parts and counts, and the field counts.
  void ExpectSameWhole() {
    ASSERT_EQ(FromText->GetSegmentCount(), FromTree->GetSegmentCount());
    for (int s = 0; s < FromTree->GetSegmentCount(); ++s) {
      FromText->RestorePosition({s, 1, 0, 0, 0});
      FromTree->RestorePosition({s, 1, 0, 0, 0});
      const int fields = FromTree->Hl7FieldCount();
      ASSERT_EQ(FromText->Hl7FieldCount(), fields) << s;
      for (int field = 1; field <= fields + 1; ++field)
        for (int component = 0; component <= 2; ++component)
          ExpectSameAt(s, field, 1, component, 0);
    }
  }

  TRef<THL7_Message> FromText, FromTree;
};

// Lines of up to a dozen 64-byte blocks whose fields hold parts and escapes anywhere, read at
// random places in random order: the first read of a line indexes it partly, later reads of
// farther fields extend it (in place, or moved when other lines were indexed in between), and
// the line is finally read to its end. The assembly stays byte-exact.
TEST(HL7DecoderFieldIndexTest, ReadsInAnyOrderBeforeAndAfterExtensionsAnswerAsTheTree) {
  std::mt19937 random(5555);
  const char* pieces[] = {"a", "bc", "^", "~", "&", "|", "|", "|", "\\T\\"};
  for (int round = 0; round < 80; ++round) {
    std::string text = "MSH|^~\\&|A";
    int mostFields = 1;
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int line = 0; line < lines; ++line) {
      text += line % 2 ? "\rOBX|" : "\rPID|";
      const int length = static_cast<int>(random() % 800);
      int fields = 1;
      for (int i = 0; i < length;) {
        const std::string piece = pieces[random() % std::size(pieces)];
        fields += piece == "|";
        text += piece;
        i += static_cast<int>(piece.size());
      }
      mostFields = std::max(mostFields, fields);
    }
    if (round % 2) text += "\r";
    SCOPED_TRACE(text);
    TTextAndTree messages(text);
    for (int read = 0; read < 60; ++read) {
      const int segment = 1 + static_cast<int>(random() % static_cast<unsigned>(lines));
      const int field = 1 + static_cast<int>(random() % static_cast<unsigned>(mostFields + 2));
      messages.ExpectSameAt(segment, field, static_cast<int>(random() % 3),
                            static_cast<int>(random() % 3), static_cast<int>(random() % 2));
      if (testing::Test::HasFatalFailure()) return;
    }
    messages.ExpectSameWhole();
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(messages.FromText->GetHL7MessageString(), ParsedMessage(text)->GetHL7MessageString());
  }
}

// Whether two trees have the same levels, entries and texts throughout.
bool SameTree(const THL7List& a, const THL7List& b) {
  if (a.Level() != b.Level() || a.Delimiter() != b.Delimiter() || a.Count() != b.Count())
    return false;
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const THL7List::TEntry& x = a.Item(i);
    const THL7List::TEntry& y = b.Item(i);
    if (x.Text != y.Text || (x.Child == nullptr) != (y.Child == nullptr)) return false;
    if (x.Child && !SameTree(*x.Child, *y.Child)) return false;
  }
  return true;
}

// The tree a received line becomes (its fields taken from the line's index, those without part
// separators as plain text) is the one its text splits into, whether the line was indexed partly
// or not at all before.
TEST(HL7DecoderFieldIndexTest, ALinesTreeIsTheTreeItsTextSplitsInto) {
  std::mt19937 random(2024);
  const char* pieces[] = {"a", "bc", "^", "~", "&", "|", "|", "\\T\\", "\\", "\xC3\xA9"};
  THL7Separators separators;
  for (int round = 0; round < 60; ++round) {
    std::string line = "OBX|";
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length;) {
      const std::string piece = pieces[random() % std::size(pieces)];
      line += piece;
      i += static_cast<int>(piece.size());
    }
    SCOPED_TRACE(line);
    auto message = ParsedMessage("MSH|^~\\&|A\r" + line + "\r");
    // Its first field's repeats counted: the line indexed up to there only (a read past the
    // last field would widen the tree).
    if (round % 2 != 0) {
      message->RestorePosition({1, 1, 0, 0, 0});
      message->GetHL7RepeatCount();
    }
    THL7List expected(THL7List::TLevel::Field, '|');
    expected.SetHL7MessageString(std::string_view(line).substr(4), separators, false);
    const THL7List* tree = message->InternalSegmentList(1);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(SameTree(*tree, expected));
  }
  auto message = ParsedMessage("MSH|^~\\&|A|B^C\r");
  THL7List expected(THL7List::TLevel::Field, '|');
  expected.SetHL7MessageString("^~\\&|A|B^C", separators, true);
  EXPECT_TRUE(SameTree(*message->InternalSegmentList(0), expected));
}

// A line indexed partly, then changed or moved: what is read afterwards is what the line's tree
// with the same change answers.
TEST(HL7DecoderFieldIndexTest, AChangeAfterAPartialIndexReadsAsTheTree) {
  // Two lines of different field lengths, so that one's entries cannot pass for the other's.
  std::string pid = "PID", obx = "OBX";
  for (int field = 1; field <= 60; ++field) {
    pid += "|" + std::to_string(field) + (field % 3 ? "^c" : "") + (field % 7 ? "" : "~r&s");
    obx += "|o" + std::to_string(field * 7) + (field % 2 ? "^d" : "");
  }
  const std::string text = "MSH|^~\\&|A\r" + pid + "\r" + obx + "\rNTE|1|2\r";
  const struct {
    const char* name;
    std::function<void(THL7_Message&)> change;
  } changes[] = {
      {"a field written past the indexed ones",
       [](THL7_Message& m) {
         m.RestorePosition({1, 40, 1, 2, 0});
         m.SetHL7FieldText("new");
       }},
      {"a field written within the indexed ones",
       [](THL7_Message& m) {
         m.RestorePosition({1, 1, 0, 0, 0});
         m.SetHL7FieldText("new");
       }},
      {"the line's text replaced", [](THL7_Message& m) { m.SetHL7SegmentString(1, "PID|x|y^z"); }},
      {"a segment inserted before it", [](THL7_Message& m) { m.InsertSegment(1, "ZZZ"); }},
      {"the segment before it deleted", [](THL7_Message& m) { m.DeleteSegment(0); }},
      {"swapped with the line after", [](THL7_Message& m) { m.SwapSegment(1, 2); }},
      {"a repeat deleted past the indexed fields",
       [](THL7_Message& m) { m.DeleteRepeat(1, 49, 1); }},
      {"fields swapped across the indexed end", [](THL7_Message& m) { m.SwapField(1, 2, 50); }},
      {"the other line indexed whole, then this one extended",
       [](THL7_Message& m) {
         m.RestorePosition({2, 1, 0, 0, 0});
         m.Hl7FieldCount();
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TTextAndTree messages(text);
    // Field 2 of the first PID: the line is indexed over its first block only.
    messages.ExpectSameAt(1, 2, 1, 2, 0);
    change(*messages.FromText);
    change(*messages.FromTree);
    for (int field : {59, 2, 30, 61, 1})
      for (int segment = 0; segment < messages.FromTree->GetSegmentCount(); ++segment)
        messages.ExpectSameAt(segment, field, 1, 2, 0);
    messages.ExpectSameWhole();
    EXPECT_EQ(messages.FromText->GetHL7MessageString(), messages.FromTree->GetHL7MessageString());
  }
}

// A field of several megabytes between short ones, and a line of a hundred thousand fields:
// fields before, in and after them read right whatever is asked first, and a line read field
// by field to its end counts them all.
TEST(HL7DecoderFieldIndexTest, VeryLongLinesReadPartlyAndToTheirEnd) {
  const std::string large(3 << 20, 'x');
  const std::string text = "MSH|^~\\&|A\rOBX|a|b^c|" + large + "^end\\T\\|d~e|f\r";
  for (int first : {2, 3, 5, 6}) {
    SCOPED_TRACE(first);
    auto message = ParsedMessage(text);
    message->RestorePosition({1, first, 0, 0, 0});
    message->GetHL7FieldText();
    message->RestorePosition({1, 2, 1, 2, 0});
    EXPECT_EQ(message->GetHL7FieldText(), "c");
    message->RestorePosition({1, 3, 1, 2, 0});
    EXPECT_EQ(message->GetHL7FieldText(), "end&");
    message->RestorePosition({1, 3, 1, 1, 0});
    EXPECT_EQ(message->GetHL7FieldText().size(), large.size());
    message->RestorePosition({1, 4, 2, 0, 0});
    EXPECT_EQ(message->GetHL7FieldText(), "e");
    message->RestorePosition({1, 5, 0, 0, 0});
    EXPECT_EQ(message->GetHL7FieldText(), "f");
    // A read past the received fields widens the count.
    EXPECT_EQ(message->Hl7FieldCount(), first == 6 ? 6 : 5);
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }

  constexpr int kFields = 100000;
  std::string many = "MSH|^~\\&|A\rOBX";
  for (int field = 1; field <= kFields; ++field) many += "|" + std::to_string(field);
  many += "\r";
  auto message = ParsedMessage(many);
  for (int field : {50000, 3, kFields, kFields + 1}) {
    message->RestorePosition({1, field, 0, 0, 0});
    EXPECT_EQ(message->GetHL7FieldText(), field <= kFields ? std::to_string(field) : "");
  }
  auto walked = ParsedMessage(many);
  bool allRead = true;
  for (int field = 1; field <= kFields; ++field) {
    walked->RestorePosition({1, field, 0, 0, 0});
    allRead = allRead && walked->GetHL7FieldText() == std::to_string(field);
  }
  EXPECT_TRUE(allRead);
  EXPECT_EQ(walked->Hl7FieldCount(), kFields);
}

}  // namespace
}  // namespace halyard
