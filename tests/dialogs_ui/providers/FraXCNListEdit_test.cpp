// The provider list frame over an editing model's copy-to field and the loopback messaging
// server: loading and saving, deleting and where the focus goes, staff records with and without
// their routing identifiers, searching, sorting, drops from a provider control and within the
// list, the provider dialogs, the online check of a whole list in one query and of providers
// added later, and the copy-to clean-up of an OBR.
#include "dialogs_ui/providers/FraXCNListEdit.h"
#include "dialogs_ui/providers/XCNCopyToProviders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QToolButton>

#include "collections/HDValue.h"
#include "controls_ui/XCNDialogs.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "editing/HL7EditingModel.h"
#include "hl7/IOBRGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/caches/ebSTFList.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

// A valid provider number of six digits: the location and check characters found by trying.
std::string XCNListNumber(int serial) {
  const std::string digits = std::to_string(200000 + serial);
  for (char location : std::string("0123456789ABCDEFGHJKLMNPQRTUVWXY"))
    for (char check : std::string("ABCDEFGHJKLTWXY"))
      if (IsValidProviderNumber(digits + location + check)) return digits + location + check;
  ADD_FAILURE() << "no provider number for " << digits;
  return digits;
}

// A valid maker identifier in postcode `postcode` (four digits).
std::string XCNListMakerID(const std::string& postcode) {
  const std::string stem = "AB" + postcode + "0001";
  for (char check : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    if (IsValidQuandrelID(stem + check, false)) return stem + check;
  ADD_FAILURE() << "no check character for " << stem;
  return stem;
}

TRef<ISTF> XCNListSTF(const TStaffFixtureRecord& record, const std::string& extraIDs = {}) {
  std::string line = StaffFixtureSTF(record);
  line.pop_back();  // the carriage return
  if (!extraIDs.empty()) {
    const std::size_t ids = line.find('|', line.find('|') + 1) + 1;
    const std::size_t end = line.find('|', ids);
    line.insert(end, "~" + extraIDs);
  }
  return Supports<ISTF>(THL7ComboBase::SegmentFromString("STF", line));
}

TRef<ISTFList> XCNListSTFs(const std::vector<TRef<ISTF>>& records) {
  auto list = MakeRef<TSTFList>();
  for (const TRef<ISTF>& stf : records) list->Add(stf);
  return list;
}

TRef<IHL7XCNList> XCNListOf(const std::vector<std::string>& repeats) {
  std::string text;
  for (const std::string& repeat : repeats) text += (text.empty() ? "" : "~") + repeat;
  return MakeRef<TDefaultXCNList>(text);
}

// A provider control that can be dropped onto the list.
class TXCNListTestSource : public QWidget, public IXCNDragSource {
 public:
  TRef<IHL7XCN> DraggedXCN() const override { return Shown; }
  void ClearDraggedXCN() override {
    Shown = nullptr;
    ++Cleared;
  }
  TRef<IHL7XCN> Shown;
  int Cleared = 0;
};

const TStaffFixtureRecord kXCNListAnn =
    StaffFixtureRecordOf("Abbott", "Ann", "0001234W", true, "PK1");
const TStaffFixtureRecord kXCNListBob =
    StaffFixtureRecordOf("Baker", "Bob", "0004567F", false, "PK2");

}  // namespace

