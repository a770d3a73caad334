// An order-number list whose orders were already read from the server: the tests add orders by
// hand, and a model that asks the server for more gets none (the asks are counted).
#pragma once

#include <string>
#include <vector>

#include "hl7client/orders/OrderNumbers.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

class TFakeOrderNumberList : public TebInterfacedObject, public virtual IOrderNumberList {
 public:
  // An order with placer number `placer` of namespace "LAB".
  void Add(const std::string& placer, const std::string& service, bool selected,
           const std::string& ourLabNumber = {}) {
    TRef<TOrderNumber> order = MakeRef<TOrderNumber>();
    order->GetEI()->SetEntityIdentifier(placer);
    order->GetEI()->SetNameSpaceID("LAB");
    if (!service.empty()) order->GetUniversalServiceID()->SetText(service);
    order->SetOurLabNumber(ourLabNumber);
    order->SetSelected(selected);
    FOrders.push_back(order);
  }
  std::vector<bool> Flags() const {
    std::vector<bool> flags;
    for (const auto& order : FOrders) flags.push_back(order->GetSelected());
    return flags;
  }

  TRef<IOrderNumber> GetOrder(std::int32_t index) override {
    return FOrders.at(static_cast<std::size_t>(index));
  }
  bool AllSelected() override {
    for (const auto& order : FOrders)
      if (!order->GetSelected()) return false;
    return true;
  }
  bool AnySelected(std::int32_t& first) override {
    for (std::size_t index = 0; index < FOrders.size(); ++index)
      if (FOrders[index]->GetSelected()) {
        first = static_cast<std::int32_t>(index);
        return true;
      }
    first = -1;
    return false;
  }
  void Clear() override { FOrders.clear(); }
  std::int32_t Count() override { return static_cast<std::int32_t>(FOrders.size()); }
  std::string GetBaseLabNumber() override { return FBaseLabNumber; }
  bool GetOrdersRead() override { return true; }
  bool RetrievePossibleOrders(const TRef<IPID>&) override {
    ++RetrieveCalls;
    return false;
  }
  void SetBaseLabNumber(const std::string& value) override { FBaseLabNumber = value; }
  void SetOrdersRead(bool) override {}

  int RetrieveCalls = 0;

 private:
  std::vector<TRef<TOrderNumber>> FOrders;
  std::string FBaseLabNumber;
};

}  // namespace halyard
