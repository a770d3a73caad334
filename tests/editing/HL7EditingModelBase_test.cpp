/*
 * Checks the editing model's message container, segment lists and load/save signals on a real
 * model, and then the same behaviour through proxies. Each test builds fresh models, changes them
 * through their accessors and compares the resulting segment text, counts or flags. A model
 * becomes a proxy with AcceptModel(&real): most reads and writes then reach the real model, until
 * AcceptModel(nullptr) or the real model's destruction gives the proxy its own data back. Small
 * bound controls count the signals they hear, which shows that a load, save or validate arrives
 * once and does not echo between linked models.
 */
#include "editing/HL7EditingModelBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/orders/MFQOrders.h"
#include "hl7client/orders/OrderNumbers.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

// A bound control reduced to what the model's signals do to it: it counts the keys it hears.
class TEditingBaseControl {
 public:
  // The handler captures this, so the counts belong to this one object, and a copy of it would go
  // on counting into the original. Signals fired while SetModel runs come before the handler is
  // set and are not counted.
  explicit TEditingBaseControl(THL7EditingModel& model) {
    FLink.SetModel(&model);
    FLink.SetOnSignalFired([this](TObject*, const std::string& key, ISignalServer&) {
      if (key == kLoadSignal) ++Loads;
      if (key == kSaveSignal) ++Saves;
      if (key == kValidateSignal) ++Validates;
    });
  }
  int Loads = 0;
  int Saves = 0;
  int Validates = 0;

 private:
  // Declared after the counters so that it is destroyed before them, as its handler writes to
  // them.
  THL7FieldLink FLink;
};

std::string PIDOf(THL7EditingModelBase& model) {
  return model.PID_Text();
}

}  // namespace

class EditingModelBaseTest : public TEditingTest {};

TEST_F(EditingModelBaseTest, NewModelHoldsTheSkeletonAndEmptyLists) {
  THL7EditingModel model;
  EXPECT_EQ(Names(model.HL7Combo()),
            "MSH ZDL ORC OBR PID PV1 PV2 STF RXO RXD QRD OBX ARQ SCH RF1 ZPP");
  // A new model's simple OBX already carries the FT value type in OBX-2; after ClearAll the same
  // segment is just "OBX|".
  EXPECT_EQ(model.OBXSimple_Text(), "OBX||FT");
  EXPECT_EQ(model.OBX_Count(), 0);
  EXPECT_EQ(model.PRD_Count(), 0);
  EXPECT_EQ(model.NK1_Count(), 0);
  EXPECT_FALSE(model.HasPV2());
  // Ties each of the 16 names above to its position, for example MSH to 0 and PID to 4, so
  // inserting or reordering a skeleton segment must be matched here.
  for (int index = 0; index < 16; ++index)
    EXPECT_EQ(model.SegmentIndex(THL7EditingModelBase::kSkeleton[index]), index);

  // Reading an index grows the list to hold it.
  model.OBX(0);
  EXPECT_EQ(model.OBX_Count(), 1);
  model.NK1(2);
  // Index 2 on an empty list creates entries 0, 1 and 2, hence a count of 3. Code that just wants
  // to look should ask for the count first, since the read itself changes the message.
  EXPECT_EQ(model.NK1_Count(), 3);
  EXPECT_EQ(Names(model.OBXCombo()), "OBX");
  // Reading PV2 tells the model the message carries one.
  EXPECT_TRUE(model.PV2());
  // The skeleton holds a PV2 from the start, yet HasPV2 was false above. It reports a flag that
  // the read sets, not the segment's presence in the container.
  EXPECT_TRUE(model.HasPV2());
}

