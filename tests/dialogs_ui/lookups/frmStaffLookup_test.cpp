// "Lookup Provider" against the loopback messaging server: what a search text and the dialog's
// switches send, how a reply fills the list (columns, online filter, errors, routing failures),
// download mode's address book, and the keys of the search edit and the list.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "XML/LibxmlDocument.h"
#include "controls_ui/SnomedFragmentChooser.h"
#include "dialogs_ui/LookupSmallScreen.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "htmlview_ui/HTMLView.h"
#include "support/TestHelpers.h"
#include "ui/ClientErrHnd.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Runs the look-up dialog against a scripted server: a test sets the reply to the MFQ query,
// starts the search by its action or by a key, then checks the query bodies the server recorded
// and what the dialog made of the reply. The recorded bodies pile up within a test, so a test that
// counts or indexes them after an earlier search clears them first. The add-record handler and the
// address book writer are set outside the dialog and outlive it, so they must be reset. The later
// tests call the query and address book functions directly, without a dialog.
const TStaffFixtureRecord kStaffLookupJones{
    "Jones", "Ann",  "0001234W",      true, "GP", "Harbour Clinic", "1 Quay St", "Sydney",
    "NSW",   "2000", "(02) 9999 1111"};
// Offline and without a provider number, so this record serves the cases where a row has no icon,
// falls back to its key PK77, is dropped by the online filter or is left out of the address book.
const TStaffFixtureRecord kStaffLookupSmith{"Smith", "Bob", "", false, "Surgeon", "",
                                            "",      "",    "", "",    "",        "PK77"};

class StaffLookupDialogTest : public TStaffLoopbackTest {
 protected:
  // Runs the look-up with the dialog's current controls; the QRD and QRF of the first query.
  std::pair<std::string, std::string> Sent(TFrmStaffLookup& dialog) {
    dialog.LookupActionExecute();
    // The first body is the one the controls produced; a search that finds nothing may send a
    // second. When no query went out, both strings are empty.
    const std::vector<std::string> bodies = MFQBodies();
    if (bodies.empty()) return {};
    return {StaffFixtureSegment(bodies[0], "QRD"), StaffFixtureSegment(bodies[0], "QRF")};
  }
  std::vector<std::string> Column(TFrmStaffLookup& dialog, int column) {
    std::vector<std::string> texts;
    QStandardItemModel* model = dialog.StaffListModel();
    for (int row = 0; row < model->rowCount(); ++row) {
      // A cell without an item counts as empty text, so the result has one entry per row.
      QStandardItem* item = model->item(row, column);
      texts.push_back(item ? item->text().toStdString() : std::string());
    }
    return texts;
  }
};

