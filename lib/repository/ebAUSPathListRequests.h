// The requests of an order: one requested test with its order numbers, specimen details and state
// (`TRequestItem`), and the tests of one order numbered from the order's placer and filler numbers
// (`TRequestList`). Part of the pathology request list (repository/ebAUSPathList.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/orders/RequestListIntf.h"
#include "hl7client/templates/UHL7OrderRequestType.h"

namespace halyard {

// The test of a catalogue row that is not otherwise specified: its name is asked of the user.
inline constexpr const char* kUnspecifiedRequestCode = "NOS";
inline constexpr const char* kSpecifyRequestTitle = "Specify Request";
inline constexpr const char* kSpecifyRequestPrompt = "Specify Test:";
inline constexpr const char* kMustSpecifyRequest = "You must specify the request!";
// The order status of a completed request.
inline constexpr const char* kOrderStatusCompleted = "CM";

// One requested test. Made empty, or valued from a catalogue row (`CreateValued`), or as a
// composite of member codes (`CreateComposite`); the two assigning authorities stay null until
// set. Shared by reference counting between the request list, the order forms and the builders.
class TRequestItem : public TebInterfacedObject, public virtual IRequestItem {
 public:
  TRequestItem() = default;

  static TRef<TRequestItem> CreateValued(const std::string& code, const std::string& description,
                                         const std::string& codingScheme,
                                         const std::string& fullText);
  static TRef<TRequestItem> CreateComposite(const std::string& code, const std::string& description,
                                            const std::string& compositeCodes);

  std::string Code() override { return FCode; }
  std::string Description() override { return FDescription; }
  std::string CodingScheme() override { return FCodingScheme; }
  std::string PlacerOrderID() override { return FPlacerOrderID; }
  std::string RequestDate() override { return FRequestDate; }
  std::string SpecimenSource() override { return FSpecimenSource; }
  std::string SiteModifier() override { return FSiteModifier; }

  void SetCode(const std::string& value) { FCode = value; }
  void SetDescription(const std::string& value) { FDescription = value; }
  void SetCodingScheme(const std::string& value) { FCodingScheme = value; }
  void SetPlacerOrderID(const std::string& value) { FPlacerOrderID = value; }
  void SetRequestDate(const std::string& value) { FRequestDate = value; }
  void SetSpecimenSource(const std::string& value) { FSpecimenSource = value; }
  void SetSiteModifier(const std::string& value) { FSiteModifier = value; }

  bool Cancelled() const { return FCancelled; }
  void SetCancelled(bool value) { FCancelled = value; }
  // Already cancelled when an existing order was loaded.
  bool CancelledInitially() const { return FCancelledInitially; }
  void SetCancelledInitially(bool value) { FCancelledInitially = value; }
  const std::string& Order_Status() const { return FOrder_Status; }
  void SetOrder_Status(const std::string& value) { FOrder_Status = value; }
  // The order status is exactly "CM".
  bool Completed() const { return FOrder_Status == kOrderStatusCompleted; }
  bool Composite() const { return FComposite; }
  void SetComposite(bool value) { FComposite = value; }
  // Member codes separated by ";".
  const std::string& CompositeCodes() const { return FCompositeCodes; }
  void SetCompositeCodes(const std::string& value) { FCompositeCodes = value; }
  // Code, a tab and description.
  std::string DisplayString() const { return FCode + '\t' + FDescription; }
  // The item belongs to an order that was already sent.
  bool Existing() const { return FExisting; }
  void SetExisting(bool value) { FExisting = value; }
  const std::string& FillerOrderID() const { return FFillerOrderID; }
  void SetFillerOrderID(const std::string& value) { FFillerOrderID = value; }
  // The whole catalogue line the item came from.
  const std::string& FullText() const { return FFullText; }
  void SetFullText(const std::string& value) { FFullText = value; }
  const TRef<IHL7HD>& PlacerOrderHD() const { return FPlacerOrderHD; }
  void SetPlacerOrderHD(const TRef<IHL7HD>& value) { FPlacerOrderHD = value; }
  const TRef<IHL7HD>& FillerOrderHD() const { return FFillerOrderHD; }
  void SetFillerOrderHD(const TRef<IHL7HD>& value) { FFillerOrderHD = value; }
  const std::string& SpecimenBodySite() const { return FSpecimenBodySite; }
  void SetSpecimenBodySite(const std::string& value) { FSpecimenBodySite = value; }
  const std::string& SpecimenBodySiteHL7Code() const { return FSpecimenBodySiteHL7Code; }
  void SetSpecimenBodySiteHL7Code(const std::string& value) { FSpecimenBodySiteHL7Code = value; }
  std::int32_t SpecimenNoContainers() const { return FSpecimenNoContainers; }
  void SetSpecimenNoContainers(std::int32_t value) { FSpecimenNoContainers = value; }
  const std::string& SpecimenSourceHL7Code() const { return FSpecimenSourceHL7Code; }
  void SetSpecimenSourceHL7Code(const std::string& value) { FSpecimenSourceHL7Code = value; }
  bool SpecimenTaken() const { return FSpecimenTaken; }
  void SetSpecimenTaken(bool value) { FSpecimenTaken = value; }
  const std::string& SpecimenTakenDate() const { return FSpecimenTakenDate; }
  void SetSpecimenTakenDate(const std::string& value) { FSpecimenTakenDate = value; }
  const std::string& SpecimenTransport() const { return FSpecimenTransport; }
  void SetSpecimenTransport(const std::string& value) { FSpecimenTransport = value; }
  THL7OrderRequestType HL7OrderRequestType() const { return FHL7OrderRequestType; }
  void SetHL7OrderRequestType(THL7OrderRequestType value) { FHL7OrderRequestType = value; }

