// The process status window and its presenter.
#include "shell_ui/FAppStatus.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/ScreenDates.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "gello_ui/repository/fraGelloLogViewer.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "ui/PlainText.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/WindowPlacement.h"

namespace halyard {
namespace {

// The QPointer turns null by itself once the window is deleted, which WA_DeleteOnClose brings
// about on closing. ShowStatus relies on that to tell an open window from none, so no code has to
// reset it.
QPointer<TfrmStatus>& OpenStatusWindow() {
  static QPointer<TfrmStatus> window;
  return window;
}

class TFrameworkStatusSource : public IAppStatusSource {
 public:
  // Without a thread manager the answer is an empty string, which ReadTableReply turns into an
  // empty table, so the list is blank and no error is raised.
  std::string ClientStatus() override {
    TRef<IThreadManager> threads = Framework()->ThreadManager();
    return threads ? threads->CurrentThreadStatus() : std::string();
  }
  std::string ServerStatus() override {
    TdmVQQ query;
    query.BuildAdminQuery("SERVER_STATUS");
    return query.Execute(THL7MessageType::mtORU_R, "DEFAULT");
  }
  std::vector<TGelloLogRow> GelloLogAfter(std::int32_t afterId) override {
    return RetrieveGelloLog(afterId);
  }
};

}  // namespace

// Empty text returns before the decoder is used. The first RDF that yields columns fixes Columns
// and Types, filled in pairs so that one index serves both; a later RDF is skipped. Each RDT adds
// one row whatever its field count, so a row can be longer or shorter than Columns and readers
// must check their index.
TTableReply ReadTableReply(const std::string& reply) {
  TTableReply table;
  if (reply.empty()) return table;
  THL7ComboBase message;
  message.LoadFromString(reply);
  THL7MsgTranslator& decoder = message.HL7Decoder();
  decoder.SetIndividualMessages(false);
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "RDF") && table.Columns.empty()) {
      if (TRef<IRDF> rdf = Supports<IRDF>(decoder.GetSegment(index)))
        for (std::int32_t column = 0; column < rdf->GetColumn_Desc_Count(); ++column) {
          TRef<IHL7RCD> description = rdf->GetColumn_Desc(column);
          table.Columns.push_back(description->GetHL7ItemNumber());
          table.Types.push_back(description->GetHL7DataType());
        }
    } else if (SameText(name, "RDT")) {
      if (TRef<IRDT> rdt = Supports<IRDT>(decoder.GetSegment(index))) {
        std::vector<std::string> row;
        for (std::int32_t field = 0; field < rdt->GetField_Count(); ++field)
          row.push_back(rdt->GetField_Value(field));
        table.Rows.push_back(std::move(row));
      }
    }
  }
  return table;
}

std::string TranslateThreadStatus(const std::string& value) {
  static const char* const kThreadStatusNames[] = {"Active", "Waiting", "Completed", "Failure"};
  // The size and range test keeps the array index within 0 to 3: "2" gives "Completed", while "",
  // "4" and "10" give "Unknown".
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '3')
    return kThreadStatusNames[value[0] - '0'];
  return "Unknown";
}

std::string TableCellText(const TTableReply& table, std::size_t column, const std::string& value) {
  // The name test comes before the type test, so a Status column is translated whatever data type
  // the RDF gives it. A value beyond the described columns has no name or type and is returned
  // unchanged.
  if (column < table.Columns.size() && SameText(table.Columns[column], "Status"))
    return TranslateThreadStatus(value);
  const std::string type = column < table.Types.size() ? table.Types[column] : std::string();
  const bool stamp = SameText(type, "TS");
  if (!stamp && !SameText(type, "DT")) return value;
  TDateTime moment = 0;
  if (!TryHL7TSToDateTime(value, moment)) return value;
  if (moment <= 0) return {};
  // A DT shows just a date. For a TS the length without its time zone decides: "20240305" and
  // "20240305+1000" both leave 8 characters and show the date, "202403051430" leaves 12 and shows
  // the time as well.
  const bool dateOnly = !stamp || RemoveHL7TimeZone(Trim(value)).size() <= 8;
  return dateOnly ? FormatScreenDate(moment) : FormatScreenDateTime(moment);
}

std::unique_ptr<IAppStatusSource> MakeFrameworkStatusSource() {
  return std::make_unique<TFrameworkStatusSource>();
}

// Keeps the two flags opposite from the first call on; until then both are false, which Caption
// uses for the plain title.
void TAppStatusPresenter::SetServerButtons(bool server) {
  FGetServerStatus = server;
  FGetClientStatus = !server;
}

