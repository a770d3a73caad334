// The message translator: the message map of a batch, the per-message views, adding segments
// with header defaults, copying between translators, extracting one message, and the segment
// pools.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IBHSGen.h"
#include "hl7/IBTSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IFTSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Stands in for a component that owns a message. The translator reaches the message through
// IHL7MessageHolder, while the tests change it directly through the member to act behind the
// translator's back.
class TTestMessageComponent : public TComponent, public IHL7MessageHolder {
 public:
  using TComponent::TComponent;
  TRef<IHL7Message> HeldHL7Message() override { return Message; }
  TRef<THL7_Message> Message = MakeRef<THL7_Message>();
};

// Lacks the holder interface, so the translator has to refuse it.
class TPlainComponent : public TComponent {
 public:
  using TComponent::TComponent;
};

// Builds one line per name. Header segments carry their separators and an application name, as in
// "FHS|^~\&|FHS-app"; the others get one field that repeats the name, as in "PID|PID-1", so a test
// can see which segment it was given.
std::string Text(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (name == "FHS" || name == "BHS" || name == "MSH")
      text += name + "|^~\\&|" + name + "-app\r";
    else
      text += name + "|" + name + "-1\r";
  }
  return text;
}

std::string Names(THL7_Message& message) {
  std::string names;
  for (std::int32_t i = 0; i < message.GetSegmentCount(); ++i)
    names += (i ? "," : "") + message.GetSegmentName(i);
  return names;
}

// Empty parts are kept, so a part's index equals the field number used by the translator, with the
// segment name at 0. Empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == sep) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// A null reference becomes "<nil>", so a segment that was not found can be compared as text. An
// object that is there must provide IHL7Segment.
std::string TranSegText(const TRef<IInterface>& segment) {
  return segment ? Supports<IHL7Segment>(segment)->GetSegmentString() : "<nil>";
}

class HL7MsgTranTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    // Registers the segment classes after the base has set up the registrar. Without them segments
    // would come back as the plain class and the typed lookups would find nothing.
    RegisterHL7();
  }
  // Parsed when the text starts as a message does, else built segment by segment.
  void Load(const std::vector<std::string>& names) {
    // Lists that begin otherwise, such as BHS or PID first, go through the other branch, one
    // segment at a time.
    if (names.front() == "MSH" || names.front() == "FHS") {
      Component.Message->SetHL7MessageString(Text(names));
    } else {
      Component.Message->clear();
      for (const std::string& name : names)
        Component.Message->AddNewSegmentFromString(Text({name}));
    }
    // Attaches again on every load, so the translator starts from the new content even when it
    // already had this component.
    Translator.SetMessageComponent(&Component);
  }

  // Declared before the translator and therefore destroyed after it, since members go in reverse
  // order.
  TTestMessageComponent Component;
  THL7MsgTranslator Translator;
};

TEST_F(HL7MsgTranTest, MapsEachShapeOfBatch) {
  struct Case {
    const char* Name;
    std::vector<std::string> Segments;
    // First and last absolute index of each message, both inclusive. A message runs from its MSH
    // to just before the next MSH or envelope segment, so a segment before the first MSH or after
    // a BTS belongs to none.
    std::vector<std::pair<int, int>> Messages;
    // Absolute index of the last BTS, or of the FTS if there is no BTS, and -1 with neither. For
    // MSH, FTS, BTS it is 2, not 1.
    int Trailer;
  };
  const Case cases[] = {
      {"one batch",
       {"FHS", "BHS", "MSH", "PID", "MSH", "OBR", "OBX", "BTS", "FTS"},
       {{2, 3}, {4, 6}},
       7},
      {"two batches",
       {"FHS", "BHS", "MSH", "PID", "BTS", "BHS", "MSH", "OBR", "BTS", "FTS"},
       {{2, 3}, {6, 7}},
       8},
      {"no messages", {"FHS", "BHS", "BTS", "FTS"}, {}, 2},
      {"plain message", {"MSH", "PID", "OBX"}, {{0, 2}}, -1},
      {"trailer only FTS", {"FHS", "MSH", "PID", "FTS"}, {{1, 2}}, 3},
      {"FTS then BTS", {"MSH", "FTS", "BTS"}, {{0, 0}}, 2},
      {"BTS without messages", {"BTS", "BTS"}, {}, 1},
      {"segments before and after",
       {"PID", "MSH", "BTS", "OBX", "MSH", "NTE"},
       {{1, 1}, {4, 5}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Segments);
    EXPECT_EQ(Translator.MessageCount(), static_cast<int>(c.Messages.size()));
    const TebMessageMap& map = Translator.MessageMap();
    // Stops the case when the counts differ, because the loop below indexes the map by the
    // expected count.
    ASSERT_EQ(map.Count(), static_cast<int>(c.Messages.size()));
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
      // The map is handed out const while GetItems is not a const method. The cast is used for
      // reading only.
      auto& item = const_cast<TebMessageMap&>(map).GetItems(static_cast<int>(i));
      EXPECT_EQ(item.mStart(), c.Messages[i].first);
      EXPECT_EQ(item.mEnd(), c.Messages[i].second);
    }
    EXPECT_EQ(map.TrailerSegmentIndex(), c.Trailer);
    // Every message can be selected and each of its segments read.
    Translator.SetIndividualMessages(true);
    for (int m = 0; m < Translator.MessageCount(); ++m) {
      Translator.SetMessageIndex(m);
      EXPECT_EQ(Translator.GetSegmentName(0), "MSH");
      for (int s = 0; s < Translator.Count(); ++s) EXPECT_TRUE(Translator.GetSegment(s));
    }
    // Puts the shared translator back to the whole batch before the next case is loaded.
    Translator.SetIndividualMessages(false);
  }
}

