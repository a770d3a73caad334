// The object base: positioning and the repeat reset, children that follow their parent, the
// generic composite, simple values, counting and the segment class registry.
#include "hl7/model/HL7MessageObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/ebCommon.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/HL7Exceptions.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "hl7/HL7TestSegments.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A segment with a generic composite in field 2, a simple value in field 3 and a null value in
// field 4, built by hand the way generated classes are.
class TTestSegment : public THL7MessageSegment {
 public:
  // Each child gets its field number before it is attached. The children are members of the
  // segment, so the plain pointers given to AddChild live exactly as long as the segment does.
  explicit TTestSegment(const TRef<IHL7Message>& message)
      : THL7MessageSegment(message), FCM(this), FSimple(this), FNull(this) {
    FCM.SetFieldNumber(2);
    AddChild(&FCM);
    FSimple.SetFieldNumber(3);
    AddChild(&FSimple);
    FNull.SetFieldNumber(4);
    AddChild(&FNull);
  }
  // Reports the destruction through a flag owned by the test, which must outlive the segment.
  ~TTestSegment() override {
    if (FDestroyed) *FDestroyed = true;
  }

  // Plain and indexed accessors of the text field 1.
  std::string Get1() {
    // Sets no repeat and so relies on the previous access having put the repeat back to 0, which
    // reads as the first one.
    SetFieldNumber(1);
    return GetHL7Value(0, 0);
  }
  std::string Get1(std::int32_t index) {
    // Indexes count from 0 and repeats from 1, with 0 meaning none chosen: Get1(2) asks for repeat
    // 3 and gets "r3".
    SetRepeatNo(index + 1);
    SetFieldNumber(1);
    return GetHL7Value(0, 0);
  }
  void Set1(std::int32_t index, const std::string& value) {
    SetRepeatNo(index + 1);
    SetFieldNumber(1);
    SetHL7Value(value, 0, 0);
  }
  // The composite as an indexed field.
  TRef<IHL7CM> GetCM(std::int32_t index) {
    // Moves the one shared child instead of making a new one, so a later call also repositions
    // every reference handed out before.
    FCM.SetRepeatNo(index + 1);
    return TRef<IHL7CM>(&FCM);
  }
  void FlyweightMoved() override { ++FMoves; }

  THL7CM FCM;
  THL7SimpleTypes FSimple;
  THL7NullSimpleTypes FNull;
  int FMoves = 0;
  bool* FDestroyed = nullptr;
};

// Index 1 is the ZTT line in the messages used here, since MSH takes index 0. The returned
// reference is the only one to the new segment.
TRef<TTestSegment> SegmentOver(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  auto segment = MakeRef<TTestSegment>(TRef<IHL7Message>(message));
  segment->SetSegmentIndex(index);
  return segment;
}

const char* const kMessage = "MSH|^~\\&|A\rZTT|r1~r2~r3|a^^c|plain|gone\r";

TEST(HL7MessageObjectsTest, ObjectsReadTheirPlaceAndSegmentsReturnToTheFirstRepeat) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  EXPECT_EQ(segment->Get1(2), "r3");
  // A plain getter after an indexed one reads repeat 1.
  EXPECT_EQ(segment->Get1(), "r1");
  // ReadValue takes field, repeat, component and sub-component, with components counted from 1:
  // component 3 of "a^^c" is "c". The getcomponent calls count from 0, so there the same "c" has
  // index 2.
  EXPECT_EQ(segment->ReadValue(2, 0, 3, 0), "c");
  EXPECT_EQ(segment->ReadValue(0, 0, 0, 0), "") << "field 0 addresses nothing";
  // Get1 selected field 1, yet after the reads both numbers are back at 0, so no position leaks
  // into the next access.
  EXPECT_EQ(segment->FieldNumber(), 0);
  EXPECT_EQ(segment->RepeatNo(), 0);
  EXPECT_EQ(segment->ObjectType(), THL7ObjectType::otSegment);
  EXPECT_EQ(segment->FCM.ObjectType(), THL7ObjectType::otField);
  EXPECT_EQ(segment->GetSegmentString(), "ZTT|r1~r2~r3|a^^c|plain|gone");
}

