// The request form's window over the loopback messaging server: the load after showing (the
// catalogues, the recipients asked of the server, the times logged), "Add New Recipient...",
// adding every row of a catalogue, the OK road into a fake preview, and the entry points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTabBar>
#include <QTest>

#include "dialogs_ui/AusPathSelectFixture.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST_F(AusPathSelectFormTest, TheLoadAfterShowingAsksForRecipientsAndLogsItsTimes) {
  TfrmAusPathSelect form(nullptr, Data);
  form.DeferredLoad();
  EXPECT_TRUE(Shown.empty()) << Shown.front();
  EXPECT_EQ(Recipients(), 1);
  EXPECT_EQ(LabEntries(form),
            (std::vector<std::string>{"PATHLAB^1.2.36.1^ISO", "RADLAB", kAddNewRecipient}));
  for (const char* what : {"Form", "Codes"}) {
    const std::vector<std::string> lines = FLog->LinesWith(
        std::string("Order (TfrmAusPathSelect) ") + what + " Load (milliseconds): ");
    EXPECT_EQ(lines.size(), 1u) << what;
  }
  // Choosing "Add New Recipient..." opens the recipients' page and asks again.
  int pages = 0;
  SetAddOrderRecipient([&] {
    ++pages;
    return true;
  });
  form.cbxFiller->setCurrentIndex(form.cbxFiller->count() - 1);
  emit form.cbxFiller->activated(form.cbxFiller->count() - 1);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(Recipients(), 2);
  EXPECT_EQ(LabEntries(form),
            (std::vector<std::string>{kAddNewRecipient, "PATHLAB^1.2.36.1^ISO", "RADLAB"}));
  EXPECT_TRUE(form.Presenter().LabEmpty());

  // A server that fails leaves the form usable, with the failure shown.
  GoSilent();
  TfrmAusPathSelect second(nullptr, Data);
  second.DeferredLoad();
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_TRUE(second.DeferredLoadDone());
  EXPECT_EQ(second.tcSource->currentIndex(), 0);
}

TEST_F(AusPathSelectFormTest, AddingAllRowsOfTheCombinedListAsksFirst) {
  TfrmAusPathSelect form(nullptr, Data);
  form.DeferredLoad();
  // Every catalogue's rows, the laboratory's composite among them.
  ASSERT_TRUE(DialogsPump([&] { return form.HL7RequestSelector1->Count() == 18; }));
  std::vector<std::string> asked;
  bool answer = false;
  form.Presenter().Dialogs().ConfirmYesCancel = [&](const std::string& text) {
    asked.push_back(text);
    return answer;
  };
  form.HL7RequestSelector1->VST()->selectAll();
  form.actAddAllTestsExecute();
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "You're attempting to add 18 tests; are you sure you want to continue?"}));
  EXPECT_EQ(form.tlbSelected->count(), 0);
  answer = true;
  form.actAddAllTestsExecute();
  EXPECT_EQ(form.tlbSelected->count(), 18);
  EXPECT_EQ(form.tlbSelected->currentRow(), 17);

  // A filtered catalogue adds every row it shows; two rows ask nothing.
  form.tcSource->setCurrentIndex(1);
  form.HL7RequestSelector1->ChangeFilterValue("Gl");
  ASSERT_EQ(form.HL7RequestSelector1->Count(), 2);
  asked.clear();
  form.actAddAllTestsExecute();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(form.tlbSelected->count(), 20);
  EXPECT_EQ(form.tlbSelected->item(19)->text(), QStringLiteral("Glycated haemoglobin"));
}

