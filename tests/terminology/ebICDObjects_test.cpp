// ICD-10-AM codes over reply rows: the age edit codes, the display texts, the coded element,
// trees built from search replies and children fetched once, on first use.
#include <gtest/gtest.h>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebICDObjects.h"
#include "terminology/ebSMQueries.h"

namespace halyard {
namespace {

// The opening segments of an accepted reply. With no rows after them they still form a valid
// reply, one that found nothing.
constexpr const char* kReplyHeader = "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||MFR^M03|R1|P|2.3.1\rMSA|AA\r";

// The tests fill rows by position (code, description, parent, children flag, kind), so the order
// of these members matters. The defaults describe a disease code that is a leaf and has no age
// limits.
struct TICDRow {
  std::string Code;
  std::string Description;
  std::string Parent;
  std::string HasChildren = "N";
  std::string Kind = "DISEASE";
  std::string Sex = "3";
  std::string Low = "0";
  std::string High = "0";
};

// An RDT row with the fields the code objects read (index i is field i+1).
std::string Row(const TICDRow& row) {
  // Fields left unset are still written, as empty text between two bars, so that later ones keep
  // their place: the parent at index 17 needs seventeen fields before it.
  std::vector<std::string> fields(21);
  fields[0] = row.Code;
  fields[1] = row.Description;
  fields[3] = "20000701";
  fields[4] = "1";
  fields[5] = row.Sex;
  fields[7] = row.Low;
  fields[8] = row.High;
  fields[12] = "1";
  fields[17] = row.Parent;
  fields[18] = row.HasChildren;
  fields[19] = "2";
  fields[20] = row.Kind;
  std::string text = "RDT";
  for (const std::string& field : fields) text += "|" + field;
  return text + "\r";
}

std::string Reply(const std::vector<TICDRow>& rows) {
  std::string text = kReplyHeader;
  for (const TICDRow& row : rows) text += Row(row);
  return text;
}

// Makes a concept without any server by splitting a built row back into its fields, so both ways
// of making concepts share one row layout.
TRef<IICDConcept> Concept(const TICDRow& row) {
  std::vector<std::string> fields;
  std::string text = Row(row);
  // Without this the closing carriage return would end up in the last field, the kind.
  text.pop_back();
  // Skips the four characters of the segment name and its bar, so that the first field is the
  // code.
  std::size_t start = 4;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    // After the last bar find gives npos, which substr takes as up to the end, so the last field
    // is stored before the loop stops. Empty fields are kept.
    fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return MakeRef<TICDConcept>(fields, false);
}

TEST(ICDAgeTest, AgeCodesAndTheirTexts) {
  struct TCase {
    std::int32_t Code;
    const char* Text;
    std::int32_t Days;
  };
  // The range of a code picks its unit: 1 to 6 are days, 11 and 13 weeks counted from 10, 101 to
  // 111 months of 30 days, 201 to 324 years of 365 days. So 13 is 3 weeks or 21 days, and 207 is 7
  // x 365 = 2555 days. Codes outside the ranges, such as 7, 112 or 325, give an empty text and 0
  // days.
  const TCase cases[] = {
      {0, "", 0},          {1, "1 Day", 1},          {6, "6 Days", 6},
      {7, "", 0},          {11, "1 Week", 7},        {13, "3 Weeks", 21},
      {101, "1 Month", 30}, {111, "11 Months", 330}, {112, "", 0},
      {201, "1 Year", 365}, {207, "7 Years", 2555},  {300, "100 Years", 36500},
      {324, "124 Years", 45260}, {325, "", 0},       {-1, "", 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ICDAgeText(c.Code), c.Text) << c.Code;
    EXPECT_EQ(ICDAgeDays(c.Code), c.Days) << c.Code;
  }
  // A limit of 0, or one that is not a number, counts as no limit. One limit alone reads Under or
  // Over, two are joined by dots, and none gives an empty text.
  const std::tuple<const char*, const char*, const char*> limits[] = {
      {"0", "207", "Ages: Under 7 Years"},
      {"11", "0", "Ages: Over 1 Week"},
      {"3", "111", "Ages: 3 Days..11 Months"},
      {"0", "0", ""},
      {"x", "", ""},
  };
  for (const auto& [low, high, text] : limits) {
    TICDRow row{"A00", "Cholera", ""};
    row.Low = low;
    row.High = high;
    EXPECT_EQ(Concept(row)->AgeDisplayString(), text) << low << ".." << high;
  }
  TICDRow aged{"A00", "Cholera", ""};
  aged.High = "300";
  // The limit is given in days and not as its code: 300 is 100 years, 100 x 365.
  EXPECT_EQ(Concept(aged)->AgeHigh(), 36500);
}

TEST(ICDConceptTest, DisplayTextsAndTheCodedElement) {
  TICDRow male{"A00", "Cholera", ""};
  male.Sex = "1";
  TRef<IICDConcept> cholera = Concept(male);
  // The place of the age text remains when there is no limit, hence the two blanks; the female
  // code below fills it with 212, which is 12 years.
  EXPECT_EQ(cholera->DisplayString(false), "Cholera (A00)  Males only");
  EXPECT_EQ(cholera->DisplayString(true), "Cholera");
  TICDRow female{"N80", "Endometriosis", ""};
  female.Sex = "2";
  female.Low = "212";
  EXPECT_EQ(Concept(female)->DisplayString(false),
            "Endometriosis (N80) Ages: Over 12 Years Females only");
  TRef<IHL7CE> ce = Supports<IHL7CE>(cholera);
  ASSERT_TRUE(ce);
  // The coded element only shows the concept: setting an identifier raises nothing and changes
  // nothing, as the next line proves.
  ce->SetIdentifier("B00");
  EXPECT_EQ(ce->GetIdentifier(), "A00");
  EXPECT_EQ(ce->GetText(), "Cholera");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), kICDCodingSystem);
  EXPECT_EQ(ce->GetAlternateIdentifier(), "");
  // A row with just its code. Each field that is missing falls back to a default instead of
  // failing.
  TRef<TICDConcept> bare = MakeRef<TICDConcept>(std::vector<std::string>{"A00"}, false);
  EXPECT_EQ(bare->EffectiveFrom(), EncodeDate(1900, 1, 1));
  EXPECT_EQ(bare->SexMatch(), TSexMatch::smEither);
  EXPECT_EQ(bare->Level(), -1);
  EXPECT_EQ(bare->ConceptType(), TTermSearchType::icdUnspecified);
  EXPECT_TRUE(bare->isLeaf());
  EXPECT_EQ(Supports<IICDConcept>(Concept({"1", "Procedures", "", "N", "PROCEDURE"}))->ConceptType(),
            TTermSearchType::icdProcedure);
  // The flag alone decides here: the same one-field row, a leaf above, is no leaf when it is true.
  EXPECT_EQ(MakeRef<TICDConcept>(std::vector<std::string>{"A00"}, true)->isLeaf(), false);
}