TEST_F(StaffLookupDialogTest, TheSearchTextAndSwitchesDecideTheQuery) {
  struct Case {
    const char* Text;
    int Type;
    bool Inactive;
    bool SiteOnly;
    bool Master;
    std::string QRD;
    std::string QRF;
  };
  // The first two cases differ only in the switches: inactive turns ACTIVE into INACTIVE, the
  // master directory turns LOCAL into MASTER, and site only adds ~SITEONLY at the end.
  const Case cases[] = {
      // Two words: surname and first name in the case typed, with the staff-number code.
      {"smith Jo", stName, false, false, false, "QRD|||||||50|^smith^Jo|UPIN||ACTIVE~LOCAL~---",
       ""},
      {"smith Jo", stName, true, true, true,
       "QRD|||||||50|^smith^Jo|UPIN||INACTIVE~MASTER~---~SITEONLY", ""},
      // Four digits search by postcode, whatever type was chosen (but specialty).
      {"2000", stName, false, false, false, "QRD|||||||50||2000|POSTCODE|~LOCAL~---",
       "QRF||18991230000000"},
      // A valid provider number switches to the provider-number search, upper-cased.
      {"0001234w", stPKIKeyName, false, false, false, "QRD||||0001234W|||50|0001234W|||~LOCAL~---",
       ""},
      // The organisation and key names go as typed.
      {"Quay Health", stOrganisationName, false, false, false,
       "QRD|||||||50||Quay Health|OTHER_DESIGNATION|ACTIVE~LOCAL~---~STARTINGWITH", "QRF|"},
      {"Key Name", stPKIKeyName, false, false, false,
       "QRD||||PKI_KEY_NAME|||||Key Name|PKI_KEY_NAME|ACTIVE~LOCAL~---", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    {
      // Sent reads the first recorded body, so without this each later case would be compared with
      // the first case's query. FLock guards the list.
      std::lock_guard<std::mutex> guard(FLock);
      FBodies.clear();
    }
    Script("MFQ", StaffFixtureReply({kStaffLookupJones}));
    TFrmStaffLookup dialog;
    dialog.cbxIdentifier()->setCurrentIndex(c.Type);
    dialog.Edit1()->setText(c.Text);
    dialog.cbxInactive()->setChecked(c.Inactive);
    dialog.cbxSiteOnly()->setChecked(c.SiteOnly);
    dialog.UseCentralRadio()->setChecked(c.Master);
    const auto [qrd, qrf] = Sent(dialog);
    EXPECT_EQ(qrd, c.QRD);
    EXPECT_EQ(qrf, c.QRF);
  }
}

TEST_F(StaffLookupDialogTest, HeldModifiersSwitchTheSearchTypeOnEnter) {
  struct Case {
    Qt::KeyboardModifiers Held;
    int Type;
  };
  // Shift wins when Control is held as well, and without a modifier the type stays at name.
  const Case cases[] = {{Qt::ShiftModifier, stOrganisationName},
                        {Qt::ControlModifier, stProviderNumber},
                        {Qt::AltModifier, stPostCode},
                        {Qt::ShiftModifier | Qt::ControlModifier, stOrganisationName},
                        {Qt::NoModifier, stName}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    Script("MFQ", StaffFixtureReply({kStaffLookupJones}));
    TFrmStaffLookup dialog;
    // The word is neither four digits nor a provider number, so the automatic choice of type
    // cannot hide what the modifier did.
    dialog.Edit1()->setText("harbour");
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return, c.Held);
    EXPECT_EQ(dialog.cbxIdentifier()->currentIndex(), c.Type);
    // The key press with its modifier must start the search without altering the text.
    EXPECT_EQ(dialog.Edit1()->text().toStdString(), "harbour");
    EXPECT_EQ(dialog.HaveResults(), 1);
  }
}

TEST_F(StaffLookupDialogTest, ALocalSearchThatFindsNothingAsksTheMasterDirectoryUnlessSiteOnly) {
  // A header without any record: the server answers properly but finds nobody.
  Script("MFQ", kStaffReplyHeader);
  {
    TFrmStaffLookup dialog;
    dialog.Edit1()->setText("Nobody");
    dialog.LookupActionExecute();
    const std::vector<std::string> bodies = MFQBodies();
    // The local query goes first and the master directory is asked only after it came back empty.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(StaffFixtureSegment(bodies[0], "QRD").find("~LOCAL~"), std::string::npos);
    EXPECT_NE(StaffFixtureSegment(bodies[1], "QRD").find("~MASTER~"), std::string::npos);
    // The list holds one row with the "no matches" text. It is no record, so there are no results
    // and OK stays disabled.
    EXPECT_EQ(Column(dialog, 0), std::vector<std::string>{kStaffNoMatches});
    EXPECT_EQ(dialog.HaveResults(), 0);
    EXPECT_FALSE(dialog.AcceptFormActionEnabled());
  }
  FBodies.clear();
  TFrmStaffLookup siteOnly;
  siteOnly.Edit1()->setText("Nobody");
  siteOnly.cbxSiteOnly()->setChecked(true);
  siteOnly.LookupActionExecute();
  // Site only rules out the wider search, so the empty local answer is final.
  EXPECT_EQ(MFQBodies().size(), 1u);
}

