// Sortable row tables: the number check, text order, reversing, the rows of either adapter,
// adding before a trailing segment and a table from the repository.
#include "repository/RDTAdapter.h"

#include <gtest/gtest.h>

#include "RepositorySyncFixture.h"
#include "hl7/IERRGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryServices.h"

namespace halyard {
namespace {

constexpr const char* kAdapterHeader = "MSH|^~\\&|A|B\r";

std::string AdapterColumn(IRDTAdapter& adapter, std::int32_t field) {
  std::string column;
  for (std::int32_t i = 0; i < adapter.GetRowCount(); ++i)
    column += adapter.GetRDT(i)->GetField_Value(field) + ",";
  return column;
}

TRef<IRDT> AdapterRow(const char* line) {
  return Supports<IRDT>(THL7ComboBase::SegmentFromLine(line));
}

// Both adapters over the same message.
std::vector<TRef<IRDTAdapter>> BothAdapters(const std::string& message) {
  return {TRDTAdapter::CreateFromString(message), TRDTAdapterLite::CreateFromString(message)};
}

// Segment classes are those of a running program.
using RDTAdapterTest = RepositoryTest;

TEST_F(RDTAdapterTest, SortingAsNumbersOrAsText) {
  struct Case {
    const char* Name;
    std::string Rows;
    bool Reverse;
    const char* Sorted;
  };
  const Case cases[] = {
      {"ten, nine and empty", "RDT|a|10\rRDT|b|9\rRDT|c|\r", false, "0,9,10,"},
      {"descending", "RDT|a|10\rRDT|b|9\rRDT|c|\r", true, "10,9,0,"},
      {"minus one is text", "RDT|a|10\rRDT|b|-1\rRDT|c|9\r", false, "-1,10,9,"},
      {"words", "RDT|a|beta\rRDT|b|Alpha\rRDT|c|alpha\r", false, "Alpha,alpha,beta,"},
  };
  for (const Case& c : cases) {
    for (const TRef<IRDTAdapter>& adapter :
         BothAdapters(kAdapterHeader + std::string("RDF|2|K^ST~V^ST\r") + c.Rows)) {
      SCOPED_TRACE(c.Name);
      adapter->SetReverse(c.Reverse);
      adapter->Sort(1, true);
      EXPECT_EQ(AdapterColumn(*adapter, 1), c.Sorted);
    }
  }
}

TEST_F(RDTAdapterTest, SortPositionAndReverseTakeEffectWhenTheyShould) {
  for (const TRef<IRDTAdapter>& adapter :
       BothAdapters(std::string(kAdapterHeader) + "RDT|2|b\rRDT|1|c\rRDT|3|a\r")) {
    adapter->SetSortPosition(0);
    EXPECT_EQ(AdapterColumn(*adapter, 0), "1,2,3,");
    adapter->SetReverse(true);
    EXPECT_EQ(AdapterColumn(*adapter, 0), "1,2,3,") << "reversing alone does not sort";
    adapter->SetSortPosition(0);
    EXPECT_EQ(AdapterColumn(*adapter, 0), "1,2,3,") << "the same position does not sort";
    adapter->Sort(0, false);
    EXPECT_EQ(AdapterColumn(*adapter, 0), "3,2,1,");
  }
}

TEST_F(RDTAdapterTest, WhichSegmentsAreRows) {
  const std::string message =
      std::string(kAdapterHeader) + "RDF|1|K^ST\rRDT|1\rrdt|2\rRDT|3\rERR|^^^207\rDSC|9\r";
  TRef<TRDTAdapter> plain = TRDTAdapter::CreateFromString(message);
  EXPECT_EQ(AdapterColumn(*plain, 0), "1,3,") << "exact names only";
  EXPECT_TRUE(plain->GetRDF());
  EXPECT_TRUE(plain->GetERR());
  EXPECT_THROW(plain->GetRDT(2), std::out_of_range);

  TRef<TRDTAdapterLite> lite = TRDTAdapterLite::CreateFromString(message);
  EXPECT_EQ(AdapterColumn(*lite, 0), "1,2,3,") << "any letter case";
  lite->Add(AdapterRow("RDT|4"));
  EXPECT_EQ(lite->GetHL7Combo().AsString(),
            std::string(kAdapterHeader) + "RDF|1|K^ST\rRDT|1\rrdt|2\rRDT|3\rRDT|4\rERR|^^^207\r"
                                          "DSC|9\r");
  lite->SetRDT(1, AdapterRow("RDT|22"));
  EXPECT_EQ(AdapterColumn(*lite, 0), "1,22,3,4,");
  EXPECT_EQ(AdapterColumn(*lite->AsRDTAdapter(), 0), "1,3,4,") << "rdt keeps its name";
  lite->Clear();
  EXPECT_EQ(lite->GetRowCount(), 0);
  EXPECT_EQ(lite->GetHL7Combo().AsString(),
            std::string(kAdapterHeader) + "RDF|1|K^ST\rERR|^^^207\rDSC|9\r");
  lite->Clear();
  EXPECT_FALSE(lite->GetRDT(0)) << "no rows: none";
  lite->Add(AdapterRow("RDT|5"));
  EXPECT_EQ(AdapterColumn(*lite, 0), "5,") << "without rows a row goes to the end";
}

TEST_F(RDTAdapterTest, MissingFiles) {
  EXPECT_THROW(TRDTAdapter::CreateFromFile("/nonexistent/rows.hl7"), Exception);
  EXPECT_THROW(TRDTAdapterLite::CreateFromFile("/nonexistent/rows.hl7"), Exception);
}

using RepositoryAdapterTest = RepositorySyncTest;

TEST_F(RepositoryAdapterTest, ATableAsAdapter) {
  { HoldTable(*DataRepositoryWriter(), "Plain", false); }
  TRef<IRDTAdapter> adapter = DataRepositoryRDTAdapter("Plain", "");
  EXPECT_EQ(AdapterColumn(*adapter, 2), "one,two,");
  adapter->SetReverse(true);
  adapter->Sort(2, true);
  EXPECT_EQ(AdapterColumn(*adapter, 2), "two,one,");
  EXPECT_TRUE(adapter->GetRDF());
}

}  // namespace
}  // namespace halyard
