// Fuzzed replies to the possible-orders query: a custom executor hands the query the fuzzed text
// as its reply, and every RDT row from the first found on becomes an order whose values and
// display text are read. Only the program's exceptions may come out; a true answer must point
// at an RDT and give at least one order.
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/orders/MFQOrders.h"
#include "hl7client/orders/OrderNumbers.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  TMFQOrders query;
  query.SetOnCustomExecute([&](THL7Combo& combo, THL7MessageType, const std::string&) {
    combo.LoadFromString(reply);
  });
  fuzz::Guarded([&] {
    const std::int32_t before = query.Segment_Index();
    if (!query.GetPotentialOrders(nullptr, "DEFAULT")) {
      if (query.Segment_Index() != before) __builtin_trap();
      return;
    }
    if (query.HL7Decoder().GetSegmentName(query.Segment_Index()) != "RDT") __builtin_trap();
    TRef<TOrderNumberList> list = MakeRef<TOrderNumberList>();
    if (list->AppendReplyRows(query) < 1 || list->Count() < 1) __builtin_trap();
    for (std::int32_t index = 0; index < list->Count(); ++index) {
      TRef<IOrderNumber> order = list->GetOrder(index);
      (void)order->DisplayString();
      (void)order->GetEI()->GetUniversalIDType();
      (void)order->GetUniversalServiceID()->GetNameOfCodingSystem();
      (void)order->GetOurLabNumber();
    }
  });
  return 0;
}