TEST_F(HL7MsgTranTest, ViewOfOneMessageCountsFromItsMSH) {
  Load({"FHS", "BHS", "MSH", "PID", "MSH", "OBR", "OBX", "BTS", "FTS"});
  Translator.SetIndividualMessages(true);
  Translator.SetMessageIndex(1);
  EXPECT_EQ(Translator.MessageIndex(), 1);
  EXPECT_EQ(Translator.Count(), 3);
  EXPECT_EQ(Translator.GetSegmentName(0), "MSH");
  EXPECT_EQ(TranSegText(Translator.GetSegment(2)), "OBX|OBX-1");
  // Message 1 starts at absolute index 4, so relative 2 is 4 + 2 = 6, and the next line goes back
  // the same way.
  EXPECT_EQ(Translator.ToAbsoluteIndex(2), 6);
  EXPECT_EQ(Translator.ToRelativeIndex(6), 2);
  EXPECT_EQ(Translator.IndexOfFirst("obr"), 1);
  // PID belongs to message 0 and is not found inside message 1. The absolute search ignores the
  // selection and finds it at 3.
  EXPECT_EQ(Translator.IndexOfFirst("PID"), -1);
  EXPECT_EQ(Translator.AbsoluteIndexOfFirst("PID"), 3);
  // The envelope is reached whatever the selection.
  EXPECT_EQ(TranSegText(Translator.FHSSegment()), "FHS|^~\\&|FHS-app");
  EXPECT_EQ(TranSegText(Translator.BHSSegment()), "BHS|^~\\&|BHS-app");
  EXPECT_EQ(TranSegText(Translator.BTSSegment()), "BTS|BTS-1");
  EXPECT_EQ(TranSegText(Translator.FTSSegment()), "FTS|FTS-1");
  ASSERT_TRUE(Translator.BHS());
  EXPECT_EQ(Translator.BHS()->GetSending_App(), "BHS-app");
  ASSERT_TRUE(Translator.BTS());
  EXPECT_EQ(Translator.BTS()->GetMessage_Count(), "BTS-1");
  EXPECT_TRUE(Translator.FTS());
  // Switching the view off drops the selection.
  Translator.SetIndividualMessages(false);
  EXPECT_EQ(Translator.MessageIndex(), -1);
  // All nine segments are in view again, envelope included.
  EXPECT_EQ(Translator.Count(), 9);
}

// The names read one by one through the translator contract.
std::vector<std::string> NamesOneByOne(THL7MsgTranslator& translator) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < translator.Count(); ++i) names.push_back(translator.GetSegmentName(i));
  return names;
}

// Starts the count at -1 to show that the call itself sets it, and copies the names out before the
// translator is used again.
std::vector<std::string> NamesAtOnce(THL7MsgTranslator& translator) {
  std::int32_t count = -1;
  const std::string* names = translator.SegmentNames(count);
  return std::vector<std::string>(names, names + count);
}

TEST_F(HL7MsgTranTest, SegmentNamesGivesTheSelectedMessagesNamesAtOnce) {
  const std::vector<std::vector<std::string>> shapes = {
      {"FHS", "BHS", "MSH", "PID", "MSH", "OBR", "OBX", "BTS", "FTS"},
      {"PID", "MSH", "BTS", "OBX", "MSH", "NTE"},
      {"MSH"},
  };
  for (const std::vector<std::string>& shape : shapes) {
    SCOPED_TRACE(shape.size());
    Load(shape);
    EXPECT_EQ(NamesAtOnce(Translator), shape);
    Translator.SetIndividualMessages(true);
    for (int m = 0; m < Translator.MessageCount(); ++m) {
      SCOPED_TRACE(m);
      Translator.SetMessageIndex(m);
      // Reading names singly is the reference here: the bulk call must agree with it for each
      // selected message.
      EXPECT_EQ(NamesAtOnce(Translator), NamesOneByOne(Translator));
    }
    Translator.SetIndividualMessages(false);
    // A change made behind the translator's back is seen, as by GetSegmentName.
    Component.Message->AddSegment("NTE");
    std::vector<std::string> changed = shape;
    changed.push_back("NTE");
    EXPECT_EQ(NamesAtOnce(Translator), changed);
  }
  Component.Message->clear();
  std::int32_t count = -1;
  Translator.SegmentNames(count);
  // An empty message must still write a count of 0 and not leave the -1 in place. The returned
  // pointer is not looked at.
  EXPECT_EQ(count, 0);
}