class XCNListTest : public TStaffLoopbackTest {
 protected:
  void SetUp() override {
    TStaffLoopbackTest::SetUp();
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Boxes.push_back(text); });
    TXCNListQuestions questions;
    questions.Confirm = [this](const std::string& text) {
      Questions.push_back(text);
      return ConfirmAnswer;
    };
    questions.AskText = [this](const std::string& caption, const std::string& prompt,
                               std::string& text) {
      Questions.push_back(caption + ": " + prompt + " [" + text + "]");
      text = SearchAnswer;
      return true;
    };
    SetXCNListQuestions(questions);
    SetXCNDialogs(
        [this](const TRef<IHL7XCN>& xcn) {
          ++Edits;
          if (!EditAnswer.empty()) xcn->SetFamilyName(EditAnswer);
          if (!EditID.empty()) xcn->SetIDNumber(EditID);
          return !EditAnswer.empty();
        },
        nullptr);
    Model = std::make_unique<THL7EditingModel>();
    Model->SetOBR_Text(std::string("OBR|1") + std::string(27, '|') +
                       "0004567F^Baker^Bob~^^^^~0001234W^Abbott^Ann");
    Frame = std::make_unique<TFraXCNList>();
    Frame->SetOnChange([this](QObject*) { ++Changes; });
    Frame->SetHL7Model(Model.get());
    Frame->SetHL7Segment(THL7SegmentType::sOBR);
    Frame->SetHL7Fieldname("Result_Copies_To_List");
    Model->Load();
  }
  void TearDown() override {
    Frame.reset();
    Model.reset();
    SetXCNDialogs(nullptr, nullptr);
    SetXCNListQuestions({});
    SetMessageBoxHook(nullptr);
    TStaffLoopbackTest::TearDown();
  }
  std::string IDs() const {
    std::string ids;
    for (int row = 0; row < Frame->XCNList()->GetCount(); ++row)
      ids += (row ? "," : "") + Frame->XCNList()->GetItem(row)->GetIDNumber();
    return ids;
  }
  std::string ModelIDs() {
    const TRef<IHL7XCNList> list = Supports<IHL7XCNList>(Frame->FieldLink().GetModelValue());
    std::string ids;
    for (int row = 0; list && row < list->GetCount(); ++row)
      ids += (row ? "," : "") + list->GetItem(row)->GetIDNumber();
    return ids;
  }
  // Five unsorted providers, A to E by family name, in the frame only.
  void FiveProviders() {
    Frame->SetSortedList(false);
    Frame->SetXCNList(XCNListOf({"1^Alpha", "2^Bravo", "3^Charlie", "4^Delta", "5^Echo"}));
  }

  std::unique_ptr<THL7EditingModel> Model;
  std::unique_ptr<TFraXCNList> Frame;
  std::vector<std::string> Boxes;
  std::vector<std::string> Questions;
  bool ConfirmAnswer = true;
  std::string SearchAnswer;
  std::string EditAnswer;
  std::string EditID;
  int Edits = 0;
  int Changes = 0;
};

TEST_F(XCNListTest, LoadsTheFieldSortedWithoutEmptyEntriesAndSavesEveryEdit) {
  EXPECT_EQ(IDs(), "0001234W,0004567F") << "sorted by family name, the empty entry gone";
  EXPECT_EQ(Frame->LineText(0).toStdString(), "Ann Abbott (0001234W)");
  EXPECT_EQ(Changes, 0);
  Frame->SetasText("9^Zulu~8^Yankee");
  EXPECT_EQ(IDs(), "8,9");
  EXPECT_EQ(ModelIDs(), "8,9");
  EXPECT_EQ(Frame->asText(), "8^Yankee~9^Zulu");
  EXPECT_EQ(Changes, 1);
  // Copied in: no save, no change event.
  Frame->SetXCNList(XCNListOf({"7^Xray"}));
  EXPECT_EQ(ModelIDs(), "8,9");
  EXPECT_EQ(Changes, 1);
  // The first entry of the same provider goes, saved and announced.
  EXPECT_FALSE(Frame->RemoveXCNAlreadyExist(XCNListOf({"6^Xray"})->GetItem(0)));
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Frame->RemoveXCNAlreadyExist(XCNListOf({"7^Other"})->GetItem(0)));
  EXPECT_EQ(Frame->Count(), 0);
  EXPECT_EQ(ModelIDs(), "");
  EXPECT_EQ(Changes, 2);
  Frame->SetXCNList(XCNListOf({"7^Xray"}));
  Frame->Clear();
  EXPECT_EQ(Frame->asText(), "");
  EXPECT_EQ(Frame->Count(), 0);
}

