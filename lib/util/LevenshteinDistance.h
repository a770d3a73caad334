// How far apart two short texts are (chiefly one-line addresses), and the grouping of a list of
// texts into sets of similar items by that score.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

// Texts are scored on their first kScoredTextLimit bytes and a matcher compares its first
// kMatchedItemLimit texts: the distance is quadratic, and a pasted document must not stall the
// editor that asks.
inline constexpr std::size_t kScoredTextLimit = 1000;
inline constexpr int kMatchedItemLimit = 500;
// Scores up to this value count as similar.
inline constexpr int kSimilarScoreLimit = 50;

enum class TMatchType { mtExact, mtSimilar, mtNone };

class ILevenshteinDistance : public virtual IInterface {
 public:
  virtual int LevenshteinDistance(std::string_view s1, std::string_view s2) = 0;
};

class IFuzzyWordMatch : public virtual ILevenshteinDistance {
 public:
  virtual int FuzzyScore(std::string_view s1, std::string_view s2) = 0;
  virtual TMatchType Evaluate(std::string_view s1, std::string_view s2) = 0;
};

// The character edit distance, counted in code points: a substitution costs 2 (a deletion and an
// insertion), letters compare ignoring ASCII case.
class TLevenshteinDistance : public TebInterfacedObject, public virtual ILevenshteinDistance {
 public:
  int LevenshteinDistance(std::string_view s1, std::string_view s2) override;
};

// The character distance combined with a word distance in which common words cancel and the
// Australian state, country and street abbreviations are written out: 0 the same text, small
// values similar texts, values over 50 different ones.
class TFuzzyWordMatch : public TLevenshteinDistance, public virtual IFuzzyWordMatch {
 public:
  int FuzzyScore(std::string_view s1, std::string_view s2) override;
  TMatchType Evaluate(std::string_view s1, std::string_view s2) override;

  // The abbreviations as name=value items (case-insensitive), made on first read.
  const TStringList& MapList();

  static int EvaluateScore(std::string_view string1, std::string_view string2);
  static TMatchType EvaluateAddress(std::string_view address1, std::string_view address2);

 private:
  int WordDistance(std::string_view s1, std::string_view s2);

  std::unique_ptr<TStringList> FMapList;
};

// ---------------------------------------------------------------------------------------------
// Similar-item grouping

class ISimilarGroup;
class IMatchList;

// Two positions of the matcher's list that scored as similar. The group is referred to without
// being kept alive; a group that goes away clears it.
class IMatchedPair : public virtual IInterface {
 public:
  virtual int GetIndex1() = 0;
  virtual int GetIndex2() = 0;
  virtual int GetScore() = 0;
  virtual ISimilarGroup* GetGroup() = 0;
  virtual void SetGroup(ISimilarGroup* value) = 0;
  virtual void SetIndex1(int value) = 0;
  virtual void SetIndex2(int value) = 0;
  virtual void SetScore(int value) = 0;
};

// The list operations the match and group lists share.
template <class I>
class IRefList : public virtual IInterface {
 public:
  virtual int Count() = 0;
  // Raises EListError for an index outside the list.
  virtual TRef<I> Items(int index) = 0;
  virtual int Add(const TRef<I>& item) = 0;
  virtual void Clear() = 0;
};

class IMatchList : public virtual IRefList<IMatchedPair> {
 public:
  // The first pair of the two indexes in either order; -1 when none.
  virtual int FindIndexOfPair(int indx1, int indx2) = 0;
  // A known pair keeps the lower score; a new one is appended. Its position.
  virtual int AddPair(int indx1, int indx2, int matchScore) = 0;
  virtual TRef<IMatchList> FindContainingPairs(int indx) = 0;
  virtual TRef<IMatchedPair> FindFirstUngrouped() = 0;
};

class ISimilarGroup : public virtual IRefList<IMatchedPair> {
 public:
  // Takes `pair` and, depth first, every ungrouped pair of `matchList` connected to it.
  virtual void AddConnectedPairs(const TRef<IMatchedPair>& pair,
                                 const TRef<IMatchList>& matchList) = 0;
  virtual TRef<IMatchList> FindMemberPairs(int indx) = 0;
};

class ISimilarGroupList : public virtual IRefList<ISimilarGroup> {
 public:
  virtual void BuildGroups(const TRef<IMatchList>& matchList) = 0;
};

