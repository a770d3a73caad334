// The page history of a viewer.
#include "html/pages/UHTMLPageHistory.h"

#include <algorithm>
#include <string>

#include "core/Exception.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/pages/UHTMLPageIntf.h"

namespace halyard {

// Keeps the shown pages in one vector with an index marking the current page, which is -1 while
// the list is empty. Adding a page cuts off the forward part first, while going back or forward
// only moves the index. Moves finish by clamping the index, so CurrentPage can fail only on an
// empty history.
THTMLPageHistory::THTMLPageHistory(std::int32_t initialSize) : FMaximumPages(initialSize) {}

THTMLPageHistory::~THTMLPageHistory() = default;

void THTMLPageHistory::AddPage(const TRef<IHTMLPage>& page) {
  DeletePagesAfterCurrentPage();
  FPageList.push_back(page);
  FCurrentPageIndex = PageCount() - 1;
}

void THTMLPageHistory::Clear() {
  FPageList.clear();
  FCurrentPageIndex = -1;
}

void THTMLPageHistory::DeletePagesAfterCurrentPage() {
  if (FCurrentPageIndex >= 0 && FCurrentPageIndex < PageCount())
    FPageList.resize(static_cast<std::size_t>(FCurrentPageIndex) + 1);
  // A negative maximum counts as 0. With a maximum of 3 and five pages left, the two oldest go;
  // AddPage then appends a fourth.
  const std::int32_t kept = std::max(FMaximumPages, 0);
  if (PageCount() > kept) FPageList.erase(FPageList.begin(), FPageList.end() - kept);
  FCurrentPageIndex = PageCount() - 1;
}

// A page without display data counts as a step.
bool THTMLPageHistory::CountsAsStep(std::int32_t index) const {
  const TRef<IDisplayData> data = FPageList[static_cast<std::size_t>(index)]->GetDisplayData();
  return !data || data->DisplayType() != THL7DisplayType::dtOther;
}

// With pages 0 (a message), 1 (dtOther) and 2 (current), GoBack(1) passes 1 uncounted and stops at
// 0. Page 0 ends the walk even when it is dtOther.
void THTMLPageHistory::GoBack(std::int32_t numberOfPages) {
  std::int32_t counted = 0;
  while (counted < numberOfPages && FCurrentPageIndex >= 1 && FCurrentPageIndex < PageCount()) {
    --FCurrentPageIndex;
    if (CountsAsStep(FCurrentPageIndex)) ++counted;
  }
  BringIndexIntoRange();
}

void THTMLPageHistory::GoForward(std::int32_t numberOfPages) {
  std::int32_t counted = 0;
  while (counted < numberOfPages && FCurrentPageIndex >= 0 &&
         FCurrentPageIndex < PageCount() - 1) {
    ++FCurrentPageIndex;
    if (CountsAsStep(FCurrentPageIndex)) ++counted;
  }
  BringIndexIntoRange();
}

bool THTMLPageHistory::CanGoBack() const { return PageCount() >= 2 && FCurrentPageIndex >= 1; }

bool THTMLPageHistory::CanGoForward() const {
  return PageCount() >= 1 && FCurrentPageIndex < PageCount() - 1;
}

std::int32_t THTMLPageHistory::IndexofPage(std::int32_t orxKey) const {
  // Widened before negating, since the lowest 32-bit value has no positive counterpart.
  const std::int64_t wanted = orxKey < 0 ? -static_cast<std::int64_t>(orxKey) : orxKey;
  for (std::int32_t index = PageCount() - 1; index >= 0; --index) {
    if (FPageList[static_cast<std::size_t>(index)]->GetORXKey() == wanted) return index;
  }
  return -1;
}

TRef<IHTMLPage> THTMLPageHistory::GetPage(std::int32_t index) const {
  if (index < 0 || index >= PageCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FPageList[static_cast<std::size_t>(index)];
}

void THTMLPageHistory::BringIndexIntoRange() {
  // On an empty list the index becomes 0 here and -1 again on the next line.
  if (FCurrentPageIndex < 0) FCurrentPageIndex = 0;
  if (FCurrentPageIndex >= PageCount()) FCurrentPageIndex = PageCount() - 1;
}

TRef<IHTMLPage> THTMLPageHistory::CurrentPage() {
  BringIndexIntoRange();
  return GetPage(FCurrentPageIndex);
}

}  // namespace halyard