TEST_F(StaffLookupDialogTest, AReplyFillsTheColumnsAndKeepsRowsBeforeAnError) {
  Script("MFQ", StaffFixtureReply({kStaffLookupJones, kStaffLookupSmith}));
  TFrmStaffLookup dialog;
  dialog.Edit1()->setText("any");
  dialog.LookupActionExecute();
  // Rows keep the order of the reply.
  EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"Jones, Ann", "Smith, Bob"}));
  EXPECT_EQ(Column(dialog, 1), (std::vector<std::string>{"GP", "Surgeon"}));
  EXPECT_EQ(Column(dialog, 2), (std::vector<std::string>{"Harbour Clinic", ""}));
  // The record's "(02) 9999 1111" is listed as digits only.
  EXPECT_EQ(Column(dialog, 3), (std::vector<std::string>{"0299991111", ""}));
  // The city comes before the street; with both empty the cell is empty too, without a stray
  // space.
  EXPECT_EQ(Column(dialog, 4), (std::vector<std::string>{"Sydney 1 Quay St", ""}));
  // Without a provider identifier the primary key stands in.
  EXPECT_EQ(Column(dialog, 5), (std::vector<std::string>{"0001234W", "PK77"}));
  QStandardItemModel* model = dialog.StaffListModel();
  EXPECT_FALSE(model->item(0, 0)->icon().isNull()) << "online";
  EXPECT_TRUE(model->item(1, 0)->icon().isNull()) << "offline";
  EXPECT_EQ(dialog.HaveResults(), 1);
  EXPECT_TRUE(dialog.AcceptFormActionEnabled());
  // Nothing was clicked: after a reply with records the first row is already the choice.
  TRef<ISTF> chosen = dialog.SelectedSTF();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->GetStaff_Name()->GetFamilyName(), "Jones");
  // A detached copy: the next reply does not change it.
  Script("MFQ", StaffFixtureReply({kStaffLookupSmith}));
  dialog.LookupActionExecute();
  EXPECT_EQ(chosen->GetStaff_Name()->GetFamilyName(), "Jones");

  // This reply carries both records and an error. The error is raised to the caller, but the rows
  // already read stay in the list and the connection is closed.
  Script("MFQ", StaffFixtureReply({kStaffLookupJones, kStaffLookupSmith},
                                  "ERR|^^^E1&Directory is being rebuilt\r"));
  TFrmStaffLookup failing;
  failing.Edit1()->setText("any");
  ExpectRaises<Exception>([&] { failing.LookupActionExecute(); }, "Directory is being rebuilt");
  EXPECT_EQ(Column(failing, 0), (std::vector<std::string>{"Jones, Ann", "Smith, Bob"}));
  EXPECT_FALSE(failing.SocketActive());
}

// The columns widen to the found records' texts, so that none shows cut short; a short text
// leaves its column as it was.
TEST_F(StaffLookupDialogTest, TheColumnsShowTheFoundTextsWhole) {
  TStaffFixtureRecord longer = kStaffLookupJones;
  longer.JobTitle = "General practitioner and obstetrician";
  longer.Street = "1234 Long Harbourside Promenade";
  Script("MFQ", StaffFixtureReply({longer, kStaffLookupSmith}));
  TFrmStaffLookup dialog;
  dialog.show();
  QTreeView* view = dialog.StaffListView();
  // Taken before the search, to show later that a text that fits does not change its column.
  const int phoneBefore = view->columnWidth(3);
  dialog.Edit1()->setText("any");
  dialog.LookupActionExecute();
  const QFontMetrics metrics(view->font());
  // Column 1 holds the job title and column 4 the city with the street. The width must be greater
  // than the bare text, since a cell also needs some room around it.
  for (const auto& [column, text] :
       {std::pair<int, std::string>{1, longer.JobTitle}, {4, "Sydney " + longer.Street}})
    EXPECT_GT(view->columnWidth(column),
              metrics.horizontalAdvance(QString::fromStdString(text)))
        << text;
  EXPECT_EQ(view->columnWidth(3), phoneBefore) << "a phone number fits as it was";
}