 private:
  std::string FSpecimenSource;
  std::string FCode;
  bool FCancelled = false;
  bool FCancelledInitially = false;
  std::string FOrder_Status;
  std::string FCodingScheme;
  bool FComposite = false;
  std::string FCompositeCodes;
  std::string FDescription;
  bool FExisting = false;
  std::string FRequestDate;
  std::string FFullText;
  std::string FPlacerOrderID;
  std::string FFillerOrderID;
  TRef<IHL7HD> FPlacerOrderHD;
  TRef<IHL7HD> FFillerOrderHD;
  std::string FSiteModifier;
  std::string FSpecimenBodySite;
  std::string FSpecimenBodySiteHL7Code;
  std::int32_t FSpecimenNoContainers = 0;
  std::string FSpecimenSourceHL7Code;
  bool FSpecimenTaken = false;
  std::string FSpecimenTakenDate;
  std::string FSpecimenTransport;
  THL7OrderRequestType FHL7OrderRequestType = THL7OrderRequestType::rtLaboratory;
};

// A text of decimal digits as its number; 0 for any other text and for numbers beyond 32 bits.
std::int64_t DecimalOrZero(std::string_view text);

// The numeric suffix of an order number: the text after its last "-" (the whole number when it
// has none) as a decimal number, 0 when it is not one.
std::int64_t OrderNumberSuffix(const std::string& orderNumber);

// The requests of one order, in the order they were added. Item numbers are the order's number,
// "-" and a suffix: placer suffixes continue after the highest one held, filler suffixes follow
// the item's position.
class TRequestList : public TebInterfacedObject, public virtual IRequestList {
 public:
  // `DefaultDate` is now as an HL7 timestamp to the minute with the local zone offset.
  TRequestList();

  std::int32_t Count() override { return static_cast<std::int32_t>(FRequestList.size()); }
  // Raises EListError "List index out of bounds (n)" outside the list.
  TRef<IRequestItem> GetRequest(std::int32_t index) override;
  TRef<TRequestItem> Item(std::int32_t index) const;
  std::string PlacerOrderID() override { return FPlacerOrderID; }
  // Stores the number and numbers the items that are not cancelled and have no placer number
  // yet; the same text again changes nothing.
  void SetPlacerOrderID(const std::string& value) override;
  const std::string& FillerOrderID() const { return FFillerOrderID; }
  void SetFillerOrderID(const std::string& value);
  bool ExistingOrder() const { return FExistingOrder; }
  void SetExistingOrder(bool value) { FExistingOrder = value; }
  const std::string& DefaultDate() const { return FDefaultDate; }
  void SetDefaultDate(const std::string& value) { FDefaultDate = value; }

  // Appends the item and completes its order numbers and request date; its index. A test that
  // is not otherwise specified ("NOS") is first named by the user; no name shows an error and
  // raises the silent EAbort with nothing added.
  std::int32_t AddRequest(const TRef<TRequestItem>& request);
  // AddRequest for each item of `requests`, in its order; the number added.
  std::int32_t AddRequests(const TRequestList& requests);
  // Removes an item of a new order (true). An item of an existing order stays and is cancelled,
  // or, unless it was cancelled initially, has its cancellation undone by a second call (false).
  bool Delete(std::int32_t index);
  void Clear() { FRequestList.clear(); }
  // Some item is neither cancelled nor was cancelled initially.
  bool HasAtLeastOneNonCancelledItem() const;

 private:
  void CheckIndex(std::int32_t index) const;
  std::int64_t HighestPlacerSuffix() const;
  std::int64_t HighestFillerSuffix() const;

  std::string FDefaultDate;
  bool FExistingOrder = false;
  std::string FFillerOrderID;
  std::string FPlacerOrderID;
  std::vector<TRef<TRequestItem>> FRequestList;
};

}  // namespace halyard