class ICDCacheTest : public TTerminologyServerTest {
 protected:
  void SetUp() override {
    TTerminologyServerTest::SetUp();
    RegisterTerminology();
  }
  void TearDown() override {
    // Goes before the base fixture takes away the connections and the framework, so the cache does
    // not outlive the test that filled it.
    ReleaseICDCache();
    TTerminologyServerTest::TearDown();
  }
  // Plants the reply, then runs a search whose text is the same in each call. Tests that call this
  // more than once expect the rows just given, so a search must not be answered from an earlier
  // reply.
  TRef<IICDConceptList> Search(const std::vector<TICDRow>& rows) {
    Server->SetReplyFor("ICD10_SEARCH", Reply(rows));
    TRef<ISMQuery> query = ICDCache()->QueryObject();
    query->SetSearchString("chol");
    return ICDCache()->ICDQuery(query);
  }
  // Reads ChildCount, which can itself send a children query for a concept marked as having
  // children; mind this in tests that count calls.
  static std::vector<std::string> Codes(const TRef<IICDTreeData>& node) {
    std::vector<std::string> codes;
    for (std::int32_t i = 0; i < node->ChildCount(); ++i)
      codes.push_back(node->GetChildConcept(i)->ConceptID());
    return codes;
  }
};

TEST_F(ICDCacheTest, ALeafNeedsNoServerQuery) {
  TRef<IICDConceptList> result = Search({{"A00.0", "Cholera due to a vibrio", "A00"}});
  EXPECT_EQ(Server->Calls("ICD10_SEARCH"), 1);
  ASSERT_EQ(Codes(result), (std::vector<std::string>{"A00.0"}));
  TRef<IICDConcept> leaf = result->GetChildConcept(0);
  EXPECT_TRUE(leaf->isLeaf());
  EXPECT_EQ(leaf->ChildCount(), 0);
  // Still just the search: the row's children flag N answers ChildCount without asking the server.
  EXPECT_EQ(Server->TotalCalls(), 1);
  EXPECT_NE(Server->LastQuery("ICD10_SEARCH").find("chol"), std::string::npos);
}

