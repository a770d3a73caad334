// The identifier list and its dialogs over an editing model: unique kinds asked about, one DVA
// card, a second IHI refused, Medicare numbers stored as digits, health funds picked or typed
// from the list file, the DVA field of the patient editor and the editor mode of "Identifier".
#include "dialogs_ui/datatypes/FraCXListEdit.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "collections/HDValue.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/datatypes/FAddCX.h"
#include "dialogs_ui/datatypes/FAddCXDVACard.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/registrar/HL7CXUnique.h"
#include "support/LinesLog.h"

namespace halyard {

namespace {

constexpr const char* kCXTestMedicare = "2123456701";
constexpr const char* kCXTestOtherMedicare = "3123456711";
constexpr const char* kCXTestIHI = "8003608166690503";
constexpr const char* kCXTestPID =
    "PID|1||2123456701^^^AUSHIC^MC~NX123456^^^AUSDVA^DVG~UR1^^^^UR||SMITH^John";
constexpr const char* kCXTestFunds =
    "MBF,Medibank Private\r\nBUPA,Bupa Australia, Pty Ltd\r\n"
    "\r\nno comma here\r\nHCF,HCF\r\njust text\r\n";

// The Add menu's item for a kind.
QAction* CXTestAddItem(TFraCXList& list, TCXType cxType) {
  for (QAction* item : list.pmuCX->actions())
    if (item->data().toInt() == static_cast<int>(cxType)) return item;
  return nullptr;
}

std::string CXTestIDs(const TRef<IHL7CXList>& list) {
  std::string ids;
  for (int index = 0; index < list->GetCount(); ++index)
    ids += (index ? "," : "") + list->GetItem(index)->GetIDNumber() + "^" +
           list->GetItem(index)->GetIdentifierTypeCode();
  return ids;
}

// Answers the general dialog with the identifier typed in.
void CXTestAnswerIdentifier(const std::string& typed) {
  AnswerNextModal([typed](QWidget& dialog) {
    dynamic_cast<TfrmAddCX&>(dialog).edIdentifier->setText(QString::fromStdString(typed));
    TDataTypeEditorsTest::ClickOK(dialog);
  });
}

}  // namespace

class CXListTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    RunningTestFramework().FLog = Log;
    SetHealthFundsSource([this] { return Funds; });
    FModel = std::make_unique<THL7EditingModel>();
    FList = std::make_unique<TFraCXList>();
    FModel->SetPID_Text(kCXTestPID);
    FList->SetHL7Model(FModel.get());
    FList->SetHL7Segment(THL7SegmentType::sPID);
    FList->SetHL7Fieldname("Internal_ID_List");
    FModel->Load();
  }
  void TearDown() override {
    SetHealthFundsSource(nullptr);
    FList.reset();
    FModel.reset();
    TDataTypeEditorsTest::TearDown();
  }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  std::string Funds = kCXTestFunds;
  std::unique_ptr<THL7EditingModel> FModel;
  std::unique_ptr<TFraCXList> FList;
};

TEST(CXUniqueStatusTest, HealthFundMedicareAndTheDVAKindsAreUnique) {
  TCXUniqueStatusList statuses;
  ASSERT_EQ(statuses.Count(), 6);
  const TCXType unique[] = {TCXType::cxHealthFund, TCXType::cxMedicare, TCXType::cxDVA,
                            TCXType::cxDVAGold,    TCXType::cxDVAWhite, TCXType::cxDVAOrange};
  for (int index = 0; index < 6; ++index) {
    EXPECT_EQ(statuses.CXTypeList(index)->CXType(), unique[index]);
    EXPECT_TRUE(statuses.DoesCXTypeNeedToBeUnique(unique[index]));
  }
  EXPECT_FALSE(statuses.DoesCXTypeNeedToBeUnique(TCXType::cxAUNationalUniqueIndividualIdentifier));
  EXPECT_EQ(statuses.CXTypeList(6), nullptr);
  EXPECT_EQ(statuses.CXTypeList(-1), nullptr);
  // The first entry for a kind decides.
  statuses.Add(std::make_unique<TCXUniqueStatus>(TCXType::cxMedicare, false));
  EXPECT_TRUE(statuses.DoesCXTypeNeedToBeUnique(TCXType::cxMedicare));
  statuses.Add(std::make_unique<TCXUniqueStatus>(TCXType::cxPension, true));
  EXPECT_TRUE(statuses.DoesCXTypeNeedToBeUnique(TCXType::cxPension));
  EXPECT_EQ(TCXUniqueStatus::Current(nullptr), nullptr);
}