TEST(HL7MessageObjectsTest, OneChildServesEveryRepeatOfItsField) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZTT||x^1~y^2\r");
  auto segment = SegmentOver(message);
  TRef<IHL7CM> first = segment->GetCM(0);
  TRef<IHL7CM> second = segment->GetCM(1);
  // Both reads land in repeat 2, "y^2". Unlike the segment, the child keeps its repeat after a
  // read; otherwise the next line would return "1" from "x^1".
  EXPECT_EQ(first->getcomponent(0), "y") << "the first reference now reads repeat 2";
  EXPECT_EQ(second->getcomponent(1), "2");
  EXPECT_EQ(first.get(), second.get());
}

TEST(HL7MessageObjectsTest, EmptyWritesNeedRewritableAndStillResetTheRepeat) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  message->SetRewritable(false);
  segment->Set1(1, "");
  // The write was skipped, but the repeat must still be reset, or the next plain getter would read
  // repeat 2.
  EXPECT_EQ(segment->RepeatNo(), 0);
  EXPECT_EQ(segment->Get1(1), "r2") << "the value stays while the message is not rewritable";
  message->SetRewritable(true);
  segment->Set1(1, "");
  EXPECT_EQ(segment->Get1(1), "");
  EXPECT_EQ(segment->RepeatNo(), 0);
  // Index 4 is repeat 5 while only three exist, so repeat 4 is filled in empty. Together with the
  // cleared repeat 2 this gives "r1~~r3~~r5".
  segment->Set1(4, "r5");
  EXPECT_EQ(segment->GetSegmentString(), "ZTT|r1~~r3~~r5|a^^c|plain|gone");
}

TEST(HL7MessageObjectsTest, ChildrenFollowTheirParentsFieldAndRepeatButNotTheSegments) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  THL7CM outer(segment.get());
  THL7CM inner(segment.get());
  // The child is attached before the numbers are set, so what the inner object reports can only
  // have come from the outer one.
  outer.AddChild(&inner);
  outer.SetFieldNumber(5);
  outer.SetRepeatNo(3);
  EXPECT_EQ(inner.FieldNumber(), 5);
  EXPECT_EQ(inner.RepeatNo(), 3);
  EXPECT_EQ(inner.RootObject(), segment.get());
  // The segment's children each stand for a field of their own. If 7 were passed down, all three
  // would read the same field.
  segment->SetFieldNumber(7);
  EXPECT_EQ(segment->FCM.FieldNumber(), 2) << "a segment never passes its field to children";
  EXPECT_EQ(outer.ChildCount(), 1);
  // Child indexes start at 0, so 1 is the first one past the only child.
  EXPECT_THROW(outer.GetChild(1), EListError);
}

// Counts its live objects.
struct TCountedMember {
  // Atomic because the threaded rounds below construct and destroy objects on several threads at
  // once.
  static inline std::atomic<int> Live{0};
  TCountedMember() { ++Live; }
  ~TCountedMember() { --Live; }
};

TEST(HL7MessageObjectsTest, ALazyMemberIsMadeOnceOnFirstUseEvenFromThreadsAtOnce) {
  std::atomic<int> made{0};
  // Counts the runs of the factory apart from the live objects, since threads that race may each
  // run it while only one result is kept.
  auto make = [&] {
    ++made;
    return std::make_unique<TCountedMember>();
  };
  {
    TLazyMember<TCountedMember> member;
    // Made only looks: it returns null before the first Get and does not create the object.
    EXPECT_EQ(member.Made(), nullptr);
    TCountedMember& first = member.Get(make);
    EXPECT_EQ(&member.Get(make), &first);
    EXPECT_EQ(member.Made(), &first);
    EXPECT_EQ(made.load(), 1);
  }
  EXPECT_EQ(TCountedMember::Live.load(), 0);
  // Threads asking for a fresh member at once all get the one published; the others' are freed.
  for (int round = 0; round < 20; ++round) {
    TLazyMember<TCountedMember> member;
    // Sized up front so that each thread writes its own element and the vector is not reallocated
    // while they run.
    std::vector<TCountedMember*> seen(8, nullptr);
    // Holds the threads back until all are started, so that their first Get calls overlap as much
    // as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
      threads.emplace_back([&, index] {
        while (!go.load()) std::this_thread::yield();
        seen[index] = &member.Get(make);
      });
    go = true;
    // Joining comes before the checks: it makes the slots written by the threads visible here and
    // ensures that surplus objects are already freed.
    for (std::thread& thread : threads) thread.join();
    for (TCountedMember* object : seen) EXPECT_EQ(object, member.Made());
    EXPECT_EQ(TCountedMember::Live.load(), 1);
  }
  EXPECT_EQ(TCountedMember::Live.load(), 0);
}

