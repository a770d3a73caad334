/*
 * Checks the tree of coded terms that a TCETreeStore builds from ZTV rows, read from the known
 * code sets or from a small listing written here. The tests that use a store fill it through
 * OpenKnownCodeSet or ReadMessage and read it back as a tree from RootNode, as a sorted flat list,
 * or through the text and code searches. Some tests load the same store twice, so a second load
 * has to replace the first completely. The two helpers reduce a list or a node's children to plain
 * terms in their given order, so one comparison checks content and order together.
 */
#include "terminology/ebCETreeStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerminologyTestSupport.h"

namespace halyard {
namespace {

class TCETreeStoreTest : public TTerminologyTest {};

std::vector<std::string> Terms(const TCETermList& list) {
  std::vector<std::string> terms;
  for (const TCETermEntry& entry : list) terms.push_back(entry.first);
  return terms;
}

std::vector<std::string> ChildTerms(const TCENode& node) {
  std::vector<std::string> terms;
  for (std::int32_t i = 0; i < node.ChildCount(); ++i) terms.push_back(node.GetChild(i)->Term());
  return terms;
}

// A synthetic set deeper than the shipped first levels: a pre-order listing with a row whose
// parent is not on the path and rows after the chosen sub-tree.
constexpr const char* kDeepSet =
    "MSH|^~\\&|T|T|||20260101||ZTV|1|P|2.3.1\r"
    "ZTV|1||0|1^Worker^SNOMED-CT\r"
    "ZTV|10|1|1|10^Carer^SNOMED-CT\r"
    "ZTV|11|10|2|11^Home carer^SNOMED-CT\r"
    "ZTV|12|11|3|12^Night home carer^SNOMED-CT\r"
    "ZTV|13|99|3|13^Orphan^SNOMED-CT\r"
    "ZTV|14|10|2|14^Day carer^SNOMED-CT\r"
    "ZTV|20|1|1|20^Driver^SNOMED-CT\r"
    "ZTV|21|20|2|21^Bus driver^SNOMED-CT\r";

TEST_F(TCETreeStoreTest, CoursesTreeKeepsBothParentsAndListsEachTermOnce) {
  TCETreeStore store;
  // The name is in lower case here and capitalised in other tests, so a set is found whatever the
  // case of its name.
  store.OpenKnownCodeSet("courses");
  EXPECT_EQ(store.RootNode().Term(), "Courses");
  EXPECT_EQ(store.RootNode().Identifier(), "288524001");
  EXPECT_EQ(store.RootNodeCount(), 12);
  std::vector<std::string> found;
  // Two hits for one text show that the term sits at two places in the tree; the flat list below
  // folds them into one entry.
  store.AllChildTextMatches("Acute-on-chronic", found);
  EXPECT_EQ(found, (std::vector<std::string>{"Acute-on-chronic", "Acute-on-chronic"}));
  const std::vector<std::string> flat = Terms(store.FlatList());
  EXPECT_EQ(std::count(flat.begin(), flat.end(), "Acute-on-chronic"), 1);
  EXPECT_EQ(std::count(flat.begin(), flat.end(), "Recurrent acute"), 1);
  // Order ignores case. is_sorted accepts equal neighbours, so repeats are caught by the counts
  // above and not by this check.
  EXPECT_TRUE(std::is_sorted(flat.begin(), flat.end(), [](const auto& a, const auto& b) {
    return LowerCase(a) < LowerCase(b);
  }));
  EXPECT_EQ(std::count(flat.begin(), flat.end(), "Courses"), 0) << "the root is not listed";
  // Chronic > Intermittent > Recurrent > Recurrent acute: four levels.
  std::vector<std::string> under;
  store.AllChildTextMatches("Recurrent", under);
  EXPECT_EQ(under, (std::vector<std::string>{"Recurrent", "Recurrent acute"}));
}

TEST_F(TCETreeStoreTest, ShippedSetsHaveTheirRootsAndRows) {
  struct TCase {
    const char* Name;
    const char* Root;
    const char* FileName;
    // Size of the flat list: a term that occurs under several parents counts once, and the root is
    // not counted.
    std::size_t Terms;
  };
  const TCase cases[] = {
      {"Velocities", "272147009", "272147009.snomed", 12},
      {"Episodicities", "288526004", "288526004.snomed", 6},
      {"Severities", "272141005", "272141005.snomed", 6},
      {"PathologicalProcess", "308489006", "308489006.snomed", 8},
      {"Stage", "106240007", "106240007.snomed", 24},
      {"SurgicalAccess", "309795001", "309795001.snomed", 22},
      {"PRIORITY", "272125009", "272125009.snomed", 16},
      {"Providers", "223366009", "Occupation.hl7", 15},
      {"Relative", "125677006", "relative.hl7", 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCETreeStore store;
    store.OpenKnownCodeSet(c.Name);
    EXPECT_EQ(store.RootNode().Identifier(), c.Root);
    EXPECT_EQ(store.FlatList().size(), c.Terms);
    EXPECT_EQ(SnomedBinaryResourceFileName(c.Name), c.FileName);
  }
}

TEST_F(TCETreeStoreTest, TreeRootChoosesOneSubTree) {
  TCETreeStore store;
  // The second argument is the code of the row to take as root; when it is empty, as further down,
  // the whole listing is read from its first row.
  store.ReadMessage(ReadSnomedBinaryResource("Providers"), "224609002");
  EXPECT_EQ(store.RootNode().Term(), "Complementary health worker");
  EXPECT_EQ(store.RootNodeCount(), 0) << "rows after the sub-tree are dropped";

  store.ReadMessage(kDeepSet, "10");
  EXPECT_EQ(store.RootNode().Term(), "Carer");
  // Looking for the orphan's parent 99 unwinds the path from 12 back to the root, here 10. That is
  // also the parent of 14, so Day carer is kept, while it is lost when the whole set is read.
  EXPECT_EQ(ChildTerms(store.RootNode()), (std::vector<std::string>{"Home carer", "Day carer"}));
  EXPECT_EQ(ChildTerms(*store.RootNode().GetChild(0)),
            (std::vector<std::string>{"Night home carer"}))
      << "the orphan row is dropped";
  EXPECT_EQ(Terms(store.FlatList()),
            (std::vector<std::string>{"Day carer", "Home carer", "Night home carer"}));

  store.ReadMessage(kDeepSet, "");
  EXPECT_EQ(ChildTerms(store.RootNode()), (std::vector<std::string>{"Carer", "Driver"}));
  // Looking for the orphan's parent unwound the path, so Day carer finds no parent either.
  EXPECT_EQ(Terms(store.FlatList()),
            (std::vector<std::string>{"Bus driver", "Carer", "Driver", "Home carer",
                                      "Night home carer"}));
}

TEST_F(TCETreeStoreTest, FilteredListPutsPrefixMatchesFirst) {
  TCETreeStore store;
  store.OpenKnownCodeSet("Courses");
  TCETermList list;
  // A value that no list can give, so the check further down proves that the call sets it.
  std::int32_t longest = -1;
  const std::int32_t count = store.FilteredList(list, "AC", longest);
  const std::vector<std::string> terms = Terms(list);
  EXPECT_EQ(count, static_cast<std::int32_t>(terms.size()));
  // Prefix matches in reverse order of the sorted list, then the rest in order.
  const std::vector<std::string> prefixed = {"Acute-on-chronic", "Acute necrotizing",
                                             "Acute miliary", "Acute fulminating",
                                             "Acute diffuse", "Acute course", "Acute"};
  ASSERT_GE(terms.size(), prefixed.size());
  EXPECT_EQ(std::vector<std::string>(terms.begin(), terms.begin() + 7), prefixed);
  EXPECT_EQ(terms[7], "Chronic active");
  EXPECT_NE(std::find(terms.begin(), terms.end(), "Recurrent acute"), terms.end());
  // The longest listed term in characters: Acute necrotizing has 17, one more than
  // Acute-on-chronic.
  EXPECT_EQ(longest, static_cast<std::int32_t>(std::string("Acute necrotizing").size()));

  TCETermList none;
  // An empty filter lists nothing rather than everything, and it resets the longest length as
  // well.
  EXPECT_EQ(store.FilteredList(none, "", longest), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(longest, 0);
}

TEST_F(TCETreeStoreTest, TextToCodeAndCodeMatches) {
  TCETreeStore store;
  store.OpenKnownCodeSet("Severities");
  std::string code = "stale";
  EXPECT_TRUE(store.TextToCode("moderate", code));
  EXPECT_EQ(code, "6736007");
  // A miss returns false and also clears the argument, so the code of the earlier hit cannot be
  // mistaken for an answer.
  EXPECT_FALSE(store.TextToCode("Catastrophic", code));
  EXPECT_EQ(code, "");

  store.ReadMessage(kDeepSet, "");
  std::vector<std::string> codes;
  // A match brings the node itself and then what lies below it: 12 is listed because its parent is
  // 11, while 14 is a sibling of 11 and stays out.
  store.AllChildCodeMatches("11", codes);
  EXPECT_EQ(codes, (std::vector<std::string>{"11", "12"}));
}

TEST_F(TCETreeStoreTest, UnknownSetAndEmptyTextGiveAnEmptyRoot) {
  // A file's base name is not a set name: Occupation.hl7 is reached only as Providers.
  EXPECT_EQ(ReadSnomedBinaryResource("Occupation"), "");
  EXPECT_EQ(ReadSnomedBinaryResource("bfProviders"), "");
  EXPECT_EQ(SnomedBinaryResourceFileName("nothing"), "");
  TCETreeStore store;
  store.OpenKnownCodeSet("Courses");
  // A known set is opened first to prove that a failed open empties the store. The root node still
  // exists afterwards, but has no coded element.
  store.OpenKnownCodeSet("no such set");
  EXPECT_EQ(store.RootNode().CE(), nullptr);
  EXPECT_EQ(store.RootNodeCount(), 0);
  EXPECT_TRUE(store.FlatList().empty());
}

}  // namespace
}  // namespace halyard
