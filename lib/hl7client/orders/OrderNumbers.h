// The order numbers of an editing model: the orders the messaging server holds open for the
// patient, fetched on demand by the "POSSIBLE_ORDERS" query, each with its placer order number,
// requested service, the laboratory's own number and whether the user chose it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ContainedObjects.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IPID;
class IRDT;

class IOrderNumber : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FDAD6A68-4520-45E1-8B58-D90F419EB731}";
  // The order's own objects, not copies; writing copies the components (nil clears them).
  virtual TRef<IHL7EI> GetEI() = 0;
  // The service's display text, ":", the display text of the placer number's authority.
  virtual std::string DisplayString() = 0;
  virtual std::string GetOurLabNumber() = 0;
  virtual bool GetSelected() = 0;
  virtual TRef<IHL7CE> GetUniversalServiceID() = 0;
  virtual void SetEI(const TRef<IHL7EI>& value) = 0;
  virtual void SetOurLabNumber(const std::string& value) = 0;
  virtual void SetSelected(bool value) = 0;
  virtual void SetUniversalServiceID(const TRef<IHL7CE>& value) = 0;
};

class IOrderNumberList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{36C8B1C3-F8E5-4E1B-B39D-675C1B8D83B2}";
  // Raises EListError for an index outside 0 to Count() - 1.
  virtual TRef<IOrderNumber> GetOrder(std::int32_t index) = 0;
  // True when every order is selected (an empty list too).
  virtual bool AllSelected() = 0;
  // The first selected order's index, or false with -1.
  virtual bool AnySelected(std::int32_t& firstSelectedIndex) = 0;
  // Empties the list; OrdersRead false, BaseLabNumber empty. The orders taken out are freed when
  // no reference to any of the list's orders is held (each is counted on the list); otherwise
  // they live until a later Clear finds none held, or until the list goes.
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual std::string GetBaseLabNumber() = 0;
  virtual bool GetOrdersRead() = 0;
  // Appends the patient's possible orders from the "DEFAULT" server (the list is not emptied
  // first); false, with the list unchanged, when the reply holds no row. Transport failures and
  // error replies are raised.
  virtual bool RetrievePossibleOrders(const TRef<IPID>& pid) = 0;
  virtual void SetBaseLabNumber(const std::string& value) = 0;
  virtual void SetOrdersRead(bool value) = 0;
};

class TMFQOrders;

class TOrderNumber : public TebInterfacedObject, public virtual IOrderNumber {
 public:
  TOrderNumber();
  // Filled from one reply row: RDT-2 to RDT-5 the placer number, RDT-6 to RDT-8 the service,
  // RDT-9 the lab number (RDT-1 is not read; a short row gives empty values). Counted through
  // `container`; each reference to the order also counts in `held`, when given.
  static std::unique_ptr<TOrderNumber> CreateForRDT(const TRef<IRDT>& rdt, IInterface* container,
                                                    std::atomic<std::int32_t>* held = nullptr);

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;

  TRef<IHL7EI> GetEI() override { return FEI; }
  std::string DisplayString() override;
  std::string GetOurLabNumber() override { return FOurLabNumber; }
  bool GetSelected() override { return FSelected; }
  TRef<IHL7CE> GetUniversalServiceID() override { return FUniversalServiceID; }
  void SetEI(const TRef<IHL7EI>& value) override;
  void SetOurLabNumber(const std::string& value) override { FOurLabNumber = value; }
  void SetSelected(bool value) override { FSelected = value; }
  void SetUniversalServiceID(const TRef<IHL7CE>& value) override;

 private:
  std::atomic<std::int32_t>* FHeld = nullptr;
  TRef<IHL7EI> FEI;
  std::string FOurLabNumber;
  bool FSelected = false;
  TRef<IHL7CE> FUniversalServiceID;
};

class TOrderNumberList : public TebInterfacedObject, public virtual IOrderNumberList {
 public:
  TOrderNumberList();
  ~TOrderNumberList() override;

  TRef<IOrderNumber> GetOrder(std::int32_t index) override;
  bool AllSelected() override;
  bool AnySelected(std::int32_t& firstSelectedIndex) override;
  void Clear() override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FOrderList.size()); }
  std::string GetBaseLabNumber() override { return FBaseLabNumber; }
  bool GetOrdersRead() override { return FOrdersRead; }
  bool RetrievePossibleOrders(const TRef<IPID>& pid) override;
  void SetBaseLabNumber(const std::string& value) override { FBaseLabNumber = value; }
  void SetOrdersRead(bool value) override { FOrdersRead = value; }
  // Appends an order for every RDT of the query's reply from its Segment_Index on, other
  // segments skipped; the number appended. A row that cannot be read raises and appends none.
  std::int32_t AppendReplyRows(TMFQOrders& query);
  // The orders taken out and kept because a reference to one was held.
  std::size_t RetiredCount() const { return FOrderList.RetiredCount(); }

 private:
  std::string FBaseLabNumber;
  // Orders cleared are kept while a caller may still hold one: FHeldOrders, the references
  // held to the list's orders (listed or cleared), tells when none is.
  TContainedObjects<TOrderNumber> FOrderList;
  std::atomic<std::int32_t> FHeldOrders{0};
  bool FOrdersRead = false;
};

}  // namespace halyard