TEST(HL7MessageObjectsTest, AssertionsAndMisuseRaise) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  ExpectRaisesPrefix<EAssertionFailed>([] { THL7CM orphan(nullptr); }, "Assertion failure");
  ExpectRaisesClass([&] { segment->FCM.SetSegmentIndex(3); }, "Exception",
                    "Should only be set on Segment Object");
  THL7CM cm(segment.get());
  // The call raises but still leaves the object without a root. The checks below depend on that
  // state.
  ExpectRaisesPrefix<EAssertionFailed>([&] { cm.SetRootObject(nullptr); },
                                       "Setting nil root object on THL7CM");
  EXPECT_EQ(cm.RootObject(), nullptr);
  THL7CM child(segment.get());
  // The child has a root of its own; it is the parent's null root that raises.
  ExpectRaisesPrefix<EAssertionFailed>([&] { cm.AddChild(&child); },
                                       "setting nil root object on THL7CM");
  ExpectRaisesPrefix<EAssertionFailed>([&] { cm.GetSegmentIndex(); },
                                       "RootObject is nil in GetSegmentIndex inTHL7CM");
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { cm.HL7Message(); }, "FRootObject is not assigned in call to HL7Message in THL7CM");
  EXPECT_EQ(cm._AddRef(), -1) << "an object without root counts nothing";
}

TEST(HL7MessageObjectsTest, ASegmentGoneFromItsMessageReadsEmpty) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  // The segment still points at index 1, which no longer exists. Reads through it and its child
  // give empty text instead of raising, and the repeat is still reset.
  message->DeleteSegment(1);
  EXPECT_EQ(segment->Get1(), "");
  EXPECT_EQ(segment->FCM.getcomponent(0), "");
  EXPECT_EQ(segment->RepeatNo(), 0);
}

TEST(HL7MessageObjectsTest, GenericCompositeCountsUpToTwoEmptyPositionsInARow) {
  // Counting stops at two empty positions in a row and leaves them out. "A^B^^D^^^G" passes the
  // single gap after B, stops after D and gives 4, so G is not counted. "^^C" stops at once and
  // gives 0.
  struct Case {
    const char* field;
    // With 0 the components of the field are counted, with 4 the sub-components of component 4:
    // "x&&z" gives 3.
    std::int32_t startPosition;
    std::int32_t count;
  };
  const Case cases[] = {{"A^^C", 0, 3},   {"A", 0, 1},         {"", 0, 0},
                        {"^^C", 0, 0},    {"A^B^^D^^^G", 0, 4}, {"A^B^C^x&&z", 4, 3},
                        {"A^B^C^&&z", 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The message is a temporary here, so from this line on the segment's own reference keeps it
    // alive.
    auto segment = SegmentOver(ParsedMessage(std::string("MSH|^~\\&|A\rZTT||") + c.field + "\r"));
    segment->FCM.SetStartposition(c.startPosition);
    EXPECT_EQ(segment->FCM.Component_Count(), c.count);
    EXPECT_EQ(segment->FCM.getcomponentcount(), c.count);
  }
}

TEST(HL7MessageObjectsTest, GenericCompositeWithAStartPositionAddressesSubComponents) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZTT||a^b^c^s1&s2\r");
  auto segment = SegmentOver(message);
  segment->FCM.SetStartposition(4);
  EXPECT_EQ(segment->FCM.GetComponent(0), "s1");
  EXPECT_EQ(segment->FCM.GetComponent(1), "s2");
  // Index 2 is the third sub-component of component 4. It does not exist yet, so a separator and
  // the value are appended to "s1&s2".
  segment->FCM.SetComponent(2, "s3");
  EXPECT_EQ(segment->GetSegmentString(), "ZTT||a^b^c^s1&s2&s3");
  // With the start position back at 0 the same indexes address components again, so index 1 now
  // replaces "b".
  segment->FCM.SetStartposition(0);
  segment->FCM.setcomponent(1, "B");
  EXPECT_EQ(segment->FCM.getcomponent(1), "B");
  EXPECT_EQ(segment->GetSegmentString(), "ZTT||a^B^c^s1&s2&s3");
}