TEST_F(ICDCacheTest, ACodeAfterItsChapterIsPlacedUnderIt) {
  // A00 goes under its chapter. A00.0 names A00, which by then is no longer at the top level, and
  // B15 names a chapter that the reply does not hold, so both stay in the top list.
  TRef<IICDConceptList> result =
      Search({{"A00-A09", "Intestinal infectious diseases", "", "Y"},
              {"A00", "Cholera", "A00-A09", "Y"},
              {"A00.0", "Cholera due to a vibrio", "A00"},
              {"B15", "Acute hepatitis A", "B15-B19"}});
  // A code goes under a parent met before it at the top level; deeper levels stay at the top.
  EXPECT_EQ(Codes(result), (std::vector<std::string>{"A00-A09", "A00.0", "B15"}));
  TRef<IICDConcept> chapter = result->GetChildConcept(0);
  // The chapter shows only the code of the reply and is not completed from the server.
  EXPECT_EQ(Codes(chapter), (std::vector<std::string>{"A00"}));
  // A00 is marked as having children too, but only its code was read, so nothing was fetched for
  // it either.
  EXPECT_EQ(Server->Calls("ICD10_CHILDREN"), 0);
}

TEST_F(ICDCacheTest, RepeatsPlaceholderAndAParentWithoutChildren) {
  EXPECT_EQ(Codes(Search({{"A00", "Cholera", ""}, {"A00", "Cholera", ""}, {"A01", "Typhoid", ""}})),
            (std::vector<std::string>{"A00", "A01"}));
  // A search without hits gives one placeholder with the code -1 and not an empty list, so a count
  // of 0 is no test for nothing found.
  TRef<IICDConceptList> none = Search({});
  ASSERT_EQ(none->ChildCount(), 1);
  EXPECT_EQ(none->GetChildConcept(0)->ConceptID(), "-1");
  EXPECT_EQ(none->GetChildConcept(0)->DisplayString(false), kNoMatchingItems);
  EXPECT_EQ(none->GetChildConcept(0)->FullySpecifiedName(), "Not Found");
  // A code under a parent the reply marks without children is kept beside it.
  EXPECT_EQ(Codes(Search({{"A00", "Cholera", "", "N"}, {"A00.0", "Cholera due to a vibrio", "A00"}})),
            (std::vector<std::string>{"A00", "A00.0"}));
  // Adding a child to a leaf directly raises, which is why the search above keeps such a code
  // beside its parent.
  TRef<IICDConcept> leaf = Concept({"A00", "Cholera", ""});
  try {
    leaf->AddChild(Concept({"A00.0", "Cholera due to a vibrio", "A00"}));
    FAIL() << "a leaf took a child";
  } catch (const Exception& e) {
    // Compares only the start of the message; what follows it is free to vary.
    EXPECT_EQ(e.Message().rfind(kChildOfLeaf, 0), 0u) << e.Message();
  }
}