TEST_F(CXListTest, LoadsTheModelsIdentifiersAndOffersTheAllowedKinds) {
  ASSERT_EQ(FList->Count(), 3);
  EXPECT_EQ(FList->LineText(0).toStdString(),
            std::string(kCXTestMedicare) + "    (Medicare Number)");
  EXPECT_EQ(CXTestAddItem(*FList, TCXType::cxExternal), nullptr);
  EXPECT_EQ(CXTestAddItem(*FList, TCXType::cxQuandrel), nullptr);
  ASSERT_NE(CXTestAddItem(*FList, TCXType::cxMedicare), nullptr);
  EXPECT_EQ(CXTestAddItem(*FList, TCXType::cxMedicare)->text().toStdString(), "Medicare number");
  FList->SetAvailableCXTypes({TCXType::cxMedicare, TCXType::cxNone});
  ASSERT_EQ(FList->pmuCX->actions().size(), 2);
  EXPECT_EQ(FList->pmuCX->actions()[0]->text().toStdString(), "Unknown");
  struct Icon {
    TCXType kind;
    int icon;
  };
  for (const Icon& c : {Icon{TCXType::cxMedicare, 2}, Icon{TCXType::cxDVAWhite, 1},
                        Icon{TCXType::cxHealthFund, 9}, Icon{TCXType::cxPKIKeyName, 8},
                        Icon{TCXType::cxUnitRecord, 4}, Icon{TCXType::cxSafetyNet, 6}})
    EXPECT_EQ(TFraCXList::IconIndex(c.kind), c.icon);
}

TEST_F(CXListTest, ASecondMedicareNumberAsksWhetherToDeleteTheFirst) {
  struct Case {
    TYesNoCancel answer;
    const char* ids;
  };
  const Case cases[] = {
      {TYesNoCancel::Yes, "3123456711^MC,NX123456^DVG,UR1^UR"},
      {TYesNoCancel::No, "3123456711^MC,2123456701^MC,NX123456^DVG,UR1^UR"},
      {TYesNoCancel::Cancel, "2123456701^MC,NX123456^DVG,UR1^UR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    FModel->SetPID_Text(kCXTestPID);
    FModel->Load();
    Questions.clear();
    Answer = c.answer;
    CXTestAnswerIdentifier("3123 4567-11");
    CXTestAddItem(*FList, TCXType::cxMedicare)->trigger();
    EXPECT_EQ(Questions, std::vector<std::string>{
                             "Medicare number identifiers already exist, would you like to "
                             "delete them?"});
    EXPECT_EQ(CXTestIDs(FList->CXList()), c.ids);
  }
  EXPECT_NE(FModel->PID_Text().find("2123456701^^^AUSHIC^MC"), std::string::npos);
}

TEST_F(CXListTest, AnInvalidOrEmptyIdentifierKeepsTheDialogOpen) {
  bool stayedOpen = false;
  bool okEnabledWhenEmpty = true;
  AnswerNextModal([&](QWidget& dialog) {
    auto& add = dynamic_cast<TfrmAddCX&>(dialog);
    EXPECT_EQ(add.windowTitle(), "Identifier");
    EXPECT_FALSE(add.DetailsShown()) << "normal use opens without details";
    okEnabledWhenEmpty = add.actOK->isEnabled();
    ClickOK(dialog);
    add.edIdentifier->setText("2123456790");
    ClickOK(dialog);
    stayedOpen = dialog.isVisible();
    ClickCancel(dialog);
  });
  EXPECT_FALSE(FList->AddCXType(TCXType::cxMedicare));
  EXPECT_FALSE(okEnabledWhenEmpty);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].second, kIdentifierIsInvalid);
  std::string medicareMessage;
  ValidateCXTypeIdentifier(TCXType::cxMedicare, "2123456790", medicareMessage);
  EXPECT_EQ(Boxes[1].second, medicareMessage);
  EXPECT_EQ(FList->Count(), 3);
}

