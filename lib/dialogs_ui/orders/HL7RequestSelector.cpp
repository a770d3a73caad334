/*
 * Shows one of five request catalogues as a filtered list and turns the user's choice into
 * callbacks. The control holds a row count and asks for cell text by row, so each change to the
 * shown list is followed by a new count and a repaint. A filter change either narrows the loaded
 * list or, with the repository as source, refills it from a table search. A chosen row leaves
 * through DoRequestMade, once per component for a composite, while a multiple selection goes out
 * as one list. The list's current item index is shared: painting and searching both move it.
 */
#include "dialogs_ui/orders/HL7RequestSelector.h"

#include <QItemSelectionModel>
#include <QListView>
#include <algorithm>

#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositoryServices.h"
#include "repository/UAUSPathListWrapperImplementation.h"
#include "repository/ebAUSPathList.h"

namespace halyard {

namespace {

constexpr const char* kUnknownRequestType = "Unknown request type";

bool IsCodeSeparator(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

// Quotes switch splitting off and on and are dropped themselves: `A;"B C" D` gives A, B C and D. A
// quote that is never closed keeps the rest of the text as one part.
std::vector<std::string> SplitCompositeCodes(const std::string& codes) {
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (const char c : codes) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsCodeSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// With laboratory shown, "glu" becomes "glu*|PATH" and an empty filter becomes "|PATH". The
// often-ordered and combined lists have no suffix, so "glu" becomes "glu*" and searches every
// catalogue.
std::string RequestSearchText(const std::string& filter, THL7OrderRequestType shown) {
  std::string suffix;
  switch (shown) {
    case THL7OrderRequestType::rtLaboratory: suffix = kPathSearchSuffix; break;
    case THL7OrderRequestType::rtClinical: suffix = kClinicalSearchSuffix; break;
    case THL7OrderRequestType::rtRadiology: suffix = kRadiologySearchSuffix; break;
    default: break;
  }
  return filter.empty() ? suffix : filter + "*" + suffix;
}

THL7RequestSelector::THL7RequestSelector(QWidget* parent, TRef<IHL7RequestData> requestData)
    : TebSelectionBox(parent),
      FRequestdata(requestData ? std::move(requestData) : GetHL7RequestData()) {
  VST()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The callback holds `this`, which is why the destructor has to take it back.
  FRequestdata->SetDataChangedCallback([this](IHL7RequestData&) { RefreshRows(); });
  FDisplayedType = THL7OrderRequestType::rtMRU;
  SetDataRepositorySource(true);
  SubscribeDataRepositoryTable(kOrderCodesTable);
}

THL7RequestSelector::~THL7RequestSelector() {
  // The request data may be shared and live longer than the selector; a callback left behind would
  // then call into a destroyed object.
  FRequestdata->SetDataChangedCallback({});
}

// The flag is only the wish. The request data is told the effective answer as of this call, which
// is false while the table is missing; DoFilterChanged asks again each time.
void THL7RequestSelector::SetDataRepositorySource(bool value) {
  FDataRepositorySource = value;
  FRequestdata->SetDataRepositorySource(UseDataRepositoryAsSource());
}

bool THL7RequestSelector::UseDataRepositoryAsSource() const {
  return FDataRepositorySource && DataRepositoryTableExists(kOrderCodesTable);
}

int THL7RequestSelector::SelectedCount() const {
  return static_cast<int>(VST()->selectionModel()->selectedRows().size());
}

std::shared_ptr<TAusPathList> THL7RequestSelector::CurrentList() const {
  switch (FDisplayedType) {
    case THL7OrderRequestType::rtLaboratory: return FRequestdata->Laboratory();
    case THL7OrderRequestType::rtMRU: return FRequestdata->MRUList();
    case THL7OrderRequestType::rtClinical: return FRequestdata->Clinical();
    case THL7OrderRequestType::rtRadiology: return FRequestdata->Radiology();
    case THL7OrderRequestType::rtAll: return FRequestdata->All();
  }
  throw EAssertionFailed(kUnknownRequestType);
}

// Runs on the data's change notice and after edits to the often-ordered list. It does not apply
// the filter again.
void THL7RequestSelector::RefreshRows() {
  SetCount(CurrentList()->Count());
  VST()->viewport()->update();
}

void THL7RequestSelector::SetDisplayedType(THL7OrderRequestType value) {
  // Set before the filter runs, because CurrentList chooses the list to be filtered by this type.
  FDisplayedType = value;
  DoFilterChanged();
  SetCount(CurrentList()->Count());
  if (Count() > 0) SetItemIndex(0);
  VST()->viewport()->update();
}

void THL7RequestSelector::SearchDataRepository(TAusPathList& list) {
  // The shown list itself is overwritten, so its earlier lines are gone after a search, even one
  // that finds nothing.
  list.Clear();
  list.AddHeaders();
  const std::vector<TRef<IRDT>> rows =
      DataRepositoryRDTList(kOrderCodesTable, RequestSearchText(Filter(), FDisplayedType));
  for (const TRef<IRDT>& rdt : rows) {
    const TRef<IDataRepositoryRDT> row = DataRepositoryRDTFromRDT(rdt);
    // Rows that are invalid or give no coded element are left out without a message.
    if (!row->Valid()) continue;
    TRef<IHL7CE> ce;
    if (!OrderCodeRowToCE(row, ce) || !ce) continue;
    const TRef<IAUSPathListWrapper> line = NewAUSPathListWrapper();
    line->Clear();
    line->SetCode(-1, ce->GetIdentifier());
    line->SetDescription(-1, ce->GetText());
    line->SetSourceOrSite(-1, OrderCodeSecondValue(row));
    line->SetComponentOrComment(-1, ce->GetNameOfCodingSystem());
    list.AddItem(line->GetAsCSV(-1));
  }
  // Rebuilt once, after the last line is in; the callers take their row count from the list after
  // this.
  list.PopulateFilteredList();
}

void THL7RequestSelector::DoFilterChanged() {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  if (UseDataRepositoryAsSource())
    SearchDataRepository(*list);
  else
    list->SetFilter(Filter());
  // The base class runs after this, so it already finds the new row count.
  SetCount(list->Count());
  TebSelectionBox::DoFilterChanged();
  VST()->viewport()->update();
}

void THL7RequestSelector::DoNeedDisplayText(int index, int column, std::string& cellText) {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  // A load may have published a shorter list before its notice resets the row count.
  if (index >= 0 && index < list->Count()) {
    // GetFieldValue reads the current item, so the index has to be moved first. Code that relies
    // on the list's item index must set it again after a repaint.
    list->SetItemIndex(index);
    // The box is one column without headings: it shows the request's description.
    cellText = list->GetFieldValue(column > 0 ? column + 3 : apfDescription);
  } else {
    cellText.clear();
  }
  TebSelectionBox::DoNeedDisplayText(index, column, cellText);
}

void THL7RequestSelector::DoItemSelected() {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  const int row = ItemIndex();
  if (row >= 0 && row < list->Count()) {
    // Taken before the filter is touched, since the row number may stand for another request
    // afterwards.
    const TRef<TRequestItem> request = list->RequestItem(row);
    if (request->Composite()) {
      const std::string filter = Filter();
      // Components hidden by the typed filter could not be found by code, so the filter is lifted
      // for the lookup and put back after the loop.
      ClearFilter();
      list->SetFilter("");
      for (const std::string& code : SplitCompositeCodes(request->CompositeCodes())) {
        // A code the list does not hold is skipped, and one named twice is requested twice. A
        // component that is itself a composite is passed on unexpanded.
        const std::int32_t found = list->CodeIndex(code);
        if (found >= 0) DoRequestMade(FDisplayedType, list->RequestItem(found));
      }
      ChangeFilterValue(filter);
    } else {
      DoRequestMade(FDisplayedType, request);
    }
  }
  TebSelectionBox::DoItemSelected();
}

// Free text becomes a request with a description and no code; the filter is then emptied, as its
// text has been used.
void THL7RequestSelector::DoCustomItemSelected(const std::string& customString) {
  const TRef<TRequestItem> request = MakeRef<TRequestItem>();
  request->SetDescription(customString);
  DoRequestMade(FDisplayedType, request);
  SetFilter("");
}

// Both single choices and free text pass through here, so an override sees them all; without a
// handler the request is dropped.
void THL7RequestSelector::DoRequestMade(THL7OrderRequestType requestType,
                                        const TRef<TRequestItem>& request) {
  if (OnRequestMade) OnRequestMade(this, requestType, request);
}

void THL7RequestSelector::AddSelected() {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  std::vector<int> rows;
  for (const QModelIndex& index : VST()->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // The selection model does not promise rows in screen order.
  std::sort(rows.begin(), rows.end());
  const TRef<TRequestList> requests = MakeRef<TRequestList>();
  // Rows beyond the end of a list that has since become shorter are skipped. The handler is called
  // even when no request remains.
  for (const int row : rows)
    if (row < list->Count()) requests->AddRequest(list->RequestItem(row));
  if (OnRequestsMade) OnRequestsMade(FDisplayedType, requests);
}

void THL7RequestSelector::RequestItemAdd() {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  const int row = ItemIndex();
  if (row < 0 || row >= list->Count()) return;
  const TRef<TRequestItem> request = list->RequestItem(row);
  // A request without text would leave a blank entry in the often-ordered list.
  if (request->FullText().empty()) return;
  FRequestdata->MRUList()->EntryChosen(request->Code(), request->FullText());
  SaveMRUList();
  RefreshRows();
}

void THL7RequestSelector::RequestItemRemove() {
  const std::shared_ptr<TAusPathMRUList> mru = FRequestdata->MRUList();
  const int row = ItemIndex();
  // The row is checked against and deleted from the often-ordered list, so it names the entry the
  // user sees while that list is shown.
  if (row < 0 || row >= mru->Count()) return;
  mru->Delete(row);
  SaveMRUList();
  RefreshRows();
}

void THL7RequestSelector::SaveMRUList() {
  FRequestdata->MRUList()->SaveToFramework();
}

void THL7RequestSelector::Retrievedata() {
  FRequestdata->DoThreadedLoad();
}

void THL7RequestSelector::Clear() {
  // The combined list comes last because the last type set stays on display. The often-ordered
  // list is not visited.
  for (const THL7OrderRequestType type :
       {THL7OrderRequestType::rtLaboratory, THL7OrderRequestType::rtClinical,
        THL7OrderRequestType::rtRadiology, THL7OrderRequestType::rtAll})
    SetDisplayedType(type);
}

void THL7RequestSelector::ApplyCurrentAllFilterToNewRequestType(
    const TRef<TRequestItem>& request) {
  const std::shared_ptr<TAusPathList> list = CurrentList();
  const std::shared_ptr<TAusPathList> all = FRequestdata->All();
  // Taken first: with the combined list shown, the list emptied below is that list.
  std::vector<std::string> lines;
  for (std::int32_t row = 0; row < all->Count(); ++row)
    if (all->RequestItem(row)->HL7OrderRequestType() == FDisplayedType)
      lines.push_back(all->ExtractItem(row));
  list->Clear();
  list->AddHeaders();
  for (const std::string& line : lines) list->AddItem(line);
  list->PopulateFilteredList();
  SetCount(list->Count());
  int found = -1;
  // A null request searches for an empty code.
  const std::string code = request ? request->Code() : std::string();
  for (std::int32_t row = 0; row < list->Count(); ++row) {
    list->SetItemIndex(row);
    if (list->GetFieldValue(apfCode) == code) {
      found = row;
      break;
    }
  }
  // Without a match the first row is selected. In a list of five, a match at row 1 selects row 2,
  // and a match at row 4 stays there because no row follows.
  if (found < 0) {
    if (list->Count() > 0) SetItemIndex(0);
  } else {
    SetItemIndex(found + 1 < list->Count() ? found + 1 : found);
  }
  VST()->viewport()->update();
}

}  // namespace halyard
