/*
 * Builds an in-memory index of archetype summaries from an XML document, searches it, and keeps a
 * separate sortable list of summaries with display titles. Loading appends each summary to a
 * master list and files its keywords under upper-case keys. A keyword entry holds the summary's
 * position in that list, so the positions Search returns are meant for GetArchetypeInfo and the
 * list must not be reordered. The report list holds its own references and does not depend on the
 * index.
 */
#include "archetype/ArchetypeIndex.h"

#include <algorithm>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseIndexListError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// An item without a service ID yields empty text, which sorts before all other texts.
std::string ServiceIDText(IQDArchetypeInfo& item) {
  const TRef<IHL7CE> ce = item.UniversalServiceID();
  return ce ? ce->GetText() : std::string();
}

bool StartsWithText(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQDKeywordEntries

void TQDKeywordEntries::Add(const std::string& filename, int infoIndex) {
  // Entries are held by pointer, so a reference from GetItem survives later additions.
  FItems.push_back(std::make_unique<TQDKeywordEntry>(filename, infoIndex));
}

const TQDKeywordEntry& TQDKeywordEntries::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexListError(index);
  return *FItems[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// TQDIndexList

TQDIndexList::TQDIndexList() {
  // AddKeyword and Search fold text to upper case themselves, so the list can compare exactly.
  // Sorting serves Find and keeps keys with a common prefix adjacent, which Search relies on.
  FIndex.SetCaseSensitive(true);
  FIndex.SetSorted(true);
  FIndex.SetDuplicates(dupError);
}

TQDIndexList::~TQDIndexList() {
  // The string list holds the entry lists as plain object pointers, so they are deleted here.
  for (int i = 0; i < FIndex.Count(); ++i) delete static_cast<TQDKeywordEntries*>(FIndex.Objects(i));
}

TRef<IQDArchetypeInfo> TQDIndexList::GetArchetypeInfo(int index) {
  if (index < 0 || index >= Count()) RaiseIndexListError(index);
  return FMasterList[static_cast<std::size_t>(index)];
}

void TQDIndexList::AllArchetypes(TStringList& list) {
  for (const auto& info : FMasterList) list.Add(info->ArchetypeID());
}

void TQDIndexList::FilesForArchetypeIDs(const TStringList& archetypeIDs, TStringList& files) {
  for (const auto& info : FMasterList) {
    if (archetypeIDs.IndexOf(info->ArchetypeID()) < 0) continue;
    const std::string file = info->ContainingFile();
    if (files.IndexOf(file) < 0) files.Add(file);
  }
}

const TQDKeywordEntries& TQDIndexList::GetMatchingEntriesAtIndex(int index) {
  if (index < 0 || index >= FIndex.Count()) RaiseIndexListError(index);
  return *static_cast<TQDKeywordEntries*>(FIndex.Objects(index));
}

// A keyword repeated within one archetype adds a second entry with the same position; Search
// filters such repeats out.
void TQDIndexList::AddKeyword(const std::string& keyword, const std::string& filename,
                              int infoIndex) {
  const std::string key = UpperCase(keyword);
  int at = 0;
  if (FIndex.Find(key, at)) {
    static_cast<TQDKeywordEntries*>(FIndex.Objects(at))->Add(filename, infoIndex);
    return;
  }
  auto list = std::make_unique<TQDKeywordEntries>();
  list->Add(filename, infoIndex);
  FIndex.AddObject(key, list.get());
  // Ownership is given up only after AddObject has succeeded; if it throws, the new list is still
  // freed.
  list.release();
}

void TQDIndexList::LoadFromXML(TXMLDoc& doc) {
  const TXMLNodeList* files = doc.Root()->Nodes();
  for (int f = 0; files && f < files->ElementCount(); ++f) {
    const TXMLNode* fileItem = files->GetElement(f);
    if (fileItem->Name() != kIndexFileItemElement) continue;
    const std::string filename = fileItem->GetAttributeByName("filename");
    const TXMLNodeList* archetypes = fileItem->Nodes();
    for (int a = 0; archetypes && a < archetypes->ElementCount(); ++a) {
      const TXMLNode* archetype = archetypes->GetElement(a);
      if (archetype->Name() != kIndexArchetypeElement) continue;
      // Taken before the append, so it is the new summary's position: with three summaries loaded,
      // the next gets 3. A second load continues the numbering.
      const int infoIndex = static_cast<int>(FMasterList.size());
      FMasterList.push_back(TQDArchetypeInfo::CreateFromIndexNode(archetype, filename));
      const TXMLNodeList* keywords = archetype->Nodes();
      for (int k = 0; keywords && k < keywords->ElementCount(); ++k) {
        const TXMLNode* keyword = keywords->GetElement(k);
        if (keyword->Name() != kIndexKeywordElement) continue;
        AddKeyword(Trim(keyword->ValueAsString()), filename, infoIndex);
      }
    }
  }
}

// Results are added to what the caller passes in, and the returned count includes earlier contents
// of matches. Keyword hits come first, in key order, then identifier hits. Empty text appends
// every position without a duplicate check and leaves terms alone.
int TQDIndexList::Search(const std::string& text, std::vector<int>& matches, TStringList& terms) {
  const auto addMatch = [&matches](int infoIndex) {
    if (std::find(matches.begin(), matches.end(), infoIndex) == matches.end())
      matches.push_back(infoIndex);
  };
  if (text.empty()) {
    for (int i = 0; i < Count(); ++i) matches.push_back(i);
    return static_cast<int>(matches.size());
  }
  const std::string search = UpperCase(text);
  int at = 0;
  while (at < FIndex.Count() && !StartsWithText(FIndex[at], search)) ++at;
  // Keywords match by prefix: "blo" becomes "BLO" and finds "BLOOD" but not "LOW BLOOD". The first
  // key that does not match ends the run.
  for (; at < FIndex.Count() && StartsWithText(FIndex[at], search); ++at) {
    terms.Add(FIndex[at]);
    const TQDKeywordEntries& occurrences = *static_cast<TQDKeywordEntries*>(FIndex.Objects(at));
    for (int i = 0; i < occurrences.Count(); ++i) addMatch(occurrences.GetItem(i).InfoIndex());
  }
  // Identifiers match anywhere in their text, unlike keywords.
  for (int i = 0; i < Count(); ++i)
    if (UpperCase(FMasterList[static_cast<std::size_t>(i)]->ArchetypeID()).find(search) !=
        std::string::npos)
      addMatch(i);
  return static_cast<int>(matches.size());
}

// ---------------------------------------------------------------------------------------------
// TReportArchetypes

TReportArchetypes::TReportArchetypes() = default;
TReportArchetypes::~TReportArchetypes() = default;

TRef<IQDArchetypeInfo> TReportArchetypes::GetItem(int index) {
  if (index < 0 || index >= Count()) RaiseIndexListError(index);
  return FList[static_cast<std::size_t>(index)];
}

std::string TReportArchetypes::TitleOf(IQDArchetypeInfo& item) {
  if (std::string purpose = item.Purpose(); !purpose.empty()) return purpose;
  if (std::string text = ServiceIDText(item); !text.empty()) return text;
  return item.ArchetypeID();
}

int TReportArchetypes::AddItem(const TRef<IQDArchetypeInfo>& item) {
  // Refusing null here lets Sort and Compare dereference items unchecked.
  if (!item) throw Exception("No archetype summary to add");
  FList.push_back(item);
  FTitles.Add(TitleOf(*item));
  return Count() - 1;
}

int TReportArchetypes::Compare(int index1, int index2) {
  return ServiceIDText(*GetItem(index1)).compare(ServiceIDText(*GetItem(index2)));
}

// Titles are rebuilt from scratch, so repeated sorting does not pile up version suffixes. Items
// with equal service texts keep their relative order.
void TReportArchetypes::Sort() {
  FTitles.Clear();
  if (FList.empty()) return;
  std::vector<std::pair<std::string, TRef<IQDArchetypeInfo>>> keyed;
  keyed.reserve(FList.size());
  for (const auto& item : FList) keyed.emplace_back(ServiceIDText(*item), item);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  bool duplicate = false;
  // After sorting, equal keys are neighbours, so comparing adjacent pairs is enough. One equal
  // pair marks the whole list: keys "A", "B", "B" give all three titles a suffix such as "
  // (v1.2)". Two empty keys count as equal too.
  for (std::size_t i = 1; i < keyed.size(); ++i)
    if (keyed[i].first == keyed[i - 1].first) duplicate = true;
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    FList[i] = keyed[i].second;
    std::string title = TitleOf(*FList[i]);
    if (duplicate)
      title += " (v" + std::to_string(FList[i]->Version()) + "." +
               std::to_string(FList[i]->Revision()) + ")";
    FTitles.Add(title);
  }
}

}  // namespace halyard
