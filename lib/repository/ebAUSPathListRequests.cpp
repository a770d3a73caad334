// The requests of an order and their numbering.
#include "repository/ebAUSPathListRequests.h"

#include <algorithm>
#include <limits>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {

TRef<TRequestItem> TRequestItem::CreateValued(const std::string& code,
                                              const std::string& description,
                                              const std::string& codingScheme,
                                              const std::string& fullText) {
  TRef<TRequestItem> item = MakeRef<TRequestItem>();
  item->FCode = code;
  item->FDescription = description;
  item->FCodingScheme = codingScheme;
  item->FFullText = fullText;
  return item;
}

TRef<TRequestItem> TRequestItem::CreateComposite(const std::string& code,
                                                 const std::string& description,
                                                 const std::string& compositeCodes) {
  TRef<TRequestItem> item = MakeRef<TRequestItem>();
  item->FCode = code;
  item->FDescription = description;
  item->FCompositeCodes = compositeCodes;
  item->FComposite = true;
  return item;
}

std::int64_t DecimalOrZero(std::string_view text) {
  if (text.empty()) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return 0;
    value = value * 10 + (c - '0');
    // Beyond the 32-bit numbers the lists keep it is no number they wrote.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return value;
}

std::int64_t OrderNumberSuffix(const std::string& orderNumber) {
  const std::size_t dash = orderNumber.rfind('-');
  return DecimalOrZero(dash == std::string::npos ? std::string_view(orderNumber)
                                                 : std::string_view(orderNumber).substr(dash + 1));
}

TRequestList::TRequestList() : FDefaultDate(NowAsHL7TS(4, true)) {}

void TRequestList::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(FRequestList.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TRef<IRequestItem> TRequestList::GetRequest(std::int32_t index) {
  return Item(index);
}

TRef<TRequestItem> TRequestList::Item(std::int32_t index) const {
  CheckIndex(index);
  return FRequestList[static_cast<std::size_t>(index)];
}

std::int64_t TRequestList::HighestPlacerSuffix() const {
  std::int64_t highest = 0;
  for (const TRef<TRequestItem>& item : FRequestList)
    if (!item->PlacerOrderID().empty())
      highest = std::max(highest, OrderNumberSuffix(item->PlacerOrderID()));
  return highest;
}

std::int64_t TRequestList::HighestFillerSuffix() const {
  std::int64_t highest = 0;
  for (const TRef<TRequestItem>& item : FRequestList)
    if (!item->FillerOrderID().empty())
      highest = std::max(highest, OrderNumberSuffix(item->FillerOrderID()));
  return highest;
}

void TRequestList::SetPlacerOrderID(const std::string& value) {
  if (value == FPlacerOrderID) return;
  FPlacerOrderID = value;
  std::int64_t next = HighestPlacerSuffix();
  for (const TRef<TRequestItem>& item : FRequestList) {
    if (item->Cancelled() || !item->PlacerOrderID().empty()) continue;
    item->SetPlacerOrderID(value + "-" + std::to_string(++next));
  }
}

void TRequestList::SetFillerOrderID(const std::string& value) {
  if (value == FFillerOrderID) return;
  FFillerOrderID = value;
  std::int64_t next = HighestFillerSuffix();
  for (const TRef<TRequestItem>& item : FRequestList) {
    if (item->Cancelled() || !item->FillerOrderID().empty()) continue;
    item->SetFillerOrderID(value + "-" + std::to_string(++next));
  }
}

std::int32_t TRequestList::AddRequest(const TRef<TRequestItem>& request) {
  if (request->Code() == kUnspecifiedRequestCode) {
    std::string answer;
    // A cancelled question gives no name either.
    if (!InputQuery(kSpecifyRequestTitle, kSpecifyRequestPrompt, answer) || answer.empty()) {
      ShowMessageBox(TMsgDlgType::mtError, kMustSpecifyRequest);
      throw EAbort("");
    }
    request->SetDescription(answer);
  }
  FRequestList.push_back(request);
  const auto index = static_cast<std::int32_t>(FRequestList.size() - 1);
  if (request->PlacerOrderID().empty() && !FPlacerOrderID.empty())
    request->SetPlacerOrderID(FPlacerOrderID + "-" + std::to_string(HighestPlacerSuffix() + 1));
  if (request->FillerOrderID().empty() && !FFillerOrderID.empty())
    request->SetFillerOrderID(FFillerOrderID + "-" + std::to_string(index + 1));
  if (request->RequestDate().empty()) request->SetRequestDate(FDefaultDate);
  return index;
}

std::int32_t TRequestList::AddRequests(const TRequestList& requests) {
  std::int32_t added = 0;
  // A copy of the references: `requests` may be this very list.
  const std::vector<TRef<TRequestItem>> items = requests.FRequestList;
  for (const TRef<TRequestItem>& item : items)
    if (AddRequest(item) >= 0) ++added;
  return added;
}

bool TRequestList::Delete(std::int32_t index) {
  CheckIndex(index);
  const TRef<TRequestItem> item = FRequestList[static_cast<std::size_t>(index)];
  if (!item->Existing()) {
    FRequestList.erase(FRequestList.begin() + index);
    return true;
  }
  item->SetCancelled(item->CancelledInitially() ? true : !item->Cancelled());
  return false;
}

bool TRequestList::HasAtLeastOneNonCancelledItem() const {
  return std::any_of(FRequestList.begin(), FRequestList.end(), [](const TRef<TRequestItem>& item) {
    return !item->Cancelled() && !item->CancelledInitially();
  });
}

}  // namespace halyard
