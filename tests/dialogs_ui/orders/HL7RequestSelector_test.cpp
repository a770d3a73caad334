// The request selector over fixture catalogues: the "Order Codes" searches and the lines made of
// their rows, filtering the lists themselves, a composite chosen as its component requests,
// typed requests, several rows at once, the often-ordered counts and the row kept after a
// request type change.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QListView>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "dialogs_ui/orders/HL7RequestSelector.h"
#include "orders/RequestDataFixture.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class HL7RequestSelectorTest : public RequestDataFixture {
 protected:
  void SetUp() override {
    RequestDataFixture::SetUp();
    EnsureApplication();
    // The selector subscribes to "Order Codes" only with a repository of its own to fill.
    FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
    AddStandardFiles();
    Data = MakeData();
    Data->Load();
    Selector = std::make_unique<THL7RequestSelector>(nullptr, Data);
    Selector->OnRequestMade = [this](QObject* sender, THL7OrderRequestType type,
                                     const TRef<TRequestItem>& request) {
      EXPECT_EQ(sender, Selector.get());
      Made.push_back(OrderRequestTypeToText(type) + ":" + request->Code() + ":" +
                     request->Description());
    };
  }
  void TearDown() override {
    Selector.reset();
    RequestDataFixture::TearDown();
  }
  void SelectRows(const std::vector<int>& rows) {
    QItemSelectionModel* selection = Selector->VST()->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
      selection->select(Selector->VST()->model()->index(row, 0), QItemSelectionModel::Select);
  }
  TRef<THL7RequestData> Data;
  std::unique_ptr<THL7RequestSelector> Selector;
  std::vector<std::string> Made;

};

TEST(HL7RequestSelectorSearchTest, RepositorySearchTexts) {
  struct TCase {
    const char* Filter;
    THL7OrderRequestType Shown;
    const char* Search;
  };
  const std::vector<TCase> cases = {
      {"glu", THL7OrderRequestType::rtLaboratory, "glu*|PATH"},
      {"glu", THL7OrderRequestType::rtAll, "glu*"},
      {"", THL7OrderRequestType::rtClinical, "|CLINICAL"},
      {"x ray", THL7OrderRequestType::rtRadiology, "x ray*|RADIOL"},
      {"", THL7OrderRequestType::rtMRU, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Search);
    EXPECT_EQ(RequestSearchText(c.Filter, c.Shown), c.Search);
  }
  EXPECT_EQ(SplitCompositeCodes("UEC;LFT; CAPHOS\r\n\"A B\";;URAT\n"),
            (std::vector<std::string>{"UEC", "LFT", "CAPHOS", "A B", "URAT"}));
}

