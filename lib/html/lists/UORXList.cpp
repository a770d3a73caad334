// The results navigator.
#include "html/lists/UORXList.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/lookups/SPRBase.h"
#include "html/HTMLExceptions.h"
#include "html/pages/UMIMSHTMLPage.h"
#include "html/pages/UORMHTMLPage.h"
#include "html/pages/UORXHTMLPage.h"
#include "html/pages/UREFHTMLPage.h"
#include "html/seams/MIMSRenderersIntf.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "logging/ebStatusManager.h"

namespace halyard {
namespace {

// Keeps an ordered list of named result stores, one of them current, and turns a result key into
// the HTML page that shows it. A key goes to GenerateHTMLPage, which looks in the page cache, then
// the page history, and only then has MakePage build a page from the current store. The folder
// name decides which view of a result is built. Events of the stores are wired to this list when a
// store is added or replaced, and are passed on to the list's own handlers. A folder must be made
// current before keys can be read, saved or shown as results.
constexpr const char* kORXListNotImplemented = "Not Implemented";
constexpr const char* kORXListUnknownKind = "Unknown display type";
constexpr const char* kORXListCDSSection = "CDS";

enum class TORXListView { Query, Reviewing, Parked, Chart, DecisionSupport, Editing, Admin };

// The comparison ignores case, so the upper-case names handed over by GenerateHTMLPage match the
// folder constants. A name matching none of the six gets the administrative view, as does the
// empty name used when no folder is current.
TORXListView ORXListViewOf(const std::string& folder) {
  if (SameText(folder, kFolderQueryResults)) return TORXListView::Query;
  if (SameText(folder, kFolderUnreviewed)) return TORXListView::Reviewing;
  if (SameText(folder, kFolderFurtherReview)) return TORXListView::Parked;
  if (SameText(folder, kFolderRequestedCharts)) return TORXListView::Chart;
  if (SameText(folder, kFolderDecisionSupport)) return TORXListView::DecisionSupport;
  if (SameText(folder, kFolderForEditing)) return TORXListView::Editing;
  return TORXListView::Admin;
}

// The result page of the view; null for the decision-support view, which shows none.
TRef<THTMLPage> ORXListResultPage(TORXListView view, const TRef<IDisplayData>& data,
                                  std::int32_t key) {
  switch (view) {
    case TORXListView::Query: return MakeRef<TQueryHTMLPage>(data, key);
    case TORXListView::Reviewing: return MakeRef<TReviewingHTMLPage>(data, key);
    case TORXListView::Parked: return MakeRef<TParkedHTMLPage>(data, key);
    case TORXListView::Chart: return MakeRef<TChartHTMLPage>(data, key);
    case TORXListView::Editing: return MakeRef<TEditingHTMLPage>(data, key);
    case TORXListView::Admin: return MakeRef<TAdminHTMLPage>(data, key);
    case TORXListView::DecisionSupport: break;
  }
  return nullptr;
}

// Whether the decision-support comments of a result are asked for in the view ("CDS").
bool ORXListWantsComments(TORXListView view) {
  // Only these two views ever ask for comments, each under its own setting; the storage is not
  // read for the others.
  if (view != TORXListView::Query && view != TORXListView::Reviewing) return false;
  const TRef<IebStorage> storage = Framework()->GlobalStorage();
  return storage->ReadBool(kORXListCDSSection,
                           view == TORXListView::Query ? "QUERY" : "UNREVIEWED", true);
}

}  // namespace

TORXList::TORXList() : FDispatcher(CreateMainThreadDispatcher()) {}

TORXList::~TORXList() = default;

// The handlers hold a plain pointer to this list, so a connected store may raise events only while
// the list exists. That includes a store handed back by SetItems, which keeps its handlers.
void TORXList::Connect(TORXManager& store) {
  store.OnNewResults = [this](TORXManager* sender) { DoNewResults(sender); };
  store.OnNeedResult = [this](TORXManager* sender, const TRef<IHL7EI>& identifier) {
    DoNeedsResult(sender, identifier);
  };
  store.OnResultReviewed = [this](TORXManager* sender, const TRef<IHL7EI>& ei, std::int32_t key) {
    DoResultsReviewed(sender, ei, key);
  };
}

// Takes ownership of the store and gives its index. The upper-case name is kept beside the
// original for look-ups and for tagging cached pages. Duplicate names are not refused; ORXByName
// then finds the earliest.
std::int32_t TORXList::Add(const std::string& folderName, std::unique_ptr<TORXManager> store) {
  HALYARD_ASSERT(store, "Assertion failure");
  Connect(*store);
  FFolders.push_back({folderName, UpperCase(folderName), std::move(store)});
  return Count() - 1;
}

void TORXList::Delete(std::int32_t index) {
  // Called only for its range check, which must come before the iterator arithmetic.
  GetItems(index);
  FFolders.erase(FFolders.begin() + index);
  // Keeps the same folder current after the later ones move down. With folder 2 current, deleting
  // 0 makes the index 1, deleting 3 leaves it at 2, and deleting 2 leaves no current folder (-1).
  if (FItemIndex == index) FItemIndex = -1;
  else if (FItemIndex > index) --FItemIndex;
}

TORXManager* TORXList::GetItems(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds");
  return FFolders[static_cast<std::size_t>(index)].Store.get();
}

// The folder keeps its name and position; ownership of the previous store passes to the caller.
std::unique_ptr<TORXManager> TORXList::SetItems(std::int32_t index,
                                                std::unique_ptr<TORXManager> store) {
  GetItems(index);
  HALYARD_ASSERT(store, "Assertion failure");
  Connect(*store);
  std::unique_ptr<TORXManager> old = std::move(FFolders[static_cast<std::size_t>(index)].Store);
  FFolders[static_cast<std::size_t>(index)].Store = std::move(store);
  return old;
}

std::string TORXList::GetFolderName(std::int32_t index) const {
  GetItems(index);
  return FFolders[static_cast<std::size_t>(index)].Name;
}

std::int32_t TORXList::Indexof(const TORXManager* store) const {
  for (std::int32_t index = 0; index < Count(); ++index)
    if (FFolders[static_cast<std::size_t>(index)].Store.get() == store) return index;
  return -1;
}

TORXManager* TORXList::ORXByName(const std::string& folderName) {
  const std::string wanted = UpperCase(folderName);
  for (const TFolder& folder : FFolders)
    if (folder.UpperName == wanted) return folder.Store.get();
  return nullptr;
}

// For folders that have to be present: a missing one is an assertion failure here, where ORXByName
// gives null.
TORXManager* TORXList::Named(const char* folderName) {
  TORXManager* store = ORXByName(folderName);
  HALYARD_ASSERT(store, "Assertion failure");
  return store;
}

TORXManager* TORXList::UnreviewedORX() { return Named(kFolderUnreviewed); }
TORXManager* TORXList::ParkedORX() { return Named(kFolderFurtherReview); }
TORXManager* TORXList::ChartORX() { return Named(kFolderRequestedCharts); }
TORXManager* TORXList::QueryORX() { return Named(kFolderQueryResults); }
TORXManager* TORXList::CreatedORX() { return Named(kFolderReportsCreated); }

void TORXList::SetCurrentFolder(const std::string& folderName) {
  const std::int32_t index = Indexof(ORXByName(folderName));
  // An unknown name gives a null store, which Indexof never finds because Add and SetItems insist
  // on a real one. Throwing here leaves the previous folder current.
  if (index < 0) throw EORXException("No folder named \"" + folderName + "\"");
  FItemIndex = index;
}

TORXManager* TORXList::CurrentORX() const {
  if (FItemIndex < 0 || FItemIndex >= Count()) return nullptr;
  return FFolders[static_cast<std::size_t>(FItemIndex)].Store.get();
}

std::int32_t TORXList::GetCurrentKey() const {
  TORXManager* store = CurrentORX();
  HALYARD_ASSERT(store, "Assertion failure");
  return store->StoredKey();
}

void TORXList::SetCurrentKey(std::int32_t key) {
  TORXManager* store = CurrentORX();
  HALYARD_ASSERT(store, "Assertion failure");
  store->SaveLocation(key);
}

void TORXList::SetPageHistorySize(std::int32_t value) {
  HALYARD_ASSERT(value >= 1, "Assertion failure");
  FPageHistory.SetMaximumPages(value);
}

// Searches the folders in list order and stops at the first whose store has the key. True means
// that a store has it; resultIndex can still be -1 when no line of the patient carries exactly
// this key. Without a match all three indexes are -1.
bool TORXList::FindLocationFromAKey(std::int32_t orxKey, std::int32_t& folderIndex,
                                    std::int32_t& patientIndex, std::int32_t& resultIndex) {
  folderIndex = patientIndex = resultIndex = -1;
  for (std::int32_t index = 0; index < Count(); ++index) {
    TORXManager* store = GetItems(index);
    if (!store->HaveKey(orxKey)) continue;
    folderIndex = index;
    // A store that doesn't use patients keeps its lines under patient index 0.
    patientIndex = store->GetRequiresPatients() ? store->FindPatientIndex(orxKey) : 0;
    const TResultLines lines = store->GetResults(patientIndex);
    for (std::size_t line = 0; line < lines.size(); ++line)
      if (lines[line].Key == orxKey) resultIndex = static_cast<std::int32_t>(line);
    return true;
  }
  return false;
}

// Sets the request only for a result whose comments are wanted; otherwise the caller's reference
// stays as it was. A key the current store lacks gives a plain message page instead of an
// exception.
TRef<IHTMLPage> TORXList::MakePage(std::int32_t key, const std::string& folder,
                                   TRef<IHL7Executer>& request) {
  TORXManager* store = CurrentORX();
  if (!store || !store->HaveKey(key))
    return MakeRef<TStaticHTMLPage>("<html><body>Requested ORX Key (" + std::to_string(key) +
                                    ") is not in ORXManager: " + folder + "! </body></html>");
  const TORXListView view = ORXListViewOf(folder);
  const TRef<IDisplayData> data = store->ORXfromKey(key);
  switch (data->DisplayType()) {
    case THL7DisplayType::dtORX: {
      TRef<THTMLPage> page = ORXListResultPage(view, data, key);
      if (page && ORXListWantsComments(view)) {
        const TRef<IHL7EI> id = page->GetID();
        // Comments are looked up by the result's identifier, so a result without one is skipped,
        // as are those of the My Health Record namespace.
        if (id && !id->GetEntityIdentifier().empty() && id->GetNameSpaceID() != kMHRNamespace) {
          TRef<TResultCommentRetrieve> comments = MakeRef<TResultCommentRetrieve>(id);
          comments->SetToken(kResultCommentToken);
          request = comments;
        }
      }
      return page;
    }
    case THL7DisplayType::dtORM: return MakeRef<TORMHTMLPage>(data, key);
    case THL7DisplayType::dtMIMS: {
      const TRef<IMimsDisplayData> drug = Supports<IMimsDisplayData>(store->ORXfromKey(key));
      if (!drug) return nullptr;
      TRef<TMIMSHTMLPage> page =
          MakeRef<TMIMSHTMLPage>(drug, MakeRef<TMedicationHTMLAdapterCorrish>());
      page->SetORXKey(key);
      return page;
    }
    case THL7DisplayType::dtREF: return MakeRef<TREFHTMLPage>(data, key);
    case THL7DisplayType::dtRDT:
    case THL7DisplayType::dtOther: throw EORXException(kORXListNotImplemented);
    default: throw EORXException(kORXListUnknownKind);
  }
}

// The returned request is empty unless this call built the page, so showing a cached or historical
// page does not ask for the comments again.
TRef<IHL7Executer> TORXList::GenerateHTMLPage(std::int32_t key, bool redraw) {
  TRef<IHL7Executer> request;
  // A redraw drops the cached pages of every folder, not just the page of this key.
  if (redraw) FPageCache.clear();
  const std::string folder =
      CurrentORX() ? FFolders[static_cast<std::size_t>(FItemIndex)].UpperName : std::string();
  const std::string keyText = std::to_string(key);
  TRef<IHTMLPage> page;
  for (const TCachedPage& cached : FPageCache)
    if (cached.Key == keyText) page = cached.Page;
  if (!page) {
    // The cache is searched by the signed key but the history by the absolute one: for -12 the
    // cache looks for "-12" and the history for 12.
    const std::int32_t inHistory = FPageHistory.IndexofPage(key < 0 ? -key : key);
    page = inHistory >= 0 ? FPageHistory.GetPage(inHistory) : MakePage(key, folder, request);
    HALYARD_ASSERT(page, "Assertion failure");
    FPageCache.push_back({keyText, folder, page});
  }
  const std::int32_t absolute = key < 0 ? -key : key;
  const TRef<IHTMLPage> current = FPageHistory.IsEmpty() ? nullptr : FPageHistory.CurrentPage();
  // Showing the current page again adds no second entry once the history can go back.
  if (!(FPageHistory.CanGoBack() && current && current->GetORXKey() == absolute))
    FPageHistory.AddPage(page);
  return request;
}

// The comparison is exact, so the name must already be in upper case, as the cached pages are
// tagged.
void TORXList::DropCachedPages(const std::string& upperFolder) {
  std::erase_if(FPageCache,
                [&upperFolder](const TCachedPage& cached) { return cached.Folder == upperFolder; });
}

// The further-review and requested-charts stores keep their results; ClearAll empties those too.
// Cached pages and history go for all folders in both.
void TORXList::Clear() {
  FPageCache.clear();
  FPageHistory.Clear();
  for (TFolder& folder : FFolders) {
    if (SameText(folder.Name, kFolderFurtherReview) ||
        SameText(folder.Name, kFolderRequestedCharts))
      continue;
    folder.Store->Clear();
  }
}

void TORXList::ClearAll() {
  FPageCache.clear();
  FPageHistory.Clear();
  for (TFolder& folder : FFolders) folder.Store->Clear();
}

void TORXList::ClearORX(std::int32_t index) {
  // GetItems throws for a bad index before anything is cleared or the folder is indexed below.
  GetItems(index)->Clear();
  DropCachedPages(FFolders[static_cast<std::size_t>(index)].UpperName);
}

void TORXList::ClearUnreviewedPageCache() { DropCachedPages(UpperCase(kFolderUnreviewed)); }

// Posted through the dispatcher rather than called directly, unlike the two events below. The
// store may have left the list by the time the call runs, so its pointer is first looked up,
// without being dereferenced, and the event is dropped if it isn't found.
void TORXList::DoNewResults(TORXManager* sender) {
  FDispatcher->Post([this, sender] {
    if (Indexof(sender) < 0) return;
    if (OnNewResults) OnNewResults(sender);
  });
}

void TORXList::DoNeedsResult(TORXManager* sender, const TRef<IHL7EI>& identifier) {
  // A store asking for a result cannot go on without a handler, so this throws, whereas unhandled
  // new-result and reviewed events are simply ignored.
  if (!OnNeedResult) throw EORXException(kNoMeansOfObtainingResult);
  OnNeedResult(sender, identifier);
}

void TORXList::DoResultsReviewed(TORXManager* sender, const TRef<IHL7EI>& identifier,
                                 std::int32_t key) {
  if (OnResultReviewed) OnResultReviewed(sender, identifier, key);
}

}  // namespace halyard
