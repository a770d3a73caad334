// Notes and comments, addenda and continuation pointers: the comment lines through their text
// list, the segment's return to repeat 1, and the three copy routines with their own rules.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7NoteMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const char* const kNoteHeader = "MSH|^~\\&|A\r";

std::string NoteSegmentText(const TRef<THL7_Message>& message, std::int32_t index) {
  return message->GetHL7SegmentString(index);
}

TEST(HL7NoteSegmentsTest, CommentListAppendsAtCountAndDeletesMovingTheOthersUp) {
  auto message = ParsedMessage(std::string(kNoteHeader) + "NTE|1|L|first~second\r");
  auto nte = LibrarySegment<INTE>(message, "NTE", 1);
  TRef<IHL7StringList> comments = nte->GetComment_List();
  ASSERT_EQ(nte->Comment_count(), 2);
  // The text list has no Add: writing the item at the count appends a line.
  comments->SetItem(comments->GetCount(), "third");
  EXPECT_EQ(nte->Comment_count(), 3);
  EXPECT_EQ(NoteSegmentText(message, 1), "NTE|1|L|first~second~third");

  comments->Delete(0);
  EXPECT_EQ(comments->GetCount(), 2);
  EXPECT_EQ(comments->GetItem(0), "second");
  comments->Swap(0, 1);
  EXPECT_EQ(NoteSegmentText(message, 1), "NTE|1|L|third~second");

  // An empty segment: the first line written through the list becomes the field.
  auto empty = ParsedMessage(std::string(kNoteHeader) + "NTE|1\r");
  auto note = LibrarySegment<INTE>(empty, "NTE", 1);
  EXPECT_EQ(note->Comment_count(), 0);
  note->GetComment_List()->SetItem(0, "only");
  EXPECT_EQ(NoteSegmentText(empty, 1), "NTE|1||only");
}

TEST(HL7NoteSegmentsTest, PlainReadAfterAnIndexedCommentReadsTheFirstRepeat) {
  // NTE-2 repeats here only so that a segment left at repeat 3 would read "O".
  auto message = ParsedMessage(std::string(kNoteHeader) + "NTE|1|L~P~O|a~b~c\r");
  auto nte = LibrarySegment<INTE>(message, "NTE", 1);
  EXPECT_EQ(nte->getComment(2), "c");
  EXPECT_EQ(nte->getSource_of_Comment(), "L");
  EXPECT_EQ(nte->getSet_ID_NTE(), "1");
  nte->setComment(4, "e");
  EXPECT_EQ(nte->getSource_of_Comment(), "L");
  EXPECT_EQ(NoteSegmentText(message, 1), "NTE|1|L~P~O|a~b~c~~e");
}

TEST(HL7NoteSegmentsTest, AssignChecksTheSourceOfEachKind) {
  struct Case {
    const char* Segment;
    const char* NullSourceRaises;  // null: a null source does nothing
    const char* OtherKindRaises;
  };
  const Case cases[] = {
      {"NTE", "Source should support INTE", "Source should support INTE"},
      {"ADD", nullptr, "No IADD interface"},
      {"DSC", "Source should support IDSC", "Source should support IDSC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    const std::string text = std::string(kNoteHeader) + c.Segment + "|x|y\r";
    auto message = ParsedMessage(text);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, 1);
    ASSERT_TRUE(target);
    for (bool customWrite : {false, true}) {
      if (c.NullSourceRaises) {
        ExpectRaisesClass([&] { target->HL7Assign(TRef<IInterface>(), customWrite,
                                                  THL7Version::hl7v2_4); },
                          "Exception", c.NullSourceRaises);
      } else {
        target->HL7Assign(TRef<IInterface>(), customWrite, THL7Version::hl7v2_4);
      }
    }
    auto header = LibrarySegment<IInterface>(message, "MSH", 0);
    ExpectRaisesClass([&] { target->HL7Assign(header, true, THL7Version::hl7v2_4); },
                      "Exception", c.OtherKindRaises);
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }
}

TEST(HL7NoteSegmentsTest, NoteCopiesTheWholeTextOrExactlyTheSourcesLines) {
  auto source = ParsedMessage(std::string(kNoteHeader) + "NTE|2|P|one~two|EXTRA\r");
  auto from = LibrarySegment<INTE>(source, "NTE", 1);

  // Between two segment objects without customWrite: the text, fields outside INTE included.
  auto textCopy = ParsedMessage(std::string(kNoteHeader) + "NTE|9|L|a~b~c~d\r");
  auto textTarget = LibrarySegment<IHL7Assign>(textCopy, "NTE", 1);
  textTarget->HL7Assign(from, false, THL7Version::hl7v2_4);
  EXPECT_EQ(NoteSegmentText(textCopy, 1), "NTE|2|P|one~two|EXTRA");

  // Field by field: four lines become exactly the source's two, and NTE-4 is not copied.
  auto fieldCopy = ParsedMessage(std::string(kNoteHeader) + "NTE|9|L|a~b~c~d\r");
  auto fieldTarget = LibrarySegment<IHL7Assign>(fieldCopy, "NTE", 1);
  fieldTarget->HL7Assign(from, true, THL7Version::hl7v2_4);
  EXPECT_EQ(NoteSegmentText(fieldCopy, 1), "NTE|2|P|one~two");

  // Onto itself, field by field: emptying the lines first must not lose them.
  fieldTarget->HL7Assign(fieldTarget, true, THL7Version::hl7v2_4);
  EXPECT_EQ(NoteSegmentText(fieldCopy, 1), "NTE|2|P|one~two");
}

TEST(HL7NoteSegmentsTest, AddendumTravelsOnlyAsWholeTextAndContinuationOnlyFieldByField) {
  struct Case {
    const char* Segment;
    const char* Source;
    const char* Target;
    bool CustomWrite;
    const char* Expected;
  };
  const Case cases[] = {
      {"ADD", "ADD|PTR1|more", "ADD|OLD", false, "ADD|PTR1|more"},
      {"ADD", "ADD|PTR1|more", "ADD|OLD", true, "ADD|OLD"},
      // DSC-3 is no field of IDSC, so it shows that the text was never copied.
      {"DSC", "DSC|CP7|F|X", "DSC|OLD|I", false, "DSC|CP7|F"},
      {"DSC", "DSC|CP7|F|X", "DSC|OLD|I", true, "DSC|CP7|F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + (c.CustomWrite ? " field by field" : " as text"));
    auto source = ParsedMessage(std::string(kNoteHeader) + c.Source + "\r");
    auto target = ParsedMessage(std::string(kNoteHeader) + c.Target + "\r");
    auto from = LibrarySegment<IInterface>(source, c.Segment, 1);
    LibrarySegment<IHL7Assign>(target, c.Segment, 1)
        ->HL7Assign(from, c.CustomWrite, THL7Version::hl7v2_4);
    EXPECT_EQ(NoteSegmentText(target, 1), c.Expected);
  }

  auto message = ParsedMessage(std::string(kNoteHeader) + "DSC|CP|I\rADD|A1\r");
  auto dsc = LibrarySegment<IDSC>(message, "DSC", 1);
  EXPECT_EQ(dsc->GetContinuaTion_Pointer(), "CP");
  EXPECT_EQ(dsc->GetContinuation_Style(), "I");
  EXPECT_EQ(LibrarySegment<IADD>(message, "ADD", 2)->GetAddendum_Cont_Pointer(), "A1");
}

}  // namespace
}  // namespace halyard
