// The provider role frames over the editing model's PRD segments: the role table, the PRD built
// from the controls (roles in tick order, dates, the provider cache's completion), a PRD shown
// and read back, a blanked provider, dates refused on leaving, and the list's rows with Add and
// Delete; a typed provider number looked up when its field is left, and rows read while the
// list was hidden laid out at its width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebControlGrid.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "editing/HL7EditingModel.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"

namespace halyard {

namespace {

constexpr const char* kPRDFrameSegment =
    "PRD|RP^Referring Provider^HL70286~cp^Consulting^HL70286|SMITH^JOHN^^^Dr|||||"
    "2540617F^UPIN|20240301|20241231";

// The cache knows one provider's phone number and counts what it was asked to complete.
class TPRDFrameRegistrar : public TEditingRegistrar {
 public:
  void CompletePRD(const TRef<IPRD>& prd) override {
    ++Completed;
    if (Supports<IHL7XCN>(prd)->GetIDNumber() == "2540617F")
      prd->getProvider_Communication_Information(0)->SetFullNumber("0299990000");
  }
  int Completed = 0;
};

TRef<IPRD> PRDFrameSegment(const std::string& er7) {
  return Supports<IPRD>(THL7ComboBase::SegmentFromString("PRD", er7));
}

std::string PRDFrameText(const TRef<IPRD>& prd) {
  return Supports<IHL7Segment>(prd)->GetSegmentString();
}

std::vector<std::string> PRDFrameRoles(const TRef<IPRD>& prd) {
  std::vector<std::string> roles;
  for (std::int32_t index = 0; index < prd->Role_count(); ++index) {
    const TRef<IHL7CE> role = prd->getRole(index);
    roles.push_back(role->GetIdentifier() + "^" + role->GetText() + "^" +
                    role->GetNameOfCodingSystem());
  }
  return roles;
}

std::vector<bool> PRDFrameTicks(const TfrPRDSegment& frame) {
  std::vector<bool> ticks;
  for (int row = 0; row < frame.edRoles->count(); ++row)
    ticks.push_back(frame.edRoles->item(row)->checkState() == Qt::Checked);
  return ticks;
}

}  // namespace

class PRDFramesTest : public TDataTypeEditorsTest {
 protected:
  PRDFramesTest() { Registrar = Cache; }
  TRef<TPRDFrameRegistrar> Cache = MakeRef<TPRDFrameRegistrar>();
};

TEST_F(PRDFramesTest, RoleCodesAndIndexesFollowTable0286WithOtherForTheRest) {
  const std::vector<std::pair<std::string, int>> codes = {
      {"RP", 0}, {"rp", 0}, {"Pp", 1}, {"CP", 2}, {"rt", 3}, {"", 4}, {"XX", 4}, {" RP", 4}};
  for (const auto& [code, index] : codes) EXPECT_EQ(RoleIndexOfCode(code), index) << code;
  const std::vector<std::pair<int, std::string>> indexes = {
      {0, "RP"}, {1, "PP"}, {2, "CP"}, {3, "RT"}, {4, ""}, {-1, ""}, {5, ""}};
  for (const auto& [index, code] : indexes) EXPECT_EQ(RoleCodeOfIndex(index), code) << index;

  TfrPRDSegment frame;
  std::vector<std::string> captions;
  for (int row = 0; row < frame.edRoles->count(); ++row)
    captions.push_back(frame.edRoles->item(row)->text().toStdString());
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Referring Provider", "Primary Care Provider",
                                      "Consulting Provider", "Referred to Provider", "Other"}));
}

