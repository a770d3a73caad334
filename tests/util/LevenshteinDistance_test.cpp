// The character and word distances, the combined score of two addresses and the grouping of a
// list of texts into similar items.
#include "util/LevenshteinDistance.h"

#include <gtest/gtest.h>

#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(FuzzyWordMatch, ScoresAddressPairs) {
  struct Case {
    const char* name;
    std::string s1;
    std::string s2;
    int score;
    TMatchType match;
  };
  const Case cases[] = {
      {"equal", "12 Smith St", "12 Smith St", 0, TMatchType::mtExact},
      {"case only", "12 smith st", "12 SMITH ST", 0, TMatchType::mtExact},
      {"both empty", "", "", 0, TMatchType::mtExact},
      {"abbreviations", "12 Smith St, Brisbane QLD", "12 Smith Street Brisbane Queensland", 3,
       TMatchType::mtSimilar},
      {"abbreviations reversed", "12 Smith Street Brisbane Queensland",
       "12 Smith St, Brisbane QLD", 3, TMatchType::mtSimilar},
      {"other street", "12 Smith St", "12 Jones Rd", 41, TMatchType::mtSimilar},
      {"post office box", "12 Smith St,Brisbane", "PO Box 99,Sydney,NSW,2000", 100,
       TMatchType::mtNone},
      {"against empty", "ABC", "", 10, TMatchType::mtSimilar},
      {"empty against", "", "ABC", 1, TMatchType::mtSimilar},
      // "XYZ" is no closer to "ABD" than its own length: unpaired, it adds 3 and leaves "ABD"
      // to "AB" (W = 3 + 1; taking it would give 3 + 2 and a score of 17).
      {"unpaired word", "XYZ AB", "ABD", 16, TMatchType::mtSimilar},
      // Letters outside ASCII count once each, in the distances and in the length difference.
      {"one letter outside ASCII", "Z\xC3\xBCrich", "Zurich", 7, TMatchType::mtSimilar},
      {"a letter outside ASCII against nothing", "\xC3\xBC", "", 3, TMatchType::mtSimilar},
      {"three-byte letters", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1", 3,
       TMatchType::mtSimilar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TFuzzyWordMatch::EvaluateScore(c.s1, c.s2), c.score);
    EXPECT_EQ(TFuzzyWordMatch::EvaluateAddress(c.s1, c.s2), c.match);
  }
}

TEST(FuzzyWordMatch, CharacterDistanceCountsASubstitutionAsTwo) {
  struct Case {
    const char* s1;
    const char* s2;
    int distance;
  };
  const Case cases[] = {
      {"", "abc", 3}, {"abc", "", 3}, {"abc", "ABC", 0}, {"abc", "abd", 2},
      {"kitten", "sitting", 5}, {"12 Smith St", "12 Jones Rd", 12}, {"\xC3\xA9", "\xC3\x89", 2},
      // Code points, not bytes: one substitution, one deletion.
      {"Z\xC3\xBCrich", "zurich", 2}, {"\xC3\xBC", "", 1},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1", 1},
      // Damaged bytes are characters of their own, unequal to each other.
      {"a\xFF", "a\xFE", 2}, {"a\xFF", "a\xFF", 0},
  };
  TRef<TLevenshteinDistance> distance = MakeRef<TLevenshteinDistance>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s1) + " / " + c.s2);
    EXPECT_EQ(distance->LevenshteinDistance(c.s1, c.s2), c.distance);
  }
}

TEST(FuzzyWordMatch, MapListHoldsTheAbbreviationsInOrder) {
  TRef<TFuzzyWordMatch> match = MakeRef<TFuzzyWordMatch>();
  const TStringList& map = match->MapList();
  ASSERT_EQ(map.Count(), 20);
  EXPECT_EQ(map[0], "Q=QUEENSLAND");
  EXPECT_EQ(map[11], "P.O.=PO");
  EXPECT_EQ(map[19], "RD=ROAD");
  EXPECT_EQ(map.Values("nsw"), "NEW SOUTH WALES");
  EXPECT_EQ(&match->MapList(), &map);
}