TEST_F(StaffLookupDialogTest, OnlineOnlyDropsOfflineRecordsButTheReplyStillHadResults) {
  // The only record is offline, so the filter leaves nothing to list.
  Script("MFQ", StaffFixtureReply({kStaffLookupSmith}));
  TFrmStaffLookup dialog;
  dialog.Edit1()->setText("smith");
  dialog.cbOnlineOnly()->setChecked(true);
  dialog.LookupActionExecute();
  EXPECT_EQ(Column(dialog, 0), std::vector<std::string>{kStaffNoMatches});
  // HaveResults tells what the reply held, not what is listed: here it is 1 beside the "no
  // matches" row, whereas an empty reply gives 0 with the same row. Only SelectedSTF tells whether
  // there is a record to use.
  EXPECT_EQ(dialog.HaveResults(), 1);
  EXPECT_EQ(dialog.SelectedSTF(), nullptr) << "the single row carries no record";
  EXPECT_EQ(MFQBodies().size(), 1u) << "a reply with records asks no further";
}

TEST_F(StaffLookupDialogTest, ThreeRoutingFailuresEndWithAnEmptyListAndTheStatusLine) {
  Script("MFQ", std::string(kStaffReplyHeader) + "ERR|^^^EHL7RoutingException&No route\r");
  TFrmStaffLookup dialog;
  dialog.Edit1()->setText("jones");
  // With the master directory chosen from the start, the three bodies counted below are the same
  // search repeated, not a local search followed by a master one.
  dialog.UseCentralRadio()->setChecked(true);
  // The third failure does not raise; it ends in the status line alone.
  dialog.LookupActionExecute();
  EXPECT_EQ(MFQBodies().size(), 3u);
  EXPECT_EQ(dialog.StaffListModel()->rowCount(), 0);
  EXPECT_EQ(dialog.StatusText(), kStaffRoutingFailed);
  // Another server error is no routing failure: it is raised at once.
  FBodies.clear();
  // Only the error's class name differs from the first script, and that decides between trying
  // again and raising: one body is sent instead of three.
  Script("MFQ", std::string(kStaffReplyHeader) + "ERR|^^^EHL7UnknownMethod&No such query\r");
  EXPECT_THROW(dialog.LookupActionExecute(), EHL7ResponseException);
  EXPECT_EQ(MFQBodies().size(), 1u);
}

TEST_F(StaffLookupDialogTest, CancelAbandonsARunningQueryAndItsLateReplyIsDropped) {
  // A responder in place of a fixed script, so that the reply can be held back 400 ms and the
  // cancel comes first.
  FResponder = [](const std::string&, const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return StaffFixtureReply({kStaffLookupJones});
  };
  TFrmStaffLookup dialog;
  dialog.Edit1()->setText("jones");
  bool disabledMeanwhile = false;
  // The timer can fire only because the look-up handles events while it waits for the reply. At 50
  // ms the query is still running, so the look-up, OK and add actions must all be disabled.
  QTimer::singleShot(50, &dialog, [&] {
    disabledMeanwhile = dialog.SocketActive() && !dialog.LookupActionEnabled() &&
                        !dialog.AcceptFormActionEnabled() && !dialog.AddStaffActionEnabled();
    dialog.CancelActionExecute();
  });
  const auto started = std::chrono::steady_clock::now();
  // A cancelled look-up ends with EAbort rather than returning as if it had found nothing.
  EXPECT_THROW(dialog.LookupActionExecute(), EAbort);
  // The limit lies below the reply's 400 ms, so passing it proves that the cancel ended the wait
  // and not the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(350));
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_FALSE(dialog.SocketActive());
  EXPECT_TRUE(dialog.LookupActionEnabled());
  // The reply that comes after the cancel reaches nobody.
  QTest::qWait(600);
  // The 600 ms wait outlasts the delayed reply, so an empty list here means that the reply was
  // dropped and not merely still on its way.
  EXPECT_EQ(dialog.StaffListModel()->rowCount(), 0);
  EXPECT_EQ(dialog.HaveResults(), 0);
}

