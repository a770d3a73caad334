// The character and word distances, the combined score and the grouping of similar items.
#include "util/LevenshteinDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/CharClass.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

// Written out before the word distance, in this order: the first word equal to a name (ignoring
// case) is replaced by the words of its value at the end of the list.
constexpr std::pair<std::string_view, std::string_view> kFuzzyAbbreviations[] = {
    {"Q", "QUEENSLAND"},        {"QLD", "QUEENSLAND"},     {"NSW", "NEW SOUTH WALES"},
    {"SA", "SOUTH AUSTRALIA"},  {"VIC", "VICTORIA"},       {"NT", "NORTHERN TERRITORY"},
    {"TAS", "TASMANIA"},        {"WA", "WESTERN AUSTRALIA"}, {"AU", "AUSTRALIA"},
    {"AUS", "AUSTRALIA"},       {"NZ", "NEW ZEALAND"},     {"P.O.", "PO"},
    {"ST", "STREET"},           {"ST.", "STREET"},         {"AVE", "AVENUE"},
    {"PRD", "PARADE"},          {"PDE", "PARADE"},         {"ESP", "ESPLANADE"},
    {"RD.", "ROAD"},            {"RD", "ROAD"},
};

// The same as one removal plus one insertion, so replacing a character is never cheaper than those
// two steps. FuzzyScore halves the distance, which brings a replaced character back to 1.
constexpr int kFuzzySubstitutionCost = 2;
constexpr double kFuzzyLengthWeight = 0.3;
constexpr double kFuzzySmallerWeight = 5.0;

constexpr const char* kMatcherItemsCut =
    "TListMatcher.Evaluate: list of %d items, only the first %d compared";

// The first kScoredTextLimit bytes, not ending inside a UTF-8 sequence.
std::string_view ScoredPart(std::string_view text) {
  if (text.size() <= kScoredTextLimit) return text;
  // text[end] is the first byte left out. While it is a continuation byte the cut lies inside a
  // character, so the end moves back to that character's lead byte and the whole character is
  // dropped.
  std::size_t end = kScoredTextLimit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The characters compared: code points, ASCII letters upper-cased. An ill-formed sequence is one
// character, told apart from every code point and from other damage by its first byte.
std::u32string ComparedCharacters(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    bool valid = true;
    // Moves `pos` past the character, which is why `start` keeps its first byte. Only ASCII
    // letters are folded below, so "é" and "É" stay different.
    const char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
    if (!valid)
      characters.push_back(kMaxCodePoint + 1 + static_cast<unsigned char>(text[start]));
    else if (codePoint < 0x80)
      characters.push_back(static_cast<unsigned char>(AsciiToUpper(static_cast<char>(codePoint))));
    else
      characters.push_back(codePoint);
  }
  return characters;
}

// Code points rather than bytes, so lengths are in the same unit as the distances they are set
// against.
int CharacterCount(std::string_view text) { return static_cast<int>(Utf8Length(text)); }

bool IsFuzzyWordBreak(char c) {
  return c == ' ' || c == '_' || c == '-' || c == ',' || c == '/';
}

