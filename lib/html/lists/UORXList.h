// The results navigator: the folders of a results inbox, each a results store, the current
// folder, and the pages of its result keys with a page cache and a back/forward history. It
// makes the page that suits the folder and the message, and passes the stores' events on to its
// host; the new-results event is posted to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/lists/UORXManager.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/pages/UHTMLPageHistory.h"

namespace halyard {

class IHL7Executer;
class IHTMLPage;
class IMainThreadDispatcher;

// The folders the navigator knows by name.
inline constexpr const char* kFolderUnreviewed = "Unreviewed";
inline constexpr const char* kFolderFurtherReview = "Further Review";
inline constexpr const char* kFolderRequestedCharts = "Requested Charts";
inline constexpr const char* kFolderQueryResults = "Query Results";
inline constexpr const char* kFolderDecisionSupport = "Decision Support";
inline constexpr const char* kFolderForEditing = "For Editing";
inline constexpr const char* kFolderReportsCreated = "Reports created";

// The request token of a result's comments.
inline constexpr std::int32_t kResultCommentToken = 26;

// Counted: hosts hand it to page events as the pages' way to the folders (IORXList).
class TORXList : public TebInterfacedObject, public virtual IORXList {
 public:
  using TNotifyEvent = TORXManager::TNotifyEvent;
  using TORXNeedsResultEvent = TORXManager::TORXNeedsResultEvent;
  using TORXResultReviewedEvent = TORXManager::TORXResultReviewedEvent;

  // An empty navigator with a history of 10 pages and no current folder; the new-results event
  // goes through a dispatcher of CreateMainThreadDispatcher() (raises without one installed).
  TORXList();
  ~TORXList() override;
  TORXList(const TORXList&) = delete;
  TORXList& operator=(const TORXList&) = delete;

  // Appends a folder with its store, which the navigator owns and whose events it passes on;
  // the folder's position.
  std::int32_t Add(const std::string& folderName, std::unique_ptr<TORXManager> store);
  // Frees the folder's store and removes the folder.
  void Delete(std::int32_t index);
  std::int32_t Count() const { return static_cast<std::int32_t>(FFolders.size()); }
  TORXManager* GetItems(std::int32_t index) const;
  // Puts `store` in the folder's place and hands the old store back.
  std::unique_ptr<TORXManager> SetItems(std::int32_t index, std::unique_ptr<TORXManager> store);
  std::int32_t GetKey(std::int32_t index) const { return GetItems(index)->StoredKey(); }
  void SetKey(std::int32_t index, std::int32_t key) { GetItems(index)->SaveLocation(key); }
  // The name as given.
  std::string GetFolderName(std::int32_t index) const;
  // The folder holding the store; -1 for none.
  std::int32_t Indexof(const TORXManager* store) const;
  // The folder of that name in any letter case; null for none.
  TORXManager* ORXByName(const std::string& folderName) override;
  // The folders known by name; a missing one is an assertion failure.
  TORXManager* UnreviewedORX();
  TORXManager* ParkedORX();
  TORXManager* ChartORX();
  TORXManager* QueryORX();
  TORXManager* CreatedORX();

  // The current folder by name (any letter case); EORXException for a name no folder has.
  void SetCurrentFolder(const std::string& folderName);
  // The current folder's position; -1 for none.
  std::int32_t ItemIndex() const { return FItemIndex; }
  // The current folder's store; null before one is chosen.
  TORXManager* CurrentORX() const;
  // The current folder's saved key.
  std::int32_t GetCurrentKey() const;
  void SetCurrentKey(std::int32_t key);

  // The first folder whose store has the key, the patient's position in it and the result's
  // position among the patient's results (the line carrying exactly `orxKey`); false, with all
  // three -1, when no folder has it.
  bool FindLocationFromAKey(std::int32_t orxKey, std::int32_t& folderIndex,
                            std::int32_t& patientIndex, std::int32_t& resultIndex);
  // Makes the history's current page show `key` in the current folder (from the page cache,
  // the history, or a new page; `redraw` empties the cache first). A request for the result's
  // comments comes back for the host to run, or null.
  TRef<IHL7Executer> GenerateHTMLPage(std::int32_t key, bool redraw);

  // Empty the page cache and the history; Clear keeps the stores of "Further Review" and
  // "Requested Charts", ClearAll clears every store.
  void Clear();
  void ClearAll();
  // Clears the folder's store and drops its pages from the cache.
  void ClearORX(std::int32_t index);
  void ClearUnreviewedPageCache();

  THTMLPageHistory& PageHistory() { return FPageHistory; }
  std::int32_t GetPageHistorySize() const { return FPageHistory.MaximumPages(); }
  // Below 1 is an assertion failure.
  void SetPageHistorySize(std::int32_t value);
  // The number of cached pages.
  std::int32_t PageCacheCount() const { return static_cast<std::int32_t>(FPageCache.size()); }

  TORXNeedsResultEvent OnNeedResult;
  // Called on the main thread.
  TNotifyEvent OnNewResults;
  TORXResultReviewedEvent OnResultReviewed;

  // Posts OnNewResults for `sender` to the main thread; a store removed meanwhile is not
  // reported.
  virtual void DoNewResults(TORXManager* sender);
  // OnNeedResult; EORXException "No means of Obtaining Result" without one.
  void DoNeedsResult(TORXManager* sender, const TRef<IHL7EI>& identifier);
  void DoResultsReviewed(TORXManager* sender, const TRef<IHL7EI>& identifier, std::int32_t key);

 private:
  struct TFolder {
    std::string Name;       // as given
    std::string UpperName;  // the key the navigator compares
    std::unique_ptr<TORXManager> Store;
  };
  struct TCachedPage {
    std::string Key;     // the result key as signed decimal text
    std::string Folder;  // the upper-cased folder the page was made in
    TRef<IHTMLPage> Page;
  };
  TORXManager* Named(const char* folderName);
  void Connect(TORXManager& store);
  void DropCachedPages(const std::string& upperFolder);
  TRef<IHTMLPage> MakePage(std::int32_t key, const std::string& folder,
                           TRef<IHL7Executer>& request);

  std::vector<TFolder> FFolders;
  std::int32_t FItemIndex = -1;
  // Declared after the stores, so that the pages showing their results are freed first.
  std::vector<TCachedPage> FPageCache;
  THTMLPageHistory FPageHistory{10};
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
};

}  // namespace halyard