TEST_F(AusPathSelectFormTest, EntryPointsHandTheOrderBackOnlyWhenOK) {
  TRef<IHL7XCN> user = TextToXCN("0487654A^Author^Alice");
  std::vector<std::string> seen;
  TfrmAusPathSelect::SetFormRunner([&](TfrmAusPathSelect& form) {
    THL7EditingModel& model = form.Presenter().Model();
    seen.push_back(model.ORC()->getOrdering_Provider()->GetIDNumber());
    EXPECT_TRUE(model.Connection());
    form.DeferredLoad();
    model.SetPID_Text("PID|1||123||CITIZEN^John||19700101|M");
    model.SetSimpleOBXString("Tired");
    form.fraSmallPIDEditor1->edSurname->setText(QStringLiteral("CITIZEN"));
    form.fraSmallPIDEditor1->edFirstname->setText(QStringLiteral("John"));
    // The process's catalogues are empty here: the test is requested directly.
    form.Presenter().RequestMade(THL7OrderRequestType::rtLaboratory,
                                 TRequestItem::CreateValued("FBE", "Full blood count", "L", ""));
    EXPECT_EQ(form.tlbSelected->count(), 1);
    EXPECT_TRUE(form.HavePatient());
    form.actOKExecute();
    EXPECT_TRUE(Shown.empty()) << Shown.front();
    return form.result();
  });
  std::string order = "untouched";
  TRef<IHL7Connect> connection = FManager->ServerConnection("Loop");
  EXPECT_TRUE(TfrmAusPathSelect::ConstructOrderHalyard(user, order, connection));
  EXPECT_EQ(seen, (std::vector<std::string>{"0487654A"}));
  ASSERT_EQ(Previewed.size(), 1u);
  EXPECT_EQ(order, Previewed[0]);
  EXPECT_NE(order.find("ORM^O01"), std::string::npos);

  TfrmAusPathSelect::SetFormRunner([](TfrmAusPathSelect&) { return int(QDialog::Rejected); });
  std::string cancelled = "untouched";
  EXPECT_FALSE(TfrmAusPathSelect::ConstructOrderHalyard(user, cancelled, connection));
  EXPECT_EQ(cancelled, "untouched");
}

// A drag event of a row that left `from` ("" for a drag of something else), sent to `list`;
// whether the list took it.
bool AusPathDragTo(QWidget* list, const char* from, QEvent::Type type) {
  QMimeData data;
  if (*from) data.setData(QStringLiteral("application/x-halyard-order-row"), from);
  const QPointF at(10, 10);
  if (type == QEvent::Drop) {
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    return drop.isAccepted();
  }
  QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(list, &enter);
  return enter.isAccepted();
}