TEST_F(CXListTest, ASecondIHIIsRefusedAndAWhiteCardReplacesTheGoldOne) {
  CXTestAnswerIdentifier(kCXTestIHI);
  CXTestAddItem(*FList, TCXType::cxAUNationalUniqueIndividualIdentifier)->trigger();
  ASSERT_EQ(FList->Count(), 4);
  EXPECT_EQ(FList->CXList()->GetItem(0)->GetIDNumber(), kCXTestIHI);
  CXTestAddItem(*FList, TCXType::cxAUNationalUniqueIndividualIdentifier)->trigger();
  EXPECT_EQ(FList->Count(), 4);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], std::make_pair(TMsgDlgType::mtWarning,
                                     std::string("This patient already has a Australian Unique "
                                                 "Individual Identifier (IHI) assigned.\nDelete "
                                                 "old IHI before continuing.")));
  // Re-validation is offered for the IHI line only.
  int revalidations = 0;
  FList->SetValidateIHI([&](QObject*) { ++revalidations; });
  FList->SetItemIndex(0);
  EXPECT_TRUE(FList->mnuRevalidate->isEnabled());
  FList->mnuRevalidate->trigger();
  EXPECT_EQ(revalidations, 1);
  FList->SetItemIndex(1);
  EXPECT_FALSE(FList->mnuRevalidate->isEnabled());

  bool okBeforeNumber = true;
  AnswerNextModal([&](QWidget& dialog) {
    auto& card = dynamic_cast<TfrmAddCXDVACard&>(dialog);
    EXPECT_EQ(card.windowTitle(), "DVA Card");
    okBeforeNumber = card.actOK->isEnabled();
    card.edIdentifier->setText("WX765432");
    card.SetCardColour(TfrmAddCXDVACard::ccWhite);
    ClickOK(dialog);
  });
  Questions.clear();
  CXTestAddItem(*FList, TCXType::cxDVAWhite)->trigger();
  EXPECT_FALSE(okBeforeNumber);
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(CXTestIDs(FList->CXList()), "WX765432^DVW,8003608166690503^NI,2123456701^MC,UR1^UR");
  TRef<IHL7HD> authority = FList->CXList()->GetItem(0)->GetAssigningAuthority();
  EXPECT_EQ(authority->GetNameSpaceID() + "|" + authority->GetUniversalID() + "|" +
                authority->GetUniversalIDType(),
            "AUSDVA|Department of Veterans Affairs|L");
}