TEST_F(StaffLookupDialogTest, ASpecialtySearchNeedsItsThreeFieldsBeforeAQueryGoes) {
  TFrmStaffLookup dialog;
  dialog.cbxIdentifier()->setCurrentIndex(stSpecialty);
  // Choosing the specialty type swaps the panel of the ordinary searches for the one with its own
  // fields.
  EXPECT_TRUE(dialog.pnlSpecialtyLookup()->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.pnlRegularSearches()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.lbSearchType()->text().toStdString(), "Postal Code <Return>");
  std::vector<std::string> shown;
  // Stands in for running the error dialog, which would wait for a user, and collects the text of
  // every error it would have listed.
  dialog.ErrorHandler().SetDialogRunner([&](TFrmErrorDlg&) {
    for (int index = 0; index < dialog.ErrorHandler().ErrorCount(); ++index)
      shown.push_back(dialog.ErrorHandler().GetError(index).ErrorText());
    return 0;
  });
  dialog.edJobTitle().SetText("Cardiology");
  // Cleared explicitly, so that the test does not depend on what the field holds at the start.
  dialog.edtDistance()->clear();
  dialog.LookupActionExecute();
  // Both missing fields are reported in one go, postcode first, and the job title that was filled
  // in is not mentioned.
  EXPECT_EQ(shown, (std::vector<std::string>{kPostCodeMissing, kDistanceMissing}));
  EXPECT_TRUE(MFQBodies().empty());

  // Complete, and a four-digit postcode does not turn it into a postcode search.
  Script("MFQ", StaffFixtureReply({kStaffLookupJones}));
  dialog.edtPostCode()->setText("2000");
  dialog.edtDistance()->setText("25");
  dialog.LookupActionExecute();
  ASSERT_EQ(MFQBodies().size(), 1u);
  const std::string sent = MFQBodies()[0];
  EXPECT_NE(sent.find("SPECIALIST_IN_POSTCODE_RANGE"), std::string::npos) << sent;
  EXPECT_NE(sent.find("Cardiology"), std::string::npos) << sent;
  EXPECT_NE(sent.find("25"), std::string::npos) << sent;
  EXPECT_EQ(dialog.cbxIdentifier()->currentIndex(), stSpecialty);
}

TEST_F(StaffLookupDialogTest, KeysOutsideTheSearchEditTypeClearOrOpenTheDetails) {
  Script("MFQ", StaffFixtureReply({kStaffLookupJones}));
  TFrmStaffLookup dialog;
  dialog.show();
  dialog.Edit1()->setText("jon");
  dialog.LookupActionExecute();
  QTest::keyClick(dialog.StaffListView(), Qt::Key_F2);
  EXPECT_EQ(dialog.Edit1()->text().toStdString(), "jon") << "a function key types nothing";
  // A letter typed in the list is added to the search text: "jon" becomes "jone".
  QTest::keyClick(dialog.StaffListView(), Qt::Key_E, Qt::ShiftModifier);
  EXPECT_EQ(dialog.Edit1()->text().toStdString(), "jone");
  // Typing into the search text empties the list.
  EXPECT_EQ(dialog.HaveResults(), 0);
  // The list was emptied by the typing, so F5 needs a new search to have a record to show.
  dialog.LookupActionExecute();
  // F5 works as a switch: the first press opens the details with the record's page, the second
  // closes them.
  QTest::keyClick(dialog.StaffListView(), Qt::Key_F5);
  EXPECT_TRUE(dialog.P1Visible());
  EXPECT_NE(dialog.HTMLViewer()->AllText().find("Jones"), std::string::npos);
  QTest::keyClick(dialog.StaffListView(), Qt::Key_F5);
  EXPECT_FALSE(dialog.P1Visible());
  // In the list, Backspace clears the whole search text, not just its last letter, and the rows go
  // with it.
  QTest::keyClick(dialog.StaffListView(), Qt::Key_Backspace);
  EXPECT_TRUE(dialog.Edit1()->text().isEmpty());
  EXPECT_EQ(dialog.StaffListModel()->rowCount(), 0);
  // The maximum takes a backspace as any number field does.
  dialog.edMatches()->setText("25");
  // The cursor stands after the 5, so one backspace turns 25 into 2.
  dialog.edMatches()->setCursorPosition(2);
  QTest::keyClick(dialog.edMatches(), Qt::Key_Backspace);
  EXPECT_EQ(dialog.edMatches()->text().toStdString(), "2");
}