// Cut at blank, underscore, hyphen, comma and slash, empty pieces dropped; an empty text gives
// one empty word.
std::vector<std::string> SplitFuzzyWords(std::string_view text) {
  // "12/4 High-St" gives 12, 4, High, St. A text made only of separators gives no words at all,
  // unlike the empty text.
  std::vector<std::string> words;
  if (text.empty()) {
    words.emplace_back();
    return words;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsFuzzyWordBreak(text[end])) ++end;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::vector<std::string>::iterator FindWordIgnoringCase(std::vector<std::string>& words,
                                                        std::string_view word) {
  return std::find_if(words.begin(), words.end(),
                      [word](const std::string& other) { return SameText(other, word); });
}

// From the last word of `first` to its first: a word also in `second` goes from both lists,
// one occurrence in `second` each time.
void RemoveCommonWords(std::vector<std::string>& first, std::vector<std::string>& second) {
  // Runs backwards so that erasing a word does not shift those still to be visited. With BOX, BOX
  // against a single BOX, one BOX stays in `first`.
  for (std::size_t index = first.size(); index-- > 0;) {
    auto other = FindWordIgnoringCase(second, first[index]);
    if (other == second.end()) continue;
    second.erase(other);
    first.erase(first.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

// Reads the constant table rather than an object's MapList, which holds the same entries: the
// matcher scores every pair of its list with a new object.
void ExpandAbbreviations(std::vector<std::string>& words) {
  for (const auto& [name, value] : kFuzzyAbbreviations) {
    auto word = FindWordIgnoringCase(words, name);
    if (word == words.end()) continue;
    // The expansion goes to the end, so word order changes: NSW, 2000 becomes 2000, NEW, SOUTH,
    // WALES. A second word with the same abbreviation stays as it is.
    words.erase(word);
    for (std::string& expanded : SplitFuzzyWords(value)) words.push_back(std::move(expanded));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scores

int TLevenshteinDistance::LevenshteinDistance(std::string_view s1, std::string_view s2) {
  // Both texts are cut and folded before comparing, so "cat" and "CAT" are 0 apart, "cat" and
  // "cart" 1, and "cat" and "cut" 2.
  const std::u32string first = ComparedCharacters(ScoredPart(s1));
  const std::u32string second = ComparedCharacters(ScoredPart(s2));
  if (first.empty()) return static_cast<int>(second.size());
  if (second.empty()) return static_cast<int>(first.size());
  // One column of the table at a time: column j holds D[0..n1][j].
  std::vector<int> previous(first.size() + 1);
  // Two columns are enough, since a cell needs only its left, upper and upper-left neighbours.
  std::vector<int> current(first.size() + 1);
  // Column 0 compares with an empty second text: i characters have to be removed.
  for (std::size_t i = 0; i <= first.size(); ++i) previous[i] = static_cast<int>(i);
  for (std::size_t j = 1; j <= second.size(); ++j) {
    current[0] = static_cast<int>(j);
    const char32_t c2 = second[j - 1];
    for (std::size_t i = 1; i <= first.size(); ++i) {
      const int cost = first[i - 1] == c2 ? 0 : kFuzzySubstitutionCost;
      // In order: insert a character of `second`, remove one of `first`, or keep or replace the
      // pair.
      current[i] = std::min({previous[i] + 1, current[i - 1] + 1, previous[i - 1] + cost});
    }
    // The finished column becomes `previous`, so the answer is read from there after the loop. The
    // old values left in `current` are all overwritten in the next round.
    std::swap(previous, current);
  }
  return previous[first.size()];
}

// Built at the first call and kept by this object, so the returned reference is good only as long
// as the object lives.
const TStringList& TFuzzyWordMatch::MapList() {
  if (!FMapList) {
    FMapList = std::make_unique<TStringList>();
    FMapList->SetCaseSensitive(false);
    for (const auto& [name, value] : kFuzzyAbbreviations) FMapList->AddPair(name, value);
  }
  return *FMapList;
}

// Common words go first, then abbreviations are expanded, then the words that have become equal go
// too. "12 High St" and "12 High Street" keep St and Street, which turn into STREET and Street and
// cancel, giving 0. Words left over in `second` cost nothing, so the order of arguments matters:
// "High" against "High Street" gives 0, the reverse gives 6.
int TFuzzyWordMatch::WordDistance(std::string_view s1, std::string_view s2) {
  std::vector<std::string> first = SplitFuzzyWords(s1);
  std::vector<std::string> second = SplitFuzzyWords(s2);
  RemoveCommonWords(first, second);
  ExpandAbbreviations(first);
  ExpandAbbreviations(second);
  RemoveCommonWords(first, second);
  int total = 0;
  for (const std::string& word : first) {
    // Starts at the cost of dropping the word altogether; another word becomes its partner only if
    // turning one into the other is cheaper.
    int best = CharacterCount(word);
    auto partner = second.end();
    for (auto other = second.begin(); other != second.end() && best > 0; ++other) {
      const int distance = LevenshteinDistance(word, *other);
      if (distance < best) {
        best = distance;
        partner = other;
      }
    }
    total += best;
    // Each word of `second` is used once at most. The erase waits until the search is over because
    // it invalidates the iterators.
    if (partner != second.end()) second.erase(partner);
  }
  return total;
}

int TFuzzyWordMatch::FuzzyScore(std::string_view s1, std::string_view s2) {
  // Cut here once, so the word distance and the character counts see the same part of the text as
  // the character distance.
  s1 = ScoredPart(s1);
  s2 = ScoredPart(s2);
  const double half = LevenshteinDistance(s1, s2) / 2.0;
  const double words = WordDistance(s1, s2);
  const double lengthDifference = std::abs(CharacterCount(s1) - CharacterCount(s2));
  // The smaller measure weighs five times as much, so a pair that does well on either one scores
  // low. For "12 High St" and "12 High Street" the word distance is 0, half the character distance
  // 2 and the length difference 4: 5 * 0 + 2 - 0.3 * 4 = 0.8, rounded to 1.
  return static_cast<int>(Round(kFuzzySmallerWeight * std::min(words, half) +
                                std::max(words, half) - kFuzzyLengthWeight * lengthDifference));
}

TMatchType TFuzzyWordMatch::Evaluate(std::string_view s1, std::string_view s2) {
  const int score = FuzzyScore(s1, s2);
  // Zero does not require identical text: letter case is ignored, and "High St" against "High St."
  // comes to 0.2, which rounds to 0.
  if (score == 0) return TMatchType::mtExact;
  return score > kSimilarScoreLimit ? TMatchType::mtNone : TMatchType::mtSimilar;
}

int TFuzzyWordMatch::EvaluateScore(std::string_view string1, std::string_view string2) {
  return MakeRef<TFuzzyWordMatch>()->FuzzyScore(string1, string2);
}

TMatchType TFuzzyWordMatch::EvaluateAddress(std::string_view address1,
                                            std::string_view address2) {
  return MakeRef<TFuzzyWordMatch>()->Evaluate(address1, address2);
}

// ---------------------------------------------------------------------------------------------
// Match and group lists

namespace {

// Puts the smaller index first, so (3, 1) and (1, 3) share one key.
std::pair<int, int> UnorderedPairKey(int indx1, int indx2) {
  return indx1 < indx2 ? std::pair(indx1, indx2) : std::pair(indx2, indx1);
}

}  // namespace

int TMatchList::Add(const TRef<IMatchedPair>& item) {
  const int position = TRefList::Add(item);
  // try_emplace keeps the earlier position when a pair is added again. A null item takes a place
  // in the list but gets no key.
  if (item) FFirstPosition.try_emplace(UnorderedPairKey(item->GetIndex1(), item->GetIndex2()),
                                       position);
  return position;
}

void TMatchList::Clear() {
  TRefList::Clear();
  // The positions have to go together with the items, as AddPair uses them to index FItems without
  // a further check.
  FFirstPosition.clear();
}

int TMatchList::FindIndexOfPair(int indx1, int indx2) {
  const auto found = FFirstPosition.find(UnorderedPairKey(indx1, indx2));
  return found == FFirstPosition.end() ? -1 : found->second;
}

// Keeps one entry per unordered pair with the lowest, that is the most similar, score: (0, 1) with
// 6 followed by (1, 0) with 2 leaves one pair scoring 2.
int TMatchList::AddPair(int indx1, int indx2, int matchScore) {
  const int position = FindIndexOfPair(indx1, indx2);
  if (position >= 0) {
    IMatchedPair& pair = *FItems[static_cast<std::size_t>(position)];
    if (matchScore < pair.GetScore()) pair.SetScore(matchScore);
    return position;
  }
  return Add(MakeRef<TMatchedPair>(indx1, indx2, matchScore));
}

TRef<IMatchList> TMatchList::FindContainingPairs(int indx) {
  TRef<IMatchList> found = MakeRef<TMatchList>();
  for (const TRef<IMatchedPair>& pair : FItems)
    if (pair->GetIndex1() == indx || pair->GetIndex2() == indx) found->Add(pair);
  return found;
}

TRef<IMatchedPair> TMatchList::FindFirstUngrouped() {
  for (const TRef<IMatchedPair>& pair : FItems)
    if (!pair->GetGroup()) return pair;
  return nullptr;
}

// The match list holds the same pairs, so they can outlive the group and must not go on pointing
// at it.
TSimilarGroup::~TSimilarGroup() { ReleasePairs(); }

void TSimilarGroup::Clear() {
  ReleasePairs();
  FItems.clear();
}

void TSimilarGroup::ReleasePairs() {
  for (const TRef<IMatchedPair>& pair : FItems)
    if (pair->GetGroup() == this) pair->SetGroup(nullptr);
}

// Depth first, as a recursion over the pairs containing the first and then the second index of
// each pair taken would (FindContainingPairs, in list order), but with a stack of its own and the
// pairs of each index listed once: a long chain of similar items must neither exhaust the
// thread's stack nor scan the whole match list for every pair.
void TSimilarGroup::AddConnectedPairs(const TRef<IMatchedPair>& pair,
                                      const TRef<IMatchList>& matchList) {
  if (!pair || pair->GetGroup()) return;
  // Each pair is filed under both of its indexes. The map must not change once the walk begins,
  // because the frames point at its vectors.
  std::map<int, std::vector<TRef<IMatchedPair>>> pairsOfIndex;
  for (int position = 0; position < matchList->Count(); ++position) {
    TRef<IMatchedPair> listed = matchList->Items(position);
    pairsOfIndex[listed->GetIndex1()].push_back(listed);
    if (listed->GetIndex2() != listed->GetIndex1())
      pairsOfIndex[listed->GetIndex2()].push_back(listed);
  }
  // One pair on the current path: Side tells which of its two indexes is being followed, Next the
  // position in that index's list.
  struct TFrame {
    const std::vector<TRef<IMatchedPair>>* Candidates[2];
    std::size_t Side = 0;
    std::size_t Next = 0;
  };
  // Gives frames a lasting address for an index without pairs, as when the starting pair is not in
  // `matchList`.
  static const std::vector<TRef<IMatchedPair>> kNoPairs;
  auto pairsOf = [&](int index) -> const std::vector<TRef<IMatchedPair>>* {
    auto found = pairsOfIndex.find(index);
    return found == pairsOfIndex.end() ? &kNoPairs : &found->second;
  };
  std::vector<TFrame> stack;
  auto take = [&](const TRef<IMatchedPair>& taken) {
    // The group also serves as the visited mark. It is set before the pair's neighbours are looked
    // at, so no pair is taken twice and the walk ends.
    taken->SetGroup(this);
    Add(taken);
    stack.push_back(TFrame{{pairsOf(taken->GetIndex1()), pairsOf(taken->GetIndex2())}});
  };
  take(pair);
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next == top.Candidates[top.Side]->size()) {
      if (top.Side == 0) {
        top.Side = 1;
        top.Next = 0;
      } else {
        stack.pop_back();
      }
      continue;
    }
    // Next moves on before take(), whose push_back can reallocate the stack and leave `top`
    // dangling; `top` is not touched after that call.
    TRef<IMatchedPair> candidate = (*top.Candidates[top.Side])[top.Next++];
    if (!candidate->GetGroup()) take(candidate);
  }
}

TRef<IMatchList> TSimilarGroup::FindMemberPairs(int indx) {
  TRef<IMatchList> found = MakeRef<TMatchList>();
  for (const TRef<IMatchedPair>& pair : FItems)
    if (pair->GetIndex1() == indx || pair->GetIndex2() == indx) found->Add(pair);
  return found;
}

// Ends because AddConnectedPairs gives at least the starting pair a group, so the next search
// finds another one. Pairs (0,1), (1,2), (3,4) make two groups, and items 0 and 2 share one
// without being directly similar.
void TSimilarGroupList::BuildGroups(const TRef<IMatchList>& matchList) {
  while (TRef<IMatchedPair> pair = matchList->FindFirstUngrouped()) {
    TRef<ISimilarGroup> group = MakeRef<TSimilarGroup>();
    Add(group);
    group->AddConnectedPairs(pair, matchList);
  }
}

// ---------------------------------------------------------------------------------------------
// The matcher

TListMatcher::TListMatcher(const TStringList& compareList, int itemLimit)
    : FItemLimit(itemLimit), FSimilarGroupList(MakeRef<TSimilarGroupList>()) {
  for (const std::string& text : compareList) FOriginalList.Add(text);
  Evaluate();
}

TListMatcher::~TListMatcher() {
  // The getters hand out these same list objects, so a caller still holding one finds it empty
  // once the matcher is gone.
  if (FMatchList) FMatchList->Clear();
  if (FSimilarGroupList) FSimilarGroupList->Clear();
}

TRef<ISimilarGroupList> TListMatcher::GetGroupedList() {
  if (!FSimilarGroupList) FSimilarGroupList = MakeRef<TSimilarGroupList>();
  return FSimilarGroupList;
}

bool TListMatcher::GetHasSimilarItems() {
  return FSimilarGroupList && FSimilarGroupList->Count() > 0;
}

TRef<IMatchList> TListMatcher::GetMatchList() {
  if (!FMatchList) FMatchList = MakeRef<TMatchList>();
  return FMatchList;
}

void TListMatcher::Evaluate() {
  TRef<IMatchList> matchList = GetMatchList();
  matchList->Clear();
  int compared = FOriginalList.Count();
  if (compared > FItemLimit) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llInfo, Format(kMatcherItemsCut, {compared, FItemLimit}), "");
    // Items past the limit are not compared and so end up in no group. The cost grows with the
    // square of the count: 100 items mean 9,900 scorings.
    compared = FItemLimit;
  }
  for (int i = 0; i < compared; ++i) {
    // Both orders are scored, since FuzzyScore can differ when its arguments are swapped; AddPair
    // then keeps the lower of the two.
    for (int j = 0; j < compared; ++j) {
      if (i == j) continue;
      const int score = TFuzzyWordMatch::EvaluateScore(FOriginalList[i], FOriginalList[j]);
      if (score <= kSimilarScoreLimit) matchList->AddPair(i, j, score);
    }
  }
  GetGroupedList()->BuildGroups(matchList);
}

// `indx` is the number of a group, not of an item; out of range gives an empty list, not null.
std::unique_ptr<TStringList> TListMatcher::GetSimilarList(int indx) {
  auto similar = std::make_unique<TStringList>();
  TRef<ISimilarGroupList> groups = GetGroupedList();
  if (indx < 0 || indx >= groups->Count()) return similar;
  TRef<ISimilarGroup> group = groups->Items(indx);
  // Walking the original list, not the pairs, keeps its order and adds each position once, however
  // many pairs it is in.
  for (int position = 0; position < FOriginalList.Count(); ++position)
    if (group->FindMemberPairs(position)->Count() > 0) similar->Add(FOriginalList[position]);
  return similar;
}

}  // namespace halyard