TEST_F(PRDFramesTest, APRDFromTheModelIsShownAndReadBackIntoTheModel) {
  THL7EditingModel model;
  model.SetPRD(0, PRDFrameSegment(kPRDFrameSegment));
  TfrPRDList list;
  list.AddPanel(model.PRD(0));
  ASSERT_EQ(list.Count(), 1);
  TfrPRDSegment& frame = *list.GetFrame(0);
  EXPECT_EQ(PRDFrameTicks(frame), (std::vector<bool>{true, false, true, false, false}))
      << "'cp' in lower case ticks Consulting Provider";
  EXPECT_TRUE(frame.PRDisValid());
  EXPECT_TRUE(frame.GetRoleEnabled("rp"));
  EXPECT_FALSE(frame.GetRoleEnabled("PP"));

  const TRef<IPRD> first = list.RetrievePRD(0);
  const TRef<IPRD> second = list.RetrievePRD(0);
  EXPECT_NE(first.get(), second.get()) << "every read builds a new segment";
  EXPECT_EQ(PRDFrameText(first), PRDFrameText(second));

  model.SetPRD(1, first);
  const TRef<IPRD> stored = model.PRD(1);
  EXPECT_EQ(PRDFrameRoles(stored), (std::vector<std::string>{"RP^Referring Provider^HL70286",
                                                             "CP^Consulting Provider^HL70286"}))
      << "roles are written afresh from the ticks, with the captions as text";
  EXPECT_EQ(stored->getProvider_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(stored->getProvider_Name(0)->GetGivenName(), "JOHN");
  EXPECT_EQ(stored->GetProvider_Identifiers(0)->GetIDNumber(), "2540617F");
  EXPECT_EQ(stored->getEffective_Start_Date_of_Role(), "20240301");
  EXPECT_EQ(stored->getEffective_End_Date_of_Role(), "20241231");
  EXPECT_EQ(stored->getProvider_Communication_Information(0)->GetFullNumber(), "0299990000")
      << "completed from the provider cache";
}

// Reading a row as shown is a reading: the provider cache is not asked and the frame keeps the
// PRD it holds. It gives the controls as they stand, as a message's reading does before the cache
// completes it.
TEST_F(PRDFramesTest, ARowReadAsShownAsksTheCacheNothingAndKeepsTheFramesPRD) {
  TfrPRDList list;
  list.AddPanel(PRDFrameSegment(kPRDFrameSegment));
  list.AddItem();
  TfrPRDSegment& frame = *list.GetFrame(0);
  frame.edRoleEnd->SetHL7DateTime("20250630");
  frame.SetRoleEnabled("CP", false);
  const IPRD* held = frame.HeldPRD().get();
  const std::string heldText = PRDFrameText(frame.HeldPRD());

  const TRef<IPRD> shown = list.PRDAsShown(0);
  // The provider as its control holds it, under the control's own assigning authority.
  EXPECT_EQ(PRDFrameText(shown),
            "PRD|RP^Referring Provider^HL70286|SMITH^JOHN^^^Dr|||||2540617F^AUSHICPR|20240301|"
            "20250630");
  EXPECT_EQ(PRDFrameText(list.PRDAsShown(1)), "PRD|") << "a row without a provider";
  EXPECT_EQ(Cache->Completed, 0);
  EXPECT_EQ(frame.HeldPRD().get(), held);
  EXPECT_EQ(PRDFrameText(frame.HeldPRD()), heldText);

  const TRef<IPRD> sent = list.RetrievePRD(0);
  EXPECT_EQ(Cache->Completed, 1);
  EXPECT_EQ(frame.HeldPRD().get(), sent.get()) << "a message's reading is held";
  EXPECT_EQ(sent->getProvider_Communication_Information(0)->GetFullNumber(), "0299990000");
  sent->GetProvider_Communication_Information_List()->Delete(0);
  EXPECT_EQ(PRDFrameText(sent), PRDFrameText(shown));
}

TEST_F(PRDFramesTest, TheTicksGiveTheRolesInItemOrder) {
  struct Case {
    std::vector<std::string> ticked;  // role codes, "" for Other
    std::vector<std::string> roles;
  };
  const std::vector<Case> cases = {
      {{"RP", ""}, {"RP^Referring Provider^HL70286", "^Other^HL70286"}},
      {{"RT", "PP"}, {"PP^Primary Care Provider^HL70286", "RT^Referred to Provider^HL70286"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticked.size());
    TfrPRDSegment frame;
    frame.edXCN->SetXCN(MakeRef<TDefaultXCNList>("2540617F^SMITH^JOHN")->GetItem(0));
    for (const std::string& code : c.ticked) frame.SetRoleEnabled(code, true);
    EXPECT_EQ(PRDFrameRoles(frame.PRD()), c.roles);
  }
}

TEST_F(PRDFramesTest, ShownRolesReplaceEarlierTicksAndUnknownCodesTickOther) {
  struct Case {
    const char* prd;
    std::vector<bool> ticks;
  };
  const std::vector<Case> cases = {
      {"PRD|rp^Referring|SMITH^JOHN|||||2540617F", {true, false, false, false, false}},
      {"PRD|ZZ^Unknown|SMITH^JOHN|||||2540617F", {false, false, false, false, true}},
      {"PRD||SMITH^JOHN|||||2540617F", {false, false, false, false, false}},
  };
  TfrPRDSegment frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prd);
    // Ticks from the row's earlier provider must not come back as roles of this one.
    frame.SetRoleEnabled("PP", true);
    frame.SetRoleEnabled("CP", true);
    frame.SetPRD(PRDFrameSegment(c.prd));
    EXPECT_EQ(PRDFrameTicks(frame), c.ticks);
  }
}