// On a 1024 by 768 screen (offscreen) More Detail grows the window only as far as the screen's
// area lets it, its title bar and its buttons on the screen; closing the pane gives the height
// back, and the placement kept with the pane open (closed by Cancel, or gone with the pane open)
// opens the look-up again at the height it had without it.
using StaffLookupSmallScreen = TLookupOnSmallScreen<StaffLookupDialogTest>;

TEST_F(StaffLookupSmallScreen, MoreDetailGrowsWithinTheScreenAndTheKeptPlaceHasTheHeightWithout) {
  if (!FOnSmallScreen) GTEST_SKIP() << "the application was made on another screen";
  enum TEnd { ePaneClosedFirst, eCancelWithThePane, eGoneWithThePane };
  int without = 0;
  // The order matters, as each round opens with the placement the round before it kept. The first
  // way of ending is repeated last because only a further opening can show what the third one left
  // behind.
  for (const TEnd end : {ePaneClosedFirst, eCancelWithThePane, eGoneWithThePane, ePaneClosedFirst}) {
    SCOPED_TRACE(end == ePaneClosedFirst     ? "the pane closed first"
                 : end == eCancelWithThePane ? "Cancel with the pane open"
                                             : "gone with the pane open");
    Script("MFQ", StaffFixtureReply({kStaffLookupJones, kStaffLookupSmith}));
    auto dialog = std::make_unique<TFrmStaffLookup>();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Only the first round sets the reference height; the later rounds must open at the same one.
    if (without == 0) without = dialog->height();
    EXPECT_EQ(dialog->height(), without) << "opened at the height kept without the pane";
    dialog->Edit1()->setText("jon");
    dialog->LookupActionExecute();
    QTest::keyClick(dialog->StaffListView(), Qt::Key_F5);
    ASSERT_TRUE(dialog->P1Visible());
    QCoreApplication::processEvents();
    ExpectGrownWithinScreen(*dialog, without);
    if (end == ePaneClosedFirst) {
      QTest::keyClick(dialog->StaffListView(), Qt::Key_F5);
      EXPECT_FALSE(dialog->P1Visible());
      EXPECT_EQ(dialog->height(), without);
    }
    // In the third round the dialog is destroyed without being closed, so the height without the
    // pane must be kept on that path too.
    if (end != eGoneWithThePane) dialog->reject();
    dialog.reset();
  }
}