TEST_F(AusPathSelectFormTest, RowsDraggedBetweenTheListsAreAddedAndRemoved) {
  TfrmAusPathSelect form(nullptr, Data);
  form.DeferredLoad();
  form.tcSource->setCurrentIndex(1);
  ASSERT_TRUE(DialogsPump([&] { return form.HL7RequestSelector1->Count() > 2; }));
  QWidget* catalogue = form.HL7RequestSelector1->VST()->viewport();
  QWidget* selected = form.tlbSelected->viewport();
  const QString caption = form.windowTitle();
  EXPECT_EQ(caption, QStringLiteral("Select Items to Request"));

  struct TCase {
    QWidget* Onto;
    const char* From;
    bool Accepted;
    const char* Caption;
  };
  const std::vector<TCase> cases = {
      // Something else dragged in is refused without a word.
      {catalogue, "", false, "Select Items to Request"},
      {selected, "HL7RequestSelector1", true,
       "HL7RequestSelector1.Accept = True!  Source.ClassName = THL7RequestSelector"},
      {selected, "tlbSelected", false,
       "HL7RequestSelector1.Accept = False!  Source.ClassName = TRzTabbedListBox"},
      {catalogue, "tlbSelected", true,
       "HL7RequestSelector1DragOver.Accept = True!  Source.ClassName = TRzTabbedListBox"},
      {catalogue, "HL7RequestSelector1", false,
       "HL7RequestSelector1DragOver.Accept = False!  Source.ClassName = THL7RequestSelector"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    EXPECT_EQ(AusPathDragTo(c.Onto, c.From, QEvent::DragEnter), c.Accepted);
    EXPECT_EQ(form.windowTitle().toStdString(), c.Caption);
  }
  // Leaving, or dropping, brings the form's caption back.
  AusPathDragTo(catalogue, "tlbSelected", QEvent::DragEnter);
  QDragLeaveEvent leave;
  QApplication::sendEvent(catalogue, &leave);
  EXPECT_EQ(form.windowTitle(), caption);

  form.HL7RequestSelector1->SetItemIndex(0);
  AusPathDragTo(selected, "HL7RequestSelector1", QEvent::DragEnter);
  AusPathDragTo(selected, "HL7RequestSelector1", QEvent::Drop);
  EXPECT_EQ(form.windowTitle(), caption);
  ASSERT_EQ(form.tlbSelected->count(), 1);
  EXPECT_EQ(form.tlbSelected->item(0)->text(), QStringLiteral("Full blood count"));
  // A requested row dropped on its own list stays; on the catalogue it goes.
  AusPathDragTo(selected, "tlbSelected", QEvent::Drop);
  EXPECT_EQ(form.tlbSelected->count(), 1);
  AusPathDragTo(catalogue, "tlbSelected", QEvent::DragEnter);
  AusPathDragTo(catalogue, "tlbSelected", QEvent::Drop);
  EXPECT_EQ(form.tlbSelected->count(), 0);
}

TEST_F(AusPathSelectFormTest, AnExistingOrderOpensWithItsTestsAndComesBackEdited) {
  std::string order;
  {
    TfrmAusPathSelect form(nullptr, Data);
    THL7EditingModel& model = form.Presenter().Model();
    model.SetPID_Text("PID|1||123||CITIZEN^John||19700101|M");
    model.SetSimpleOBXString("Tired");
    for (const char* code : {"FBE", "TSH"})
      form.Presenter().RequestMade(THL7OrderRequestType::rtLaboratory,
                                   TRequestItem::CreateValued(code, code, "L", ""));
    form.Presenter().Builder().FieldsAndModelToHL7();
    order = form.Presenter().Builder().OrderMessage();
  }
  const TRef<IORMAccess> access = CreateORMAccess(order);
  access->SetMessageIndex(0);
  std::vector<std::string> shown;
  TfrmAusPathSelect::SetFormRunner([&](TfrmAusPathSelect& form) {
    for (int row = 0; row < form.tlbSelected->count(); ++row)
      shown.push_back(form.tlbSelected->item(row)->text().toStdString());
    form.fraSmallPIDEditor1->edSurname->setText(QStringLiteral("CITIZEN"));
    form.fraSmallPIDEditor1->edFirstname->setText(QStringLiteral("John"));
    form.tlbSelected->setCurrentRow(1);
    form.actRemoveExecute();
    form.actOKExecute();
    return form.result();
  });
  std::string edited;
  ASSERT_TRUE(TfrmAusPathSelect::EditOrder(access->ORM(), edited));
  EXPECT_EQ(shown, (std::vector<std::string>{"FBE", "TSH"}));
  // The group number stays; the second test goes out cancelled.
  EXPECT_EQ(LoopbackFieldOf(edited, "ORC", 4), LoopbackFieldOf(order, "ORC", 4));
  EXPECT_NE(edited.find("ORC|NW|"), std::string::npos);
  EXPECT_NE(edited.find("ORC|CA|"), std::string::npos);
}

// On a 1024 by 768 screen the request form takes its first size within the screen's area, every
// button it shows inside it.
class AusPathSelectSmallScreen : public AusPathSelectFormTest {
 protected:
  void SetUp() override {
    FOnSmallScreen = EnsureApplicationOnScreen(QSize(1024, 768));
    AusPathSelectFormTest::SetUp();
  }
  bool FOnSmallScreen = false;
};

TEST_F(AusPathSelectSmallScreen, TheFormAndItsButtonsFitInside) {
  if (!FOnSmallScreen) GTEST_SKIP() << "the application was made on another screen";
  TfrmAusPathSelect form(nullptr, Data);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(ButtonOutsideScreen(form), "");
}

}  // namespace
}  // namespace halyard
