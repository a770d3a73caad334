/*
 * Keeps a sorted list of the pages a user may see, each caption once, and turns the search box's
 * text into row numbers of that list. Fill has to run first, because the rows and the last index
 * are positions in its entries. SearchChanged works through Filter and leaves the frame's state
 * for the caller to read.
 */
#include "config_ui/OskelConfigEditPresenter.h"

#include <algorithm>

#include "config_ui/ebconf.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

void TOskelConfigEditPresenter::Fill(TConfigItemList* list, const TRef<IFramework>& framework) {
  FList = list;
  FEntries.clear();
  FLastIndex = -1;
  if (!list) return;
  for (int index = 0; index < list->Count(); ++index) {
    TConfigItem& item = list->GetItems(index);
    // Visibility is tested before the duplicate check, so a page the user may not see does not
    // keep out a visible one with the same caption.
    if (!UserMaySeeConfigItem(item, framework)) continue;
    const bool present = std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& entry) {
      return CompareText(entry.TabName, item.TabName()) == 0;
    });
    if (present) continue;
    // The captions Orders, billing and ORDERS end up as billing, Orders: the first of equal
    // captions stays.
    auto place = std::upper_bound(FEntries.begin(), FEntries.end(), item.TabName(),
                                  [](const std::string& caption, const TEntry& entry) {
                                    return CompareText(caption, entry.TabName) < 0;
                                  });
    FEntries.insert(place, {item.TabName(), &item});
  }
}

int TOskelConfigEditPresenter::Filter(const std::string& searchText, std::vector<int>& rows) {
  rows.clear();
  const std::string text = Trim(LowerCase(searchText));
  if (!text.empty() && FList) {
    TRef<IConfigurationSearch> search = FList->ConfigurationSearch();
    for (int index = 0; index < static_cast<int>(FEntries.size()); ++index)
      if (search->Search(FEntries[static_cast<std::size_t>(index)].Item->FrameClassName(), text))
        rows.push_back(index);
  }
  // Counted before the fallback fills the rows, so 0 together with a full list tells SearchChanged
  // that nothing matched.
  const int found = static_cast<int>(rows.size());
  FAddedAll = rows.empty();
  if (FAddedAll)
    for (int index = 0; index < static_cast<int>(FEntries.size()); ++index) rows.push_back(index);
  return found;
}

bool TOskelConfigEditPresenter::SearchChanged(const std::string& boxText,
                                              std::vector<int>& rows) {
  const std::string text = Trim(boxText);
  // The prompt typed back is no search text.
  if (static_cast<int>(text.size()) < kMinSearchLength || text == kSearchPrompt) {
    // After a search without a match the full list is showing already, so false is returned and
    // the rows stay untouched, yet the frame may still change.
    const bool refill = !FAddedAll;
    if (refill) Filter("", rows);
    FFrame = !text.empty() && text != kSearchPrompt ? TConfigSearchFrame::sfShort
                                                     : TConfigSearchFrame::sfStandard;
    return refill;
  }
  if (Filter(text, rows) > 0) {
    FFrame = TConfigSearchFrame::sfStandard;
  } else {
    FFrame = TConfigSearchFrame::sfNoMatch;
  }
  return true;
}

std::optional<std::string> TOskelConfigEditPresenter::TextOnEnter(const std::string& boxText) {
  if (Trim(boxText) == kSearchPrompt) return std::string();
  return std::nullopt;
}

std::optional<std::string> TOskelConfigEditPresenter::TextOnExit(const std::string& boxText) {
  if (Trim(boxText).empty()) return std::string(kSearchPrompt);
  return std::nullopt;
}

TConfigHiddenWord TOskelConfigEditPresenter::HiddenWord(const std::string& boxText) {
  if (boxText == kIndexDumpWord) return TConfigHiddenWord::hwIndexDump;
  if (boxText == kHiddenModeWord) return TConfigHiddenWord::hwMode;
  return TConfigHiddenWord::hwNone;
}

TConfigItem* TOskelConfigEditPresenter::LastItem() const {
  // SetLastIndex takes any number, so the range is checked here.
  if (FLastIndex < 0 || FLastIndex >= static_cast<int>(FEntries.size())) return nullptr;
  return FEntries[static_cast<std::size_t>(FLastIndex)].Item;
}

}  // namespace halyard