TEST_F(XCNListTest, DeletingSelectedItemsAsksForSeveralAndPlacesTheFocus) {
  struct Case {
    const char* Name;
    std::vector<int> Selected;
    bool Confirm;
    const char* Left;
    int Focus;
    const char* Question;
  };
  const Case cases[] = {
      {"the last alone", {4}, true, "1,2,3,4", 3, ""},
      {"the first alone", {0}, true, "2,3,4,5", 0, ""},
      {"two confirmed", {1, 3}, true, "1,3,5", 1, "Delete 2 items?"},
      {"two cancelled", {1, 3}, false, "1,2,3,4,5", 3, "Delete 2 items?"},
      {"the last two", {3, 4}, true, "1,2,3", 2, "Delete 2 items?"},
      {"all", {0, 1, 2, 3, 4}, true, "", -1, "Delete 5 items?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FiveProviders();
    Questions.clear();
    ConfirmAnswer = c.Confirm;
    Frame->SetItemIndex(c.Selected.back());
    Frame->SelectRows(c.Selected);
    Frame->actDelete->trigger();
    EXPECT_EQ(IDs(), c.Left);
    EXPECT_EQ(Frame->ItemIndex(), c.Focus);
    EXPECT_EQ(Questions.empty() ? "" : Questions[0], c.Question);
    if (c.Confirm) {
      EXPECT_EQ(ModelIDs(), c.Left);
    }
  }
}

TEST_F(XCNListTest, StaffRecordsAreAddedOnceWithTheirStatusAndDuplicatesReportedTogether) {
  Frame->Clear();
  Frame->AddSTFRecords(XCNListSTFs({XCNListSTF(kXCNListAnn)}));
  EXPECT_TRUE(Boxes.empty());
  Changes = 0;
  Frame->AddSTFRecords(XCNListSTFs({XCNListSTF(kXCNListAnn), XCNListSTF(kXCNListBob)}));
  EXPECT_EQ(IDs(), "0001234W,0004567F");
  EXPECT_EQ(ModelIDs(), "0001234W,0004567F");
  EXPECT_EQ(Changes, 1);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Dr A Abbott (0001234W) is already in the list\n");
  // The records' routable flags, known without a check, and the records cached.
  EXPECT_EQ(Frame->ProviderIsOnline("0001234W"), kProviderOnline);
  EXPECT_EQ(Frame->ProviderIsOnline("0004567F"), kProviderNotOnline);
  EXPECT_TRUE(HL7STFCache()->HaveProviderinCache("0004567F"));
  EXPECT_TRUE(MFQBodies().empty());
}

TEST_F(XCNListTest, AStaffRecordAddedThroughTheEditorIsFocusedOnceAndRefusedTwice) {
  EXPECT_FALSE(Frame->actInsertSTF->isVisible()) << "no staff record editor installed";
  const std::string number = XCNListNumber(7);
  const TStaffFixtureRecord cat = StaffFixtureRecordOf("Cole", "Cat", number, true, "PK3");
  SetAddStaffRecordHandler([&cat] { return XCNListSTF(cat); });
  Frame->UpdateActions();
  EXPECT_TRUE(Frame->actInsertSTF->isVisible());
  Frame->actInsertSTF->trigger();
  EXPECT_EQ(IDs(), "0001234W,0004567F," + number);
  EXPECT_EQ(Frame->ItemIndex(), 2);
  EXPECT_TRUE(Boxes.empty());
  Frame->actInsertSTF->trigger();
  EXPECT_EQ(IDs(), "0001234W,0004567F," + number);
  EXPECT_EQ(Boxes, (std::vector<std::string>{kProviderAlreadyInList}));
  SetAddStaffRecordHandler(nullptr);
}

TEST_F(XCNListTest, RoutingIdentifiersAreAddedOnceAndOnlySomeKindsReportedAgain) {
  const std::string maker = XCNListMakerID("2000");
  const std::string placeholderMaker = XCNListMakerID("9999");
  const std::string other = XCNListNumber(1);
  const std::string extra = maker + "^^^HOMEAA&1.2.36.1&ISO^UPIN~" + placeholderMaker +
                            "^^^HOMEAA&1.2.36.1&ISO^UPIN~" + other + "^^^AUSHICPR^UPIN~" +
                            "0000000Y^^^AUSHICPR^UPIN";
  struct Case {
    const char* Name;
    bool AddAll;
    bool AddQD;
    std::string Added;     // after the first look-up, unsorted
    std::size_t Reported;  // "already in the list" lines of the second
  };
  const Case cases[] = {
      {"every routing identifier", true, false, "0001234W," + maker + "," + other, 2},
      {"maker identifiers", false, true, "0001234W," + maker + "," + placeholderMaker, 2},
      {"the record's own only", false, false, "0001234W", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Frame->Clear();
    Frame->SetSortedList(false);
    Frame->AddAllRoutingIDs = c.AddAll;
    Frame->AddQDRoutingIDs = c.AddQD;
    Boxes.clear();
    Frame->AddSTFRecords(XCNListSTFs({XCNListSTF(kXCNListAnn, extra)}));
    EXPECT_EQ(IDs(), c.Added);
    EXPECT_TRUE(Boxes.empty());
    Frame->AddSTFRecords(XCNListSTFs({XCNListSTF(kXCNListAnn, extra)}));
    EXPECT_EQ(IDs(), c.Added) << "nothing added twice";
    ASSERT_EQ(Boxes.size(), 1u);
    std::size_t lines = 0;
    for (std::size_t at = Boxes[0].find(kIsAlreadyInTheList); at != std::string::npos;
         at = Boxes[0].find(kIsAlreadyInTheList, at + 1))
      ++lines;
    EXPECT_EQ(lines, c.Reported) << Boxes[0];
    EXPECT_EQ(Boxes[0].find(maker), std::string::npos) << "maker identifiers go unreported";
  }
  // A copy keeps the provider's name and takes its identifier's authority.
  Frame->Clear();
  Frame->AddAllRoutingIDs = true;
  Frame->AddSTFRecords(XCNListSTFs({XCNListSTF(kXCNListAnn, extra)}));
  const TRef<IHL7XCN> copy = Frame->XCNList()->GetItem(1);
  EXPECT_EQ(copy->GetFamilyName(), "Abbott");
  EXPECT_EQ(copy->GetAssigningAuthority()->GetNameSpaceID(), "HOMEAA");
  EXPECT_EQ(Frame->ProviderIsOnline(maker), kProviderOnline);
}

TEST_F(XCNListTest, SearchSelectsEveryMatchAndStepsThroughThem) {
  Frame->SetXCNList(XCNListOf({"1^Abbott^Ann", "2^Baker^Bob", "3^Carter^Joanne"}));
  EXPECT_EQ(Frame->actSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(Frame->actSearchNext->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(Frame->actSearchPrevious->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  SearchAnswer = "ANN";
  Frame->actSearch->trigger();
  EXPECT_EQ(Frame->SelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(Frame->ItemIndex(), 2) << "the match nearest the end";
  EXPECT_EQ(Questions.back(), "Search: Enter text string to search for []");
  Frame->actSearchPrevious->trigger();
  EXPECT_EQ(Frame->ItemIndex(), 0);
  Frame->actSearchNext->trigger();
  EXPECT_EQ(Frame->ItemIndex(), 2);
  Frame->actSearchNext->trigger();
  EXPECT_EQ(Frame->ItemIndex(), 2) << "nothing further";
  // The ID and the HL7 text are searched too; the last text is offered again.
  SearchAnswer = "2^baker";
  Frame->actSearch->trigger();
  EXPECT_EQ(Frame->SelectedRows(), (std::vector<int>{1}));
  EXPECT_EQ(Questions.back(), "Search: Enter text string to search for [ANN]");
  SearchAnswer = "nobody";
  Frame->actSearch->trigger();
  EXPECT_EQ(Boxes, (std::vector<std::string>{kSearchTextNotFound}));
  EXPECT_TRUE(Frame->SelectedRows().empty());
  // Copy puts the selected lines on the clipboard in list order.
  Frame->SelectRows({0, 2});
  Frame->SetItemIndex(0);
  Frame->SelectRows({0, 2});
  Frame->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Ann Abbott (1)\nJoanne Carter (3)");
}

TEST_F(XCNListTest, MovingUntilSortedAndSortingOffAndOnAgain) {
  // A host that places the list unsorted is offered the move actions.
  Frame->actSorted->trigger();
  EXPECT_FALSE(Frame->Sorted());
  Frame->XCNCheckInitiated = true;
  Frame->show();
  Frame->SetXCNList(XCNListOf({"2^Bravo", "1^Alpha", "3^Charlie"}));
  Frame->SetItemIndex(0);
  EXPECT_TRUE(Frame->actMoveUp->isVisible());
  EXPECT_FALSE(Frame->actMoveUp->isEnabled()) << "the first item cannot go up";
  Changes = 0;
  Frame->actMoveDown->trigger();
  EXPECT_EQ(IDs(), "1,2,3");
  EXPECT_EQ(Frame->ItemIndex(), 1);
  EXPECT_EQ(ModelIDs(), "1,2,3");
  EXPECT_EQ(Changes, 1);
  Frame->SetItemIndex(2);
  EXPECT_FALSE(Frame->actMoveDown->isEnabled()) << "nor the last down";
  Frame->actMoveUp->trigger();
  EXPECT_EQ(IDs(), "1,3,2");

  // Sorted again: sorted, announced, not saved; the move actions go for good.
  const std::string saved = ModelIDs();
  Changes = 0;
  Frame->actSorted->trigger();
  EXPECT_TRUE(Frame->actSorted->isChecked());
  EXPECT_EQ(IDs(), "1,2,3");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(ModelIDs(), saved) << "sorting is not saved";
  EXPECT_FALSE(Frame->actMoveUp->isVisible());
  Frame->actSorted->trigger();
  EXPECT_FALSE(Frame->Sorted());
  EXPECT_FALSE(Frame->actMoveUp->isVisible());
  EXPECT_FALSE(Frame->actMoveDown->isVisible());
}

TEST_F(XCNListTest, DropsOfAProviderControlAndWithinTheList) {
  TXCNListTestSource source;
  struct Case {
    const char* Name;
    const char* Shown;  // the control's provider, null for none
    bool Taken;
    const char* After;
    int Cleared;
  };
  const Case cases[] = {
      {"a new provider", "0009999A^Zulu^Zed", true, "0001234W,0004567F,0009999A", 1},
      {"one already listed", "0004567F^Baker^Bob", true, "0001234W,0004567F", 0},
      {"an empty control", "", false, "0001234W,0004567F", 0},
      {"no provider at all", nullptr, false, "0001234W,0004567F", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Frame->SetasText("0001234W^Abbott^Ann~0004567F^Baker^Bob");
    source.Shown = nullptr;
    if (c.Shown) source.Shown = MakeRef<TDefaultXCNList>(c.Shown)->GetItem(0);
    source.Cleared = 0;
    Changes = 0;
    EXPECT_EQ(Frame->DropFrom(&source, 0), c.Taken);
    EXPECT_EQ(IDs(), c.After);
    EXPECT_EQ(source.Cleared, c.Cleared);
    EXPECT_EQ(Changes, c.Taken ? 1 : 0);
    if (c.Taken) {
      EXPECT_EQ(ModelIDs(), c.After);
    }
  }
  // Within the list: the focused item and the one under the mouse change places.
  Frame->SetSortedList(false);
  Frame->SetXCNList(XCNListOf({"1^A", "2^B", "3^C"}));
  Frame->SetItemIndex(0);
  EXPECT_TRUE(Frame->DropFrom(Frame->ListBox()->viewport(), 2));
  EXPECT_EQ(IDs(), "3,2,1");
  EXPECT_EQ(Frame->ItemIndex(), 2);
  EXPECT_FALSE(Frame->DropFrom(this->Frame.get(), 1)) << "not a provider control";
}

TEST_F(XCNListTest, EditAndInsertGoThroughTheProviderDialogOnACopy) {
  Frame->SetItemIndex(1);
  EditAnswer.clear();
  Frame->actEdit->trigger();
  EXPECT_EQ(Edits, 1);
  EXPECT_EQ(Frame->XCNList()->GetItem(1)->GetFamilyName(), "Baker") << "cancelled: unchanged";
  EditAnswer = "Barker";
  Frame->actEdit->trigger();
  EXPECT_EQ(Frame->XCNList()->GetItem(1)->GetFamilyName(), "Barker");
  EXPECT_EQ(Frame->ItemIndex(), 1);
  EXPECT_EQ(Model->OBR()->GetResult_Copies_To(1)->GetFamilyName(), "Barker");
  // A local provider: added without a duplicate check and focused after sorting.
  EditAnswer = "Aaron";
  EditID = "0001234W";
  Frame->actInsertXCN->trigger();
  EXPECT_EQ(IDs(), "0001234W,0001234W,0004567F");
  EXPECT_EQ(Frame->XCNList()->GetItem(0)->GetFamilyName(), "Aaron");
  EXPECT_EQ(Frame->ItemIndex(), 0);
  // Without the dialogs installed, neither is offered.
  SetXCNDialogs(nullptr, nullptr);
  Frame->UpdateActions();
  EXPECT_FALSE(Frame->actEdit->isEnabled());
  EXPECT_FALSE(Frame->actInsertXCN->isEnabled());
}

TEST_F(XCNListTest, KeysOnTheListRunTheActionsTheOptionsAllow) {
  struct Case {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TXCNEditOption Needed;
    int Edits;  // the provider dialog opens for insert and edit
  };
  const Case cases[] = {
      {Qt::Key_Insert, Qt::AltModifier, TXCNEditOption::xeCreate, 1},
      {Qt::Key_Insert, Qt::ControlModifier, TXCNEditOption::xeEdit, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Modifiers);
    Frame->SetItemIndex(0);
    Edits = 0;
    EXPECT_TRUE(Frame->ListKey(c.Key, c.Modifiers));
    EXPECT_EQ(Edits, c.Edits);
    TXCNListEditOptions without;
    without.Exclude(c.Needed);
    Frame->SetHL7EditOptions(without);
    Edits = 0;
    EXPECT_TRUE(Frame->ListKey(c.Key, c.Modifiers)) << "Insert is always consumed";
    EXPECT_EQ(Edits, 0);
    Frame->SetHL7EditOptions(TXCNListEditOptions());
  }
  ConfirmAnswer = true;
  Frame->SetItemIndex(0);
  EXPECT_TRUE(Frame->ListKey(Qt::Key_Delete, Qt::NoModifier));
  EXPECT_EQ(IDs(), "0004567F");
  EXPECT_FALSE(Frame->ListKey(Qt::Key_A, Qt::NoModifier));
}

TEST_F(XCNListTest, EditorButtonsShowThePanelsTheirValueNames) {
  struct Case {
    TEditorButtons Value;
    bool Right;
    bool Bottom;
    bool Other;
  };
  const Case cases[] = {
      {TEditorButtons::ebRight, true, false, true},
      {TEditorButtons::ebSimple, true, false, false},
      {TEditorButtons::ebBottom, false, true, false},
      {TEditorButtons::ebNone, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Value));
    Frame->SetEditorButtons(c.Value);
    EXPECT_EQ(Frame->pnlRight->isVisibleTo(Frame.get()), c.Right);
    EXPECT_EQ(Frame->pnlBottom->isVisibleTo(Frame.get()), c.Bottom);
    if (c.Right) {
      EXPECT_EQ(Frame->sbOtherOptions->isVisibleTo(Frame.get()), c.Other);
    }
  }
  Frame->SetEditorButtons(TEditorButtons::ebRight);
  Frame->sbOtherOptions->click();
  EXPECT_EQ(Frame->EditorButtons(), TEditorButtons::ebBottom);
}

TEST_F(XCNListTest, ARoutingRecordAddsItsDoctorsNotYetListedOrFailsWithoutARecord) {
  TRef<IHL7HD> server = MakeRef<TDefaultHD>();
  server->SetNameSpaceID("OTHERSRV");
  Script("MFQ", std::string(kStaffReplyHeader));
  Changes = 0;
  ExpectRaisesPrefix<EAssertionFailed>([&] { Frame->AddFromRoutingRecord(server); },
                                       "No routing record for the chosen server "
                                       "(lib/dialogs_ui/providers/FraXCNListEdit.cpp, line");
  EXPECT_EQ(IDs(), "0001234W,0004567F");
  EXPECT_EQ(Changes, 0);

  Script("MFQ", std::string(kStaffReplyHeader) + "ZDL|OTHERSRV" + std::string(9, '|') +
                    "0004567F^Baker^Bob~0007777K^Cole^Cat~0001234W^Abbott^Ann\r");
  Frame->AddFromRoutingRecord(server);
  EXPECT_EQ(IDs(), "0001234W,0004567F,0007777K");
  EXPECT_EQ(ModelIDs(), "0001234W,0004567F,0007777K");
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Boxes.empty()) << "duplicates are skipped silently";
  // Asked for active records only.
  EXPECT_EQ(MFQBodies().back().find("ANY"), std::string::npos) << MFQBodies().back();
}

// ---------------------------------------------------------------------------------------------
// The online check

TEST_F(XCNListTest, AShown200EntryListIsCheckedInOneQueryAndPaintedFromTheAnswers) {
  std::vector<TStaffFixtureRecord> records;
  std::vector<std::string> repeats;
  for (int serial = 0; serial < 200; ++serial) {
    const std::string number = XCNListNumber(serial);
    records.push_back(StaffFixtureRecordOf("Family" + std::to_string(serial), "Given", number,
                                           serial % 3 == 0, "PK" + std::to_string(serial)));
    repeats.push_back(number + "^Family" + std::to_string(serial));
  }
  Script("MFQ", StaffFixtureReply(records));
  Frame->SetXCNList(XCNListOf(repeats));
  Frame->resize(400, 300);
  Frame->show();
  EXPECT_TRUE(Frame->XCNCheckInitiated);
  ASSERT_TRUE(WaitUntil([&] { return Frame->OnlineCache()->GetInitialised(); }));
  Frame->grab();
  const std::vector<std::string> queries = MFQBodies();
  ASSERT_EQ(queries.size(), 1u);
  for (const std::string& repeat : {repeats[0], repeats[117], repeats[199]})
    EXPECT_NE(queries[0].find(repeat.substr(0, 8)), std::string::npos);
  EXPECT_EQ(Frame->ProviderIsOnline(XCNListNumber(3)), kProviderOnline);
  EXPECT_EQ(Frame->ProviderIsOnline(XCNListNumber(4)), kProviderNotOnline);
  // Shown again: no second check.
  Frame->hide();
  Frame->show();
  Frame->grab();
  EXPECT_EQ(MFQBodies().size(), 1u);
}

TEST_F(XCNListTest, AnEmptyShownListStartsNoCheckAndLaterProvidersArePaintedFromOneQuery) {
  Frame->Clear();
  Frame->show();
  EXPECT_FALSE(Frame->XCNCheckInitiated);
  EXPECT_TRUE(Frame->OnlineCache()->GetInitialised());
  Script("MFQ", StaffFixtureReply({kXCNListAnn, kXCNListBob}));
  Frame->SetXCNList(XCNListOf({"0001234W^Abbott^Ann", "0004567F^Baker^Bob"}));
  Frame->grab();  // paints with "unknown", queueing both for one check
  EXPECT_EQ(Frame->ProviderIsOnline("0001234W"), kProviderStatusUnknown);
  ASSERT_TRUE(
      WaitUntil([&] { return Frame->ProviderIsOnline("0004567F") != kProviderStatusUnknown; }));
  EXPECT_EQ(Frame->ProviderIsOnline("0001234W"), kProviderOnline);
  EXPECT_EQ(Frame->ProviderIsOnline("0004567F"), kProviderNotOnline);
  EXPECT_EQ(MFQBodies().size(), 1u);
  // The queued repaint of a frame that is gone meanwhile is dropped.
  Frame->OnlineCache()->AddStatus("0009999A", kProviderOnline);
  Frame.reset();
  QApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------

TEST_F(XCNListTest, CopyToCleanUpRemovesTheOrderingProviderAndInterpreterKeepsOthersInOrder) {
  TRef<IOBR> obr = Supports<IOBR>(THL7ComboBase::SegmentFromString(
      "OBR", std::string("OBR|1") + std::string(15, '|') + "A1^Ord" + std::string(12, '|') +
                 "A1^Ord~C3^Keep~B2^Int~D4^Keep~a1^Case~A1^Ord" + std::string(4, '|') + "B2&Int"));
  ASSERT_TRUE(obr);
  ASSERT_EQ(obr->GetOrdering_Provider(0)->GetIDNumber(), "A1");
  ASSERT_EQ(obr->GetPrincipal_Result_Interpreter()->GetName()->GetIDNumber(), "B2");
  RemoveDuplicateCopyToProviders(obr);
  std::string left;
  for (int index = 0; index < obr->Result_Copies_To_Count(); ++index)
    left += (index ? "," : "") + obr->GetResult_Copies_To(index)->GetIDNumber();
  EXPECT_EQ(left, "C3,D4,a1");
}

}  // namespace halyard