TEST_F(HL7MsgTranTest, EnvelopeAccessorsFindOnlyTheirPlaces) {
  struct Case {
    std::vector<std::string> Segments;
    // A BHS counts only in second place behind an FHS: BHS, MSH, BTS opens with one and still
    // gives none.
    bool FHS, BHS, FTS;
    // The BTS is found as the last segment or just before a closing FTS. In MSH, BTS, PID, OBX it
    // stands further from the end and is not found.
    const char* BTS;  // text of the BTS found, or "<nil>"
  };
  const Case cases[] = {
      {{"FHS", "MSH", "FTS"}, true, false, true, "<nil>"},
      {{"BHS", "MSH", "BTS"}, false, false, false, "BTS|BTS-1"},
      {{"FHS", "BHS", "MSH", "BTS", "FTS"}, true, true, true, "BTS|BTS-1"},
      {{"MSH", "BTS", "PID", "OBX"}, false, false, false, "<nil>"},
      {{"MSH"}, false, false, false, "<nil>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.Segments));
    Load(c.Segments);
    EXPECT_EQ(static_cast<bool>(Translator.FHSSegment()), c.FHS);
    EXPECT_EQ(static_cast<bool>(Translator.BHSSegment()), c.BHS);
    EXPECT_EQ(static_cast<bool>(Translator.FTSSegment()), c.FTS);
    EXPECT_EQ(TranSegText(Translator.BTSSegment()), c.BTS);
  }
}

TEST_F(HL7MsgTranTest, LooksSegmentsUpByTheInterfaceTheyProvide) {
  Load({"FHS", "BHS", "MSH", "PID", "MSH", "OBR", "BTS", "FTS"});
  // Over the whole batch.
  TRef<IMSH> msh;
  // The interface type of the reference decides what is searched for; no name is given. The first
  // MSH is at 2 and the last at 4.
  EXPECT_TRUE(Translator.FirstOfSegmentType(msh));
  EXPECT_EQ(msh->GetSending_Application()->GetNameSpaceID(), "MSH-app");
  EXPECT_EQ(Translator.IndexOfFirst<IMSH>(), 2);
  EXPECT_EQ(Translator.IndexOfLast<IMSH>(), 4);
  TRef<IBTS> bts;
  EXPECT_TRUE(Translator.LastOfSegmentType(bts));
  EXPECT_EQ(Translator.IndexOfFirst<IBTS>(), 6);
  EXPECT_TRUE(Translator.SegmentType<IFHS>(0));
  EXPECT_FALSE(Translator.SegmentType<IFHS>(1));

  // By name, then asked for an interface: a name that is there but lacks the interface fails.
  TRef<IInterface> segment;
  EXPECT_TRUE(Translator.FirstOfSegmentType("pid", segment));
  EXPECT_EQ(TranSegText(segment), "PID|PID-1");
  // A failed lookup clears the reference, which held the PID from the lookup above. Callers
  // therefore cannot mistake an old segment for a result.
  EXPECT_FALSE(Translator.LastOfSegmentType("ZZZ", segment));
  EXPECT_FALSE(segment);
  EXPECT_TRUE(Translator.FirstOfSegmentType("msh", msh));
  TRef<IBHS> bhs;
  // The MSH is found by name but does not provide IBHS, so the result is false and the reference
  // null.
  EXPECT_FALSE(Translator.FirstOfSegmentType("MSH", bhs));
  EXPECT_FALSE(bhs);
  EXPECT_TRUE(Translator.RetrieveSegment(1, "bhs", bhs));
  // Place 1 holds a BHS. A name that does not match the place fails and also clears the reference,
  // which still held the first MSH.
  EXPECT_FALSE(Translator.RetrieveSegment(1, "MSH", msh));
  EXPECT_FALSE(msh);
  EXPECT_FALSE(Translator.RetrieveSegment(7, bhs));
  TRef<IFTS> fts;
  EXPECT_TRUE(Translator.RetrieveSegment(7, fts));

  // Inside the selected message positions are relative.
  Translator.SetIndividualMessages(true);
  Translator.SetMessageIndex(1);
  EXPECT_EQ(Translator.IndexOfFirst<IMSH>(), 0);
  EXPECT_EQ(Translator.IndexOfLast<IMSH>(), 0);
  EXPECT_EQ(Translator.IndexOfFirst<IFHS>(), -1);
  // The BTS exists in the batch but lies outside the selected message.
  EXPECT_FALSE(Translator.FirstOfSegmentType(bts));

  // A segment made on demand, then found rather than added again.
  Translator.SetIndividualMessages(false);
  Load({"MSH", "PID"});
  EXPECT_TRUE(Translator.FirstOrNewSegment("BTS", bts));
  // The second call finds the BTS added by the first, so the list below holds only one.
  EXPECT_TRUE(Translator.FirstOrNewSegment("BTS", bts));
  EXPECT_EQ(Names(*Component.Message), "MSH,PID,BTS");
  EXPECT_TRUE(Translator.AddNewSegmentFromString("FTS|3", fts));
  // The result is false because a PID does not provide IBTS, yet the segment has been added, as
  // the list below shows.
  EXPECT_FALSE(Translator.AddNewSegmentFromString("PID|4", bts));
  EXPECT_EQ(Names(*Component.Message), "MSH,PID,BTS,FTS,PID");
}

TEST_F(HL7MsgTranTest, RefusesSelectionsOutsideTheMap) {
  Load({"FHS", "BHS", "BTS", "FTS"});
  // With the view off any real selection is refused, whatever the map holds.
  ExpectRaises<EQDException>([&] { Translator.SetMessageIndex(2); },
                             "IndividualMessages must be True in order to set MessageIndex. "
                             "Invalid Message Index 2. IndividualMessages=False.");
  Translator.SetIndividualMessages(true);
  // The batch has no MSH, so the map is empty and even index 0 is out of range.
  ExpectRaises<EQDException>(
      [&] { Translator.SetMessageIndex(0); },
      "Invalid Message Index 0. MessageMap.Count=0. IndividualMessages=True");
  ExpectRaises<EQDException>(
      [&] { Translator.SetMessageIndex(-2); },
      "Invalid Message Index -2. MessageMap.Count=0. IndividualMessages=True");
  // -1 means no selection and is accepted even with an empty map.
  Translator.SetMessageIndex(-1);
  EXPECT_EQ(Translator.MessageIndex(), -1);
  TebMessageMap map;
  map.AddValues(0, 1);
  ExpectRaises<EQDException>([&] { map.GetItems(3); }, "MessageIndex 3 > MessageMap.Count 1");
  // Two checks give two exceptions. With a count of 1, index 3 is greater than the count and
  // raises EQDException. Index 1 is not greater, so it gets as far as the list, which raises its
  // own bounds error, as -1 does.
  EXPECT_THROW(map.GetItems(1), EListError);
  EXPECT_THROW(map.GetItems(-1), EListError);
}

TEST_F(HL7MsgTranTest, ComponentsWithoutAMessageAreRefused) {
  TPlainComponent plain;
  ExpectRaises<EHL7ParameterError>([&] { Translator.SetMessageComponent(&plain); },
                                   "Does not support IHL7Message interface");
  // The refused component is not kept, so the translator is as if none had been set.
  EXPECT_EQ(Translator.MessageComponent(), nullptr);
  ExpectRaises<EHL7ParameterError>([&] { Translator.GetCount(); },
                                   "No Message interface in translator");
  // A value outside the named change types has to raise instead of being ignored.
  ExpectRaises<Exception>([&] { Translator.ReadData(static_cast<THL7ChangeType>(9)); },
                          "Unknown HL7 Change type notification into ReadData");
}

TEST_F(HL7MsgTranTest, DropsAComponentThatIsDestroyed) {
  auto component = std::make_unique<TTestMessageComponent>();
  component->Message->SetHL7MessageString(Text({"MSH", "PID"}));
  Translator.SetMessageComponent(component.get());
  EXPECT_EQ(Translator.Count(), 2);
  // Destroyed while still attached. The translator must forget the pointer, or the next access
  // would reach freed memory.
  component.reset();
  EXPECT_EQ(Translator.MessageComponent(), nullptr);
  ExpectRaises<EHL7ParameterError>([&] { Translator.GetCount(); },
                                   "No Message interface in translator");
}

TEST_F(HL7MsgTranTest, RereadsWhenTheMessageChangesBehindIt) {
  Load({"MSH", "PID", "MSH", "OBX"});
  Translator.SetIndividualMessages(true);
  Translator.SetMessageIndex(1);
  EXPECT_EQ(Translator.Count(), 2);
  // Changed directly on the message: the next access sees the new list and map.
  Component.Message->AddSegment("NTE");
  EXPECT_EQ(Translator.Count(), 3);
  EXPECT_EQ(Translator.GetSegmentName(2), "NTE");
  // The list becomes MSH, MSH, PID, MSH, OBX, NTE with messages at 0 to 0, 1 to 2 and 3 to 5. The
  // selection stays at index 1, which is now the inserted MSH followed by PID.
  Component.Message->InsertSegment(1, "MSH");
  EXPECT_EQ(Translator.MessageCount(), 3);
  EXPECT_EQ(Translator.GetSegmentName(1), "PID");
  // A new message selects its first message, a deleted one beyond the count drops the selection.
  Translator.ReadData(THL7ChangeType::hl7NewMessage);
  EXPECT_EQ(Translator.MessageIndex(), 0);
  Translator.SetMessageIndex(2);
  // The higher index goes first, so the second deletion is not shifted. MSH, PID, OBX, NTE remain
  // as a single message, and the selected index 2 is beyond it.
  Component.Message->DeleteSegment(3);
  Component.Message->DeleteSegment(0);
  Translator.ReadData(THL7ChangeType::hl7DeleteSegment);
  EXPECT_EQ(Translator.MessageIndex(), -1);
}

TEST_F(HL7MsgTranTest, MovesBlocksOfSegmentsInsideTheSelectedMessage) {
  Load({"FHS", "MSH", "PID", "OBR", "OBX", "NTE", "MSH", "PID", "FTS"});
  Translator.SetIndividualMessages(true);
  // Message 0 covers absolute 1 to 5, so the relative positions below are MSH 0, PID 1, OBR 2, OBX
  // 3 and NTE 4. Segments of the second message must not move.
  Translator.SetMessageIndex(0);
  Translator.MoveSegments(3, 1, 2);  // OBX,NTE before PID
  EXPECT_EQ(Names(*Component.Message), "FHS,MSH,OBX,NTE,PID,OBR,MSH,PID,FTS");
  Translator.SwapSegment(1, 2);
  EXPECT_EQ(Names(*Component.Message), "FHS,MSH,NTE,OBX,PID,OBR,MSH,PID,FTS");
  // Deletes relative position 1, which is the NTE after the swap, at absolute 2.
  Translator.DeleteSegment(1);
  EXPECT_EQ(Translator.Count(), 4);
  EXPECT_EQ(Names(*Component.Message), "FHS,MSH,OBX,PID,OBR,MSH,PID,FTS");
}

TEST_F(HL7MsgTranTest, AddsTheFirstMessageOfAnEmptyBatchBeforeItsTrailer) {
  Load({"FHS", "BHS", "BTS", "FTS"});
  Translator.SetIndividualMessages(true);
  // With no message to extend, the MSH goes in before the trailer at absolute 2, opens message 0
  // and is selected. The result 0 is its place inside that message.
  EXPECT_EQ(Translator.AddSegmentForVersion("MSH", THL7Version::hl7v2_4, false), 0);
  EXPECT_EQ(Translator.MessageIndex(), 0);
  EXPECT_EQ(Translator.AddSegmentForVersion("PID", THL7Version::hl7v2_4, false), 1);
  EXPECT_EQ(Names(*Component.Message), "FHS,BHS,MSH,PID,BTS,FTS");
  // Another MSH opens a new message behind the selected one and moves the selection to it, so its
  // relative place is 0 again.
  EXPECT_EQ(Translator.AddSegmentForVersion("MSH", THL7Version::hl7v2_4, false), 0);
  EXPECT_EQ(Translator.MessageIndex(), 1);
  // The last argument asks for the absolute index: OBX is second in message 1, which starts at 4,
  // so the result is 5 and not 1.
  EXPECT_EQ(Translator.AddSegmentForVersion("OBX", THL7Version::hl7v2_4, true), 5);
  EXPECT_EQ(Names(*Component.Message), "FHS,BHS,MSH,PID,MSH,OBX,BTS,FTS");
  EXPECT_EQ(Translator.Count(), 2);
}

TEST_F(HL7MsgTranTest, FillsEnvelopeDefaults) {
  Load({"FHS", "BHS", "MSH", "MSH", "MSH"});
  // Both defaults get a universal ID here. The file header checked below is filled with these IDs,
  // not with the names.
  Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "1.2.3", "ISO");
  Registrar->FSendingApplication = MakeRef<TDefaultHD>("HALYARD", "9.8.7", "ISO");
  const int bts = Translator.AddSegmentForVersion("BTS", THL7Version::hl7v2_4, false);
  EXPECT_EQ(bts, 5);
  // The batch trailer is given the number of messages, which is three for the three MSH segments
  // loaded.
  EXPECT_EQ(Component.Message->GetHL7SegmentString(bts), "BTS|3");
  const int fts = Translator.AddSegmentForVersion("FTS", THL7Version::hl7v2_4, false);
  EXPECT_EQ(Component.Message->GetHL7SegmentString(fts), "FTS|1|Powered by halyard.example.org");
  Translator.SetTrailerHost("example.net");
  const int fhs = Translator.AddSegmentForVersion("FHS", THL7Version::hl7v2_4, false);
  const auto fields = Split(Component.Message->GetHL7SegmentString(fhs), '|');
  // Guards the reads up to index 6 below.
  ASSERT_GE(fields.size(), 7u);
  EXPECT_EQ(fields[1], "^~\\&");
  EXPECT_EQ(fields[2], "9.8.7");
  EXPECT_EQ(fields[3], "1.2.3");
  EXPECT_EQ(fields[6].size(), 19u) << fields[6];  // YYYYMMDDHHMMSS+ZZZZ
}