TEST_F(CXListTest, DVAOKWaitsForAValidNumber) {
  TfrmAddCXDVACard card;
  card.SetupCX(MakeRef<TSpecificCX>(TCXType::cxDVAOrange));
  EXPECT_EQ(card.CardColour(), TfrmAddCXDVACard::ccOrange);
  struct Case {
    const char* number;
    bool ok;
  };
  const Case cases[] = {{"", false},         {"NX12", false},     {"NX123456", true},
                        {"NX123456A", true}, {"AX123456", false}, {"NX1234567", false},
                        {" NX123456", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    card.edIdentifier->setText(c.number);
    EXPECT_EQ(card.actOK->isEnabled(), c.ok);
  }
}

TEST_F(CXListTest, HealthFundFromTheListOrTyped) {
  struct Case {
    const char* name;
    std::function<void(TfrmAddCXHealthFund&)> choose;
    const char* authority;  // namespace|universal ID|type
  };
  const Case cases[] = {
      {"picked", [](TfrmAddCXHealthFund& d) { d.cmbHealthFund->setCurrentIndex(1); },
       "Bupa Australia, Pty Ltd|BUPA|L"},
      {"typed", [](TfrmAddCXHealthFund& d) { d.cmbHealthFund->setEditText("Local Fund"); },
       "Local Fund||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    AnswerNextModal([&](QWidget& dialog) {
      auto& fund = dynamic_cast<TfrmAddCXHealthFund&>(dialog);
      EXPECT_EQ(fund.windowTitle(), "Healthcare Fund");
      for (int line = 0; line < fund.cmbHealthFund->count(); ++line)
        lines.push_back(fund.cmbHealthFund->itemText(line).toStdString());
      fund.edIdentifier->setText("M123");
      c.choose(fund);
      ClickOK(dialog);
    });
    CXTestAddItem(*FList, TCXType::cxHealthFund)->trigger();
    EXPECT_EQ(lines, (std::vector<std::string>{"MBF - Medibank Private",
                                               "BUPA - Bupa Australia, Pty Ltd", "HCF - HCF"}));
    TRef<IHL7CX> added = FList->CXList()->GetItem(0);
    EXPECT_EQ(added->GetIDNumber() + "^" + added->GetIdentifierTypeCode(), "M123^MB");
    TRef<IHL7HD> authority = added->GetAssigningAuthority();
    EXPECT_EQ(authority->GetNameSpaceID() + "|" + authority->GetUniversalID() + "|" +
                  authority->GetUniversalIDType(),
              c.authority);
  }
  // The lines without a comma were logged once per reading of the file, with their count.
  EXPECT_EQ(Log->LinesWith("2 line(s) without a comma skipped").size(), 2u);

  // Editing selects the stored fund again; without one the fund is required.
  TRef<IHL7CX> member = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
  member->GetAssigningAuthority()->SetUniversalID("HCF");
  TfrmAddCXHealthFund fund;
  fund.SetupCX(member);
  EXPECT_EQ(fund.cmbHealthFund->currentText().toStdString(), "HCF - HCF");
  fund.cmbHealthFund->setEditText("");
  EXPECT_FALSE(RunsToTheEnd([&] { fund.ExecuteOK(); }));
  EXPECT_EQ(Boxes.back().second, kHealthFundSelectionRequired);
  EXPECT_EQ(member->GetIDNumber(), "");
}

TEST_F(CXListTest, MissingFundFileLeavesTheListEmptyAndAFundCanBeTyped) {
  Funds.clear();
  TRef<IHL7CX> member = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
  TfrmAddCXHealthFund fund;
  fund.SetupCX(member);
  EXPECT_EQ(fund.cmbHealthFund->count(), 0);
  fund.cmbHealthFund->setEditText("Typed Fund");
  EXPECT_TRUE(RunsToTheEnd([&] { fund.ExecuteOK(); }));
  EXPECT_EQ(member->GetAssigningAuthority()->GetNameSpaceID(), "Typed Fund");
}