TEST_F(StaffLookupDialogTest, AddIsOfferedOnceAnEditorIsInstalledAndItsRecordIsTheChoice) {
  {
    // Built before any handler is installed, so the panel for adding is hidden and its action
    // disabled.
    TFrmStaffLookup without;
    EXPECT_FALSE(without.pnlAdd()->isVisibleTo(&without));
    EXPECT_FALSE(without.AddStaffActionEnabled());
  }
  THL7Combo made;
  made.LoadFromString(StaffFixtureReply({kStaffLookupSmith}));
  // In a reply with one record, the segment at index 2 is the staff record.
  const TRef<ISTF> added = Supports<ISTF>(made.HL7Decoder().GetSegment(2));
  bool answer = false;
  int asked = 0;
  // The handler refers to this test's local variables, so it must be removed before they go out of
  // scope. A null answer means that the user added nothing.
  SetAddStaffRecordHandler([&]() -> TRef<ISTF> {
    ++asked;
    return answer ? added : nullptr;
  });
  TFrmStaffLookup dialog;
  dialog.show();
  EXPECT_TRUE(dialog.pnlAdd()->isVisibleTo(&dialog));
  ASSERT_TRUE(dialog.AddStaffActionEnabled());
  dialog.AddStaffActionExecute();
  EXPECT_TRUE(dialog.isVisible()) << "nothing added: the dialog shows again";
  EXPECT_EQ(dialog.HaveResults(), 0);
  answer = true;
  dialog.AddStaffActionExecute();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // 2 marks a record that was added, where a reply from the server gives 1. The added record is
  // also the only one in the selected list.
  EXPECT_EQ(dialog.HaveResults(), 2);
  ASSERT_TRUE(dialog.SelectedSTF());
  EXPECT_EQ(dialog.SelectedSTF()->GetStaff_Name()->GetFamilyName(), "Smith");
  EXPECT_EQ(dialog.SelectedSTFList()->Count(), 1);
  SetAddStaffRecordHandler(nullptr);
}