TEST_F(HL7MsgTranTest, DefaultsReadBackThroughTheTypedSegments) {
  Load({"FHS", "BHS", "BTS", "FTS"});
  Translator.SetIndividualMessages(true);
  // Goes into the empty batch ahead of the BTS and is selected, so it can be fetched at relative
  // place 0.
  Translator.AddSegmentForVersion("MSH", THL7Version::hl7v2_4, false);
  TRef<IMSH> msh = Supports<IMSH>(Translator.GetSegment(0));
  ASSERT_TRUE(msh);
  EXPECT_EQ(msh->GetSending_Facility()->GetNameSpaceID(), "HOMEAF");
  EXPECT_FALSE(msh->GetMessage_Control_ID().empty());
  // With the view off, the indexes returned below are places in the whole batch and can be given
  // straight to GetSegment.
  Translator.SetIndividualMessages(false);
  const int bts = Translator.AddSegmentForVersion("BTS", THL7Version::hl7v2_4, false);
  TRef<IBTS> trailer = Supports<IBTS>(Translator.GetSegment(bts));
  ASSERT_TRUE(trailer);
  // One MSH was added above, so the default count is 1.
  EXPECT_EQ(trailer->GetMessage_Count(), "1");
  const int fhs = Translator.AddSegmentForVersion("FHS", THL7Version::hl7v2_4, false);
  TRef<IFHS> header = Supports<IFHS>(Translator.GetSegment(fhs));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->GetSending_Facility(), "");  // the home facility has no universal ID
  EXPECT_TRUE(Translator.FHS());
}

