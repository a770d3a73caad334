// The order numbers of a patient: the three order queries with their QRD and QRF fields, the
// reply rows read into orders, selection, and the placer number and service of one order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/orders/MFQOrders.h"
#include "hl7client/orders/OrderNumbers.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The whole of field `field` of the first `segment` line; "" when absent.
std::string OrderQueryField(const std::string& text, const std::string& segment, int field) {
  // Only a segment at position 0 has no carriage return before it, so that place is tried first;
  // later ones must follow one, which keeps the same letters inside a field from matching.
  std::size_t start = text.rfind(segment + "|", 0) == 0 ? 0 : text.find("\r" + segment + "|");
  if (start == std::string::npos) return {};
  if (text[start] == '\r') ++start;
  const std::string line = text.substr(start, text.find('\r', start) - start);
  // MSH-1 is the field separator itself, so MSH-9 stands after eight bars where QRD-9 stands after
  // nine.
  const int skip = segment == "MSH" ? field - 1 : field;
  std::size_t at = 0;
  for (int count = 0; count < skip; ++count) {
    at = line.find('|', at);
    // A segment that is too short gives the same "" as an absent one; OrderQuerySegments tells the
    // two apart.
    if (at == std::string::npos) return {};
    ++at;
  }
  return line.substr(at, line.find('|', at) - at);
}

// Gives the first three characters of each line, in order. A closing carriage return puts start at
// the end of the text, so it adds no empty name.
std::vector<std::string> OrderQuerySegments(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < text.size(); start = text.find('\r', start) + 1) {
    names.push_back(text.substr(start, 3));
    // Without this stop, npos + 1 would wrap to 0 and the walk would begin again at the first
    // segment.
    if (text.find('\r', start) == std::string::npos) break;
  }
  return names;
}

// Two RDT rows among segments that give no order. The first row is filled up to RDT-9, the second
// stops at RDT-2.
constexpr const char* kOrderRows =
    "QAK||OK\rRDF|9\rZZZ|between\rRDT|ignored|P1|LAB|1.2.36|ISO|FBC|Full blood count|L|LN1\r"
    "NTE|1\rRDT|x|P2\r";

class OrderNumbersTest : public THL7LoopbackTest {
 protected:
  // The birth date goes into PID-7 and is expected back in QRF-8. Each call loads FPatient anew,
  // so use one patient at a time.
  TRef<IPID> Patient(const std::string& birth) {
    FPatient.LoadFromString("MSH|^~\\&|A|B|C|D|20240101||ADT^A28|1|P|2.3.1\r"
                            "PID|1||||Citizen^Jane^Q||" + birth + "\r");
    TRef<IPID> pid;
    // ASSERT_TRUE cannot stand here: it returns without a value, and this function must return
    // one.
    EXPECT_TRUE(FPatient.HL7Decoder().FirstOfSegmentType("PID", pid));
    return pid;
  }
  THL7ComboBase FPatient;
};

TEST_F(OrderNumbersTest, EachQuerySendsItsFields) {
  struct Case {
    const char* Name;
    // The patient is made inside the lambda, when its case runs; making both up front would load
    // the second message over the first in FPatient.
    std::function<bool(TMFQOrders&)> Query;
    std::vector<std::string> Segments;
    std::string QRD4, QRD7, QRD8, QRD9, QRD10, QRD11, QRF8;
  } cases[] = {
      {"possible orders, no patient",
       [](TMFQOrders& q) { return q.GetPotentialOrders(nullptr, "DEFAULT"); },
       {"MSH", "QRD"}, "POSSIBLE_ORDERS", "", "", "MFQ", "POSSIBLE_ORDERS", "", ""},
      {"possible orders of a patient",
       [this](TMFQOrders& q) { return q.GetPotentialOrders(Patient("19700102"), "DEFAULT"); },
       {"MSH", "QRD", "QRF"}, "POSSIBLE_ORDERS", "", "^Citizen^Jane^Q", "MFQ",
       "POSSIBLE_ORDERS", "", "19700102"},
      {"possible orders of a patient without date of birth",
       [this](TMFQOrders& q) { return q.GetPotentialOrders(Patient(""), ""); },
       {"MSH", "QRD", "QRF"}, "POSSIBLE_ORDERS", "", "^Citizen^Jane^Q", "MFQ",
       "POSSIBLE_ORDERS", "", ""},
      {"by number, unfilled",
       [](TMFQOrders& q) { return q.LookupOrdersByNumber("X1", true, 10, "DEFAULT"); },
       {"MSH", "QRD"}, "ORDERS_BY_ORDER_NUMBER", "10", "", "UNFILLED",
       "ORDERS_BY_ORDER_NUMBER", "X1", ""},
      {"by number",
       [](TMFQOrders& q) { return q.LookupOrdersByNumber("X1", false, 10, "DEFAULT"); },
       {"MSH", "QRD"}, "ORDERS_BY_ORDER_NUMBER", "10", "", "MFQ", "ORDERS_BY_ORDER_NUMBER",
       "X1", ""},
      {"by name, unfilled",
       [](TMFQOrders& q) { return q.LookupOrdersByName("Citizen", "Jane", true, 5, "DEFAULT"); },
       {"MSH", "QRD"}, "ORDERS_BY_PATIENT_NAME", "5", "^Citizen^Jane", "UNFILLED",
       "ORDERS_BY_PATIENT_NAME", "", ""},
  };
  Script("MFQ", std::string(kLoopbackReplyHeader) + kOrderRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new query for each case, so that the index 5 below comes from this call and is not left
    // from the one before.
    TMFQOrders query;
    EXPECT_TRUE(c.Query(query));
    EXPECT_EQ(query.Segment_Index(), 5);
    const std::string sent = Bodies().back();
    // This list shows that QRF goes out only with a patient. A patient without a date of birth
    // still sends the segment, with QRF-8 empty.
    EXPECT_EQ(OrderQuerySegments(sent), c.Segments) << sent;
    EXPECT_EQ(OrderQueryField(sent, "MSH", 9), "MFQ^M01");
    EXPECT_EQ(OrderQueryField(sent, "QRD", 4), c.QRD4);
    // Only the start of QRD-7 is compared, so text may follow the number. An empty expected value
    // would match everything, hence the exact check after it.
    EXPECT_EQ(OrderQueryField(sent, "QRD", 7).substr(0, c.QRD7.size()), c.QRD7);
    if (c.QRD7.empty()) {
      EXPECT_EQ(OrderQueryField(sent, "QRD", 7), "");
    }
    EXPECT_EQ(OrderQueryField(sent, "QRD", 8), c.QRD8);
    EXPECT_EQ(OrderQueryField(sent, "QRD", 9), c.QRD9);
    EXPECT_EQ(OrderQueryField(sent, "QRD", 10), c.QRD10);
    EXPECT_EQ(OrderQueryField(sent, "QRD", 11), c.QRD11);
    EXPECT_EQ(OrderQueryField(sent, "QRF", 8), c.QRF8);
  }
}

