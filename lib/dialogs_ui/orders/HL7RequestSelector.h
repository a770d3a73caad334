// The filtered list from which the user picks pathology, clinical and radiology requests: one of
// the request catalogues, filtered as the user types or searched in the local data repository's
// "Order Codes" table; a chosen composite becomes its component requests, and the user's
// often-ordered tests are counted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_ui/ebSelectionBox.h"
#include "hl7client/templates/UHL7OrderRequestType.h"
#include "orders/UHL7RequestData.h"
#include "repository/ebAUSPathListRequests.h"

namespace halyard {

class TAusPathList;

inline constexpr const char* kPathSearchSuffix = "|PATH";
inline constexpr const char* kClinicalSearchSuffix = "|CLINICAL";
inline constexpr const char* kRadiologySearchSuffix = "|RADIOL";

using TRequestMade = std::function<void(QObject* sender, THL7OrderRequestType requestType,
                                        const TRef<TRequestItem>& request)>;
using TRequestsMade =
    std::function<void(THL7OrderRequestType requestType, const TRef<TRequestList>& requests)>;

// The component codes of a composite: separated by semicolons and white space (line breaks
// too), a double-quoted part kept together without its quotes; empty parts dropped.
std::vector<std::string> SplitCompositeCodes(const std::string& codes);

// The search text of "Order Codes" for the filter and the shown catalogue.
std::string RequestSearchText(const std::string& filter, THL7OrderRequestType shown);

class THL7RequestSelector : public TebSelectionBox {
  Q_OBJECT
 public:
  // Null `requestData` takes the process's request data. The selector becomes its listener.
  explicit THL7RequestSelector(QWidget* parent = nullptr,
                               TRef<IHL7RequestData> requestData = nullptr);
  ~THL7RequestSelector() override;

  TRequestMade OnRequestMade;
  TRequestsMade OnRequestsMade;

  bool DataRepositorySource() const { return FDataRepositorySource; }
  void SetDataRepositorySource(bool value);
  int SelectedCount() const;
  THL7OrderRequestType DisplayedType() const { return FDisplayedType; }
  void SetDisplayedType(THL7OrderRequestType value);

  // The repository is searched: the source is set and "Order Codes" exists.
  bool UseDataRepositoryAsSource() const;
  // Every selected row's request, top to bottom, handed over at once (composites unexpanded).
  void AddSelected();
  // Counts the selected row's request in the often-ordered list and saves it.
  void RequestItemAdd();
  // Removes the often-ordered entry at the selected row and saves the list.
  void RequestItemRemove();
  void SaveMRUList();
  // Starts the background load of the catalogues.
  void Retrievedata();
  // Re-applies the filter to each catalogue in turn; ends showing the combined list.
  void Clear();
  // Shows the combined list's requests of the shown type and selects the row after `request`.
  void ApplyCurrentAllFilterToNewRequestType(const TRef<TRequestItem>& request);

  void DoCustomItemSelected(const std::string& customString) override;
  void DoFilterChanged() override;
  void DoNeedDisplayText(int index, int column, std::string& cellText) override;
  void DoItemSelected() override;

 protected:
  virtual void DoRequestMade(THL7OrderRequestType requestType, const TRef<TRequestItem>& request);

 private:
  // The shown catalogue (EAssertionFailed for a type outside the five).
  std::shared_ptr<TAusPathList> CurrentList() const;
  void SearchDataRepository(TAusPathList& list);
  void RefreshRows();

  TRef<IHL7RequestData> FRequestdata;
  THL7OrderRequestType FDisplayedType = THL7OrderRequestType::rtMRU;
  bool FDataRepositorySource = true;
};

}  // namespace halyard