TEST_F(PRDFramesTest, ARowWithoutAValidProviderGivesAnEmptyPRD) {
  TfrPRDList list;
  list.AddPanel(PRDFrameSegment(kPRDFrameSegment));
  TfrPRDSegment& frame = *list.GetFrame(0);
  ASSERT_TRUE(frame.PRDisValid());
  const int completedBefore = Cache->Completed;

  frame.edXCN->setPlainText("   ");
  EXPECT_FALSE(frame.PRDisValid()) << "the blanked text leaves no provider behind";
  EXPECT_TRUE(frame.edXCN->toPlainText().isEmpty());
  frame.SetRoleEnabled("RP", true);
  EXPECT_EQ(PRDFrameText(list.RetrievePRD(0)), "PRD|") << "no name, no roles, no dates";
  EXPECT_EQ(Cache->Completed, completedBefore) << "an empty PRD is not completed";

  // A new row has no provider either.
  list.AddPanel(nullptr);
  EXPECT_EQ(PRDFrameText(list.RetrievePRD(1)), "PRD|");
}

TEST_F(PRDFramesTest, ADateThatDoesNotReadIsRefusedWhenLeft) {
  struct Case {
    const char* typed;
    bool refused;
    std::string start;  // PRD-8 afterwards
  };
  const std::vector<Case> cases = {
      {"", false, ""},          {"1/3/2024", false, "20240301"}, {"31/2/2024", true, ""},
      {"45/13/2024", true, ""}, {"not a date", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TfrPRDSegment frame;
    frame.SetPRD(PRDFrameSegment("PRD||SMITH^JOHN|||||2540617F"));
    Boxes.clear();
    frame.edRoleStart->setText(c.typed);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(frame.edRoleStart, &out);
    QApplication::processEvents();
    if (c.refused) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0].first, TMsgDlgType::mtInformation);
      EXPECT_EQ(Boxes[0].second, "Invalid date");
      EXPECT_TRUE(frame.edRoleStart->text().isEmpty());
    } else {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(frame.edRoleStart->text().toStdString(), c.typed);
    }
    EXPECT_EQ(frame.PRD()->getEffective_Start_Date_of_Role(), c.start);
  }
  // The end date is checked the same way.
  TfrPRDSegment frame;
  frame.edRoleEnd->setText("45/13/2024");
  Boxes.clear();
  frame.edRoleEndExit();
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(frame.edRoleEnd->text().isEmpty());
}

TEST_F(PRDFramesTest, AddNamesRowsAfterTheBasePathAndDeleteNeedsAChosenRow) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* list = new TfrPRDList(&host);
  layout->addWidget(list);
  host.resize(640, 480);
  list->SetBasePath("Providers");
  list->SetTag(7);
  EXPECT_FALSE(list->actDelete->isEnabled()) << "no row yet";
  for (int row = 0; row < 3; ++row) list->AddItem();
  EXPECT_EQ(list->ebControlGrid1->Panels(),
            (std::vector<std::string>{"Providers.0", "Providers.1", "Providers.2"}));
  EXPECT_EQ(list->ebControlGrid1->GetPanel(2)->Tag(), 7);
  list->AddPanel(PRDFrameSegment(kPRDFrameSegment));
  EXPECT_EQ(list->ebControlGrid1->Panels().back(), "") << "rows of AddPanel have no identifier";

  list->ebControlGrid1->SetItemIndex(-1);
  list->actDeleteUpdate();
  EXPECT_FALSE(list->actDelete->isEnabled());
  list->actDelete->trigger();
  EXPECT_EQ(list->Count(), 4) << "nothing chosen, nothing deleted";

  // The last row chosen and deleted: no choice is left pointing past the end.
  list->ebControlGrid1->SetItemIndex(3);
  list->actDeleteUpdate();
  ASSERT_TRUE(list->actDelete->isEnabled());
  list->actDelete->trigger();
  EXPECT_EQ(list->Count(), 3);
  EXPECT_LT(list->ebControlGrid1->ItemIndex(), list->Count());
  list->actDelete->trigger();
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->ebControlGrid1->Panels(),
            (std::vector<std::string>{"Providers.0", "Providers.1"}));
}

}  // namespace halyard

