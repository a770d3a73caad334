#include "hl7client/orders/OrderNumbers.h"

#include "core/Exception.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/orders/MFQOrders.h"

namespace halyard {

namespace {

constexpr const char* kNoOrderRow = "An order needs its reply row";

// RDT-`column` of the row; empty past the row's last field.
std::string OrderRowValue(IRDT& rdt, std::int32_t column) {
  return column <= rdt.GetField_Count() ? rdt.GetField_Value(column - 1) : std::string();
}

}  // namespace

TOrderNumber::TOrderNumber()
    : FEI(MakeRef<TDefaultEI>()), FUniversalServiceID(MakeRef<TDefaultCE>()) {}

std::unique_ptr<TOrderNumber> TOrderNumber::CreateForRDT(const TRef<IRDT>& rdt,
                                                         IInterface* container,
                                                         std::atomic<std::int32_t>* held) {
  HALYARD_ASSERT(rdt != nullptr, kNoOrderRow);
  // Held here until filled, so that a row that raises leaves nothing behind.
  std::unique_ptr<TOrderNumber> order(CreateContained<TOrderNumber>(container));
  order->FHeld = held;
  order->FEI->SetEntityIdentifier(OrderRowValue(*rdt, 2));
  order->FEI->SetNameSpaceID(OrderRowValue(*rdt, 3));
  order->FEI->SetUniversalID(OrderRowValue(*rdt, 4));
  order->FEI->SetUniversalIDType(OrderRowValue(*rdt, 5));
  order->FUniversalServiceID->SetIdentifier(OrderRowValue(*rdt, 6));
  order->FUniversalServiceID->SetText(OrderRowValue(*rdt, 7));
  order->FUniversalServiceID->SetNameOfCodingSystem(OrderRowValue(*rdt, 8));
  order->FOurLabNumber = OrderRowValue(*rdt, 9);
  return order;
}

std::int32_t TOrderNumber::_AddRef() {
  if (FHeld) FHeld->fetch_add(1, std::memory_order_relaxed);
  return TebInterfacedObject::_AddRef();
}

std::int32_t TOrderNumber::_Release() {
  // Before the container's count drops: its last reference frees the list and this order.
  if (FHeld) FHeld->fetch_sub(1, std::memory_order_acq_rel);
  return TebInterfacedObject::_Release();
}

std::string TOrderNumber::DisplayString() {
  return CEToDisplayText(FUniversalServiceID, false, false) + ":" + HDToDisplayText(FEI);
}

void TOrderNumber::SetEI(const TRef<IHL7EI>& value) {
  AssignEI(value, FEI, THL7Version::hl7v2_3_1);
}

void TOrderNumber::SetUniversalServiceID(const TRef<IHL7CE>& value) {
  AssignCE(value, FUniversalServiceID, THL7Version::hl7v_unknown);
}

TOrderNumberList::TOrderNumberList() = default;
TOrderNumberList::~TOrderNumberList() = default;

TRef<IOrderNumber> TOrderNumberList::GetOrder(std::int32_t index) {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return TRef<IOrderNumber>(&FOrderList[static_cast<std::size_t>(index)]);
}

bool TOrderNumberList::AllSelected() {
  for (const std::unique_ptr<TOrderNumber>& order : FOrderList)
    if (!order->GetSelected()) return false;
  return true;
}

bool TOrderNumberList::AnySelected(std::int32_t& firstSelectedIndex) {
  firstSelectedIndex = -1;
  for (std::int32_t index = 0; index < Count(); ++index) {
    if (FOrderList[static_cast<std::size_t>(index)].GetSelected()) {
      firstSelectedIndex = index;
      return true;
    }
  }
  return false;
}

void TOrderNumberList::Clear() {
  // With no reference to an order held (an order-number dialog that reads the list holds the
  // list, and each order only while it reads it) the orders go now, asking for no memory, so
  // that a list cleared at every new message does not keep every order of the day. An order
  // held is kept, with every order taken out, until a later Clear finds none held.
  if (FHeldOrders.load(std::memory_order_acquire) == 0)
    FOrderList.FreeAll();
  else
    FOrderList.Clear();
  FOrdersRead = false;
  FBaseLabNumber.clear();
}

bool TOrderNumberList::RetrievePossibleOrders(const TRef<IPID>& pid) {
  TMFQOrders query;
  if (!query.GetPotentialOrders(pid, kDefaultServerName)) return false;
  AppendReplyRows(query);
  FOrdersRead = true;
  return true;
}

std::int32_t TOrderNumberList::AppendReplyRows(TMFQOrders& query) {
  THL7MsgTranslator& reply = query.HL7Decoder();
  const std::int32_t count = reply.GetCount();
  std::vector<std::unique_ptr<TOrderNumber>> orders;
  for (std::int32_t index = query.Segment_Index(); index < count; ++index) {
    if (index < 0 || reply.GetSegmentName(index) != "RDT") continue;
    orders.push_back(TOrderNumber::CreateForRDT(Supports<IRDT>(reply.GetSegment(index)),
                                                static_cast<IOrderNumberList*>(this),
                                                &FHeldOrders));
  }
  const auto appended = static_cast<std::int32_t>(orders.size());
  FOrderList.Append(std::move(orders));
  return appended;
}

}  // namespace halyard