TEST(HealthFundListTest, SplitsAtTheFirstCommaAndCountsLinesWithout) {
  struct Case {
    const char* text;
    const char* funds;  // code=name;...
    int skipped;
    const char* first;
  };
  const Case cases[] = {
      {"", "", 0, ""},
      {"A,B,C\nD,", "A=B,C;D=;", 0, ""},
      {"x\r\n,y\n\nz", "=y;", 2, "x"},
      {"\r\n\r\n", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int skipped = -1;
    std::string first = "?";
    std::string funds;
    for (const THealthFund& fund : ParsePrivateHealthFunds(c.text, skipped, first))
      funds += fund.Code + "=" + fund.Name + ";";
    EXPECT_EQ(funds, c.funds);
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(first, c.first);
  }
}

TEST_F(CXListTest, EditorModeShowsTheDetailsAloneAndTakesAnEmptyIdentifier) {
  TRef<IHL7CX> external;
  bool topShown = true;
  bool detailsShown = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto& add = dynamic_cast<TfrmAddCX&>(dialog);
    topShown = !add.pnlTop->isHidden();
    detailsShown = add.DetailsShown() && !add.pnlDetails->isHidden();
    add.FAA->edNamespaceID->setText("CLINIC");
    ClickOK(dialog);
  });
  EXPECT_TRUE(TfrmAddCX::AddCX(TCXType::cxExternal, external, TfrmAddCXViewMode::acxEditor));
  EXPECT_FALSE(topShown);
  EXPECT_TRUE(detailsShown);
  ASSERT_TRUE(external);
  EXPECT_EQ(external->GetIDNumber(), "");
  EXPECT_EQ(external->GetIdentifierTypeCode(), "XR");
  EXPECT_EQ(external->GetAssigningAuthority()->GetNameSpaceID(), "CLINIC");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(CXListTest, EditAndDeleteSaveTheList) {
  FList->SetItemIndex(2);
  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<TfrmAddCX&>(dialog).edIdentifier->setText("UR2");
    ClickOK(dialog);
  });
  FList->actEdit->trigger();
  EXPECT_EQ(CXTestIDs(FList->CXList()), "2123456701^MC,NX123456^DVG,UR2^UR");
  EXPECT_NE(FModel->PID_Text().find("UR2^^^^UR"), std::string::npos) << FModel->PID_Text();
  FList->SetItemIndex(1);
  FList->actDelete->trigger();
  EXPECT_EQ(CXTestIDs(FList->CXList()), "2123456701^MC,UR2^UR");
  EXPECT_EQ(FList->ItemIndex(), 0);
  EXPECT_EQ(FModel->PID_Text().find("NX123456"), std::string::npos);

  // The patient editor's summary field changes the first of its kind alone.
  TRef<IHL7CX> summary = MakeRef<TSpecificCX>(TCXType::cxMedicare);
  summary->SetIDNumber(kCXTestOtherMedicare);
  FList->ApplySummaryCXEdit(summary, TCXType::cxMedicare);
  EXPECT_EQ(CXTestIDs(FList->CXList()), "3123456711^MC,UR2^UR");
  EXPECT_EQ(FModel->PID_Text().find(kCXTestOtherMedicare), std::string::npos);
}

TEST_F(CXListTest, PatientDVAFieldEditsTheOneCardOfTheDVA) {
  struct Case {
    const char* name;
    const char* pid;
    bool opens;
    const char* after;
  };
  const Case cases[] = {
      {"an existing gold card", "PID|1||NX123456^^^AUSDVA^DVG||SMITH^John", true,
       "PID|1||QX111111^^^AUSDVA&Department of Veterans Affairs&L^DVW||SMITH^John^^^^^L"},
      {"no card: a new one", "PID|1||UR1^^^^UR||SMITH^John", true,
       "PID|1||UR1^^^^UR~QX111111^^^AUSDVA&Department of Veterans Affairs&L^DVW||"
       "SMITH^John^^^^^L"},
      // Not a DVA card: it stays as it is and the patient gets a card of the DVA.
      {"another authority", "PID|1||NX123456^^^OTHER^DVG||SMITH^John", true,
       "PID|1||NX123456^^^OTHER^DVG~QX111111^^^AUSDVA&Department of Veterans Affairs&L^DVW||"
       "SMITH^John^^^^^L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7EditingModel model;
    model.SetPID_Text(c.pid);
    bool opened = false;
    if (c.opens)
      AnswerNextModal([&](QWidget& dialog) {
        opened = true;
        auto& card = dynamic_cast<TfrmAddCXDVACard&>(dialog);
        card.edIdentifier->setText("QX111111");
        card.SetCardColour(TfrmAddCXDVACard::ccWhite);
        ClickOK(dialog);
      });
    EXPECT_EQ(TfrmAddCXDVACard::EditDVACard(model), c.opens);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(model.PID_Text(), c.after);
  }
  THL7EditingModel model;
  model.SetPID_Text("PID|1||NX123456^^^AUSDVA^DVG||SMITH^John");
  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<TfrmAddCXDVACard&>(dialog).edIdentifier->setText("QX111111");
    ClickCancel(dialog);
  });
  EXPECT_FALSE(TfrmAddCXDVACard::EditDVACard(model));
  EXPECT_EQ(model.PID_Text(), "PID|1||NX123456^^^AUSDVA^DVG||SMITH^John");
}

}  // namespace halyard