class IListMatcher : public virtual IInterface {
 public:
  virtual TRef<ISimilarGroupList> GetGroupedList() = 0;
  virtual bool GetHasSimilarItems() = 0;
  virtual TRef<IMatchList> GetMatchList() = 0;
  virtual const TStringList& GetOriginalList() = 0;
  virtual void SetMatchList(const TRef<IMatchList>& value) = 0;
  virtual void Evaluate() = 0;
  // The texts of group `indx` in list order; empty past the last group.
  virtual std::unique_ptr<TStringList> GetSimilarList(int indx) = 0;
};

class TMatchedPair : public TebInterfacedObject, public virtual IMatchedPair {
 public:
  TMatchedPair(int index1, int index2, int score)
      : FIndex1(index1), FIndex2(index2), FScore(score) {}
  int GetIndex1() override { return FIndex1; }
  int GetIndex2() override { return FIndex2; }
  int GetScore() override { return FScore; }
  ISimilarGroup* GetGroup() override { return FGroup; }
  void SetGroup(ISimilarGroup* value) override { FGroup = value; }
  void SetIndex1(int value) override { FIndex1 = value; }
  void SetIndex2(int value) override { FIndex2 = value; }
  void SetScore(int value) override { FScore = value; }

 private:
  std::int32_t FIndex1 = 0;
  std::int32_t FIndex2 = 0;
  std::int32_t FScore = 0;
  ISimilarGroup* FGroup = nullptr;
};

// A reference-counted list of interfaces.
template <class I, class IList>
class TRefList : public TebInterfacedObject, public virtual IList {
 public:
  int Count() override { return static_cast<int>(FItems.size()); }
  TRef<I> Items(int index) override;
  int Add(const TRef<I>& item) override {
    FItems.push_back(item);
    return Count() - 1;
  }
  void Clear() override { FItems.clear(); }

 protected:
  std::vector<TRef<I>> FItems;
};

template <class I, class IList>
TRef<I> TRefList<I, IList>::Items(int index) {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

class TMatchList : public TRefList<IMatchedPair, IMatchList> {
 public:
  int Add(const TRef<IMatchedPair>& item) override;
  void Clear() override;
  int FindIndexOfPair(int indx1, int indx2) override;
  int AddPair(int indx1, int indx2, int matchScore) override;
  TRef<IMatchList> FindContainingPairs(int indx) override;
  TRef<IMatchedPair> FindFirstUngrouped() override;

 private:
  // The first position of each unordered pair of indexes, so that adding the pairs of a long
  // list stays linear; a pair is found by the indexes it had when it was added.
  std::map<std::pair<int, int>, int> FFirstPosition;
};

class TSimilarGroup : public TRefList<IMatchedPair, ISimilarGroup> {
 public:
  ~TSimilarGroup() override;
  void Clear() override;
  void AddConnectedPairs(const TRef<IMatchedPair>& pair,
                         const TRef<IMatchList>& matchList) override;
  TRef<IMatchList> FindMemberPairs(int indx) override;

 private:
  void ReleasePairs();
};

class TSimilarGroupList : public TRefList<ISimilarGroup, ISimilarGroupList> {
 public:
  void BuildGroups(const TRef<IMatchList>& matchList) override;
};

// Scores every ordered pair of a list of texts, keeps those scoring 50 or less and joins them
// into groups of connected items; evaluated once, by the constructor. Only the first
// `itemLimit` texts are compared (the others stay in OriginalList, in no pair), with a line in
// the framework log.
class TListMatcher : public TebInterfacedObject, public virtual IListMatcher {
 public:
  explicit TListMatcher(const TStringList& compareList, int itemLimit = kMatchedItemLimit);
  ~TListMatcher() override;

  TRef<ISimilarGroupList> GetGroupedList() override;
  bool GetHasSimilarItems() override;
  TRef<IMatchList> GetMatchList() override;
  const TStringList& GetOriginalList() override { return FOriginalList; }
  void SetMatchList(const TRef<IMatchList>& value) override { FMatchList = value; }
  void Evaluate() override;
  std::unique_ptr<TStringList> GetSimilarList(int indx) override;

 private:
  int FItemLimit;
  TRef<IMatchList> FMatchList;
  TStringList FOriginalList;
  TRef<ISimilarGroupList> FSimilarGroupList;
};

}  // namespace halyard