std::string TAppStatusPresenter::Caption() const {
  if (!FGetServerStatus && !FGetClientStatus) return kProcessStatusCaption;
  return std::string(kProcessStatusCaption) +
         (FGetServerStatus ? " [Checking Server]" : " [Checking Client]");
}

// The reply is fetched and read before anything else changes, so an exception here leaves table,
// tab caption and flags as they were.
void TAppStatusPresenter::ShowClient() {
  FTable = ReadTableReply(FSource.ClientStatus());
  FTabCaption = "Client Threads";
  SetServerButtons(false);
}

// Flags and tab caption change ahead of the query, unlike in ShowClient. When the query raises,
// the presenter already counts as showing the server while FTable still holds the earlier rows,
// and the next Refresh asks the server again.
void TAppStatusPresenter::ShowServer() {
  SetServerButtons(true);
  FTabCaption = "Server Threads";
  FTable = ReadTableReply(FSource.ServerStatus());
}

void TAppStatusPresenter::Refresh() {
  if (FGetClientStatus)
    ShowClient();
  else
    ShowServer();
}

bool TAppStatusPresenter::ToggleTimer() {
  FTimerOn = !FTimerOn;
  return FTimerOn;
}

std::string TAppStatusPresenter::TimerHint() const {
  return FTimerOn ? "Stop Auto Updates" : "Update every 10 seconds";
}

void TAppStatusPresenter::StatusGlyph(int target) {
  if (target == 2 && FGetServerStatus) ShowClient();
}