TEST_F(OrderNumbersTest, ReplyRowsBecomeOrdersInReplyOrder) {
  Script("MFQ", std::string(kLoopbackReplyHeader) + kOrderRows);
  TRef<TOrderNumberList> list = MakeRef<TOrderNumberList>();
  ASSERT_TRUE(list->RetrievePossibleOrders(nullptr));
  EXPECT_TRUE(list->GetOrdersRead());
  ASSERT_EQ(list->Count(), 2);
  // RDT-2 to RDT-5 become the four parts of the order number, RDT-6 to RDT-8 the service, and
  // RDT-9 the lab number.
  TRef<IOrderNumber> first = list->GetOrder(0);
  EXPECT_EQ(first->GetEI()->GetEntityIdentifier(), "P1");
  EXPECT_EQ(first->GetEI()->GetNameSpaceID(), "LAB");
  EXPECT_EQ(first->GetEI()->GetUniversalID(), "1.2.36");
  EXPECT_EQ(first->GetEI()->GetUniversalIDType(), "ISO");
  EXPECT_EQ(first->GetUniversalServiceID()->GetIdentifier(), "FBC");
  EXPECT_EQ(first->GetUniversalServiceID()->GetText(), "Full blood count");
  EXPECT_EQ(first->GetUniversalServiceID()->GetNameOfCodingSystem(), "L");
  EXPECT_EQ(first->GetOurLabNumber(), "LN1");
  EXPECT_FALSE(first->GetSelected());
  EXPECT_EQ(first->DisplayString().rfind("Full blood count:", 0), 0u) << first->DisplayString();
  // A short row gives empty values; RDT-1 reaches no field.
  TRef<IOrderNumber> second = list->GetOrder(1);
  EXPECT_EQ(second->GetEI()->GetEntityIdentifier(), "P2");
  EXPECT_EQ(second->GetUniversalServiceID()->GetIdentifier(), "");
  EXPECT_EQ(second->GetOurLabNumber(), "");
  // Asked again without Clear, the rows are appended once more.
  ASSERT_TRUE(list->RetrievePossibleOrders(nullptr));
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->GetOrder(2)->GetEI()->GetEntityIdentifier(), "P1");
  ExpectRaises<EListError>([&] { list->GetOrder(4); }, "List index out of bounds (4)");
  list->SetBaseLabNumber("B1");
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->GetOrdersRead());
  EXPECT_EQ(list->GetBaseLabNumber(), "");
  // Orders held across Clear are still the orders they were, and a new reply adds new ones.
  EXPECT_EQ(first->GetEI()->GetEntityIdentifier(), "P1");
  second->SetSelected(true);
  EXPECT_TRUE(second->GetSelected());
  ASSERT_TRUE(list->RetrievePossibleOrders(nullptr));
  // The test still holds the first order, so its address cannot have been reused, and a different
  // pointer does mean a new object.
  EXPECT_NE(list->GetOrder(0).get(), first.get());
  EXPECT_FALSE(list->GetOrder(1)->GetSelected());
}