TEST_F(HL7RequestSelectorTest, SearchesOrderCodesWhileTheRepositoryHoldsThem) {
  Repository->Tables.insert(kOrderCodesTable);
  Repository->RowTexts = {"RDT|1||Glucose|path||||AUSPATH||||||GLU",
                          "RDT|2||Unknown system|path||||Other||||||X1",
                          "RDT|3||Chest X-ray|radiol||||AUSPATH||||||CXR"};
  Selector->SetDataRepositorySource(true);
  EXPECT_TRUE(Selector->UseDataRepositoryAsSource());
  EXPECT_TRUE(Data->DataRepositorySource());
  Repository->Searches.clear();

  Selector->SetDisplayedType(THL7OrderRequestType::rtLaboratory);
  Selector->SetFilter("glu");
  Selector->SetDisplayedType(THL7OrderRequestType::rtAll);
  Selector->SetFilter("");
  Selector->SetDisplayedType(THL7OrderRequestType::rtClinical);
  EXPECT_EQ(Repository->Searches,
            (std::vector<std::string>{"Order Codes:|PATH", "Order Codes:glu*|PATH",
                                      "Order Codes:glu*", "Order Codes:",
                                      "Order Codes:|CLINICAL"}));

  // The row that names no known coding system is skipped.
  const std::shared_ptr<TAusPathList> clinical = Data->Clinical();
  ASSERT_EQ(Selector->Count(), 2);
  EXPECT_EQ(clinical->ExtractItem(0),
            "\"\",\"GLU\",\"Glucose\",\"path\",\"AUSPATH\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"");
  const TRef<TRequestItem> request = clinical->RequestItem(1);
  EXPECT_EQ(request->Code(), "CXR");
  EXPECT_EQ(request->HL7OrderRequestType(), THL7OrderRequestType::rtRadiology);
  EXPECT_EQ(Selector->CurrentText(), "Glucose");

  // Switched off, the lists filter themselves although the table exists (the laboratory list
  // holds the rows of the last search).
  Repository->Searches.clear();
  Selector->SetDataRepositorySource(false);
  EXPECT_FALSE(Data->DataRepositorySource());
  Selector->SetDisplayedType(THL7OrderRequestType::rtLaboratory);
  EXPECT_EQ(Selector->Count(), 2);
  Selector->SetFilter("x-ray");
  EXPECT_TRUE(Repository->Searches.empty());
  ASSERT_EQ(Selector->Count(), 1);
  EXPECT_EQ(Selector->CurrentText(), "Chest X-ray");
}

TEST_F(HL7RequestSelectorTest, CompositeIsChosenAsItsComponentsInOrder) {
  Selector->SetDisplayedType(THL7OrderRequestType::rtLaboratory);
  Selector->SetFilter("ELF");
  ASSERT_EQ(Selector->Count(), 1);
  std::string filterSeen;
  Selector->OnItemSelected = [&](QObject*) { filterSeen = Selector->Filter(); };
  Selector->SetItemIndex(0);
  Selector->SelectCurrentItem();
  // "URAT" is not in the list and is skipped.
  EXPECT_EQ(Made, (std::vector<std::string>{"laboratory:UEC:Urea, electrolytes, creatinine",
                                            "laboratory:LFT:Liver function tests",
                                            "laboratory:CAPHOS:Calcium, phosphate"}));
  EXPECT_EQ(filterSeen, "ELF");
  EXPECT_EQ(Selector->Filter(), "");
  EXPECT_EQ(Selector->Count(), 13);

  // A plain row is one request.
  Made.clear();
  Selector->SetItemIndex(0);
  Selector->SelectCurrentItem();
  EXPECT_EQ(Made, (std::vector<std::string>{"laboratory:FBE:Full blood count"}));
}

TEST_F(HL7RequestSelectorTest, TypedTextAndSeveralRowsBecomeRequests) {
  Selector->SetDisplayedType(THL7OrderRequestType::rtClinical);
  Selector->SetFilter("sleep study");
  EXPECT_EQ(Selector->Count(), 0);
  Selector->DoCustomItemSelected("sleep study");
  EXPECT_EQ(Made, (std::vector<std::string>{"clinical::sleep study"}));
  EXPECT_EQ(Selector->Filter(), "");

  Selector->SetDisplayedType(THL7OrderRequestType::rtLaboratory);
  int calls = 0;
  std::vector<std::string> codes;
  Selector->OnRequestsMade = [&](THL7OrderRequestType type, const TRef<TRequestList>& requests) {
    ++calls;
    EXPECT_EQ(type, THL7OrderRequestType::rtLaboratory);
    for (std::int32_t i = 0; i < requests->Count(); ++i)
      codes.push_back(requests->GetRequest(i)->Code());
  };
  SelectRows({5, 0, 2});
  EXPECT_EQ(Selector->SelectedCount(), 3);
  Selector->AddSelected();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(codes, (std::vector<std::string>{"FBE", "LFT", "GLU"}));
}

TEST_F(HL7RequestSelectorTest, OftenOrderedTestsAreCountedAndSaved) {
  Selector->SetDisplayedType(THL7OrderRequestType::rtLaboratory);
  const std::shared_ptr<TAusPathMRUList> mru = Data->MRUList();
  // The built-in composite has no full text: nothing is recorded.
  Selector->SetItemIndex(12);
  Selector->RequestItemAdd();
  EXPECT_EQ(mru->Count(), 0);

  Selector->SetItemIndex(0);
  Selector->RequestItemAdd();
  Selector->SetItemIndex(0);
  Selector->RequestItemAdd();
  ASSERT_EQ(mru->Count(), 1);
  mru->SetItemIndex(0);
  EXPECT_EQ(mru->GetFieldValue(apfCode), "FBE");
  EXPECT_EQ(mru->GetFieldValue(kAusPathNamedFields), "2");
  TStringList stored;
  Settings->ReadSectionValues(kAusPathMRUSection, stored);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_NE(stored.ValueFromIndex(0).find("FBE"), std::string::npos);

  Selector->SetDisplayedType(THL7OrderRequestType::rtMRU);
  EXPECT_EQ(Selector->Count(), 1);
  Selector->SetItemIndex(0);
  Selector->RequestItemRemove();
  EXPECT_EQ(mru->Count(), 0);
  TStringList after;
  Settings->ReadSectionValues(kAusPathMRUSection, after);
  EXPECT_EQ(after.Count(), 0);
}

TEST_F(HL7RequestSelectorTest, RequestTypeChangeKeepsTheRowAfterTheChosenOne) {
  struct TCase {
    const char* Code;
    int Row;
  };
  const std::vector<TCase> cases = {{"ECG", 1}, {"SPIRO", 2}, {"HOLTER", 2}, {"NONE", 0}};
  Selector->SetDisplayedType(THL7OrderRequestType::rtClinical);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    Selector->ApplyCurrentAllFilterToNewRequestType(
        TRequestItem::CreateValued(c.Code, "", "", ""));
    EXPECT_EQ(Selector->Count(), 3);
    EXPECT_EQ(Selector->ItemIndex(), c.Row);
  }
}

TEST_F(HL7RequestSelectorTest, ClearEndsOnTheCombinedListAndTheNoticeFollowsTheSelector) {
  Selector->SetFilter("e");
  Selector->Clear();
  EXPECT_EQ(Selector->DisplayedType(), THL7OrderRequestType::rtAll);
  EXPECT_EQ(Data->Laboratory()->Filter(), "e");
  EXPECT_EQ(Data->Radiology()->Filter(), "e");

  ASSERT_TRUE(Data->DataChangedCallback());
  Selector->SetFilter("");
  Data->All()->Clear();
  Data->Load();  // the notice resets the row count
  EXPECT_EQ(Selector->Count(), 18);
  Selector.reset();
  EXPECT_FALSE(Data->DataChangedCallback());
}

}  // namespace
}  // namespace halyard
