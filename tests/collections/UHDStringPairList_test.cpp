// HD values and their comparisons, the HPI-O tests and the HD/text pair list.
#include "collections/UHDStringPairList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "core/Exception.h"

namespace halyard {
namespace {

// Builds HD values from three texts and checks how they compare, how a number is read out of them,
// and how two containers keep them: the plain HD list and the list that pairs an HD with a text.
// Expectations are mostly tables in which one component differs per row, so a failure points at
// the component concerned. Nil references appear in the comparison tables as ordinary input,
// whereas the pair list must reject them.
TRef<IHL7HD> HD(const std::string& nameSpace, const std::string& universalID,
                const std::string& type) {
  return MakeRef<TDefaultHD>(nameSpace, universalID, type);
}

// Each row is compared in both directions, since the result must not depend on the order of the
// arguments. A nil equals another nil and differs from a filled value; neither case may
// dereference it.
TEST(HDValue, SameHDComparesAllThreeComponentsCaseSensitively) {
  const TRef<IHL7HD> base = HD("LAB", "1.2.3", "ISO");
  struct Case {
    TRef<IHL7HD> other;
    bool same;
  };
  const Case cases[] = {
      {HD("LAB", "1.2.3", "ISO"), true},  {HD("lab", "1.2.3", "ISO"), false},
      {HD("LAB", "1.2.4", "ISO"), false}, {HD("LAB", "1.2.3", "iso"), false},
      {HD("LAB", "1.2.3", ""), false},    {nullptr, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.other ? test.other->GetNameSpaceID() + "^" + test.other->GetUniversalID() +
                                  "^" + test.other->GetUniversalIDType()
                            : "nil");
    EXPECT_EQ(SameHD(base, test.other), test.same);
    EXPECT_EQ(SameHD(test.other, base), test.same);
  }
  EXPECT_TRUE(SameHD(nullptr, nullptr));
}

// Two conditions of different strength are checked on each row. The number is found when the
// universal ID begins with the root, final dot included, and the type is ISO in either case.
// IsHPIOHD also wants the namespace to equal that number, so "OTHER" passes the first and fails
// the second. With nothing after the final dot the number is empty, and an empty namespace then
// matches it.
TEST(HDValue, HPIFromHDReadsTheNumberUnderTheRoot) {
  const std::string number = "8003621566684455";
  struct Case {
    TRef<IHL7HD> hd;
    bool isHPI;
    std::string hpi;
    bool isHPIO;
  };
  const Case cases[] = {
      {HD(number, "1.2.36.1.2001.1003.0." + number, "iso"), true, number, true},
      {HD("OTHER", "1.2.36.1.2001.1003.0." + number, "ISO"), true, number, false},
      {HD("", "1.2.36.1.2001.1003.0.", "ISO"), true, "", true},
      {HD(number, "1.2.36.1.2001.1003.1." + number, "ISO"), false, "", false},
      {HD(number, "1.2.36.1.2001.1003.0." + number, "L"), false, "", false},
      {HD(number, "1.2.36.1.2001.1003.0", "ISO"), false, "", false},
      {nullptr, false, "", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.hd ? test.hd->GetNameSpaceID() + "^" + test.hd->GetUniversalID() + "^" +
                               test.hd->GetUniversalIDType()
                         : "nil");
    // Preset so that the rows expecting an empty text prove the output is cleared on failure
    // rather than left as it was.
    std::string hpi = "stale";
    EXPECT_EQ(HPIFromHD(test.hd, hpi), test.isHPI);
    EXPECT_EQ(hpi, test.hpi);
    EXPECT_EQ(IsHPIOHD(test.hd), test.isHPIO);
  }
}

TEST(HDValue, ListCopiesTheHDItIsGiven) {
  TRef<IHL7HDList> list = NewHDList();
  TRef<IHL7HD> original = HD("A", "B", "C");
  EXPECT_EQ(list->Add(original), 0);
  // Alters the caller's object after it was added. The entry must still read "A", so the list
  // cannot be sharing the object.
  original->SetNameSpaceID("changed");
  EXPECT_EQ(list->GetItem(0)->GetNameSpaceID(), "A");
  EXPECT_THROW(list->GetItem(1), EListError);
  list->Delete(0);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(HDValue, ListSwapsEntries) {
  TRef<IHL7HDList> list = NewHDList();
  list->Add(HD("A", "", ""));
  list->Add(HD("B", "", ""));
  list->Add(HD("C", "", ""));
  // Held across the swap to tell moving the entries from exchanging their contents. Both would
  // pass the two namespace checks, but just a move keeps the object's identity.
  TRef<IHL7HD> first = list->GetItem(0);
  list->Swap(0, 2);
  EXPECT_EQ(list->GetItem(0)->GetNameSpaceID(), "C");
  EXPECT_EQ(list->GetItem(2)->GetNameSpaceID(), "A");
  // The entries themselves move: one held before the swap is now the last.
  EXPECT_EQ(list->GetItem(2).get(), first.get());
  list->Swap(1, 1);
  EXPECT_EQ(list->GetItem(1)->GetNameSpaceID(), "B");
  // Each of these calls has one valid index. The first entry is read again afterwards to see that
  // a rejected swap left it in place.
  EXPECT_THROW(list->Swap(0, 3), EListError);
  EXPECT_THROW(list->Swap(-1, 0), EListError);
  EXPECT_EQ(list->GetItem(0)->GetNameSpaceID(), "C");
}

// The validity test handed to NewHDList. It dereferences its argument, so it relies on the entries
// not being nil.
bool HasNamespace(const TRef<IHL7HD>& hd) {
  return !hd->GetNameSpaceID().empty();
}

// Neighbouring invalid entries are the hard case: deleting one moves the next into its position,
// and a forward loop that then steps on would skip it. Joining the one-letter namespaces checks
// order and number together, as "AB" fits neither a swapped nor a longer list.
TEST(HDValue, DeleteInvalidItemsKeepsTheValidInOrder) {
  struct Case {
    std::string name;
    std::vector<std::string> namespaces;  // "" fails the test
    std::string kept;
  } cases[] = {
      {"empty list", {}, ""},
      {"all valid", {"A", "B"}, "AB"},
      {"none valid", {"", ""}, ""},
      {"adjacent invalid entries", {"", "", "A", "", "", "B", ""}, "AB"},
      {"first and last invalid", {"", "A", "B", ""}, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IHL7HDList> list = NewHDList(HasNamespace);
    for (const std::string& nameSpace : c.namespaces) list->Add(HD(nameSpace, "", ""));
    list->Delete_Invalid_Items();
    std::string kept;
    for (int i = 0; i < list->GetCount(); ++i) kept += list->GetItem(i)->GetNameSpaceID();
    EXPECT_EQ(kept, c.kept);
  }
  // A list made without a test cannot tell what is invalid.
  TRef<IHL7HDList> list = NewHDList();
  list->Add(HD("", "", ""));
  // The assertion has to come before any deletion, so the single entry is still there afterwards.
  EXPECT_THROW(list->Delete_Invalid_Items(), EAssertionFailed);
  EXPECT_EQ(list->GetCount(), 1);
}

// The three pairs overlap on purpose: pairs 0 and 2 share an HD, and pairs 1 and 2 share a text. A
// search that looks at just one half therefore lands on the wrong index.
class HDStringPairListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FList = MakeRef<THDStringPairList>();
    FList->Add(HD("LabOne", "1.2.3", "ISO"), "MSG1");
    FList->Add(HD("LABTWO", "", ""), "MSG2");
    FList->Add(HD("LabOne", "1.2.3", "ISO"), "MSG2");
  }
  TRef<IHDStringPairList> FList;
};

TEST_F(HDStringPairListTest, KeepsPairsInOrder) {
  EXPECT_EQ(FList->Count(), 3);
  EXPECT_EQ(FList->GetStringValue(1), "MSG2");
  EXPECT_EQ(FList->GetHD(1)->GetNameSpaceID(), "LABTWO");
  // Both halves of a pair must move up together. After the deletion the old pair 1 is at 0, with
  // its text and its HD, and index 2 is out of range.
  FList->Delete(0);
  EXPECT_EQ(FList->GetCount(), 2);
  EXPECT_EQ(FList->GetStringValue(0), "MSG2");
  EXPECT_EQ(FList->GetHD(0)->GetNameSpaceID(), "LABTWO");
  EXPECT_THROW(FList->Delete(2), EListError);
  EXPECT_EQ(FList->GetCount(), 2);
  FList->Clear();
  EXPECT_EQ(FList->GetCount(), 0);
}

// The HD is matched by value, as each row builds a new object. Looking for LabOne with "MSG2" must
// pass pair 1, which has the right text under another HD, and stop at 2.
TEST_F(HDStringPairListTest, IndexOfNeedsTheSameHDAndTheExactText) {
  struct Case {
    TRef<IHL7HD> hd;
    std::string text;
    int expected;
  };
  const Case cases[] = {
      {HD("LabOne", "1.2.3", "ISO"), "MSG1", 0},  {HD("LabOne", "1.2.3", "ISO"), "MSG2", 2},
      {HD("LabOne", "1.2.3", "ISO"), "msg2", -1}, {HD("LABONE", "1.2.3", "ISO"), "MSG1", -1},
      {HD("LABTWO", "", ""), "MSG2", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.hd->GetNameSpaceID() + " " + test.text);
    EXPECT_EQ(FList->IndexOf(test.hd, test.text), test.expected);
  }
}

// The flag relaxes the namespace and nothing else. With it off, "labtwo" finds pair 1 by "MSG2"
// but not by "msg2". The other HD components play no part, as the call does not take them.
TEST_F(HDStringPairListTest, IndexOfFirstHDComponentFoldsOnlyTheNamespaceCase) {
  struct Case {
    std::string nameSpace;
    std::string text;
    bool caseSensitive;
    int expected;
  };
  const Case cases[] = {
      {"LabOne", "MSG2", true, 2},  {"LABONE", "MSG2", true, -1},  {"LABONE", "MSG2", false, 2},
      {"labtwo", "MSG2", false, 1}, {"labtwo", "msg2", false, -1}, {"LabOne", "MSG3", false, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.nameSpace + " " + test.text);
    EXPECT_EQ(FList->IndexOfFirstHDComponent(test.nameSpace, test.text, test.caseSensitive),
              test.expected);
  }
}

TEST_F(HDStringPairListTest, NilHDFailsAnAssertionAndAddsNothing) {
  try {
    FList->Add(nullptr, "MSG9");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& error) {
    // rfind with position 0 can match just at the start, so this is a prefix test. The rest of the
    // message, after the source file's base name, is left open.
    EXPECT_EQ(
        std::string(error.what()).rfind("Assertion failure (lib/collections/UHDStringPairList", 0),
        0u)
        << error.what();
  }
  EXPECT_EQ(FList->GetCount(), 3);
}

}  // namespace
}  // namespace halyard
