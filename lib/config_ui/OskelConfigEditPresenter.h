// What the main configuration editor decides without its widgets: the pages the user may see in
// caption order, which of them a search text lists, the search box's frame and prompt, and the
// hidden words of a double click.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ebCommon.h"

namespace halyard {

class TConfigItem;
class TConfigItemList;

inline constexpr const char* kSearchPrompt = "Enter search text...";
inline constexpr const char* kIndexDumpWord = "pivotlistwalkerhelm";
inline constexpr const char* kHiddenModeWord = "quokka";
inline constexpr const char* kIndexCopied = "Configuration search index copied to clipboard.";
inline constexpr const char* kModeActivated = " mode activated.";
inline constexpr int kMinSearchLength = 3;

// The search box's frame: standard, a search too short (orange), a search that found nothing
// (light red).
enum class TConfigSearchFrame { sfStandard, sfShort, sfNoMatch };

enum class TConfigHiddenWord { hwNone, hwIndexDump, hwMode };

class TOskelConfigEditPresenter {
 public:
  struct TEntry {
    std::string TabName;
    TConfigItem* Item = nullptr;
  };

  // The pages of `list` the framework's user may see, sorted by caption without regard to case;
  // a page whose caption is listed already is left out.
  void Fill(TConfigItemList* list, const TRef<IFramework>& framework);
  const std::vector<TEntry>& Entries() const { return FEntries; }

  // The entries to list for `searchText` (lower-cased and trimmed; empty matches nothing): those
  // whose pages the search finds, or every entry when none is found. The number found.
  int Filter(const std::string& searchText, std::vector<int>& rows);
  // Every entry is listed (no search in effect).
  bool AddedAll() const { return FAddedAll; }

  // The box's text changed: true when the list is to be filled again with `rows`. Frame() tells
  // the frame afterwards.
  bool SearchChanged(const std::string& boxText, std::vector<int>& rows);
  TConfigSearchFrame Frame() const { return FFrame; }

  // The box's text when it gets or loses the focus, when that changes it.
  static std::optional<std::string> TextOnEnter(const std::string& boxText);
  static std::optional<std::string> TextOnExit(const std::string& boxText);
  // The words a double click in the box answers (compared exactly).
  static TConfigHiddenWord HiddenWord(const std::string& boxText);

  // The entry whose page is shown; -1 for none.
  int LastIndex() const { return FLastIndex; }
  TConfigItem* LastItem() const;
  void SetLastIndex(int index) { FLastIndex = index; }

 private:
  TConfigItemList* FList = nullptr;
  std::vector<TEntry> FEntries;
  bool FAddedAll = false;
  TConfigSearchFrame FFrame = TConfigSearchFrame::sfStandard;
  int FLastIndex = -1;
};

}  // namespace halyard