TEST(FuzzyWordMatch, LongTextsAreScoredOnTheirFirstThousandCharacters) {
  const std::string head(kScoredTextLimit, 'a');
  TRef<TLevenshteinDistance> distance = MakeRef<TLevenshteinDistance>();
  EXPECT_EQ(distance->LevenshteinDistance(head + std::string(5000, 'b'), head), 0);
  EXPECT_EQ(TFuzzyWordMatch::EvaluateScore(head + " tail", head), 0);
  // A cut never ends inside a UTF-8 sequence: the two-byte letter at 999 goes whole.
  std::string split(kScoredTextLimit - 1, 'a');
  split += "\xC3\xA9";
  EXPECT_EQ(distance->LevenshteinDistance(split, std::string(kScoredTextLimit - 1, 'a')), 0);
}

// ---------------------------------------------------------------------------------------------
// Grouping

TStringList TextsOf(std::initializer_list<const char*> texts) {
  TStringList list;
  for (const char* text : texts) list.Add(text);
  return list;
}

std::vector<std::string> LinesOf(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

struct TPairView {
  int Index1;
  int Index2;
  int Score;
  int Group;
  bool operator==(const TPairView&) const = default;
};

// The matcher's pairs in list order, each with the position of its group.
std::vector<TPairView> PairsOf(const TRef<TListMatcher>& matcher) {
  std::vector<TPairView> pairs;
  TRef<IMatchList> list = matcher->GetMatchList();
  TRef<ISimilarGroupList> groups = matcher->GetGroupedList();
  for (int position = 0; position < list->Count(); ++position) {
    TRef<IMatchedPair> pair = list->Items(position);
    int group = -1;
    for (int index = 0; index < groups->Count(); ++index)
      if (groups->Items(index).get() == pair->GetGroup()) group = index;
    pairs.push_back({pair->GetIndex1(), pair->GetIndex2(), pair->GetScore(), group});
  }
  return pairs;
}

TEST(ListMatcher, GroupsConnectedSimilarTexts) {
  struct Case {
    const char* name;
    TStringList texts;
    std::vector<TPairView> pairs;
    std::vector<std::vector<std::string>> groups;
  };
  const Case cases[] = {
      {"one text", TextsOf({"12 Smith St"}), {}, {}},
      {"far apart", TextsOf({"12 Smith St,Brisbane", "PO Box 99,Sydney,NSW,2000"}), {}, {}},
      // The first is similar to the second (46 one way, 3 the other), the second to the third,
      // but the first and the third are far apart: one group through the middle.
      {"chain",
       TextsOf({"5 High St Kew 3101 Australia", "5 High St Kew", "Flat 2 5 High St Kew VIC 3101"}),
       {{0, 1, 3, 0}, {1, 2, 3, 0}},
       {{"5 High St Kew 3101 Australia", "5 High St Kew", "Flat 2 5 High St Kew VIC 3101"}}},
      {"two couples",
       TextsOf({"12 Smith St", "PO Box 99,Sydney,NSW,2000", "12 Smith Street",
                "PO Box 99 Sydney NSW 2000"}),
       {{0, 2, 1, 0}, {1, 3, 3, 1}},
       {{"12 Smith St", "12 Smith Street"},
        {"PO Box 99,Sydney,NSW,2000", "PO Box 99 Sydney NSW 2000"}}},
      {"identical", TextsOf({"5 High St", "5 High St"}), {{0, 1, 0, 0}},
       {{"5 High St", "5 High St"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TListMatcher> matcher = MakeRef<TListMatcher>(c.texts);
    EXPECT_EQ(matcher->GetHasSimilarItems(), !c.groups.empty());
    EXPECT_EQ(PairsOf(matcher), c.pairs);
    ASSERT_EQ(matcher->GetGroupedList()->Count(), static_cast<int>(c.groups.size()));
    for (std::size_t group = 0; group < c.groups.size(); ++group)
      EXPECT_EQ(LinesOf(*matcher->GetSimilarList(static_cast<int>(group))), c.groups[group]);
    // Past the last group, and before the first, the list is empty.
    EXPECT_EQ(matcher->GetSimilarList(static_cast<int>(c.groups.size()))->Count(), 0);
    EXPECT_EQ(matcher->GetSimilarList(-1)->Count(), 0);
  }
}

TEST(ListMatcher, KeepsTheLowerScoreOfBothDirections) {
  // "ABC" against "" scores 10, "" against "ABC" 1: one pair, added at (0, 1), score 1.
  TRef<TListMatcher> matcher = MakeRef<TListMatcher>(TextsOf({"ABC", ""}));
  EXPECT_EQ(PairsOf(matcher), (std::vector<TPairView>{{0, 1, 1, 0}}));
}

TEST(ListMatcher, CopiesTheCallersList) {
  TStringList texts = TextsOf({"5 High St", "5 High Street"});
  TRef<TListMatcher> matcher = MakeRef<TListMatcher>(texts);
  texts.Clear();
  EXPECT_EQ(LinesOf(matcher->GetOriginalList()),
            (std::vector<std::string>{"5 High St", "5 High Street"}));
  EXPECT_TRUE(matcher->GetHasSimilarItems());
}

TEST(ListMatcher, MatchListAddPairFindsEitherOrder) {
  TRef<TMatchList> list = MakeRef<TMatchList>();
  EXPECT_EQ(list->AddPair(2, 5, 30), 0);
  EXPECT_EQ(list->AddPair(1, 2, 40), 1);
  EXPECT_EQ(list->AddPair(5, 2, 10), 0);
  EXPECT_EQ(list->AddPair(2, 5, 20), 0);
  EXPECT_EQ(list->Items(0)->GetScore(), 10);
  EXPECT_EQ(list->FindIndexOfPair(5, 2), 0);
  EXPECT_EQ(list->FindIndexOfPair(1, 5), -1);
  EXPECT_EQ(list->FindContainingPairs(2)->Count(), 2);
  EXPECT_EQ(list->FindContainingPairs(9)->Count(), 0);
  ExpectRaises<EListError>([&] { list->Items(2); }, "List index out of bounds (2)");
  list->Clear();
  EXPECT_EQ(list->FindIndexOfPair(2, 5), -1);
}

TEST(ListMatcher, AGroupThatGoesAwayLeavesItsPairsUngrouped) {
  TRef<IMatchList> pairs;
  {
    TRef<TListMatcher> matcher = MakeRef<TListMatcher>(TextsOf({"5 High St", "5 High St"}));
    pairs = MakeRef<TMatchList>();
    pairs->Add(matcher->GetMatchList()->Items(0));
  }
  EXPECT_EQ(pairs->Items(0)->GetGroup(), nullptr);
  EXPECT_EQ(pairs->FindFirstUngrouped(), pairs->Items(0));
}

TEST(ListMatcher, ComparesOnlyTheFirstItemsOfALongListAndSaysSo) {
  TScopedLogFramework framework;
  TStringList texts =
      TextsOf({"5 High St", "PO Box 99,Sydney,NSW,2000", "Unit 4 Carlton Victoria Australia",
               "same text", "same text"});
  TRef<TListMatcher> matcher = MakeRef<TListMatcher>(texts, 3);
  // The two identical texts lie past the limit and are not compared.
  EXPECT_FALSE(matcher->GetHasSimilarItems());
  EXPECT_EQ(matcher->GetOriginalList().Count(), 5);
  const auto calls = framework.Log().CallsWith(llInfo, "list of 5 items, only the first 3");
  EXPECT_EQ(calls.size(), 1u);
  // Within the limit, nothing is logged.
  framework.Log().Clear();
  MakeRef<TListMatcher>(texts);
  EXPECT_TRUE(framework.Log().CallsWith(llInfo, "TListMatcher").empty());
}

TEST(ListMatcher, LongChainsGroupWithoutDeepRecursion) {
  // Pairs 0-1, 1-2, 2-3 … made by hand: one group of every pair, in chain order.
  TRef<IMatchList> pairs = MakeRef<TMatchList>();
  const int chain = 200000;
  for (int index = 0; index < chain; ++index) pairs->AddPair(index, index + 1, 0);
  TRef<ISimilarGroupList> groups = MakeRef<TSimilarGroupList>();
  groups->BuildGroups(pairs);
  ASSERT_EQ(groups->Count(), 1);
  EXPECT_EQ(groups->Items(0)->Count(), chain);
  EXPECT_EQ(groups->Items(0)->Items(chain - 1)->GetIndex2(), chain);
  groups->Clear();
  pairs->Clear();
}

}  // namespace
}  // namespace halyard
