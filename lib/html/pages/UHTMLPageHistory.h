// The back and forward list of the pages a viewer showed, oldest first, trimmed to a maximum.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IHTMLPage;

// Holds counted references to its pages. Going back or forward passes over pages that display
// no message (display kind dtOther) without counting them. Used on the user-interface thread.
class THTMLPageHistory {
 public:
  explicit THTMLPageHistory(std::int32_t initialSize);
  ~THTMLPageHistory();
  THTMLPageHistory(const THTMLPageHistory&) = delete;
  THTMLPageHistory& operator=(const THTMLPageHistory&) = delete;

  // Drops the pages after the current one, trims, then appends the page and makes it current.
  // The trim comes first, so the history holds up to MaximumPages + 1 pages.
  void AddPage(const TRef<IHTMLPage>& page);
  void Clear();
  // Removes every page after the current one, then the oldest while more than MaximumPages
  // remain; the last page becomes current (-1 when none is left).
  void DeletePagesAfterCurrentPage();
  // Steps towards the oldest (newest) page until that many pages of a display kind other than
  // dtOther have been passed, or the end is reached.
  void GoBack(std::int32_t numberOfPages);
  void GoForward(std::int32_t numberOfPages);
  bool CanGoBack() const;
  bool CanGoForward() const;
  bool IsEmpty() const { return FPageList.empty(); }
  // The newest page whose ORXKey is the absolute value of the key; -1 when none.
  std::int32_t IndexofPage(std::int32_t orxKey) const;
  // An index outside the list raises EListError.
  TRef<IHTMLPage> GetPage(std::int32_t index) const;
  // Brings the current index into the list first; an empty history raises EListError.
  TRef<IHTMLPage> CurrentPage();
  std::int32_t PageCount() const { return static_cast<std::int32_t>(FPageList.size()); }
  std::int32_t CurrentPageIndex() const { return FCurrentPageIndex; }
  std::int32_t MaximumPages() const { return FMaximumPages; }
  void SetMaximumPages(std::int32_t value) { FMaximumPages = value; }

 private:
  bool CountsAsStep(std::int32_t index) const;
  void BringIndexIntoRange();

  std::int32_t FMaximumPages;
  std::vector<TRef<IHTMLPage>> FPageList;
  std::int32_t FCurrentPageIndex = -1;
};

}  // namespace halyard