namespace halyard {

// A provider number typed into a row is asked of the staff server when the field is left, as
// "Referral to" asks it: a number it knows becomes its provider, one it does not is said by
// name and stays as typed; a name (search text) and a provider in HL7 form are not asked.
TEST_F(PRDFramesTest, ATypedProviderNumberIsLookedUpWhenTheFieldIsLeft) {
  const struct {
    const char* Name;
    const char* Typed;
    const char* Asked;   // "" when nothing is asked
    const char* Family;  // the row's provider; "" when it has none
    const char* Said;    // the box; "" when none
  } cases[] = {
      {"a known number", "0498765B", "0498765B", "CARTER", ""},
      {"a known number with blanks around it", " 0498765B  ", "0498765B", "CARTER", ""},
      {"an unknown number", "0400000X", "0400000X", "", "No provider with number 0400000X"},
      {"a name is search text", "Carter", "", "", ""},
      {"a provider in HL7 form", "0498765C^Other^Olga", "", "Other", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrPRDSegment frame;
    std::vector<std::string> asked;
    frame.ProviderByNumber = [&](const std::string& number) -> TRef<IHL7XCN> {
      asked.push_back(number);
      return number == "0498765B" ? TextToXCN("0498765B^CARTER^BEN^^^Dr") : nullptr;
    };
    Boxes.clear();
    QTest::keyClicks(frame.edXCN, QString::fromLatin1(c.Typed));
    EXPECT_TRUE(asked.empty()) << "nothing asked while typing";
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(frame.edXCN, &left);
    QApplication::processEvents();
    EXPECT_EQ(asked, *c.Asked ? std::vector<std::string>{c.Asked} : std::vector<std::string>{});
    const TRef<IPRD> prd = frame.PRD();
    if (*c.Family) {
      ASSERT_GT(prd->Provider_Name_count(), 0);
      EXPECT_EQ(prd->getProvider_Name(0)->GetFamilyName(), c.Family);
    } else {
      EXPECT_EQ(prd->Provider_Name_count(), 0);
      EXPECT_EQ(frame.edXCN->toPlainText(), QString::fromLatin1(c.Typed)) << "kept as typed";
    }
    ASSERT_EQ(Boxes.size(), *c.Said ? 1u : 0u);
    if (*c.Said) {
      EXPECT_EQ(Boxes[0].first, TMsgDlgType::mtError);
      EXPECT_EQ(Boxes[0].second, c.Said);
    }
  }
  // The field's own menu taking the keyboard is no leaving.
  TfrPRDSegment frame;
  int asks = 0;
  frame.ProviderByNumber = [&](const std::string&) -> TRef<IHL7XCN> {
    ++asks;
    return nullptr;
  };
  QTest::keyClicks(frame.edXCN, QStringLiteral("0498765B"));
  QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(frame.edXCN, &menu);
  QApplication::processEvents();
  EXPECT_EQ(asks, 0);
}

// Before OK reads the rows, each takes what was typed into it and not yet left, quietly; a
// number nobody has is the list's to name.
TEST_F(PRDFramesTest, TheListTakesTypedProvidersAndNamesAnUnknownNumber) {
  TfrPRDList list;
  for (int row = 0; row < 3; ++row) list.AddItem();
  const auto byNumber = [](const std::string& number) -> TRef<IHL7XCN> {
    return number == "0498765B" ? TextToXCN("0498765B^CARTER^BEN") : nullptr;
  };
  for (int row = 0; row < 3; ++row) list.GetFrame(row)->ProviderByNumber = byNumber;
  list.GetFrame(1)->edXCN->setPlainText(QStringLiteral("0498765B"));
  list.GetFrame(2)->edXCN->setPlainText(QStringLiteral("0400000X"));
  Boxes.clear();
  list.TakeTypedProviders();
  EXPECT_TRUE(Boxes.empty()) << "quietly";
  EXPECT_EQ(list.RetrievePRD(0)->Provider_Name_count(), 0) << "an empty row stays empty";
  ASSERT_GT(list.RetrievePRD(1)->Provider_Name_count(), 0);
  EXPECT_EQ(list.RetrievePRD(1)->getProvider_Name(0)->GetFamilyName(), "CARTER");
  EXPECT_EQ(list.UnknownTypedNumber(), "0400000X");
  list.GetFrame(2)->edXCN->setPlainText(QStringLiteral("Carter"));
  EXPECT_EQ(list.UnknownTypedNumber(), "") << "search text is no number";
}

// Rows read while the list is hidden and narrow (a record loaded before its form shows) are as
// wide as the list once it shows: the provider and its roles laid out whole, not squeezed.
TEST_F(PRDFramesTest, RowsAddedWhileHiddenTakeTheListsWidthWhenShown) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* list = new TfrPRDList(&host);
  layout->addWidget(list);
  list->AddPanel(PRDFrameSegment(kPRDFrameSegment));
  list->AddPanel(PRDFrameSegment("PRD||JONES^ANN|||||2540618F"));
  host.resize(700, 480);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const int width = list->ebControlGrid1->viewport()->width();
  EXPECT_GT(width, 600);
  for (int row = 0; row < list->Count(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list->ebControlGrid1->GetPanel(row)->width(), width);
    EXPECT_EQ(list->GetFrame(row)->width(), width);
  }
  // And they follow the list's width afterwards.
  host.resize(900, 480);
  QApplication::processEvents();
  EXPECT_EQ(list->GetFrame(0)->width(), list->ebControlGrid1->viewport()->width());
}

}  // namespace halyard