TEST_F(OrderNumbersTest, AReplyWithoutRowsOrWithAnErrorLeavesTheListAsItWas) {
  Script("MFQ", std::string(kLoopbackReplyHeader) + kOrderRows);
  TMFQOrders query;
  ASSERT_TRUE(query.GetPotentialOrders(nullptr, "DEFAULT"));
  // This reply has at least seven segments, so index 5 exists here too, but none is an RDT. The
  // query returns false and its index stays at the 5 of the call before.
  Script("MFQ", std::string(kLoopbackReplyHeader) + "QAK||OK\rZZZ|1\rZZZ|2\rZZZ|3\rZZZ|4\rZZZ|5\r"
                                                    "ZZZ|6\r");
  EXPECT_FALSE(query.GetPotentialOrders(nullptr, "DEFAULT"));
  EXPECT_EQ(query.Segment_Index(), 5);

  TRef<TOrderNumberList> list = MakeRef<TOrderNumberList>();
  EXPECT_FALSE(list->RetrievePossibleOrders(nullptr));
  EXPECT_FALSE(list->GetOrdersRead());
  EXPECT_EQ(list->Count(), 0);
  Script("MFQ", std::string(kLoopbackReplyHeader) + "QAK||AE\rERR|^^^207&No orders&HL70357\r");
  // Set by hand, so that a flag still true after the exception shows that the failed call did not
  // reset it.
  list->SetOrdersRead(true);
  EXPECT_THROW(list->RetrievePossibleOrders(nullptr), EHL7Exception);
  EXPECT_TRUE(list->GetOrdersRead());
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(OrderNumbersTest, ARowThatCannotBeReadAppendsNoOrder) {
  // Encoding characters without a sub-component separator: the second row cannot be read.
  const std::string reply =
      "MSH|^~K||OK\rRDT|x|P1\rRDF|9\rRDT|ignored|P1|LAB|1.2\\&|SRV|FAC||C|^~\\&|SRF\r";
  std::string text = reply.substr(0, reply.find("\rRDF"));
  TMFQOrders query;
  // The lambda supplies the reply itself and holds the text by reference, so the later assignment
  // to it changes what the next query receives.
  query.SetOnCustomExecute([&](THL7Combo& combo, THL7MessageType, const std::string&) {
    combo.LoadFromString(text);
  });
  TRef<TOrderNumberList> list = MakeRef<TOrderNumberList>();
  // The first row alone reads.
  ASSERT_TRUE(query.GetPotentialOrders(nullptr, "DEFAULT"));
  EXPECT_EQ(list->AppendReplyRows(query), 1);
  list->Clear();
  text = reply;
  ASSERT_TRUE(query.GetPotentialOrders(nullptr, "DEFAULT"));
  EXPECT_THROW(list->AppendReplyRows(query), Exception);
  // The P1 row comes first and reads by itself, yet it is not kept either: the rows of a reply are
  // appended together or not at all.
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(OrderNumbersTest, SelectionAndTheOrdersOwnValues) {
  TRef<TOrderNumberList> list = MakeRef<TOrderNumberList>();
  // 7 differs from the expected -1, so the check shows that AnySelected writes its argument even
  // when it returns false.
  std::int32_t first = 7;
  // An empty list counts as all selected, so a caller that needs at least one order must ask
  // AnySelected as well.
  EXPECT_TRUE(list->AllSelected());
  EXPECT_FALSE(list->AnySelected(first));
  EXPECT_EQ(first, -1);

  Script("MFQ", std::string(kLoopbackReplyHeader) + kOrderRows);
  ASSERT_TRUE(list->RetrievePossibleOrders(nullptr));
  EXPECT_FALSE(list->AllSelected());
  list->GetOrder(1)->SetSelected(true);
  EXPECT_TRUE(list->AnySelected(first));
  EXPECT_EQ(first, 1);
  list->GetOrder(0)->SetSelected(true);
  EXPECT_TRUE(list->AllSelected());

  // An order held alone keeps its list.
  TRef<IOrderNumber> order = list->GetOrder(0);
  list = nullptr;
  order->GetEI()->SetEntityIdentifier("changed");
  EXPECT_EQ(order->GetEI()->GetEntityIdentifier(), "changed");
  auto ei = MakeRef<TDefaultEI>();
  ei->SetEntityIdentifier("E9");
  order->SetEI(ei);
  EXPECT_EQ(order->GetEI()->GetEntityIdentifier(), "E9");
  // SetEI takes over the values but does not hand back the object it was given.
  EXPECT_FALSE(SameObject(order->GetEI().get(), ei.get()));
  // Null is accepted and empties the number, "E9" becoming ""; the service ID below, FBC until
  // then, behaves the same way.
  order->SetEI(nullptr);
  EXPECT_EQ(order->GetEI()->GetEntityIdentifier(), "");
  EXPECT_EQ(order->GetEI()->GetNameSpaceID(), "");
  order->SetUniversalServiceID(nullptr);
  EXPECT_EQ(order->GetUniversalServiceID()->GetIdentifier(), "");
}

}  // namespace
}  // namespace halyard