TEST(HL7MessageObjectsTest, SimpleValuesReadBadlyEscapedTextOnlyWhenAllowed) {
  auto message = ParsedMessage("MSH|^~\\&|A\rZTT|||a\\.br\\b\\Q\\|x\r");
  auto segment = SegmentOver(message);
  // Turned on so that the checks below can tell whether a read that fails or falls back leaves the
  // message's settings as they were.
  message->SetWordwrapFT(true);
  EXPECT_THROW(segment->FSimple.GetSimpleTypeValue(false), EFTException);
  EXPECT_TRUE(message->GetWordwrapFT());
  EXPECT_FALSE(message->GetRaw());

  message->SetReadBadlyEscapedFT(true);
  // The fallback still turns the break command into a line break and keeps the escape it cannot
  // decode as it was written.
  EXPECT_EQ(segment->FSimple.GetSimpleTypeValue(false), "a\r\nb\\Q\\");
  EXPECT_TRUE(message->GetWordwrapFT());
  EXPECT_FALSE(message->GetRaw());

  // A value that decodes is read as it is, Raw untouched.
  segment->FSimple.SetSimpleTypeValue("fine^text");
  // The separator inside the text comes back as part of one value.
  EXPECT_EQ(segment->FSimple.GetSimpleTypeValue(true), "fine^text");
  EXPECT_TRUE(message->GetWordwrapFT());
}

TEST(HL7MessageObjectsTest, NullSimpleValueOnlyClears) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  EXPECT_EQ(segment->FNull.GetSimpleTypeValue(true), "gone");
  message->SetRewritable(false);
  // The text given is ignored and the call acts as an empty write, so it changes nothing until the
  // message is rewritable.
  segment->FNull.SetSimpleTypeValue("anything");
  EXPECT_EQ(segment->FNull.GetSimpleTypeValue(false), "gone");
  message->SetRewritable(true);
  segment->FNull.SetSimpleTypeValue("anything");
  EXPECT_EQ(segment->FNull.GetSimpleTypeValue(false), "");
}

TEST(HL7MessageObjectsTest, RepeatsAreCountedDeletedAndSwapped) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message);
  segment->SetFieldNumber(1);
  EXPECT_EQ(segment->HL7RepeatCount(), 3);
  EXPECT_EQ(segment->Hl7FieldCount(), 4);
  // Arguments are the field and two repeats. Swapping 1 and 3 gives "r3~r2~r1", then deleting
  // repeat 2 leaves "r3~r1".
  segment->SwapRepeat(1, 1, 3);
  segment->DeleteRepeat(1, 2);
  EXPECT_EQ(segment->GetSegmentString(), "ZTT|r3~r1|a^^c|plain|gone");
  EXPECT_EQ(segment->FCM.HL7ComponentCount(), 3);
  segment->SetSegmentString("ZTT|n&m^o");
  // The new text has no field 2, so the composite bound to that field counts 0.
  EXPECT_EQ(segment->FCM.SubComponentCount(1), 0);
  EXPECT_EQ(segment->ReadValue(1, 0, 1, 2), "m");
  // The count works on the segment's current field, so field 1 is selected first. Its component 1,
  // "n&m", has two parts.
  segment->SetFieldNumber(1);
  EXPECT_EQ(segment->SubComponentCount(1), 2);
}

// ---------------------------------------------------------------------------------------------
// Counting

