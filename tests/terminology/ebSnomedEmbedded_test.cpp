/*
 * Tests the SNOMED lookup that works on a small subset of concepts held as text: filtering by
 * term, synonym and hierarchy, adding concepts by hand, and replacing the shipped subset with a
 * virtual file. Two tests build a lookup of their own from the test file. The third goes through
 * the shared EmbeddedSnomedLookup(), which has to be released before a newly registered file is
 * picked up.
 */
#include "terminology/ebSnomedEmbedded.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TerminologyTestSupport.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// A file that cannot be opened gives an empty text, so it shows up as wrong row counts in the
// tests and not here.
std::string TestSubset() {
  std::ifstream file(TerminologyData("EmbeddedSnomedTest.csv"));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Terms(ISMLookup& lookup) {
  std::vector<std::string> terms;
  for (std::int32_t i = 0; i < lookup.Count(); ++i) terms.push_back(lookup.DisplayString(i));
  return terms;
}

class TSnomedEmbeddedTest : public TTerminologyTest {
 protected:
  // The shared lookup outlives a single test, so it is dropped here before the base fixture ends;
  // otherwise the next test could find the rows of this one.
  void TearDown() override {
    ReleaseEmbeddedSnomedLookup();
    TTerminologyTest::TearDown();
  }
};

TEST_F(TSnomedEmbeddedTest, FiltersByTermSynonymAndHierarchy) {
  TSMLookupSimple lookup(TestSubset());
  EXPECT_TRUE(lookup.HaveData());
  EXPECT_EQ(lookup.Count(), 5) << "never filtered: every row counts";
  EXPECT_EQ(lookup.GetTopLevelConcept(), 404684003);
  lookup.SetFilter("bed");
  EXPECT_EQ(Terms(lookup), (std::vector<std::string>{"Decubitus ulcer"}));
  EXPECT_EQ(lookup.Synonyms(0), "bed sores");
  TRef<IHL7CE> code = lookup.SelectedCode(0);
  EXPECT_EQ(code->GetIdentifier(), "90030001");
  EXPECT_EQ(code->GetNameOfCodingSystem(), "SCT");
  // The filter "bed" stays in force while the hierarchy changes: among the findings it hit the
  // synonym "bed sores", among the procedures it also hits the term itself.
  lookup.SetProcedureCode(true);
  EXPECT_EQ(lookup.GetTopLevelConcept(), 71388002);
  EXPECT_EQ(Terms(lookup), (std::vector<std::string>{"Bed bath procedure"}));
  EXPECT_EQ(lookup.Synonyms(0), "washing in bed, assisted");
  lookup.SetFilter("");
  EXPECT_EQ(lookup.Count(), 0) << "once filtering, an empty filter lists nothing";
}

TEST_F(TSnomedEmbeddedTest, AddSnomedCodeTakesOnlySnomedConceptsWithText) {
  TSMLookupSimple lookup(TestSubset());
  struct TCase {
    const char* Id;
    const char* Text;
    const char* System;
    bool Added;
  };
  const TCase cases[] = {
      {"90030010", "Test wrist sprain", "SCT", true},
      {"90030011", "Test ankle sprain", "SNOMED-CT", true},
      {"1234-5", "Test sprain score", "LN", false},
      {"90030012", "", "SCT", false},
      {"90030001", "Decubitus ulcer again", "SCT", false},
  };
  // The last row reuses an id that is already in the subset. Its text has no "sprain" in it, so it
  // is the check after the loop that shows the first term was kept.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    lookup.AddSnomedCode(MakeRef<TDefaultCE>(c.Id, c.Text, c.System, "", "", ""));
    lookup.SetFilter("sprain");
    const std::vector<std::string> terms = Terms(lookup);
    EXPECT_EQ(std::find(terms.begin(), terms.end(), c.Text) != terms.end(), c.Added);
    lookup.SetFilter("");
  }
  lookup.SetFilter("decubitus");
  EXPECT_EQ(Terms(lookup), (std::vector<std::string>{"Decubitus ulcer"}));
}

TEST_F(TSnomedEmbeddedTest, ShippedSubsetIsEmptyAndTheVirtualFileReplacesIt) {
  EXPECT_FALSE(EmbeddedSnomedLookup()->HaveData());
  ReleaseEmbeddedSnomedLookup();
  GetClientHL7Files()->AddVirtualFile(kEmbeddedSnomedFile,
                                      Folder.Write("EmbeddedSnomed.csv", TestSubset()), "");
  GetClientHL7Files()->AddVirtualFile(kEmbeddedSnomedPacket,
                                      Folder.Write("EmbeddedSnomed.cds", "\x01\x02"), "");
  EXPECT_EQ(EmbeddedSnomedLookup()->Count(), 5);
  EXPECT_EQ(Log->LinesWith("EmbeddedSnomed.cds is not read").size(), 1u);
  EXPECT_EQ(TSMLookupSimple("").Count(), 0);
}

}  // namespace
}  // namespace halyard