TEST_F(EditingModelBaseTest, SegmentWritesReplaceOrEmptyTheSkeletonSegment) {
  THL7EditingModel model;
  model.SetPID_Text("PID|1||123^^^AUTH||SMITH^John");
  TRef<IPID> copy = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", "PID|2||456"));
  model.SetPID(copy);
  EXPECT_EQ(PIDOf(model), "PID|2||456");
  // A segment written onto itself keeps its fields.
  model.SetPID(model.PID());
  EXPECT_EQ(PIDOf(model), "PID|2||456");
  model.SetPID(nullptr);
  // Writing null empties the segment to its name and separator but leaves it in place, so PID is
  // still found at index 4 and the positions of the others hold.
  EXPECT_EQ(PIDOf(model), "PID|");
  EXPECT_EQ(model.SegmentIndex("PID"), 4);
  model.SetPV2(nullptr);
  EXPECT_FALSE(model.HasPV2());
}

TEST_F(EditingModelBaseTest, TextWritersDropOnlyALeadingSegmentNameAndSeparator) {
  struct Case {
    const char* written;
    const char* stored;
  };
  // Of these inputs, "PID|" and "OBX|" are dropped as leading names. "PI" has no separator and
  // "pid|" is in lower case, so both are kept as field data behind a new "PID|".
  const Case cases[] = {
      {"PID|1||123", "PID|1||123"},
      // Fields alone are set whole instead of losing "1||1".
      {"1||123^^^AUTH", "PID|1||123^^^AUTH"},
      {"PI", "PID|PI"},
      {"pid|1", "PID|pid|1"},
      // Another segment's name is a name all the same.
      {"OBX|1|FT", "PID|1|FT"},
      {"", "PID|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    THL7EditingModel model;
    model.SetPID_Text(c.written);
    EXPECT_EQ(model.PID_Text(), c.stored);
  }
}

TEST_F(EditingModelBaseTest, OBXCountOnlyShrinksTheList) {
  struct Case {
    int written;
    int count;
    const char* firstSetID;
  };
  // Three segments with set IDs 1 to 3 are in the list each time. Writing 5 leaves 3, writing 1
  // keeps the first, and writing 0 empties the list.
  const Case cases[] = {{5, 3, "1"}, {1, 1, "1"}, {0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    THL7EditingModel model;
    for (int index = 0; index < 3; ++index) model.AddOBX()->SetSet_ID(std::to_string(index + 1));
    model.SetOBX_Count(c.written);
    EXPECT_EQ(model.OBX_Count(), c.count);
    // Reading OBX(0) from an emptied list would grow it and return a blank segment, so the set ID
    // is compared just for cases that keep one.
    if (c.count > 0) {
      EXPECT_EQ(model.OBX(0)->GetSet_ID(), c.firstSetID);
    }
  }
}

TEST_F(EditingModelBaseTest, ListWritesCopyAndDeleteShiftsTheRest) {
  THL7EditingModel model;
  TRef<IOBX> source = Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|7|ST|X^^L||v"));
  // Writing at index 1 of an empty list also creates a blank entry 0, which gives the count of 2.
  model.SetOBX(1, source);
  EXPECT_EQ(model.OBX_Count(), 2);
  EXPECT_EQ(model.OBX(1)->GetSet_ID(), "7");
  model.SetOBX(1, nullptr);
  EXPECT_EQ(model.OBX(1)->GetSet_ID(), "");
  model.OBX(0)->SetSet_ID("first");
  // Entry 0 is "first" and entry 1 was blanked by the null write. After the delete the blank one
  // sits at index 0, so an empty set ID there proves the shift.
  model.DeleteOBX(0);
  EXPECT_EQ(model.OBX_Count(), 1);
  EXPECT_EQ(model.OBX(0)->GetSet_ID(), "");
  TRef<IPRD> prd = Supports<IPRD>(THL7ComboBase::SegmentFromString("PRD", "PRD|RP^Referring"));
  model.SetPRD(0, prd);
  EXPECT_EQ(model.PRD(0)->getRole(0)->GetIdentifier(), "RP");
}

TEST_F(EditingModelBaseTest, ClearAllEmptiesTheMessageButKeepsTheDocumentText) {
  THL7EditingModel model;
  model.ORUSetupNewMessage();
  model.SetPID_Text("PID|1||123");
  model.SetSimpleOBXString("letter");
  model.AddOBX();
  model.AddPRD();
  model.AddNK1();
  model.PV2();
  model.SetRTF("{\\rtf1 letter}");
  model.SetHTML("<p>letter</p>");
  // Holding on to the old object keeps its address from being reused, which could make the new one
  // compare equal to it below.
  TRef<ICumulativeSpecification> codes = model.CumulativeCodesForPIT();

  model.ClearAll();

  EXPECT_EQ(Names(model.HL7Combo()),
            "MSH ZDL ORC OBR PID PV1 PV2 STF RXO RXD QRD OBX ARQ SCH RF1 ZPP");
  EXPECT_EQ(model.PID_Text(), "PID|");
  EXPECT_EQ(model.OBXSimple_Text(), "OBX|");
  const std::string msh = model.MSH_Text();
  // Searching backwards from position 0 makes rfind a prefix test: it yields 0 when the text
  // starts with the separators and npos otherwise.
  EXPECT_EQ(msh.rfind("MSH|^~\\&|", 0), 0u) << msh;
  EXPECT_EQ(msh.find("2.4"), std::string::npos) << msh;
  EXPECT_FALSE(model.HasPV2());
  // Counts cannot be negative, so a sum of 0 means that all three lists are empty.
  EXPECT_EQ(model.OBX_Count() + model.PRD_Count() + model.NK1_Count(), 0);
  EXPECT_NE(model.CumulativeCodesForPIT().get(), codes.get());
  EXPECT_EQ(model.RTF(), "{\\rtf1 letter}");
  EXPECT_EQ(model.HTML(), "<p>letter</p>");
}

// The order list is emptied at every new message set up: over a day of messages it keeps no
// order once none is held, and an order an order-number dialog holds across a clear stays whole
// until it is let go.
TEST_F(EditingModelBaseTest, TheOrderListStaysBoundedOverMessagesSetUp) {
  THL7EditingModel model;
  TRef<TOrderNumberList> orders = MakeRef<TOrderNumberList>();
  model.SetOrderNumberManager(orders);
  TMFQOrders query;
  // The query's handler captures this variable by reference, so the loop below must reuse it and
  // not declare its own, or each reply would carry the number 0.
  int message = 0;
  query.SetOnCustomExecute([&](THL7Combo& combo, THL7MessageType, const std::string&) {
    const std::string number = std::to_string(message);
    // Message 13, for instance, answers with the two rows P13 and Q13, which is why two rows are
    // appended each time and order 1 is the Q one.
    combo.LoadFromString("MSH|^~\\&||OK\rRDT|x|P" + number + "|LAB\rRDT|x|Q" + number + "|LAB\r");
  });
  std::size_t mostKept = 0;
  for (message = 0; message < 1000; ++message) {
    ASSERT_TRUE(query.GetPotentialOrders(nullptr, "DEFAULT"));
    ASSERT_EQ(orders->AppendReplyRows(query), 2);
    // Declared inside the loop so that a held order is let go at the end of its pass and nothing
    // piles up over the 100 passes that hold one.
    TRef<IOrderNumber> held;
    if (message % 10 == 3) held = orders->GetOrder(1);  // a dialog reading the list
    model.ClearAll();
    EXPECT_EQ(orders->Count(), 0);
    if (held) {
      EXPECT_EQ(held->GetEI()->GetEntityIdentifier(), "Q" + std::to_string(message));
      // Holding one order keeps both orders of its message on the retired list, so the count is 2
      // and not 1.
      EXPECT_EQ(orders->RetiredCount(), 2u);
    }
    mostKept = std::max(mostKept, orders->RetiredCount());
    // Stops at the first bad message instead of repeating the same failure up to 1000 times.
    if (HasFailure()) return;
  }
  EXPECT_EQ(mostKept, 2u);
  // The last message is 999, whose remainder is 9, so it held no order and its clear leaves
  // nothing retired.
  EXPECT_EQ(orders->RetiredCount(), 0u);
}

TEST_F(EditingModelBaseTest, SimpleOBXStringIsFormattedText) {
  THL7EditingModel model;
  model.SetSimpleOBXString("Dear Doctor\nLine\ttwo");
  EXPECT_EQ(model.SimpleOBXString(), "Dear Doctor\r\nLine    two");
  EXPECT_EQ(model.OBX_Simple()->GetValue_Type(), "FT");
}

TEST_F(EditingModelBaseTest, MissingSegmentsAndProxiesRaise) {
  THL7EditingModel model;
  ExpectRaises<EHL7ParameterError>([&] { model.SegmentIndex("NTE"); }, "Segment not present: NTE");

  // A container without a PID: the properties that need it raise.
  THL7ComboBase partial;
  partial.LoadFromString("MSH|^~\\&|APP\rOBR|1\r");
  // The model now works on the given container, where a missing segment raises instead of being
  // added.
  model.EditCombo(&partial);
  EXPECT_EQ(model.OBR()->GetSet_ID(), "1");
  ExpectRaises<EHL7ParameterError>([&] { model.PID(); }, "Segment not present: PID");

  THL7EditingModel real;
  THL7EditingModel proxy;
  proxy.AcceptModel(&real);
  ExpectEditingAssertion([&] { proxy.SegmentIndex("PID"); }, kProxyMisuse);
  ExpectEditingAssertion([&] { proxy.EditCombo(&partial); }, kProxyMisuse);
  // A proxy reads the real lists without growing them.
  ExpectRaisesPrefix<EListError>([&] { proxy.OBX(0); }, "List index out of bounds");
  ExpectRaisesPrefix<EListError>([&] { proxy.SetNK1(1, nullptr); }, "List index out of bounds");
  // Both failed calls must leave the real lists untouched, even the write to NK1(1), which would
  // have needed a longer list.
  EXPECT_EQ(real.OBX_Count() + real.NK1_Count(), 0);
  // Writing an OBX through the proxy grows the real list.
  proxy.SetOBX(1, nullptr);
  EXPECT_EQ(real.OBX_Count(), 2);
  EXPECT_EQ(proxy.OBX_Count(), 2);
}

TEST_F(EditingModelBaseTest, ProxyEditsTheRealMessageAndLeavesItsOwnSkeleton) {
  THL7EditingModel real;
  THL7EditingModel proxy;
  proxy.AcceptModel(&real);
  EXPECT_TRUE(proxy.isProxy());
  EXPECT_EQ(proxy.RealModelBase(), &real);

  proxy.SetPID(Supports<IPID>(THL7ComboBase::SegmentFromString("PID", "PID|1||777")));
  proxy.SetRTF("rich");
  proxy.SetSimpleOBXString("text");
  EXPECT_EQ(real.PID_Text(), "PID|1||777");
  EXPECT_EQ(real.RTF(), "rich");
  EXPECT_EQ(real.SimpleOBXString(), "text");
  EXPECT_EQ(proxy.PID_Text(), "PID|1||777");
  // Both flags of a PV2 read through the proxy.
  proxy.PV2();
  EXPECT_TRUE(proxy.HasPV2());
  EXPECT_TRUE(real.HasPV2());
  // The proxy's own lists and skeleton stay as they were made.
  proxy.AddOBX();
  // The new OBX went into the proxy's own list, while the proxy's count reads the real model's
  // list. Both therefore show 0, and the entry appears as the count of 1 after detaching.
  EXPECT_EQ(real.OBX_Count(), 0);
  EXPECT_EQ(proxy.OBX_Count(), 0);

  proxy.AcceptModel(nullptr);
  EXPECT_FALSE(proxy.isProxy());
  EXPECT_EQ(proxy.PID_Text(), "PID|");
  EXPECT_EQ(proxy.RTF(), "");
  EXPECT_EQ(proxy.OBX_Count(), 1);
}

TEST_F(EditingModelBaseTest, LoadAndSaveReachEveryControlOnceAcrossProxies) {
  THL7EditingModel real;
  THL7EditingModel proxy;
  // Controls are declared after the models so that they are destroyed first and their links never
  // outlive the model they point to.
  TEditingBaseControl realControl(real);
  TEditingBaseControl proxyControl(proxy);
  proxy.AcceptModel(&real);
  EXPECT_EQ(proxyControl.Loads, 1);  // attaching loads
  EXPECT_EQ(realControl.Loads, 1);   // and the proxy's Load runs the real one

  int proxyLoads = 0;
  proxy.SetAfterLoad([&](TObject&) { ++proxyLoads; });
  real.Load();
  EXPECT_EQ(proxyLoads, 1);
  EXPECT_EQ(proxyControl.Loads, 2);
  EXPECT_EQ(realControl.Loads, 2);

  proxy.Save();
  EXPECT_EQ(proxyControl.Saves, 1);
  EXPECT_EQ(realControl.Saves, 1);

  // Any other key travels both ways, once.
  real.Getsignalserver()->TriggerEvent(kValidateSignal, nullptr);
  EXPECT_EQ(proxyControl.Validates, 1);
  EXPECT_EQ(realControl.Validates, 1);
  proxy.Getsignalserver()->TriggerEvent(kValidateSignal, nullptr);
  EXPECT_EQ(proxyControl.Validates, 2);
  EXPECT_EQ(realControl.Validates, 2);
}

TEST_F(EditingModelBaseTest, DestroyingTheRealModelDetachesItsProxies) {
  auto real = std::make_unique<THL7EditingModel>();
  THL7EditingModel proxy;
  TEditingBaseControl proxyControl(proxy);
  proxy.AcceptModel(real.get());
  real->SetPID_Text("PID|1||999");
  EXPECT_EQ(proxy.PID_Text(), "PID|1||999");
  // The baseline is taken after attaching, so the checks below count just the loads caused by the
  // destruction and the explicit Load.
  const int loadsBefore = proxyControl.Loads;

  real.reset();

  EXPECT_FALSE(proxy.isProxy());
  // Losing the real model loads the proxy once more, so its controls show its own data and not the
  // destroyed patient.
  EXPECT_EQ(proxyControl.Loads, loadsBefore + 1);
  EXPECT_EQ(proxy.PID_Text(), "PID|");
  proxy.Load();
  EXPECT_EQ(proxyControl.Loads, loadsBefore + 2);
}

TEST_F(EditingModelBaseTest, AttachingToASecondModelLeavesTheFirst) {
  THL7EditingModel first;
  THL7EditingModel second;
  THL7EditingModel proxy;
  TEditingBaseControl proxyControl(proxy);
  proxy.AcceptModel(&first);
  proxy.AcceptModel(&second);
  const int loads = proxyControl.Loads;
  first.Load();
  EXPECT_EQ(proxyControl.Loads, loads);
  second.Load();
  EXPECT_EQ(proxyControl.Loads, loads + 1);
}

TEST_F(EditingModelBaseTest, NestedAndFailingLoadsKeepTheFlagsRight) {
  THL7EditingModel model;
  TEditingBaseControl control(model);
  int afterLoads = 0;
  model.SetAfterLoad([&](TObject&) {
    ++afterLoads;
    model.Load();  // nested: nothing
  });
  model.Load();
  EXPECT_EQ(afterLoads, 1);
  EXPECT_EQ(control.Loads, 1);

  bool fail = true;
  // The handler throws before any control is reached, so the one save counted at the end comes
  // from the second call alone.
  model.SetBeforeSave([&](TObject&) {
    if (fail) throw Exception("before save failed");
  });
  ExpectEditingFailure([&] { model.Save(); }, "before save failed");
  fail = false;
  model.Save();  // the flag was cleared when the first raised
  EXPECT_EQ(control.Saves, 1);
}

}  // namespace halyard