TEST(HL7MessageObjectsCountingTest, AChildReferenceKeepsSegmentAndMessageAlive) {
  bool destroyed = false;
  TRef<IHL7CM> child;
  {
    auto message = ParsedMessage(kMessage);
    auto segment = SegmentOver(message);
    segment->FDestroyed = &destroyed;
    EXPECT_EQ(segment->RefCount(), 1);
    EXPECT_FALSE(segment->Busy());
    // A reference to a child is counted on its segment, which is why the segment's count rises to
    // 2 and it becomes busy.
    child = segment->GetCM(0);
    EXPECT_EQ(segment->RefCount(), 2);
    EXPECT_TRUE(segment->Busy());
  }
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(child->getcomponent(2), "c");
  // This is the last reference. Dropping it destroys the segment, and with it the child it pointed
  // to.
  child = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(HL7MessageObjectsCountingTest, MovingTheFlyweightTellsTheSegment) {
  auto message = ParsedMessage(kMessage);
  auto segment = SegmentOver(message, 0);
  EXPECT_EQ(segment->FMoves, 0) << "index 0 is where a segment starts";
  segment->SetSegmentIndex(1);
  // Setting the index it already has is no move, so the count stays at 1.
  segment->SetSegmentIndex(1);
  EXPECT_EQ(segment->FMoves, 1);
  auto other = ParsedMessage("MSH|^~\\&|B\rZTT|other\r");
  // The index survives the change of message, so the segment now reads "ZTT|other" at index 1. Its
  // children find the message through their root and follow without being told.
  segment->SetNewHL7Message(TRef<IHL7Message>(other));
  EXPECT_EQ(segment->FMoves, 2);
  EXPECT_EQ(segment->Get1(), "other");
  EXPECT_EQ(segment->HL7Message().get(), static_cast<IHL7Message*>(other.get()));
  EXPECT_EQ(segment->FCM.HL7Message().get(), static_cast<IHL7Message*>(other.get()));
}

TEST(HL7MessageObjectsCountingTest, FreeingASegmentStillReferencedIsLogged) {
  auto log = MakeRef<TLinesLog>();
  TTestServices services;
  services.Log = log;
  StartTestFramework(services);
  auto message = ParsedMessage(kMessage);
  // Made without a counted reference holder, since Free is called by hand. The object starts with
  // a count of 1, so one more reference gives the 2 in the log line.
  auto* segment = new TTestSegment(TRef<IHL7Message>(message));
  segment->_AddRef();
  EXPECT_EQ(segment->RefCount(), 2);
  segment->Free();
  std::vector<std::string> lines;
  for (const TLoggedCall& call : log->Calls())
    if (call.Level == 2) lines.push_back(call.Message + "|" + call.Value);
  EXPECT_EQ(lines, std::vector<std::string>{"******Freeing Segment with refcount of 2|TTestSegment"});
  // A segment freed by its last reference logs nothing.
  log->Clear();
  // The temporary reference is dropped at the end of this statement, which destroys the segment in
  // the ordinary way.
  SegmentOver(message);
  EXPECT_TRUE(log->Calls().empty());
  StopTestFramework();
}

// ---------------------------------------------------------------------------------------------
// Registry

TEST(HL7MessageObjectsRegistryTest, SegmentsAreMadeByClassNameWithAPlainFallback) {
  RegisterHL7SegmentClass("THL7ZTT", MakeHL7Segment<TTestSegment>);
  // Registering a name again neither raises nor replaces the first class, as the cast below shows.
  RegisterHL7SegmentClass("THL7ZTT", MakeHL7Segment<THL7MessageSegment>);
  EXPECT_NE(FindHL7SegmentClass("THL7ZTT"), nullptr);
  EXPECT_EQ(FindHL7SegmentClass("THL7ZTX"), nullptr);

  auto message = ParsedMessage(kMessage);
  TRef<THL7MessageSegment> made = CreateHL7Segment("THL7ZTT", TRef<IHL7Message>(message));
  EXPECT_NE(dynamic_cast<TTestSegment*>(made.get()), nullptr) << "the first registration stays";
  EXPECT_EQ(made->RefCount(), 1);
  TRef<THL7MessageSegment> plain = CreateHL7Segment("THL7ZTX", TRef<IHL7Message>(message));
  EXPECT_EQ(dynamic_cast<TTestSegment*>(plain.get()), nullptr);
  // The fallback class has no typed fields, but it can be positioned and read by field number like
  // the others.
  plain->SetSegmentIndex(1);
  EXPECT_EQ(plain->ReadValue(2, 0, 1, 0), "a");
}

}  // namespace
}  // namespace halyard