TEST_F(HL7MsgTranTest, FillsHeaderDefaultsByVersion) {
  // What is filled depends on the version: 2.1 gets only its number, 2.2 adds the country, 2.3 the
  // character set, and from 2.3.1 the version field carries further components. An unknown version
  // is treated as 2.3.1.
  struct Case {
    THL7Version Version;
    const char* VersionField;
    const char* Country;
    const char* CharacterSet;
  };
  const Case cases[] = {
      {THL7Version::hl7v2_1, "2.1", "", ""},
      {THL7Version::hl7v2_2, "2.2", "AUS", ""},
      {THL7Version::hl7v2_3, "2.3", "AUS", "UNICODE UTF-8"},
      {THL7Version::hl7v2_3_1, "2.3.1^AUS&&ISO^AS4700.2&&L", "AUS", "UNICODE UTF-8"},
      {THL7Version::hl7v_unknown, "2.3.1^AUS&&ISO^AS4700.2&&L", "AUS", "UNICODE UTF-8"},
      {THL7Version::hl7v2_4, "2.4^AUS&Australia&ISO3166_1^AS4700.2&&L", "AUS", "UNICODE UTF-8"},
      {THL7Version::hl7v_2_8, "2.8^AUS&Australia&ISO3166_1^AS4700.2&&L", "AUS", "UNICODE UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.VersionField);
    Component.Message->clear();
    Translator.SetMessageComponent(&Component);
    // The name is given in lower case and written in upper case, which the check of the first
    // field shows.
    const int p = Translator.AddSegmentForVersion("msh", c.Version, false);
    auto fields = Split(Component.Message->GetHL7SegmentString(p), '|');
    // Trailing fields that were not written are absent from the text. Padding to 19 parts makes
    // them read as empty, so fields 16 and 17 can be checked for 2.1 as well.
    fields.resize(19);
    EXPECT_EQ(fields[0], "MSH");
    EXPECT_EQ(fields[1], "^~\\&");
    EXPECT_EQ(fields[2], "HALYARD");
    EXPECT_EQ(fields[3], "HOMEAF");
    EXPECT_EQ(fields[6].size(), 19u) << fields[6];
    EXPECT_FALSE(fields[9].empty());
    EXPECT_EQ(fields[10], "P");
    EXPECT_EQ(fields[11], c.VersionField);
    EXPECT_EQ(fields[16], c.Country);
    EXPECT_EQ(fields[17], c.CharacterSet);
  }
  // Each header gets its own control ID.
  Component.Message->clear();
  Translator.SetMessageComponent(&Component);
  const int a = Translator.AddSegmentForVersion("MSH", THL7Version::hl7v2_4, false);
  const int b = Translator.AddSegmentForVersion("MSH", THL7Version::hl7v2_4, false);
  EXPECT_NE(Split(Component.Message->GetHL7SegmentString(a), '|')[9],
            Split(Component.Message->GetHL7SegmentString(b), '|')[9]);
}

TEST_F(HL7MsgTranTest, CopiesSegmentsWithoutACopyRoutineAsText) {
  Load({"MSH", "PID"});
  // Holds a component, a repeat, an escape and a sub-component separator, so each kind of
  // delimiter passes through the copy.
  Component.Message->AddNewSegmentFromString("ZXY|a^b~c|\\F\\x|&s");
  Component.Message->AddNewSegmentFromString("MRG|old^^^AUTH");
  TTestMessageComponent targetComponent;
  // Gives the target a component separator unlike the source's, so a line copied over unchanged
  // would show.
  targetComponent.Message->SetComponent_Sep('#');
  THL7MsgTranslator target;
  target.SetMessageComponent(&targetComponent);
  int notified = 0;
  // The handler runs once for each copied message, not for each segment, and is given the target
  // as sender.
  target.SetOnNewMessage([&](TObject& sender) {
    EXPECT_EQ(&sender, &target);
    ++notified;
  });
  Translator.Copyto(target);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(target.ErrorSegments().Count(), 0);
  EXPECT_EQ(Names(*targetComponent.Message), "MSH,PID,ZXY,MRG");
  EXPECT_EQ(targetComponent.Message->GetHL7SegmentString(1), "PID|PID-1");
  // Written in the target's separators, escapes and all.
  EXPECT_EQ(targetComponent.Message->GetHL7SegmentString(2), "ZXY|a#b~c|\\F\\x|&s");
  // The empty components between the two values keep their places under the new separator.
  EXPECT_EQ(targetComponent.Message->GetHL7SegmentString(3), "MRG|old###AUTH");
  // Copying the current message again appends without clearing.
  Translator.CopyCurrentMessage(target);
  // The four segments of the first copy are still there and four more follow.
  EXPECT_EQ(targetComponent.Message->GetSegmentCount(), 8);
  EXPECT_EQ(notified, 2);
}

TEST_F(HL7MsgTranTest, WriteSegmentOfANonSegmentSourceLeavesAnEmptySegment) {
  Load({"MSH", "PID", "OBX", "NTE"});
  // With no source there is nothing to copy, but the segment is still created, returned and put at
  // the end. No error is recorded for it.
  TRef<IInterface> written = Translator.WriteSegment("ZXY", nullptr, false, THL7Version::hl7v2_3_1);
  ASSERT_TRUE(written);
  EXPECT_EQ(Component.Message->GetHL7SegmentString(4), "ZXY|");
  EXPECT_EQ(Translator.ErrorSegments().Count(), 0);
  EXPECT_EQ(Translator.Count(), 5);
  // A segment of another name is not copied into it either.
  Translator.WriteSegment("ZXY", Translator.GetSegment(1), false, THL7Version::hl7v2_3_1);
  // The PID is a valid segment, but its name differs from ZXY, so the result is again just the
  // bare name and a separator.
  EXPECT_EQ(Component.Message->GetHL7SegmentString(5), "ZXY|");
}

// The target's view after each write (names, message map, segment objects, including those
// handed back by earlier writes and still held) is what a translator attached afresh to the
// same message sees.
TEST_F(HL7MsgTranTest, ViewAfterWritesMatchesAFreshRead) {
  Load({"FHS", "BHS", "MSH", "PID", "OBX", "MSH", "OBR", "OBX", "OBX", "BTS", "FTS"});
  TTestMessageComponent targetComponent;
  THL7MsgTranslator target;
  target.SetMessageComponent(&targetComponent);
  target.SetIndividualMessages(true);
  // Puts the message count, names and segment texts into one string, so a stale map, name list or
  // object in the target shows up as a difference.
  auto view = [](THL7MsgTranslator& translator) {
    std::string text = std::to_string(translator.MessageCount()) + ":";
    for (std::int32_t i = 0; i < translator.Count(); ++i)
      text += translator.GetSegmentName(i) + "=" + TranSegText(translator.GetSegment(i)) + ";";
    return text;
  };
  // Keeps every returned object in use while later writes go on, so the target cannot re-bind one
  // of them to another segment unnoticed.
  std::vector<TRef<IInterface>> held;
  Translator.SetIndividualMessages(true);
  for (std::int32_t m = 0; m < Translator.MessageCount(); ++m) {
    Translator.SetMessageIndex(m);
    for (std::int32_t i = 0; i < Translator.Count(); ++i) {
      held.push_back(target.WriteSegment(Translator.GetSegmentName(i), Translator.GetSegment(i),
                                         false, THL7Version::hl7v2_3_1));
      SCOPED_TRACE(Names(*targetComponent.Message));
      // The first write creates message 0. Selecting it gives both translators a message to look
      // at.
      if (target.MessageIndex() < 0) target.SetMessageIndex(0);
      // Made anew after each write, so it holds nothing from earlier reads and can serve as the
      // reference.
      THL7MsgTranslator fresh;
      fresh.SetMessageComponent(&targetComponent);
      fresh.SetIndividualMessages(true);
      fresh.SetMessageIndex(target.MessageIndex());
      EXPECT_EQ(view(target), view(fresh));
    }
    target.SetMessageIndex(m);
  }
  // The source is walked one message at a time, so its envelope segments are not among those
  // copied.
  EXPECT_EQ(Names(*targetComponent.Message), "MSH,PID,OBX,MSH,OBR,OBX,OBX");
  const char* written[] = {"MSH|^~\\&|MSH-app", "PID|PID-1", "OBX|OBX-1", "MSH|^~\\&|MSH-app",
                           "OBR|OBR-1",          "OBX|OBX-1", "OBX|OBX-1"};
  ASSERT_EQ(held.size(), std::size(written));
  // Read only after all writes are done: each object must still show the segment it was returned
  // for.
  for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(TranSegText(held[i]), written[i]);
}

TEST_F(HL7MsgTranTest, ExtractsOneMessageAndRestoresTheView) {
  Load({"FHS", "BHS", "MSH", "PID", "MSH", "OBR", "OBX", "MSH", "NTE", "BTS", "FTS"});
  // The three states to be restored: whole batch, single messages with none selected, and message
  // 2 selected while message 1 is extracted.
  struct Case {
    bool Individual;
    int Selected;
  };
  for (const Case& c : {Case{false, -1}, Case{true, -1}, Case{true, 2}}) {
    SCOPED_TRACE(c.Selected);
    Translator.SetIndividualMessages(c.Individual);
    Translator.SetMessageIndex(c.Selected);
    EXPECT_EQ(Translator.ExtractSingleMessage(1), "MSH|^~\\&|MSH-app\rOBR|OBR-1\rOBX|OBX-1\r");
    EXPECT_EQ(Translator.IndividualMessages(), c.Individual);
    EXPECT_EQ(Translator.MessageIndex(), c.Selected);
    // The batch has messages 0 to 2, so 3 is refused. The view must be restored on this path too,
    // which the next two lines check.
    EXPECT_THROW(Translator.ExtractSingleMessage(3), EQDException);
    EXPECT_EQ(Translator.IndividualMessages(), c.Individual);
    EXPECT_EQ(Translator.MessageIndex(), c.Selected);
  }
}

// Each fetch hands out an object of the class of the name now at that place, however the
// message's list changed since the last fetch there.
TEST_F(HL7MsgTranTest, SegmentObjectsFollowTheNameAtTheirPlace) {
  Load({"MSH", "PID", "OBX", "ZXY"});
  auto classes = [&] {
    std::string text;
    for (std::int32_t i = 0; i < Translator.Count(); ++i) {
      // The temporary reference ends with this line. The object stays alive for the next one
      // because the translator's pool holds a reference of its own.
      auto* segment = dynamic_cast<THL7MessageSegment*>(Translator.GetSegment(i).get());
      text += (i ? "," : "") + segment->MyClassname() + ":" + TranSegText(Translator.GetSegment(i));
    }
    return text;
  };
  // ZXY has no registered class and comes back as the plain segment class.
  EXPECT_EQ(classes(), "THL7MSH:MSH|^~\\&|MSH-app,THL7PID:PID|PID-1,THL7OBX:OBX|OBX-1,"
                       "THL7MessageSegment:ZXY|ZXY-1");
  Component.Message->SwapSegment(1, 3);
  // After the swap the list is MSH, ZXY, OBX, PID, so this removes the OBX and brings PID to place
  // 2. Both changes bypass the translator.
  Component.Message->DeleteSegment(2);
  EXPECT_EQ(classes(), "THL7MSH:MSH|^~\\&|MSH-app,THL7MessageSegment:ZXY|ZXY-1,THL7PID:PID|PID-1");
  Translator.AddNewSegmentFromString("OBX|OBX-2");
  // Takes the new OBX from the end to place 1 and shifts the others up, so three places change
  // class at once.
  Translator.MoveSegment(3, 1);
  EXPECT_EQ(classes(), "THL7MSH:MSH|^~\\&|MSH-app,THL7OBX:OBX|OBX-2,"
                       "THL7MessageSegment:ZXY|ZXY-1,THL7PID:PID|PID-1");
  Component.Message->SetHL7MessageString(Text({"MSH", "OBX", "PID"}));
  EXPECT_EQ(classes(), "THL7MSH:MSH|^~\\&|MSH-app,THL7OBX:OBX|OBX-1,THL7PID:PID|PID-1");
}

TEST_F(HL7MsgTranTest, PoolsAtMostTwentyIdleObjectsPerName) {
  std::vector<std::string> names{"MSH"};
  for (int i = 0; i < 25; ++i) names.push_back("OBX");
  Load(names);
  std::vector<TRef<IInterface>> held;
  std::set<IInterface*> distinct;
  for (int i = 1; i <= 25; ++i) {
    // Holding each reference keeps the object busy and forces the translator to supply another one
    // for the next fetch.
    held.push_back(Translator.GetSegment(i));
    distinct.insert(held.back().get());
  }
  // A busy object is never handed out again.
  EXPECT_EQ(distinct.size(), 25u);
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(TranSegText(held[static_cast<std::size_t>(i)]), "OBX|OBX-1");
  // The limit applies to what the pool keeps, not to what it can hand out: 25 objects are in use
  // and 20 of them are pooled.
  EXPECT_EQ(Translator.SegmentStore().CacheFor("obx")->PooledCount(), 20u);
  auto* beyond = dynamic_cast<THL7MessageSegment*>(held.back().get());
  EXPECT_EQ(beyond->RefCount(), 1);  // only the caller holds it
  auto* pooled = dynamic_cast<THL7MessageSegment*>(held.front().get());
  // One reference is the caller's and one the pool's, so the object outlives its callers.
  EXPECT_EQ(pooled->RefCount(), 2);
  // Frees the five objects held only here, among them the one behind the raw pointer to the last.
  // The 20 pooled ones become idle.
  held.clear();
  // Released objects are re-bound, not made again.
  TRef<IInterface> again = Translator.GetSegment(7);
  // The first pooled object is reused. The cast goes through IHL7Segment to arrive at the same
  // interface pointer that GetSegment returns.
  EXPECT_EQ(again.get(), static_cast<IInterface*>(static_cast<IHL7Segment*>(pooled)));
  EXPECT_EQ(Supports<IHL7Segment>(again)->GetSegmentString(), "OBX|OBX-1");
  EXPECT_EQ(dynamic_cast<THL7MessageSegment*>(again.get())->GetSegmentIndex(), 7);
}

// A name finds the pool made for it whatever the case of its letters a to z, and no pool of
// another name: one that differs in length only, in a byte beyond ASCII, or past seven bytes.
TEST_F(HL7MsgTranTest, FindsThePoolOfANameIgnoringTheCaseOfItsLetters) {
  TSegmentStore store;
  // Chosen to be easily confused: one name the start of another, two that differ only in their
  // ninth byte, one with a letter beyond ASCII, and one with a zero byte, which needs its explicit
  // length of 2.
  const std::vector<std::string> made = {"OBX",      "zé",       "ABCDEFG", "ABCDEFGH",
                                         "ZLONGNAME", "ZLONGNAMF", "A",       std::string("A\0", 2)};
  std::vector<TSegmentCache*> pools;
  // The addresses are kept while more pools are made, so a pool must stay where it is as the store
  // grows.
  for (const std::string& name : made) pools.push_back(&store.CacheOrNew(name, ""));
  EXPECT_EQ(std::set<TSegmentCache*>(pools.begin(), pools.end()).size(), made.size());
  // Only a to z are folded: "Zé" finds the pool of "zé", but "ZÉ" does not, because its second
  // letter differs in bytes beyond ASCII.
  struct Case {
    std::string Name;
    int Pool;  // its place in `made`, -1 for none
  } cases[] = {
      {"obx", 0},      {"oBx", 0},      {"OB", -1},       {"OBXX", -1},     {"Zé", 1},
      {"ZÉ", -1},      {"abcdefg", 2},  {"abcdefgh", 3},  {"ABCDEFGHI", -1}, {"zlongname", 4},
      {"ZLONGNAMf", 5}, {"a", 6},       {std::string("a\0", 2), 7},         {std::string(), -1},
      {"OBX ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Name));
    // Looking up a name without a pool gives null.
    EXPECT_EQ(store.CacheFor(c.Name), c.Pool < 0 ? nullptr : pools[static_cast<std::size_t>(c.Pool)]);
  }
  // A name made again in other letters is the same pool.
  EXPECT_EQ(&store.CacheOrNew("Zlongname", ""), pools[4]);
}

// A copy of a segment of another translator's view writes what WriteSegment of the source's
// segment object writes, through the line or the copy routine: the same message (then edited
// through the copies, and copied once more), the same errors, the same exception.
TEST_F(HL7MsgTranTest, CopySegmentFromWritesWhatWriteSegmentOfTheObjectWrites) {
  const std::string head = "MSH|^~\\&|LAB|FAC|||20240101||ORU^R01|1|P|2.3.1\r";
  struct Case {
    const char* Label;
    std::string Text;
    // Run over the source before the copy; -1 from it copies one place past the view.
    std::function<int(THL7MsgTranslator&)> Prepare;
  };
  const auto none = [](THL7MsgTranslator&) { return 0; };
  const Case cases[] = {
      {"a result", head + "PID|1||123^^^A~456||SMITH^J\rPV1|1|O\rORC|RE|1\rOBR|1||F1^Path|GLU\r"
                          "OBX|1|ST|A^B^L||x\\T\\y~z||||||F\rOBX|2|FT|R^^L||a\\.br\\b\r"
                          "NTE|1||note\rZXY|1|z^y&w\r",
       none},
      {"empty fields, trailing separators, bare names",
       head + "PID||||||||\rOBX|1|ST||||\rNTE\rOBX|3|ST|A||a^^^\rZXY\rZXY|\r", none},
      {"other separators", "MSH|#~\\&|LAB|FAC|||20240101||ORU#R01|1|P|2.3.1\rOBX|1|ST|A#B||x^y\r",
       none},
      {"a name not upper-cased", head + "Zxy|1\rOBX|1|ST|A||x\r", none},
      {"classes whose copy never takes the line",
       head + "ZUA|1|a^b|c\rZME|1|x&y\rDSC|p1|F\rOBX|1|ST|A||x\r", none},
      {"the second message of a batch",
       "FHS|^~\\&|F\rBHS|^~\\&|B\r" + head + "OBX|1|ST|A||x\r" + head +
           "OBX|1|ST|B||y\rOBX|2|ST|C||z~w\rBTS|2\rFTS|1\r",
       [](THL7MsgTranslator& source) {
         // Only the second message is then in view, so the copy works with relative places and
         // leaves the envelope out.
         source.SetIndividualMessages(true);
         source.SetMessageIndex(1);
         return 0;
       }},
      {"segments edited and added",
       head + "OBX|1|ST|A||x\rOBX|2|ST|B||y\rZXY|1\r",
       [](THL7MsgTranslator& source) {
         // Edits through the typed object, so the copy has to take the source's present text and
         // not the text first parsed.
         TRef<IOBX> obx;
         source.RetrieveSegment<IOBX>(1, obx);
         obx->SetValue_Type("FT");
         obx->SetObserv_Results_Status("F");
         source.AddNewSegmentFromString("OBX|3|ST|C||a\\S\\b");
         source.AddNewSegmentFromString("ZXY|2|q");
         return 0;
       }},
      {"a source object of another class",
       head + "OBX|1|ST|A||x\r",
       [](THL7MsgTranslator& source) {
         // Wanted for its effect on the source translator; the result is dropped before the copy.
         source.GetSegmentOverloaded(1, "XYZ");
         return 0;
       }},
      {"a place past the view", head + "OBX|1|ST|A||x\r",
       [](THL7MsgTranslator&) { return -1; }},
  };
  // One complete set of messages and translators for each way of copying, so the two runs share no
  // state. The components come first and are destroyed after the translators attached to them.
  struct TRoad {
    TTestMessageComponent SourceComponent, TargetComponent, SecondComponent;
    THL7MsgTranslator Source, Target, Second;
    std::string Outcome;
  };
  const auto run = [](const Case& c, bool direct, TRoad& road) {
    road.SourceComponent.Message->SetHL7MessageString(c.Text);
    road.Source.SetMessageComponent(&road.SourceComponent);
    road.Target.SetMessageComponent(&road.TargetComponent);
    road.Second.SetMessageComponent(&road.SecondComponent);
    // The only difference between the two runs: a direct copy by place, or a write of the source's
    // segment object under its name. All that follows is the same for both.
    const auto copy = [direct](THL7MsgTranslator& from, THL7MsgTranslator& to, std::int32_t index) {
      return direct ? to.CopySegmentFrom(from, index)
                    : to.WriteSegment(from.GetSegmentName(index), from.GetSegment(index), false,
                                      THL7Version::hl7v2_3_1);
    };
    std::string& outcome = road.Outcome;
    try {
      const int past = c.Prepare(road.Source);
      // Taken after Prepare, which may have added segments or narrowed the view.
      const std::int32_t count = road.Source.GetCount();
      for (std::int32_t index = 0; index < count; ++index) {
        TRef<IInterface> written = copy(road.Source, road.Target, index);
        outcome += TranSegText(written) + "\n";
      }
      // The count itself is the first place past the view, so both ways have to raise here, and
      // with the same message.
      if (past < 0) copy(road.Source, road.Target, count);
    } catch (const Exception& e) {
      // The exception text becomes part of the outcome, so it is compared like any other result.
      // The segments copied before it stay in the target and are compared as well.
      outcome += "raised " + e.Message() + "\n";
    }
    outcome += road.Target.ErrorSegments().Text() + "|" +
               road.TargetComponent.Message->GetHL7MessageString() + "\n";
    // The copies edited, then copied again.
    for (std::int32_t index = 0; index < road.Target.GetCount(); ++index) {
      TRef<IOBX> obx;
      // Writes through the target's own segments, so a copy not properly bound to the target's
      // message would show in the text. Segments that are not OBX are left alone.
      if (road.Target.RetrieveSegment<IOBX>(index, obx)) obx->SetObservation_SubID("s");
    }
    // The edited target now serves as the source, which shows that copied segments can be copied
    // onwards.
    for (std::int32_t index = 0; index < road.Target.GetCount(); ++index)
      copy(road.Target, road.Second, index);
    outcome += road.TargetComponent.Message->GetHL7MessageString() + "\n" +
               road.SecondComponent.Message->GetHL7MessageString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TRoad byObject, byCopy;
    run(c, false, byObject);
    run(c, true, byCopy);
    // The whole outcome is compared: returned segments, raised text, recorded errors and the
    // messages after both rounds.
    EXPECT_EQ(byCopy.Outcome, byObject.Outcome);
  }
}

// A class says its copy takes the source's line first only where its copy routine does: the
// plain segment, generated routines, hand-written ones that start with the shared first step;
// not the routines that copy field by field whatever the source.
TEST_F(HL7MsgTranTest, SegmentClassesSayWhetherTheirCopyTakesTheLineFirst) {
  Component.Message->SetHL7MessageString("MSH|^~\\&|LAB||||||ORU^R01|1||2.3.1\r");
  const struct {
    const char* ClassName;
    bool LineFirst;
  } cases[] = {
      {"", true},          {"THL7MSH", true},  {"THL7PID", true},  {"THL7PV1", true},
      {"THL7ORC", true},   {"THL7OBR", true},  {"THL7OBX", true},  {"THL7NTE", true},
      {"THL7MSA", true},   {"THL7ZDL", true},  {"THL7ZUA", false}, {"THL7ZME", false},
      {"THL7DSC", false},  {"THL7ZDS", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClassName);
    TRef<THL7MessageSegment> segment = CreateHL7Segment(c.ClassName, Component.Message);
    // An unregistered name would fall back to the plain class, which answers true, and so hide a
    // lost registration. The empty name is meant to take that fallback.
    if (*c.ClassName) { ASSERT_NE(FindHL7SegmentClass(c.ClassName), nullptr); }
    EXPECT_EQ(segment->CopiesLineFirst(), c.LineFirst);
  }
}

TEST_F(HL7MsgTranTest, FieldTextReadsWhatTheSegmentObjectReads) {
  Component.Message->SetHL7MessageString(
      "MSH|^~\\&|LAB||||||ORU^R01|1||2.3.1\r"
      "OBX|1|ST|A\\T\\B^text||v1~v2\r"
      "MSH|^~\\&|LAB||||||ORF^R04^ORF_R04|2||2.4&x\r"
      "OBX|2\r");
  Translator.SetMessageComponent(&Component);
  Translator.SetIndividualMessages(true);
  struct Case {
    // The message, the segment's place within it, then field, component and sub-component.
    // Component or sub-component 0 asks for no particular one.
    std::int32_t Message, Index, Field, Component, SubComponent;
    const char* Expected;
  };
  const Case cases[] = {
      {0, 0, 8, 1, 0, "ORU"},   {0, 0, 8, 2, 0, "R01"},      {0, 0, 11, 1, 1, "2.3.1"},
      {0, 1, 3, 1, 0, "A&B"},   {0, 1, 3, 2, 0, "text"},     {0, 1, 5, 0, 0, "v1"},
      {0, 1, 9, 0, 0, ""},      {1, 0, 8, 3, 0, "ORF_R04"},  {1, 0, 11, 1, 1, "2.4"},
      {1, 0, 11, 1, 2, "x"},    {1, 0, 9, 0, 0, "2"},        {1, 1, 1, 0, 0, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Message) + "/" + std::to_string(c.Index) + "/" +
                 std::to_string(c.Field));
    Translator.SetMessageIndex(c.Message);
    // Reads are decoded and take the first repeat: "A\T\B" gives "A&B" and "v1~v2" gives "v1". A
    // field beyond the end of the segment, such as 9 of the OBX, gives empty text.
    EXPECT_EQ(Translator.FieldText(c.Index, c.Field, c.Component, c.SubComponent), c.Expected);
  }
  // The structure fields, beside the segment object's own reads.
  for (std::int32_t message = 0; message < 2; ++message) {
    SCOPED_TRACE(message);
    Translator.SetMessageIndex(message);
    TRef<IMSH> msh = Supports<IMSH>(Translator.GetSegment(0));
    // The typed getters act as the reference, so both ways of reading must agree on which field
    // and component they address.
    EXPECT_EQ(Translator.FieldText(0, 8, 1, 0), msh->GetMessage_Type()->GetMessageType());
    EXPECT_EQ(Translator.FieldText(0, 8, 2, 0), msh->GetMessage_Type()->GetTriggerEvent());
    EXPECT_EQ(Translator.FieldText(0, 11, 1, 1), msh->GetVersionID()->GetVersionID());
  }
  // Outside the selected message's view, as GetSegment.
  Translator.SetMessageIndex(1);
  // Message 1 starts at absolute 2, so relative 2 becomes 4, the number in the error text.
  ExpectRaises<EListError>([&] { Translator.FieldText(2, 1, 0, 0); },
                           "List index out of bounds (4)");
  // A negative place is refused as it stands. Added to the start of the message it would give 1, a
  // segment of the message before.
  ExpectRaises<EListError>([&] { Translator.FieldText(-1, 1, 0, 0); },
                           "List index out of bounds (-1)");
}

}  // namespace
}  // namespace halyard