TEST(StaffLookupQueryTest, SearchTypesCountriesAndUnknownTypes) {
  // At index 0 the text decides: the all-countries entry gives the code for all, even with AUS
  // passed in, while "Australia" gives AUS.
  EXPECT_EQ(StaffSearchCountry(0, kAllCountries, "AUS"), kAllCountriesCode);
  EXPECT_EQ(StaffSearchCountry(0, "Australia", "AUS"), "AUS");
  EXPECT_EQ(StaffSearchCountry(2, "New Zealand", "NZL"), "NZL");
  // A type beyond either end of the table raises instead of reading outside it.
  ExpectRaises<EHL7ParameterError>([] { StaffSearchTypeRow(6); }, kNotImplemented);
  ExpectRaises<EHL7ParameterError>([] { StaffSearchTypeRow(-1); }, kNotImplemented);
  TMFQCreate query;
  TStaffSearch search;
  search.Text = "Jones";
  // The query function rejects a type it does not know with another exception class than the table
  // does.
  search.SearchType = 9;
  bool proceed = false;
  ExpectRaises<EHL7UnknownMethod>(
      [&] { QuerySTF(query, search, THL7MessageType::mtSTF, "", nullptr, proceed); },
      kUnknownSearchType);
  struct Case {
    const char* Text;
    int Type;
    int Expected;
  };
  // Four digits become a postcode search unless specialty was chosen; five digits or four letters
  // change nothing. A valid provider number overrides even specialty.
  const Case cases[] = {{"2000", stName, stPostCode},
                        {"2000", stSpecialty, stSpecialty},
                        {"20000", stName, stName},
                        {"0001234W", stName, stProviderNumber},
                        {"0001234W", stSpecialty, stProviderNumber},
                        {"ABCD", stName, stName}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(AutomaticSearchType(c.Text, c.Type), c.Expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Download mode and the address book

class StaffAddressBookTest : public StaffLookupDialogTest {
 protected:
  // The writer is shared by all dialogs, so one set by a test would also serve the next test.
  void TearDown() override {
    SetAddressBookWriter(nullptr);
    StaffLookupDialogTest::TearDown();
  }
};

TEST_F(StaffAddressBookTest, TheRoutableRecordsBecomeTheAddressBookInElementOrder) {
  TStaffFixtureRecord inactive = kStaffLookupJones;
  inactive.Family = "O'Neil \\T\\ Co";
  // An inactive record is still written, but with current set to false.
  inactive.Active = "I";
  THL7Combo reply;
  reply.LoadFromString(StaffFixtureReply({kStaffLookupJones, kStaffLookupSmith, inactive}));
  const std::string xml = WriteSTFToXMLGenie(reply.HL7Decoder());
  const std::string entry =
      "<address_book><title>Dr</title><first_name>Ann</first_name><surname>Jones</surname>"
      "<clinic>Harbour Clinic</clinic><address1>1 Quay St</address1><suburb>Sydney</suburb>"
      "<provider_no>0001234W</provider_no><state>NSW</state><postcode>2000</postcode>"
      "<active>true</active><current>true</current></address_book>";
  // White space between tags is removed, so the checks depend on the elements and their order and
  // not on the indentation.
  const std::string compact = std::regex_replace(xml, std::regex(">\\s+<"), "><");
  EXPECT_NE(compact.find("<address_book_list>" + entry), std::string::npos) << xml;
  EXPECT_NE(compact.find("<surname>O&apos;Neil &amp; Co</surname>"), std::string::npos) << xml;
  // The closing list tag in the text sought also shows that the inactive record comes last, as in
  // the reply.
  EXPECT_NE(compact.find("<current>false</current></address_book></address_book_list>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(compact.find("Smith"), std::string::npos) << "not routable";
  TLibXMLDoc parsed;
  EXPECT_NO_THROW(parsed.LoadFromString(xml));
}

TEST_F(StaffAddressBookTest, OddBytesInARecordStillGiveReadableXML) {
  TStaffFixtureRecord odd = kStaffLookupJones;
  // A hex escape takes in every hex digit that follows it, so the letter after it must not be one
  // of a to f; the n ends it here.
  odd.Family = "Jo\xC0nes";     // not UTF-8
  odd.Given = "An\x01n";        // a control XML 1.0 cannot carry
  odd.City = "M\xC3\xBCnster";  // UTF-8 stays
  THL7Combo reply;
  reply.LoadFromString(StaffFixtureReply({odd}));
  const std::string xml = WriteSTFToXMLGenie(reply.HL7Decoder());
  // The invalid byte becomes U+FFFD, written in UTF-8 as EF BF BD, and the letters around it stay.
  EXPECT_NE(xml.find("<surname>Jo\xEF\xBF\xBDnes</surname>"), std::string::npos) << xml;
  // The control character is dropped without a replacement, so the name reads Ann.
  EXPECT_NE(xml.find("<first_name>Ann</first_name>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<suburb>M\xC3\xBCnster</suburb>"), std::string::npos) << xml;
  TLibXMLDoc parsed;
  EXPECT_NO_THROW(parsed.LoadFromString(xml));
}

TEST_F(StaffAddressBookTest, DownloadModePutsTheBookOnTheClipboardOrSaysWhyNot) {
  Script("MFQ", StaffFixtureReply({kStaffLookupJones}));
  // Must exist before the first search: each of the three searches ends in a message box, which is
  // recorded here in order.
  TMessageBoxCapture boxes;
  // A known text, so that a later check can tell whether the clipboard was written.
  QGuiApplication::clipboard()->setText("before");
  TFrmStaffLookup dialog;
  dialog.SetDownloadData(true);
  dialog.Edit1()->setText("jones");
  dialog.LookupActionExecute();
  EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("<provider_no>0001234W<"),
            std::string::npos);
  EXPECT_EQ(dialog.StaffListModel()->rowCount(), 0) << "the list stays empty";

  QGuiApplication::clipboard()->setText("before");
  // A writer that fails with a reason: the clipboard must keep its old text, and the reason goes
  // into the message.
  SetAddressBookWriter([](THL7MsgTranslator&, std::string&, std::string& error) {
    error = "disk full";
    return false;
  });
  dialog.LookupActionExecute();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");

  // With no records in the reply there is no book to write, so the user is told of that instead.
  Script("MFQ", kStaffReplyHeader);
  dialog.LookupActionExecute();
  // One box per search: the copy, the failed writer and the empty reply.
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[0].second, kStaffXMLCopied);
  EXPECT_EQ(boxes.Shown()[1].second, "The address book could not be written: disk full");
  EXPECT_EQ(boxes.Shown()[2].second, kStaffNoResults);
}

}  // namespace
}  // namespace halyard