// FPresenter keeps a reference to *FSource, so the source must not be null and FSource must stay
// declared before FPresenter: members are initialised in declaration order. Timer1 stays idle
// until Auto Refresh is chosen, while GelloTimer runs from the start.
TfrmStatus::TfrmStatus(std::unique_ptr<IAppStatusSource> source, QWidget* parent)
    : QWidget(parent, Qt::Window), FSource(std::move(source)), FPresenter(*FSource) {
  setWindowTitle(QString::fromLatin1(kProcessStatusCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 420);
  auto* layout = new QVBoxLayout(this);
  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(toolbar);
  actClose = toolbar->addAction(QStringLiteral("Close"));
  actClose->setToolTip(QStringLiteral("Close this form"));
  // Escape closes the window as a dialog's does.
  actClose->setShortcut(QKeySequence(Qt::Key_Escape));
  actClose->setShortcutContext(Qt::WindowShortcut);
  actServerStatus = toolbar->addAction(QStringLiteral("Server Status"));
  actServerStatus->setToolTip(QStringLiteral("List Current Server Processes"));
  actClientStatus = toolbar->addAction(QStringLiteral("Client Status"));
  actClientStatus->setToolTip(QStringLiteral("List Current Client Processes"));
  auto* group = new QActionGroup(this);
  for (QAction* action : {actServerStatus, actClientStatus}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  actClientStatus->setChecked(true);
  actTimer = toolbar->addAction(QStringLiteral("Auto Refresh"));
  actTimer->setCheckable(true);
  actTimer->setToolTip(QStringLiteral("Automatically refresh list every 10 seconds"));

  PageControl1 = new QTabWidget(this);
  lvThreads = new QTreeWidget(PageControl1);
  lvThreads->setRootIsDecorated(false);
  lvThreads->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Every column as wide as its values, the last one too: a narrow window scrolls the list
  // sideways rather than cutting its last column short.
  lvThreads->header()->setStretchLastSection(false);
  // This tab must stay first, because Refresh renames the tab at index 0.
  PageControl1->addTab(lvThreads, QStringLiteral("Threads"));
  fraGelloLogView1 = new TfraGelloLogView(PageControl1);
  fraGelloLogView1->Presenter().FollowServerLog(
      [this](std::int32_t afterId) { return FSource->GelloLogAfter(afterId); });
  tsGelloLog = fraGelloLogView1;
  PageControl1->addTab(tsGelloLog, QStringLiteral("Gello Log"));
  layout->addWidget(PageControl1, 1);

  connect(actClose, &QAction::triggered, this, &QWidget::close);
  connect(actClientStatus, &QAction::triggered, this,
          [this] { Run(&TAppStatusPresenter::ShowClient); });
  connect(actServerStatus, &QAction::triggered, this,
          [this] { Run(&TAppStatusPresenter::ShowServer); });
  connect(actTimer, &QAction::triggered, this, [this] {
    // The presenter's flag leads and the action's check mark follows it. Starting the timer
    // fetches nothing at once; the first update comes after kStatusRefreshMs.
    if (FPresenter.ToggleTimer())
      Timer1.start();
    else
      Timer1.stop();
    actTimer->setChecked(FPresenter.TimerOn());
    actTimer->setToolTip(AsPlainText(QString::fromStdString(FPresenter.TimerHint())));
  });
  Timer1.setInterval(kStatusRefreshMs);
  connect(&Timer1, &QTimer::timeout, this, [this] { Run(&TAppStatusPresenter::Refresh); });
  GelloTimer.setInterval(kGelloLogPollMs);
  connect(&GelloTimer, &QTimer::timeout, this, [this] { PollGelloLogWhenShown(); });
  // Changing to the log tab polls at once instead of waiting up to a second for the timer's next
  // tick.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PollGelloLogWhenShown(); });
  GelloTimer.start();

  FStatusClient = std::make_unique<TStatusClient>();
  FStatusClient->SetOnNewStatusGlyph([this](TObject*, const std::string&, int target, int) {
    // StatusGlyph reacts just to target 2 with the server list shown, so the state is compared
    // before and after. The list is rebuilt only on a real change, and other glyph events leave
    // its rows alone.
    const bool wasServer = FPresenter.ShowingServer();
    FPresenter.StatusGlyph(target);
    if (wasServer != FPresenter.ShowingServer()) Refresh();
  });
  try {
    FStatusClient->SetActive(true);
  } catch (const Exception&) {
    // Without a status manager the list does not return to the client by itself.
  }
}

// The glyph callback captures this window, so the client is deactivated before the presenter and
// widgets it uses are destroyed.
TfrmStatus::~TfrmStatus() {
  if (FStatusClient && FStatusClient->Active()) FStatusClient->SetActive(false);
}

void TfrmStatus::Run(void (TAppStatusPresenter::*show)()) {
  TRef<IInterface> busy = ShowBusyIndicator();
  try {
    (FPresenter.*show)();
  } catch (const Exception& e) {
    // Qt's event loop carries no exception: the failure is shown and logged as the application's
    // handling would, and the list keeps what it showed.
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, "TfrmStatus", false);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
  // Reached after a failure too, since ShowServer may have changed the flags and tab caption
  // before raising and the buttons have to match them.
  Refresh();
}

void TfrmStatus::PollGelloLogWhenShown() {
  if (PageControl1->currentWidget() == tsGelloLog) fraGelloLogView1->PollGelloLog();
}

// Copies the presenter's state into the widgets and fetches nothing. The handlers hang on
// triggered, which setChecked does not emit, so setting the buttons here starts no new query.
void TfrmStatus::Refresh() {
  setWindowTitle(QString::fromStdString(FPresenter.Caption()));
  PageControl1->setTabText(0, QString::fromStdString(FPresenter.TabCaption()));
  actServerStatus->setChecked(FPresenter.ShowingServer());
  actClientStatus->setChecked(!FPresenter.ShowingServer());
  const TTableReply& table = FPresenter.Table();
  lvThreads->clear();
  QStringList headers;
  for (const std::string& column : table.Columns) headers << QString::fromStdString(column);
  lvThreads->setColumnCount(static_cast<int>(table.Columns.size()));
  lvThreads->setHeaderLabels(headers);
  for (const std::vector<std::string>& row : table.Rows) {
    QStringList cells;
    for (std::size_t column = 0; column < row.size(); ++column)
      cells << QString::fromStdString(TableCellText(table, column, row[column]));
    lvThreads->addTopLevelItem(new QTreeWidgetItem(cells));
  }
  // Done last because the widths come from the headers and rows now present.
  for (int column = 0; column < lvThreads->columnCount(); ++column)
    lvThreads->resizeColumnToContents(column);
}

// An already open window is reused, but it also goes back to the client list with a new fetch,
// even if it was showing the server.
TfrmStatus* TfrmStatus::ShowStatus() {
  QPointer<TfrmStatus>& window = OpenStatusWindow();
  if (!window) {
    window = new TfrmStatus(MakeFrameworkStatusSource());
    // Over the window it was opened from, whole on the screen.
    PlaceWindowOnScreen(*window, QApplication::activeWindow());
  }
  window->Run(&TAppStatusPresenter::ShowClient);
  BringForward(*window);
  return window.data();
}

TfrmStatus* TfrmStatus::OpenWindow() { return OpenStatusWindow().data(); }

}  // namespace halyard