TEST_F(ICDCacheTest, ChildrenAreFetchedOnceByTheirKindsQuery) {
  Server->SetReplyFor("ICD10_CHILDREN", Reply({{"A00.0", "Cholera due to a vibrio", "A00"},
                                               {"A00.1", "Cholera eltor", "A00"}}));
  Server->SetReplyFor("ICD10_PROCEDURE_CHILDREN", Reply({}));
  TRef<IICDConceptList> result = Search({{"A00", "Cholera", "", "Y"},
                                         {"1820", "Examination procedures", "", "Y", "PROCEDURE"}});
  TRef<IICDConcept> cholera = result->GetChildConcept(0);
  // The first count sends the query, the second is answered from the children already held.
  EXPECT_EQ(cholera->ChildCount(), 2);
  EXPECT_EQ(cholera->ChildCount(), 2);
  EXPECT_EQ(Server->Calls("ICD10_CHILDREN"), 1);
  EXPECT_NE(Server->LastQuery("ICD10_CHILDREN").find("A00"), std::string::npos);
  // A procedure asks the procedures' query, once even when it brings nothing.
  TRef<IICDConcept> procedure = result->GetChildConcept(1);
  // An empty children reply gives 0, without the placeholder that an empty search gets.
  EXPECT_EQ(procedure->ChildCount(), 0);
  EXPECT_EQ(procedure->ChildCount(), 0);
  EXPECT_EQ(Server->Calls("ICD10_PROCEDURE_CHILDREN"), 1);
  EXPECT_EQ(Server->Calls("ICD10_CHILDREN"), 1);
}

TEST_F(ICDCacheTest, TopLevelListsAndServerErrors) {
  Server->SetReplyFor("ICD10_TOP_LEVEL", Reply({{"A00-B99", "Infectious diseases", "", "Y"},
                                                {"C00-D48", "Neoplasms", "", "Y"}}));
  Server->SetReplyFor("ICD10_PROCEDURE_TOP_LEVEL",
                      Reply({{"1", "Procedures on nervous system", "", "Y", "PROCEDURE"}}));
  TRef<IICDConceptList> diseases = ICDCache()->TopLevelConcepts();
  EXPECT_EQ(Codes(diseases), (std::vector<std::string>{"A00-B99", "C00-D48"}));
  EXPECT_EQ(diseases->DisplayString(false), "Root");
  // The placeholder of an empty search has this same code, so the code alone does not tell a root
  // list from it.
  EXPECT_EQ(diseases->ConceptID(), "-1");
  EXPECT_EQ(Codes(ICDCache()->TopLevelProcedures()), (std::vector<std::string>{"1"}));
  Server->SetReplyFor("ICD10_SEARCH",
                      "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||MFR^M03|R1|P|2.3.1\rMSA|AE\r"
                      "ERR|^^^207&Application internal error\r");
  // An AE acknowledgement raises; it is not passed off as a search without hits.
  EXPECT_THROW(ICDCache()->ICDQuery(ICDCache()->QueryObject()), Exception);
  // A search's list carries its query's hash.
  TRef<ISMQuery> query = MakeRef<TsmQuery>();
  // This query is a separate object from the one inside Search but has the same text, so equal
  // hashes show that the hash comes from the content. Search also replaces the error reply planted
  // above.
  query->SetSearchString("chol");
  EXPECT_EQ(Search({{"A00", "Cholera", ""}})->DisplayString(false), query->HashValue());
}

}  // namespace
}  // namespace halyard
