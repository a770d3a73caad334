// Two read-only views over archetype summaries: the archetype search index (upper-case keywords
// found by prefix, identifiers by substring) read from the archetype search index XML, and the
// list of archetypes offered as report types with a title each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archetype/QDArchetypeInfo.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class TXMLDoc;

// Element and attribute names of the archetype search index XML.
inline constexpr const char* kArchetypeSearchListElement = "ArchetypeSearchList";
inline constexpr const char* kIndexFileItemElement = "fileItem";
inline constexpr const char* kIndexArchetypeElement = "archetype";
inline constexpr const char* kIndexKeywordElement = "keyword";

// One occurrence of a keyword: the file that holds the archetype and its position in the index.
class TQDKeywordEntry {
 public:
  TQDKeywordEntry(std::string filename, int infoIndex)
      : FFilename(std::move(filename)), FInfoIndex(infoIndex) {}
  const std::string& Filename() const { return FFilename; }
  int InfoIndex() const { return FInfoIndex; }

 private:
  std::string FFilename;
  int FInfoIndex;
};

// The occurrences of one keyword, in the order they were read.
class TQDKeywordEntries {
 public:
  void Add(const std::string& filename, int infoIndex);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises the list's index error outside 0..Count-1.
  const TQDKeywordEntry& GetItem(int index) const;

 private:
  std::vector<std::unique_ptr<TQDKeywordEntry>> FItems;
};

class IQDIndexList : public virtual IInterface {
 public:
  virtual TRef<IQDArchetypeInfo> GetArchetypeInfo(int index) = 0;
  // Appends every identifier in index order.
  virtual void AllArchetypes(TStringList& list) = 0;
  virtual int Count() = 0;
  // Appends, once each, the files of the archetypes whose identifier `archetypeIDs` holds (by
  // that list's own look-up).
  virtual void FilesForArchetypeIDs(const TStringList& archetypeIDs, TStringList& files) = 0;
  // The occurrences of the keyword at that position of the sorted keyword index.
  virtual const TQDKeywordEntries& GetMatchingEntriesAtIndex(int index) = 0;
  // Appends what the document holds; nothing is cleared.
  virtual void LoadFromXML(TXMLDoc& doc) = 0;
  // Appends matching positions (keywords by prefix, then identifiers by substring, each once)
  // to `matches` and the matched keywords to `terms`; answers the size of `matches`. An empty
  // text matches everything.
  virtual int Search(const std::string& text, std::vector<int>& matches, TStringList& terms) = 0;
};

class TQDIndexList : public TebInterfacedObject, public virtual IQDIndexList {
 public:
  TQDIndexList();
  ~TQDIndexList() override;

  TRef<IQDArchetypeInfo> GetArchetypeInfo(int index) override;
  void AllArchetypes(TStringList& list) override;
  int Count() override { return static_cast<int>(FMasterList.size()); }
  void FilesForArchetypeIDs(const TStringList& archetypeIDs, TStringList& files) override;
  const TQDKeywordEntries& GetMatchingEntriesAtIndex(int index) override;
  void LoadFromXML(TXMLDoc& doc) override;
  int Search(const std::string& text, std::vector<int>& matches, TStringList& terms) override;

  // Number of distinct keywords.
  int KeywordCount() const { return FIndex.Count(); }

 private:
  void AddKeyword(const std::string& keyword, const std::string& filename, int infoIndex);

  // Upper-case keyword -> owned TQDKeywordEntries; sorted, no duplicates.
  TStringList FIndex;
  std::vector<TRef<IQDArchetypeInfo>> FMasterList;
};

class IReportArchetypes : public virtual IInterface {
 public:
  virtual TRef<IQDArchetypeInfo> GetItem(int index) = 0;
  // Appends the item and its title; answers its position.
  virtual int AddItem(const TRef<IQDArchetypeInfo>& item) = 0;
  virtual int Count() = 0;
  virtual const TStringList& GetTitles() = 0;
  // By universal service identifier text; every title gets " (vN.M)" when two of those texts
  // are equal.
  virtual void Sort() = 0;
};

class TReportArchetypes : public TebInterfacedObject, public virtual IReportArchetypes {
 public:
  TReportArchetypes();
  ~TReportArchetypes() override;

  TRef<IQDArchetypeInfo> GetItem(int index) override;
  int AddItem(const TRef<IQDArchetypeInfo>& item) override;
  int Count() override { return static_cast<int>(FList.size()); }
  const TStringList& GetTitles() override { return FTitles; }
  void Sort() override;

  // The purpose, else the universal service identifier's text, else the identifier.
  static std::string TitleOf(IQDArchetypeInfo& item);
  // By the universal service identifier texts of items `index1` and `index2`, by character code.
  int Compare(int index1, int index2);

 private:
  std::vector<TRef<IQDArchetypeInfo>> FList;
  TStringList FTitles;
};

}  // namespace halyard
