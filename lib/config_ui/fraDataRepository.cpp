/*
 * Builds an administration page for the data repository and runs its commands. A command typically
 * asks for its input, checks it, calls the repository through Repository(), redraws the affected
 * part of the page and reports the outcome in a message box. RefreshStatus is the central redraw:
 * it reads the repository and the configuration again and refills the labels and the table list.
 * Only the orphan check days wait for Save; the other settings and the repository commands take
 * effect at once. The selected rows of the table list feed the pop-up commands and the default
 * table names, and the last search result is kept for counting and copying.
 */
#include "config_ui/fraDataRepository.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "config/DataRepositoryConfig.h"
#include "config/ServerParameters.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7DateTime.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebDialogs.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// These values index the pixmap table in RepositoryStatusPixmap and are put in the labels'
// "imageIndex" property, so the constants and that table must keep the same order.
constexpr int kRepositoryImageAccept = 0;
constexpr int kRepositoryImageDelete = 1;
constexpr int kRepositoryImageOther = 2;
// The least width of the columns from "Record Count" on once the list is filled; a heading that
// needs more gets more.
constexpr int kRepositoryMetaDataColumnWidth = 90;
// Other code reads cells by position in this list: SelectedTableNames takes column 1,
// CopyTableMetaData takes columns 1 to 4, and column 2 is right-aligned as a number. Moving a
// heading means changing those places and FillTableMetaData too.
const char* const kRepositoryMetaDataColumns[] = {
    "#", "Table Name", "Record Count", "Pointer (DB)", "Pointer (Config)", "Full Text Search"};

// M / 1000 with up to three decimals, trailing zeros dropped.
std::string RepositorySecondsText(std::int64_t milliseconds) {
  // Whole seconds need no decimals: 2000 gives "2" and 0 gives "0".
  std::string text = std::to_string(milliseconds / 1000);
  std::int64_t rest = milliseconds % 1000;
  if (rest == 0) return text;
  std::string decimals = std::to_string(rest);
  // The remainder is padded to three digits before its trailing zeros go, or 1050 would read as
  // 1.5: the rest 50 becomes "050", then "05", and the result is "1.05". The trimming loop ends
  // because the rest is not zero here.
  decimals.insert(0, 3 - decimals.size(), '0');
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

const char* PluralS(int n) {
  return n == 1 ? "" : "s";
}

// The index must be one of the three image constants; it is not range-checked before it is used on
// the array.
QPixmap RepositoryStatusPixmap(const QWidget* widget, int index) {
  const QStyle::StandardPixmap kinds[] = {
      QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_MessageBoxQuestion};
  return widget->style()->standardIcon(kinds[index]).pixmap(16, 16);
}

// Rich text is needed for the anchor that SetRepositoryLinkText puts in. QLabel does not open
// links by itself unless told to, so a click only emits linkActivated, which the constructor
// connects to a command.
QLabel* RepositoryLink(const char* name, QWidget* parent) {
  auto* link = new QLabel(parent);
  link->setObjectName(QString::fromLatin1(name));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return link;
}

// The label's text() would return the HTML, so the bare caption is also kept in a property for
// RepositoryLinkText. ToggleEnabled compares that caption to decide what to do.
void SetRepositoryLinkText(QLabel* link, const QString& text) {
  link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
  link->setProperty("linkText", text);
}

QString RepositoryLinkText(const QLabel* link) {
  return link->property("linkText").toString();
}

// With InstantPopup a click opens the menu directly, so the button needs no clicked handler. The
// menu starts empty and belongs to the button; the caller adds the actions.
QToolButton* RepositoryMenuButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromLatin1(caption));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(new QMenu(button));
  return button;
}

void CopyRepositoryText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string JoinRepositoryLines(const std::vector<std::string>& lines) {
  std::string text;
  // The line break goes before each line but the first, so the result has none at its end, and an
  // empty list gives an empty text.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

}  // namespace

// Words a duration at a precision that falls as it grows: 850 gives "850 milliseconds", 1500 gives
// "1.5 seconds", 61500 gives "1 minute, 1 second". Hours are not split off, so 3660000 starts with
// "61 minutes,".
std::string DataRepositoryDurationText(std::int64_t milliseconds) {
  const std::int64_t m = milliseconds;
  if (m == 1) return "1 millisecond";
  if (m < 1000) return std::to_string(m) + " milliseconds";
  if (m == 1000) return "1 second";
  if (m < 60000) return RepositorySecondsText(m) + " seconds";
  if (m == 60000) return "1 minute";
  const std::int64_t minutes = m / 60000;
  const std::int64_t rest = m % 60000;
  std::string text = std::to_string(minutes) + (minutes == 1 ? " minute," : " minutes,");
  // From a full second on, the fraction is dropped. Below that the fraction is all there is to
  // show, so 60500 gives "1 minute, 0.5 seconds".
  if (rest >= 1000) {
    const std::int64_t seconds = rest / 1000;
    text += seconds == 1 ? " 1 second" : " " + std::to_string(seconds) + " seconds";
  } else {
    text += " " + RepositorySecondsText(rest) + " seconds";
  }
  return text;
}

// Creates the widgets, lays them out and connects them, but reads no configuration or repository
// data; Load does that. The widgets are owned through their Qt parents. Each group box has to
// exist before the helper that fills it runs.
TfraDataRepository::TfraDataRepository(QWidget* parent) : TClientConfigFrame(parent) {
  auto* outer = new QVBoxLayout(this);
  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlUpdating = NewPlainLabel(QStringLiteral("Updating. Please wait..."), this);
  pnlUpdating->setObjectName(QStringLiteral("pnlUpdating"));
  pnlUpdating->setAlignment(Qt::AlignCenter);
  pnlUpdating->setFrameShape(QFrame::Panel);
  pnlUpdating->setMinimumHeight(40);
  // Hidden until RunUpdate shows it. It lies beside pnlMain and not inside it, so disabling
  // pnlMain during an update leaves this label looking normal.
  pnlUpdating->hide();
  outer->addWidget(pnlUpdating);
  outer->addWidget(pnlMain, 1);
  auto* layout = new QVBoxLayout(pnlMain);
  layout->setContentsMargins(0, 0, 0, 0);

  // Actions: the tools' menu buttons.
  gbActions = new QGroupBox(QStringLiteral("Actions"), pnlMain);
  gbActions->setObjectName(QStringLiteral("gbActions"));
  auto* actions = new QHBoxLayout(gbActions);
  btnUtilities = RepositoryMenuButton("btnUtilities", "Utilities", gbActions);
  btnDatabase = RepositoryMenuButton("btnDatabase", "Database", gbActions);
  btnUserCodes = RepositoryMenuButton("btnUserCodes", "User Codes", gbActions);
  // Needs the three buttons above. It also sets actCreateTable and actDeleteDatabase, which Load
  // uses without a null check.
  BuildToolMenus();
  actions->addWidget(btnUtilities);
  actions->addWidget(btnDatabase);
  actions->addWidget(btnUserCodes);
  actions->addStretch(1);

  // Status: two lines of image, text, link and ")."
  gbStatus = new QGroupBox(QStringLiteral("Status"), pnlMain);
  gbStatus->setObjectName(QStringLiteral("gbStatus"));
  auto* status = new QGridLayout(gbStatus);
  imgStatus = NewPlainLabel(gbStatus);
  imgStatus->setObjectName(QStringLiteral("imgStatus"));
  lblStatus = NewPlainLabel(gbStatus);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lnkRefresh = RepositoryLink("lnkRefresh", gbStatus);
  SetRepositoryLinkText(lnkRefresh, QStringLiteral("refresh"));
  imgEnabled = NewPlainLabel(gbStatus);
  imgEnabled->setObjectName(QStringLiteral("imgEnabled"));
  lblEnabled = NewPlainLabel(gbStatus);
  lblEnabled->setObjectName(QStringLiteral("lblEnabled"));
  lnkEnable = RepositoryLink("lnkEnable", gbStatus);
  // Text, link and the closing ")." stand in one row without spacing so that they read as one
  // sentence, such as "Data repository database exists (refresh)." The status texts therefore end
  // with an opening bracket.
  auto statusLine = [&](int row, QLabel* image, QLabel* text, QLabel* link) {
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    line->addWidget(text);
    line->addWidget(link);
    line->addWidget(NewPlainLabel(QStringLiteral(")."), gbStatus));
    line->addStretch(1);
    status->addWidget(image, row, 0);
    status->addLayout(line, row, 1);
  };
  statusLine(0, imgStatus, lblStatus, lnkRefresh);
  statusLine(1, imgEnabled, lblEnabled, lnkEnable);
  status->setColumnStretch(1, 1);

  pnlSpacer = new QWidget(pnlMain);
  pnlSpacer->setObjectName(QStringLiteral("pnlSpacer"));
  pnlSpacer->setFixedHeight(4);
  pnlMaster = NewPlainLabel(QStringLiteral("This server is set as the master server."), pnlMain);
  pnlMaster->setObjectName(QStringLiteral("pnlMaster"));
  pnlMaster->setAlignment(Qt::AlignCenter);
  pnlMaster->setFrameShape(QFrame::Panel);

  // Update: the times, the interval, the update buttons and the orphan check.
  gbUpdate = new QGroupBox(QStringLiteral("Update"), pnlMain);
  gbUpdate->setObjectName(QStringLiteral("gbUpdate"));
  auto* update = new QGridLayout(gbUpdate);
  auto label = [this](const char* name) {
    auto* l = NewPlainLabel(gbUpdate);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  lblLastUpdatedFull = label("lblLastUpdatedFull");
  lblLastUpdatedSubscribed = label("lblLastUpdatedSubscribed");
  lblUpdateInterval = label("lblUpdateInterval");
  lblUpdateInterval->setToolTip(
      QStringLiteral("Please note that this does not necessarily mean the data repository will "
                     "be updated specifically at this interval."));
  btnUpdateNow = new QToolButton(gbUpdate);
  btnUpdateNow->setObjectName(QStringLiteral("btnUpdateNow"));
  btnUpdateNow->setText(QStringLiteral("Update Now"));
  // The button has two parts: a click on its face emits clicked, which updates all tables, while
  // the arrow opens the menu with both kinds of update.
  btnUpdateNow->setPopupMode(QToolButton::MenuButtonPopup);
  btnUpdateNow->setMenu(new QMenu(btnUpdateNow));
  btnUpdateNow->menu()->addAction(QStringLiteral("Update All Tables"), this,
                                  [this] { UpdateAllTables(); });
  btnUpdateNow->menu()->addAction(QStringLiteral("Update Subscribed"), this,
                                  [this] { UpdateSubscribed(); });
  connect(btnUpdateNow, &QToolButton::clicked, this, [this] { UpdateAllTables(); });
  btnUpdateTable = new QPushButton(QStringLiteral("Update Table"), gbUpdate);
  btnUpdateTable->setObjectName(QStringLiteral("btnUpdateTable"));
  connect(btnUpdateTable, &QPushButton::clicked, this, [this] { UpdateTable(); });
  btnUpdateActions = RepositoryMenuButton("btnUpdateActions", "Actions", gbUpdate);
  QMenu* intervalMenu = btnUpdateActions->menu();
  intervalMenu->addAction(QStringLiteral("Change Update Interval"), this,
                          [this] { ChangeUpdateInterval(); });
  intervalMenu->addAction(QStringLiteral("Reset Update Interval"), this,
                          [this] { ResetUpdateInterval(); });
  intervalMenu->addSeparator();
  intervalMenu->addAction(QStringLiteral("Set Last Updated"), this, [this] { SetLastUpdated(); });
  intervalMenu->addAction(QStringLiteral("Reset Last Updated"), this,
                          [this] { ResetLastUpdated(); });
  // With this policy Qt builds the context menu from the label's own actions, so adding the action
  // is all the menu needs.
  lblLastUpdatedFull->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyLast = new QAction(QStringLiteral("Copy Last Updated"), lblLastUpdatedFull);
  connect(copyLast, &QAction::triggered, this, [this] { CopyLastUpdated(); });
  lblLastUpdatedFull->addAction(copyLast);
  edtDaysUntilOrphanCheck = new QSpinBox(gbUpdate);
  edtDaysUntilOrphanCheck->setObjectName(QStringLiteral("edtDaysUntilOrphanCheck"));
  edtDaysUntilOrphanCheck->setRange(0, 100);
  // valueChanged also fires when code changes the value, not just the user. Load relies on
  // clearing the edited mark after it has set this box.
  connect(edtDaysUntilOrphanCheck, &QSpinBox::valueChanged, this, [this] { SetEdited(true); });
  auto* orphanLabel = NewPlainLabel(QStringLiteral("Days Until Database Orphan Check"), gbUpdate);
  orphanLabel->setBuddy(edtDaysUntilOrphanCheck);
  update->addWidget(lblLastUpdatedFull, 0, 0);
  update->addWidget(lblLastUpdatedSubscribed, 1, 0);
  update->addWidget(lblUpdateInterval, 2, 0);
  auto* updateButtons = new QHBoxLayout();
  updateButtons->addWidget(btnUpdateNow);
  updateButtons->addWidget(btnUpdateTable);
  updateButtons->addWidget(btnUpdateActions);
  update->addLayout(updateButtons, 0, 1, Qt::AlignRight);
  auto* orphan = new QHBoxLayout();
  orphan->addWidget(orphanLabel);
  orphan->addWidget(edtDaysUntilOrphanCheck);
  update->addLayout(orphan, 2, 1, Qt::AlignRight);
  update->setColumnStretch(0, 1);

  // The table metadata list with its pop-up, and the search box below the splitter.
  splitter = new QSplitter(Qt::Vertical, pnlMain);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(false);
  gbTableMetaData = new QGroupBox(QStringLiteral("Table Metadata"), splitter);
  gbTableMetaData->setObjectName(QStringLiteral("gbTableMetaData"));
  auto* meta = new QGridLayout(gbTableMetaData);
  lvTableMetaData = new QTreeWidget(gbTableMetaData);
  lvTableMetaData->setObjectName(QStringLiteral("lvTableMetaData"));
  lvTableMetaData->setRootIsDecorated(false);
  // Several rows can be selected at once, so the pop-up commands work on a list of names; commands
  // that take one table use the first selected row as their default.
  lvTableMetaData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvTableMetaData->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvTableMetaData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headings;
  for (const char* heading : kRepositoryMetaDataColumns) headings << QString::fromLatin1(heading);
  lvTableMetaData->setHeaderLabels(headings);
  lvTableMetaData->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  pmTableMetaData = new QMenu(lvTableMetaData);
  // Adds an entry to the list's pop-up and returns it, so that the entries which depend on the
  // selection or on the master setting can be enabled and disabled later.
  auto selectedAction = [this](const char* caption, std::function<void()> run) {
    QAction* action = pmTableMetaData->addAction(QString::fromLatin1(caption));
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  QAction* actCopyName = selectedAction("Copy Table Name", [this] { CopySelectedTableNames(); });
  QAction* actUpdate = selectedAction("Update", [this] { UpdateSelectedTables(); });
  QAction* actResetPointer =
      selectedAction("Reset Continuation Pointer", [this] { ResetSelectedContinuationPointers(); });
  // The two full text search actions are members because Load enables them by the master setting.
  // The pop-up handler below leaves them alone; enabling them there by selection would undo Load's
  // choice.
  actEnableFullTextSearch =
      selectedAction("Enable Full Text Search", [this] { SetSelectedFullTextSearch(true); });
  actDisableFullTextSearch =
      selectedAction("Disable Full Text Search", [this] { SetSelectedFullTextSearch(false); });
  lvTableMetaData->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvTableMetaData, &QWidget::customContextMenuRequested, this,
          [this, actCopyName, actUpdate, actResetPointer](const QPoint& at) {
            // The selection is looked at each time the menu opens, so the three captured actions
            // need no update when it changes.
            const bool any = !lvTableMetaData->selectedItems().isEmpty();
            for (QAction* action : {actCopyName, actUpdate, actResetPointer})
              action->setEnabled(any);
            // The position arrives in viewport coordinates, because the list is a scroll area, and
            // the pop-up wants global ones; mapping from the list itself would shift the menu by
            // the header's height.
            pmTableMetaData->popup(lvTableMetaData->viewport()->mapToGlobal(at));
          });
  lnkLoadConfigOnly = RepositoryLink("lnkLoadConfigOnly", gbTableMetaData);
  SetRepositoryLinkText(lnkLoadConfigOnly, QStringLiteral("Load Config Only"));
  lnkLoadConfigOnly->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* clear = new QAction(QStringLiteral("Clear"), lnkLoadConfigOnly);
  connect(clear, &QAction::triggered, this, [this] { ClearTableMetaData(); });
  lnkLoadConfigOnly->addAction(clear);
  connect(lnkLoadConfigOnly, &QLabel::linkActivated, this, [this] { LoadConfigOnly(); });
  btnRefresh = new QPushButton(QStringLiteral("Refresh"), gbTableMetaData);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
  connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshStatus(); });
  btnCopy = new QPushButton(QStringLiteral("Copy"), gbTableMetaData);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  connect(btnCopy, &QPushButton::clicked, this, [this] { CopyTableMetaData(); });
  meta->addWidget(lvTableMetaData, 0, 0, 1, 4);
  meta->addWidget(lnkLoadConfigOnly, 1, 0);
  meta->addWidget(btnRefresh, 1, 2);
  meta->addWidget(btnCopy, 1, 3);
  meta->setColumnStretch(1, 1);
  gbSearch = new QGroupBox(QStringLiteral("Search"), splitter);
  gbSearch->setObjectName(QStringLiteral("gbSearch"));
  // Fills gbSearch, which must already exist.
  BuildSearchBox();
  splitter->addWidget(gbTableMetaData);
  splitter->addWidget(gbSearch);
  // When the splitter grows, the table list takes three parts of the extra height and the search
  // box two.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* resetSplitter = new QAction(QStringLiteral("Reset Splitter"), splitter);
  connect(resetSplitter, &QAction::triggered, this, [this] { ResetSplitter(); });
  splitter->addAction(resetSplitter);

  layout->addWidget(gbActions);
  layout->addWidget(gbStatus);
  layout->addWidget(pnlSpacer);
  layout->addWidget(pnlMaster);
  layout->addWidget(gbUpdate);
  layout->addWidget(splitter, 1);

  connect(lnkRefresh, &QLabel::linkActivated, this, [this] { RefreshStatus(); });
  connect(lnkEnable, &QLabel::linkActivated, this, [this] { ToggleEnabled(); });
  // QLabel has no double-click signal, so these labels send their events through eventFilter.
  // BuildSearchBox does the same for the two search fields.
  lblUpdateInterval->installEventFilter(this);
  imgStatus->installEventFilter(this);
  lblStatus->installEventFilter(this);
  gbStatus->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* open = new QAction(QStringLiteral("Open"), gbStatus);
  connect(open, &QAction::triggered, this, [this] { OpenDataFolder(); });
  auto* copyPath = new QAction(QStringLiteral("Copy Path"), gbStatus);
  connect(copyPath, &QAction::triggered, this, [this] { CopyDatabasePath(); });
  gbStatus->addActions({open, copyPath});
  // Gives the list its widths for the empty state; FillTableMetaData sets columns 2 to 5 anew when
  // rows arrive.
  ResetColumnWidths();
}

// Turns double clicks on the watched widgets into commands. Returning true stops the event there,
// so in the two search fields a double click does not also select a word.
bool TfraDataRepository::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == lblUpdateInterval) {
      ShowUpdateIntervalHint();
      return true;
    }
    if (watched == imgStatus) {
      StatusImageDoubleClicked();
      return true;
    }
    if (watched == lblStatus) {
      OpenDataFolder();
      return true;
    }
    if (watched == edtSearchTableName) {
      const std::string name = FirstSelectedTableName();
      // Without a selected row the field keeps what the user typed.
      if (!name.empty()) edtSearchTableName->setText(QString::fromStdString(name));
      return true;
    }
    if (watched == edtSearchQuery) {
      // The sample query is filled in only when the field is empty, so a typed query is not lost.
      if (edtSearchQuery->text().isEmpty()) edtSearchQuery->setText(QStringLiteral("RDT*"));
      return true;
    }
  }
  return TClientConfigFrame::eventFilter(watched, event);
}

// The way for commands to reach the repository: it raises when there is none, so callers use the
// result without a null check. RefreshStatus asks DataRepositoryAdmin directly instead, because
// the page must still be drawn without a repository.
TRef<IDataRepositoryAdmin> TfraDataRepository::Repository() {
  TRef<IDataRepositoryAdmin> repository = DataRepositoryAdmin();
  if (!repository) throw Exception(kNoDataRepository);
  return repository;
}

// Asks for one line of text. The parameter carries the default in and the answer out, and with the
// built-in dialog a cancel leaves it unchanged. When InputQuery is set, it answers in place of the
// dialog.
bool TfraDataRepository::Ask(const std::string& title, const std::string& prompt,
                             std::string& text) {
  if (InputQuery) return InputQuery(title, prompt, text);
  bool accepted = false;
  const QString answer = QInputDialog::getText(
      this, QString::fromStdString(title), AsPlainText(QString::fromStdString(prompt)),
      QLineEdit::Normal, QString::fromStdString(text), &accepted);
  if (accepted) text = answer.toStdString();
  return accepted;
}

// Returns true only for Yes, so closing the box counts as a refusal. A warning kind shows the
// warning icon and the others the question icon. When Confirmation is set, it answers in place of
// the box.
bool TfraDataRepository::Confirm(TMsgDlgType kind, const std::string& text) {
  if (Confirmation) return Confirmation(kind, text);
  const QMessageBox::Icon icon =
      kind == TMsgDlgType::mtWarning ? QMessageBox::Warning : QMessageBox::Question;
  TPlainMessageBox box(icon, QString::fromStdString(ApplicationTitle()),
                       QString::fromStdString(text), QMessageBox::Yes | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Yes;
}

// Tells the user about a bad name itself, so a caller only has to return on false. The refusal
// kind picks the look of the message: Search passes a warning where AskTableName keeps the
// default.
bool TfraDataRepository::CheckTableName(const std::string& name, TMsgDlgType refusal) {
  std::string problem;
  if (Repository()->IsValidTableName(name, problem)) return true;
  ShowMessageBox(refusal, problem.empty() ? "Unknown error." : problem);
  return false;
}

// Brings the page in line with the stored settings. The menus, and so the actions enabled here,
// were made by the constructor.
void TfraDataRepository::Load() {
  // Remembers the height of the upper pane; ResetSplitter goes back to it.
  FSplitterPosition = splitter->sizes().value(0);
  const bool master = Config()->ServerParameters()->GetMasterServer();
  pnlMaster->setVisible(master);
  pnlSpacer->setVisible(master);
  // These four commands are available only when this server is set as the master; the other menu
  // entries do not depend on it.
  for (QAction* action :
       {actEnableFullTextSearch, actDisableFullTextSearch, actCreateTable, actDeleteDatabase})
    action->setEnabled(master);
  ShowEnabled(Config()->DataRepositoryConfig()->GetEnabled());
  edtDaysUntilOrphanCheck->setValue(Config()->DataRepositoryConfig()->GetDaysUntilOrphanCheck());
  RefreshStatus();
  // Has to come last: setting the spin box above marks the page as edited whenever the stored
  // value differs from the one shown.
  SetEdited(false);
}

// Writes the orphan check days, the one value on the page that waits for Save. ToggleEnabled and
// the interval commands write to the configuration at once and do not set the edited mark.
void TfraDataRepository::Save() {
  if (!Edited()) return;
  Config()->DataRepositoryConfig()->SetDaysUntilOrphanCheck(edtDaysUntilOrphanCheck->value());
  SetEdited(false);
}

void TfraDataRepository::ShowStatusImage() {
  // A click count of 3 takes precedence over the database state; with any other count the image
  // shows whether the database exists.
  const int index = FStatusImageClicks == 3 ? kRepositoryImageOther
                    : FDatabaseExists       ? kRepositoryImageAccept
                                            : kRepositoryImageDelete;
  imgStatus->setPixmap(RepositoryStatusPixmap(this, index));
  imgStatus->setProperty("imageIndex", index);
}

void TfraDataRepository::StatusImageDoubleClicked() {
  // The count runs 0, 1, 2, 3 and back to 0. The third double click therefore shows the question
  // image and the fourth brings the real state back.
  FStatusImageClicks = (FStatusImageClicks + 1) % 4;
  ShowStatusImage();
}

// Reads the state again and redraws both status and list. It copes with a missing repository: the
// database then counts as not existing and both times read "never". Commands call it after a
// change so that the page shows the new state.
void TfraDataRepository::RefreshStatus() {
  TRef<IDataRepositoryAdmin> repository = DataRepositoryAdmin();
  // The null test comes first, so DatabaseExists is not called without a repository. The result is
  // kept in a member because ShowStatusImage also needs it after a double click.
  FDatabaseExists = repository && repository->DatabaseExists();
  lblStatus->setText(FDatabaseExists ? QStringLiteral("Data repository database exists (")
                                     : QStringLiteral("Data repository database does not exist ("));
  ShowStatusImage();
  auto lastUpdated = [](const char* heading, double when) {
    // A time of 0 stands for no update so far and is shown as "never" and not as a date.
    return QString::fromStdString(std::string(heading) +
                                  (when == 0 ? std::string("never") : DateTimeToStr(when)));
  };
  lblLastUpdatedFull->setText(
      lastUpdated("Last updated (Full): ", repository ? repository->FullLastUpdated() : 0));
  lblLastUpdatedSubscribed->setText(lastUpdated(
      "Last updated (Subscribed): ", repository ? repository->SubscribedLastUpdated() : 0));
  const int interval = Config()->DataRepositoryConfig()->GetUpdateIntervalMinutes();
  lblUpdateInterval->setText(
      QStringLiteral("Update Interval: %1 minute%2").arg(interval).arg(PluralS(interval)));
  // FDatabaseExists can be true only with a repository, so the pointer needs no further test here.
  // Without a database the list is emptied, so rows from an earlier state do not stay.
  if (FDatabaseExists) {
    FillTableMetaData(repository->TableMetaData(true), false);
  } else {
    ClearTableMetaData();
  }
}

// Sets the widths for an empty list; ClearTableMetaData and ResetSplitter return to them.
void TfraDataRepository::ResetColumnWidths() {
  lvTableMetaData->setColumnWidth(0, 40);
  lvTableMetaData->setColumnWidth(1, 160);
  for (int column = 2; column < lvTableMetaData->columnCount(); ++column)
    lvTableMetaData->setColumnWidth(column, 110);
}

// Replaces all rows, which also drops the selection. A command that still needs the selected names
// must collect them before it calls this. With configOnly the columns that come from the database
// are not taken from the items.
void TfraDataRepository::FillTableMetaData(const std::vector<TDataRepositoryTableMetaData>& items,
                                           bool configOnly) {
  lvTableMetaData->clear();
  gbTableMetaData->setTitle(QStringLiteral("Table Metadata (%1)").arg(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const TDataRepositoryTableMetaData& item = items[i];
    QStringList texts;
    texts << QString::number(i) << QString::fromStdString(item.Name)
          << (item.RecordCount == -1 ? QStringLiteral("n/a") : QString::number(item.RecordCount));
    // A configuration-only row has five texts for six columns: the database pointer reads "n/a"
    // and the full text search cell stays blank.
    if (configOnly) {
      texts << QStringLiteral("n/a") << QString::fromStdString(item.ConfigPointer);
    } else {
      texts << QString::fromStdString(item.DatabasePointer)
            << QString::fromStdString(item.ConfigPointer)
            << (item.FullTextSearch ? QStringLiteral("True") : QStringLiteral("False"));
    }
    auto* row = new QTreeWidgetItem(lvTableMetaData, texts);
    row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Never narrower than the heading, so no heading is clipped.
  for (int column = 2; column < 6; ++column)
    lvTableMetaData->setColumnWidth(column,
                                    std::max(kRepositoryMetaDataColumnWidth,
                                             lvTableMetaData->header()->sectionSizeHint(column)));
}

void TfraDataRepository::ClearTableMetaData() {
  lvTableMetaData->clear();
  // The title loses its count, which tells a cleared list from a loaded one with no tables, titled
  // "Table Metadata (0)".
  gbTableMetaData->setTitle(QStringLiteral("Table Metadata"));
  ResetColumnWidths();
}

void TfraDataRepository::LoadConfigOnly() {
  // Passing false here and configOnly as true belong together: the rows are then drawn without the
  // database's own values.
  FillTableMetaData(Repository()->TableMetaData(false), true);
}

void TfraDataRepository::ResetSplitter() {
  // The total height is kept and only the split moves. With panes of 500 and 100 and a remembered
  // 400, the new sizes are 400 and 200. The lower bound of 0 covers a remembered height larger
  // than the present total.
  const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
  splitter->setSizes({FSplitterPosition, std::max(0, total - FSplitterPosition)});
  ResetColumnWidths();
}

// The text states the present condition while the link offers the opposite action, so an enabled
// mechanism shows "disable". ToggleEnabled reads the link text back, so both must change together.
void TfraDataRepository::ShowEnabled(bool enabled) {
  lblEnabled->setText(enabled ? QStringLiteral("Data repository mechanism is enabled (")
                              : QStringLiteral("Data repository mechanism is disabled ("));
  SetRepositoryLinkText(lnkEnable, enabled ? QStringLiteral("disable") : QStringLiteral("enable"));
  const int index = enabled ? kRepositoryImageAccept : kRepositoryImageDelete;
  imgEnabled->setPixmap(RepositoryStatusPixmap(this, index));
  imgEnabled->setProperty("imageIndex", index);
}

void TfraDataRepository::ToggleEnabled() {
  // The wanted state comes from the link's caption, not from the configuration: the click does
  // what the link says even if the stored setting has changed since. The caption must match the
  // words in ShowEnabled exactly.
  const bool enabling = RepositoryLinkText(lnkEnable) == QStringLiteral("enable");
  // Disabling asks for confirmation until the user has agreed once; after that this page instance
  // does not ask again. A refusal leaves FEnableCheck false, so the next attempt asks anew.
  // Enabling needs no question.
  if (!enabling && !FEnableCheck) {
    if (!Confirm(TMsgDlgType::mtWarning,
                 "Are you sure you want to disable the data repository mechanism?"))
      return;
    FEnableCheck = true;
  }
  Config()->DataRepositoryConfig()->SetEnabled(enabling);
  ShowEnabled(enabling);
}

void TfraDataRepository::ChangeUpdateInterval() {
  std::string text;
  if (!Ask("Change Update Interval", "New Interval in Minutes:", text)) return;
  int minutes = 0;
  // Text that is no number and a number below one get different messages, so the parse comes first
  // and the range check after it. Both return before anything is stored.
  if (!TryStrToInt(text, minutes)) {
    ShowMessageBox(TMsgDlgType::mtError, "\"" + text + "\" is not a valid interval.");
    return;
  }
  if (minutes <= 0) {
    ShowMessageBox(TMsgDlgType::mtError, "\"" + std::to_string(minutes) +
                                             "\" is not a valid interval (minimum is one minute).");
    return;
  }
  Config()->DataRepositoryConfig()->SetUpdateIntervalMinutes(minutes);
  // The label is filled from the configuration, so the new interval has to be stored before this
  // call.
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation, "Update interval has been changed to " +
                                                 std::to_string(minutes) + " minute" +
                                                 PluralS(minutes) + ".");
}

void TfraDataRepository::ResetUpdateInterval() {
  if (!Confirm(TMsgDlgType::mtInformation, "Are you sure you want to reset the update interval?"))
    return;
  TRef<IDataRepositoryConfig> config = Config()->DataRepositoryConfig();
  config->ResetUpdateIntervalMinutes();
  RefreshStatus();
  // The interval is read back after the reset, because the value now in force comes from the
  // configuration and is not known here.
  const int minutes = config->GetUpdateIntervalMinutes();
  ShowMessageBox(TMsgDlgType::mtInformation, "Update interval has been reset to " +
                                                 std::to_string(minutes) + " minute" +
                                                 PluralS(minutes) + ".");
}

void TfraDataRepository::ShowUpdateIntervalHint() {
  // The tooltip is the single source of this text, so the hover hint and the message cannot
  // differ.
  ShowMessageBox(TMsgDlgType::mtInformation, lblUpdateInterval->toolTip().toStdString());
}

void TfraDataRepository::SetLastUpdated() {
  std::string text;
  if (!Ask("Set Last Updated", "Enter datetime:", text)) return;
  TDateTime when = 0;
  // The text is first read as an ordinary date and time and only if that fails as an HL7
  // timestamp, such as 20240131093000. Only when both fail is it refused.
  if (!TryStrToDateTime(text, when) && !TryGetHL7TSDateTime(text, when)) {
    ShowMessageBox(TMsgDlgType::mtError,
                   "Could not set last updated; \"" + text + "\" is not a valid datetime.");
    return;
  }
  // The question is asked only for a time later than now; for a past time the first test already
  // ends the condition. A refusal returns before the repository is touched.
  if (when > Now() &&
      !Confirm(TMsgDlgType::mtWarning,
               "Are you sure you want to set last updated to a datetime in the future?"))
    return;
  Repository()->SetLastUpdated(when);
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Last updated has been set to " + DateTimeToStr(when) + ".");
  RefreshStatus();
}

void TfraDataRepository::ResetLastUpdated() {
  Repository()->ResetLastUpdated();
  ShowMessageBox(TMsgDlgType::mtInformation, "Last updated has been reset.");
  RefreshStatus();
}

void TfraDataRepository::CopyLastUpdated() {
  // Copies the time of the full update, read fresh from the repository and not from the label, so
  // the heading is not part of the copied text.
  CopyRepositoryText(DateTimeToStr(Repository()->FullLastUpdated()));
}

namespace {

std::int64_t RepositoryElapsedMs(std::chrono::steady_clock::time_point since) {
  // The steady clock does not jump when the system time is set, so a duration cannot come out
  // negative.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// "...:" then each name on a line of its own.
std::string RepositoryNameLines(const std::string& heading, const std::vector<std::string>& names) {
  // Each name is followed by a line break, the last one too, unlike JoinRepositoryLines.
  std::string text = heading + "\n";
  for (const std::string& name : names) text += name + "\n";
  return text;
}

}  // namespace

// Runs one of the two bulk updates on the calling thread, with the page locked and timed, and then
// reports the count. An exception from the update leaves before the refresh and the message, but
// the block below still unlocks the page.
void TfraDataRepository::RunUpdate(bool subscribedOnly) {
  TRef<IDataRepositoryAdmin> repository = Repository();
  int updated = 0;
  std::string duration;
  {
    // The page is disabled and the panel shown however the update ends.
    struct TUpdatingPanel {
      // A local guard: its constructor locks the page and its destructor unlocks it, so an
      // exception from the update cannot leave pnlMain disabled.
      TfraDataRepository* Page;
      explicit TUpdatingPanel(TfraDataRepository* page) : Page(page) {
        Page->pnlMain->setEnabled(false);
        Page->pnlUpdating->show();
        // The update blocks this thread, so a queued paint would come too late; repaint draws at
        // once, before the work starts.
        Page->repaint();
      }
      ~TUpdatingPanel() {
        Page->pnlMain->setEnabled(true);
        Page->pnlUpdating->hide();
      }
    } panel(this);
    // Held until the block ends. Being declared after the guard, it is released before the page is
    // enabled again.
    TRef<IInterface> waitCursor = AutoWaitCursor();
    const auto started = std::chrono::steady_clock::now();
    updated = subscribedOnly ? repository->UpdateSubscribedTables() : repository->UpdateAllTables();
    // Taken inside the block, right after the update, so the time for redrawing the page is not
    // counted.
    duration = DataRepositoryDurationText(RepositoryElapsedMs(started));
  }
  // The refresh and the message come after the block, when the page is enabled again and the panel
  // is hidden.
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 updated == 1
                     ? "1 table was updated (" + duration + ")."
                     : std::to_string(updated) + " tables were updated (" + duration + ").");
}

void TfraDataRepository::UpdateAllTables() {
  RunUpdate(false);
}

void TfraDataRepository::UpdateSubscribed() {
  RunUpdate(true);
}

void TfraDataRepository::UpdateTable() {
  // The first selected table is the default answer; with no selection the prompt starts empty.
  std::string name = FirstSelectedTableName();
  if (!Ask("Update Table", "Enter table name:", name)) return;
  if (!CheckTableName(name)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  // A well-formed name can still belong to no table, so existence is checked separately before the
  // update is requested and timed.
  if (!repository->TableExists(name)) {
    ShowMessageBox(TMsgDlgType::mtError, "Table \"" + name + "\" does not exist.");
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  repository->RequestTableUpdate(name);
  const std::string duration = DataRepositoryDurationText(RepositoryElapsedMs(started));
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Table \"" + name + "\" has been updated (" + duration + ").");
}

std::vector<std::string> TfraDataRepository::SelectedTableNames() const {
  std::vector<std::string> names;
  // Walks the rows from top to bottom, so the names come in list order whatever order the user
  // clicked them in. The result is a copy that stays valid when the list is refilled.
  for (int i = 0; i < lvTableMetaData->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvTableMetaData->topLevelItem(i);
    if (row->isSelected()) names.push_back(row->text(1).toStdString());
  }
  return names;
}

std::string TfraDataRepository::FirstSelectedTableName() const {
  const std::vector<std::string> names = SelectedTableNames();
  return names.empty() ? std::string() : names.front();
}

void TfraDataRepository::UpdateSelectedTables() {
  TRef<IDataRepositoryAdmin> repository = Repository();
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> updated;
  for (const std::string& name : SelectedTableNames()) {
    // A row may name a table the database does not have, for instance after LoadConfigOnly. Such
    // names are passed over and left out of the report.
    if (!repository->TableExists(name)) continue;
    repository->RequestTableUpdate(name);
    updated.push_back(name);
  }
  // With nothing selected or nothing found there is no message and no refresh.
  if (updated.empty()) return;
  const std::string duration = DataRepositoryDurationText(RepositoryElapsedMs(started));
  RefreshStatus();
  ShowMessageBox(
      TMsgDlgType::mtInformation,
      RepositoryNameLines("The following tables were updated (" + duration + "):", updated));
}

void TfraDataRepository::ResetSelectedContinuationPointers() {
  TRef<IDataRepositoryAdmin> repository = Repository();
  // The names are copied before the list is refilled, because the refill drops the selection and
  // the message still needs them.
  const std::vector<std::string> names = SelectedTableNames();
  for (const std::string& name : names) repository->ResetContinuationPointer(name);
  if (names.empty()) return;
  // Only the list shows the pointers, so it alone is refilled and the status lines are left as
  // they are. Reading the metadata again makes the reset visible.
  FillTableMetaData(repository->TableMetaData(true), false);
  ShowMessageBox(
      TMsgDlgType::mtInformation,
      RepositoryNameLines("The following tables had their continuation pointer reset:", names));
}

// Serves both pop-up actions; the flag picks the repository call and the wording of the message.
// The selected names are taken first because the refill below discards the selection.
void TfraDataRepository::SetSelectedFullTextSearch(bool enabled) {
  TRef<IDataRepositoryAdmin> repository = Repository();
  const std::vector<std::string> names = SelectedTableNames();
  for (const std::string& name : names) {
    if (enabled) {
      repository->EnableFullTextSearch(name);
    } else {
      repository->DisableFullTextSearch(name);
    }
  }
  if (names.empty()) return;
  FillTableMetaData(repository->TableMetaData(true), false);
  ShowMessageBox(
      TMsgDlgType::mtInformation,
      RepositoryNameLines(enabled ? "The following tables have had Full Text Search Enabled:"
                                  : "The following tables have had Full Text Search Disabled:",
                          names));
}

void TfraDataRepository::CopySelectedTableNames() {
  CopyRepositoryText(JoinRepositoryLines(SelectedTableNames()));
}

void TfraDataRepository::CopyTableMetaData() {
  std::vector<std::string> lines = {
      "Table Name,Record Count,Continuation Pointer (DB),Continuation Pointer (Config)"};
  // With a selection only the selected rows are copied, without one the whole list. The heading
  // line is there in both cases.
  const bool any = !lvTableMetaData->selectedItems().isEmpty();
  for (int i = 0; i < lvTableMetaData->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvTableMetaData->topLevelItem(i);
    if (any && !row->isSelected()) continue;
    // Takes the cells as shown, so an unknown record count is copied as "n/a". The row number and
    // the full text search column are left out, in line with the four headings.
    lines.push_back((row->text(1) + ',' + row->text(2) + ',' + row->text(3) + ',' + row->text(4))
                        .toStdString());
  }
  CopyRepositoryText(JoinRepositoryLines(lines));
}

namespace {

struct TRepositoryDataType {
  const char* DataType;
  const char* HL7DataType;
};

constexpr TRepositoryDataType kRepositoryDataTypes[] = {
    {"string", "ST"}, {"integer", "NM"}, {"boolean", "BOOLEAN"},
    {"date", "TS"},   {"text", "TEXT"},  {"binary", "BINARY"},
};

constexpr const char* kMasterRepositoryNamespaceID = "Master Repository Service";
constexpr const char* kMasterRepositoryUniversalID = "F7DCADA8-AB2F-4058-BC5A-9A13ECDB594F";
constexpr const char* kMasterRepositoryUniversalIDType = "GUID";

std::string RepositoryQuoted(const std::string& name) {
  return "\"" + name + "\"";
}

}  // namespace

// Gives a byte count in the largest unit that keeps the value at 1 or more, with up to two
// decimals: 1023 gives "1023 B", 1024 gives "1 KB" and 1536 gives "1.5 KB".
std::string DataRepositorySizeText(std::uint64_t bytes) {
  const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  double value = static_cast<double>(bytes);
  // Stops at the last unit, so the index stays within the array and a very large size is simply a
  // large number of TB.
  while (unit < 4 && value >= 1024) {
    value /= 1024;
    ++unit;
  }
  // to_string writes six decimals, so the value is rounded to hundredths first and the text then
  // cut two places after the point: 1.5 becomes "1.500000", then "1.50".
  std::string text = std::to_string(std::round(value * 100) / 100);
  text.erase(text.find('.') + 3);
  while (text.back() == '0') text.pop_back();
  // The trimming of zeros stops at the point, so 10 stays "10." and is not cut to "1"; the bare
  // point then goes here.
  if (text.back() == '.') text.pop_back();
  return text + " " + units[unit];
}

void TfraDataRepository::BuildToolMenus() {
  // Ties a menu entry to a member function without arguments. The returned action is kept only for
  // the two entries that Load enables by the master setting.
  auto add = [this](QToolButton* button, const char* caption, void (TfraDataRepository::*run)()) {
    QAction* action = button->menu()->addAction(QString::fromLatin1(caption));
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return action;
  };
  using P = TfraDataRepository;
  add(btnUtilities, "Reset Continuation Pointer", &P::ResetContinuationPointer);
  add(btnUtilities, "Reset All Continuation Pointers", &P::ResetAllContinuationPointers);
  add(btnUtilities, "Reset Entire Configuration", &P::ResetEntireConfiguration);
  add(btnUtilities, "Full Reset", &P::FullReset);
  btnUtilities->menu()->addSeparator();
  add(btnUtilities, "Table Exists", &P::TableExists);
  add(btnUtilities, "Retrieve Table Definition", &P::RetrieveTableDefinition);
  add(btnUtilities, "Test Table Name Validity", &P::TestTableNameValidity);
  add(btnUtilities, "Clean Table Name", &P::CleanTableName);
  add(btnUtilities, "Table Name Rules", &P::ShowTableNameRules);
  add(btnUtilities, "Prepare Search String", &P::PrepareSearchString);
  btnUtilities->menu()->addSeparator();
  add(btnUtilities, "Data Types", &P::CopyDataTypes);
  add(btnUtilities, "Master Server HD", &P::ShowMasterServerHD);
  add(btnDatabase, "Create Database", &P::CreateDatabase);
  btnDatabase->menu()->addSeparator();
  actCreateTable = add(btnDatabase, "Create Table", &P::CreateTable);
  add(btnDatabase, "Delete All Data", &P::DeleteAllData);
  add(btnDatabase, "Delete Table", &P::DeleteTable);
  actDeleteDatabase = add(btnDatabase, "Delete Database", &P::DeleteDatabase);
  btnDatabase->menu()->addSeparator();
  add(btnDatabase, "Database Size", &P::ShowDatabaseSize);
  add(btnUserCodes, "Add User Code", &P::AddUserCode);
  add(btnUserCodes, "Send User Codes To Master", &P::SendUserCodesToMaster);
}

void TfraDataRepository::BuildSearchBox() {
  auto* layout = new QGridLayout(gbSearch);
  edtSearchTableName = new QLineEdit(gbSearch);
  edtSearchTableName->setObjectName(QStringLiteral("edtSearchTableName"));
  edtSearchQuery = new QLineEdit(gbSearch);
  edtSearchQuery->setObjectName(QStringLiteral("edtSearchQuery"));
  btnSearch = new QToolButton(gbSearch);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  btnSearch->setText(QStringLiteral("Search"));
  btnSearch->setPopupMode(QToolButton::MenuButtonPopup);
  btnSearch->setMenu(new QMenu(btnSearch));
  // Count and Copy work on the segments of the last search; they do not run a new one.
  btnSearch->menu()->addAction(QStringLiteral("Count"), this, [this] { CountSearchRows(); });
  btnSearch->menu()->addAction(QStringLiteral("Copy"), this, [this] { CopySearchResult(); });
  memoSearch = new QPlainTextEdit(gbSearch);
  memoSearch->setObjectName(QStringLiteral("memoSearch"));
  // Without wrapping, one segment stays on one line, however long it is.
  memoSearch->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoSearch->setReadOnly(true);
  memoSearch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoSearch->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoSearch->setMinimumHeight(80);
  auto* tableLabel = NewPlainLabel(QStringLiteral("Table Name:"), gbSearch);
  tableLabel->setBuddy(edtSearchTableName);
  auto* queryLabel = NewPlainLabel(QStringLiteral("Search Query:"), gbSearch);
  queryLabel->setBuddy(edtSearchQuery);
  layout->addWidget(tableLabel, 0, 0);
  layout->addWidget(edtSearchTableName, 0, 1);
  layout->addWidget(queryLabel, 0, 2);
  layout->addWidget(edtSearchQuery, 0, 3);
  layout->addWidget(btnSearch, 0, 4);
  layout->addWidget(memoSearch, 1, 0, 1, 5);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(3, 2);
  connect(btnSearch, &QToolButton::clicked, this, [this] { Search(); });
  connect(edtSearchQuery, &QLineEdit::returnPressed, this, [this] {
    // Enter in an empty query field does nothing. The button has no such test, so a search with an
    // empty query can still be run from there.
    if (!edtSearchQuery->text().isEmpty()) Search();
  });
  edtSearchTableName->installEventFilter(this);
  edtSearchQuery->installEventFilter(this);
}

// The common start of the commands that work on one table. False means that the user cancelled or
// has already been told what is wrong with the name, so callers return without a message.
bool TfraDataRepository::AskTableName(const std::string& title, bool preFilled, std::string& name) {
  // The default is set in both cases, so whatever the caller's variable held before does not
  // appear in the prompt.
  name = preFilled ? FirstSelectedTableName() : std::string();
  // The check runs only on an accepted answer; a cancel is not followed by a complaint about the
  // name.
  return Ask(title, "Enter table name:", name) && CheckTableName(name);
}

void TfraDataRepository::ResetContinuationPointer() {
  std::string name;
  if (!AskTableName("Reset Table Continuation Pointer", true, name)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  repository->ResetContinuationPointer(name);
  // A pointer reset shows only in the table list, so the list is refilled without a full
  // RefreshStatus.
  FillTableMetaData(repository->TableMetaData(true), false);
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Table " + RepositoryQuoted(name) + " has had its continuation pointer reset.");
}

void TfraDataRepository::ResetAllContinuationPointers() {
  // The question comes before the repository is fetched, so a refusal has no effect at all.
  if (!Confirm(TMsgDlgType::mtInformation,
               "Are you sure you want to reset all continuation pointers?"))
    return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  repository->ResetAllContinuationPointers();
  FillTableMetaData(repository->TableMetaData(true), false);
  ShowMessageBox(TMsgDlgType::mtInformation, "All continuation pointers have been reset.");
}

void TfraDataRepository::ResetEntireConfiguration() {
  // This entry changes nothing and only shows the message; FullReset below is the command that
  // resets the configuration.
  ShowMessageBox(TMsgDlgType::mtInformation, "Dangerous!!! No longer supported!.");
}

void TfraDataRepository::FullReset() {
  // Two questions, the second only after a Yes to the first; a refusal of either returns before
  // anything is deleted.
  if (!Confirm(TMsgDlgType::mtInformation,
               "This will delete the database and reset the entire configuration.\n"
               "Are you sure you want to continue?") ||
      !Confirm(TMsgDlgType::mtWarning, "Re-confirm entire full reset?"))
    return;
  Repository()->FullReset();
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Database has been deleted and the entire configuration been reset.");
}

void TfraDataRepository::TableExists() {
  std::string name;
  if (!AskTableName("Table Exists", true, name)) return;
  if (Repository()->TableExists(name)) {
    ShowMessageBox(TMsgDlgType::mtInformation, "Table " + RepositoryQuoted(name) + " exists.");
  } else {
    ShowMessageBox(TMsgDlgType::mtWarning, "Table " + RepositoryQuoted(name) + " does not exist.");
  }
}

void TfraDataRepository::RetrieveTableDefinition() {
  std::string name;
  if (!AskTableName("Retrieve Table Definition", true, name)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  // The column definitions are asked for only once the table is known to exist.
  if (!repository->TableExists(name)) {
    ShowMessageBox(TMsgDlgType::mtWarning, "Table " + RepositoryQuoted(name) + " does not exist.");
    return;
  }
  const std::string definition = repository->ColumnDefinitions(name);
  CopyRepositoryText(definition);
  ShowMessageBox(TMsgDlgType::mtInformation, "Definition for table " + RepositoryQuoted(name) +
                                                 " (copied to clipboard):\n\n" + definition);
}

void TfraDataRepository::TestTableNameValidity() {
  std::string name;
  // Uses Ask and not AskTableName, because the latter would refuse an invalid name before this
  // command could list what is wrong with it.
  if (!Ask("Test Table Name Validity", "Enter table name:", name)) return;
  // Collects the problems as a list, so the user sees them together, one on each line; an empty
  // list means the name is valid.
  const std::vector<std::string> problems = Repository()->TableNameProblems(name);
  if (problems.empty()) {
    ShowMessageBox(TMsgDlgType::mtInformation,
                   "Table name " + RepositoryQuoted(name) + " is valid.");
  } else {
    ShowMessageBox(TMsgDlgType::mtWarning, JoinRepositoryLines(problems));
  }
}

void TfraDataRepository::CleanTableName() {
  std::string name;
  // The name is expected to be invalid here, so it must not go through AskTableName's check.
  if (!Ask("Clean Table Name", "Enter table name:", name)) return;
  std::string cleaned;
  // The return value tells whether cleaning worked; the cleaned name is used only in that case.
  if (Repository()->CleanTableName(name, cleaned)) {
    ShowMessageBox(TMsgDlgType::mtInformation, "Cleaned Table name: " + cleaned);
  } else {
    ShowMessageBox(TMsgDlgType::mtError,
                   "Could not clean table name; it was not possible given the input.");
  }
}

void TfraDataRepository::ShowTableNameRules() {
  ShowMessageBox(TMsgDlgType::mtInformation, Repository()->TableNameRules());
}

void TfraDataRepository::PrepareSearchString() {
  std::string search;
  if (!Ask("Prepare Search String", "Enter search string:", search)) return;
  const std::string prepared = Repository()->PrepareSearchString(search);
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Input:\n" + search + "\n\nOutput:\n" + prepared + "\n");
}

void TfraDataRepository::CopyDataTypes() {
  std::vector<std::string> lines = {"dataType,hl7DataType"};
  // One line for each pair, in table order below the heading, such as "string,ST".
  for (const TRepositoryDataType& type : kRepositoryDataTypes)
    lines.push_back(std::string(type.DataType) + "," + type.HL7DataType);
  CopyRepositoryText(JoinRepositoryLines(lines));
  ShowMessageBox(TMsgDlgType::mtInformation, "Data types have been copied to the clipboard.");
}

void TfraDataRepository::ShowMasterServerHD() {
  ShowMessageBox(TMsgDlgType::mtInformation, std::string("Permanent master server's HD: \n") +
                                                 kMasterRepositoryNamespaceID + "\n" +
                                                 kMasterRepositoryUniversalID + "\n" +
                                                 kMasterRepositoryUniversalIDType + "\n");
}

void TfraDataRepository::CreateDatabase() {
  TRef<IDataRepositoryAdmin> repository = Repository();
  // An existing database is left untouched; the command ends with a message.
  if (repository->DatabaseExists()) {
    ShowMessageBox(TMsgDlgType::mtInformation, "Database already exists.");
    return;
  }
  repository->CreateDatabase();
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation, "Database has been created.");
}

void TfraDataRepository::CreateTable() {
  std::string name;
  // The prompt starts empty, because the selected name belongs to a table that is already listed
  // and this command needs a new one.
  if (!AskTableName("Create Table", false, name)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  // Checked before the definition is asked for, so the user does not type one in vain.
  if (repository->TableExists(name)) {
    ShowMessageBox(TMsgDlgType::mtError, "Table " + RepositoryQuoted(name) + " already exists.");
    return;
  }
  // The repository supplies a starting text for the user to edit. A cancel here returns before the
  // table is added.
  std::string definition = repository->NewColumnDefinitionText();
  if (!Ask("Create Table", "Enter table definition:", definition)) return;
  // Each created table gets a newly made GUID text.
  repository->AddTable(name, definition, true, NewGUIDTextLower());
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Table " + RepositoryQuoted(name) +
                     " has been created with the following definition:\n\n" + definition);
}

void TfraDataRepository::DeleteAllData() {
  std::string name;
  if (!AskTableName("Delete All Data (Flag As Deleted)", true, name)) return;
  // The question repeats the name from the first prompt, so a wrong default or a typing slip can
  // still be noticed before the data is flagged.
  if (!Confirm(TMsgDlgType::mtWarning,
               "Re-confirm deletion (flag as deleted) of all data from table " +
                   RepositoryQuoted(name) + "?"))
    return;
  Repository()->DeleteAllData(name);
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation, "Table " + RepositoryQuoted(name) +
                                                 " has been deleted of all data (flagged as "
                                                 "deleted).");
}

void TfraDataRepository::DeleteTable() {
  std::string name;
  if (!AskTableName("Delete Table (Permanent)", true, name)) return;
  // Unlike DeleteAllData, which flags the data, this removes the table itself, so the name is
  // shown once more before the call.
  if (!Confirm(TMsgDlgType::mtWarning,
               "Re-confirm (permanent) deletion of table " + RepositoryQuoted(name) + "?"))
    return;
  Repository()->DeleteTable(name);
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Table " + RepositoryQuoted(name) + " has been permanently deleted.");
}

void TfraDataRepository::DeleteDatabase() {
  if (!Confirm(TMsgDlgType::mtInformation,
               "Are you sure you want to delete the entire data repository database?"))
    return;
  Repository()->DeleteDatabase();
}

void TfraDataRepository::ShowDatabaseSize() {
  std::uint64_t size = 0;
  try {
    // file_size throws when the file is missing or cannot be read. Repository() stands inside the
    // try as well, so a missing repository leads to the same message and not to its own exception.
    size = std::filesystem::file_size(std::filesystem::u8path(Repository()->DatabasePath()));
  } catch (...) {
    PassOnOutOfMemory();
    ShowMessageBox(TMsgDlgType::mtError, "Unable to determine data repository database size.");
    return;
  }
  ShowMessageBox(TMsgDlgType::mtInformation,
                 "Data repository database size: " + DataRepositorySizeText(size));
}

void TfraDataRepository::AddUserCode() {
  std::string table;
  if (!AskTableName("Add User Code", true, table)) return;
  std::string user;
  if (!Ask("Add User Code", "Enter username:", user)) return;
  // Trim is used only to detect a blank name; the user name is passed on as typed, with any outer
  // spaces. The text below is treated the same way.
  if (Trim(user).empty()) {
    ShowMessageBox(TMsgDlgType::mtError, "Username cannot be blank.");
    return;
  }
  std::string text;
  if (!Ask("Add User Code", "Enter text:", text)) return;
  if (Trim(text).empty()) {
    ShowMessageBox(TMsgDlgType::mtError, "Text cannot be blank.");
    return;
  }
  // Reached only when all three prompts were accepted and checked, so a cancel at any of them adds
  // nothing.
  Repository()->AddUserCode(table, user, text);
  RefreshStatus();
  ShowMessageBox(TMsgDlgType::mtInformation, "Text " + RepositoryQuoted(text) + " for table " +
                                                 RepositoryQuoted(table) + " from user " +
                                                 RepositoryQuoted(user) + " was added.");
}

void TfraDataRepository::SendUserCodesToMaster() {
  const int sent = Repository()->SendUserCodesToMaster();
  ShowMessageBox(TMsgDlgType::mtInformation,
                 sent == 1 ? std::string("1 user code was sent to the master server.")
                           : std::to_string(sent) + " user codes were sent to the master server.");
}

void TfraDataRepository::Search() {
  const std::string name = edtSearchTableName->text().toStdString();
  // A refused name or a missing table returns before the old result is touched, so Count and Copy
  // keep working on the previous search.
  if (!CheckTableName(name, TMsgDlgType::mtWarning)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
  if (!repository->TableExists(name)) {
    ShowMessageBox(TMsgDlgType::mtError, "Table " + RepositoryQuoted(name) + " does not exist.");
    return;
  }
  // Emptied before the query, so that if the query raises, Count and Copy do not go on with the
  // segments of an earlier search.
  FSearchSegments.clear();
  FSearchSegments = repository->TableToRDT(name, edtSearchQuery->text().toStdString());
  std::string shown;
  // The line ends here are for display only; CopySearchResult builds its own text from the
  // segments and does not read the memo.
  for (const std::string& segment : FSearchSegments) shown += segment + "\r\n";
  memoSearch->setPlainText(QString::fromStdString(shown));
}

void TfraDataRepository::CountSearchRows() {
  int rows = 0;
  // Only segments that begin with "RDT" count as rows. Searching backwards from position 0 tests
  // just the start of the segment, so "RDT" further inside does not count.
  for (const std::string& segment : FSearchSegments)
    if (segment.rfind("RDT", 0) == 0) ++rows;
  ShowMessageBox(TMsgDlgType::mtInformation, std::to_string(rows));
}

void TfraDataRepository::CopySearchResult() {
  std::string text;
  // HL7 ends each segment with a carriage return alone, the last one too, so the copied text can
  // be used as message text.
  for (const std::string& segment : FSearchSegments) text += segment + "\r";
  CopyRepositoryText(text);
}

void TfraDataRepository::OpenDataFolder() {
  const std::string folder = FrameFramework()->Base_Directory();
  // A blank or missing folder ends the command without a message. The blank test comes first, so
  // the file system is not asked about an empty path.
  if (Trim(folder).empty() || !std::filesystem::is_directory(std::filesystem::u8path(folder)))
    return;
  const std::filesystem::path file = std::filesystem::u8path(folder) / kDataRepositoryFileName;
  // The file name is handed on only when the file exists; otherwise it is empty and there is
  // nothing to select in the folder.
  const std::string selected = std::filesystem::exists(file) ? file.string() : std::string();
  // OpenFolder, when set, receives both the folder and the file to select. The desktop service
  // takes only the folder, so no file is selected that way.
  if (OpenFolder) {
    OpenFolder(folder, selected);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
  }
}

void TfraDataRepository::CopyDatabasePath() {
  // The path is copied whether or not the database file exists; only a missing repository raises.
  CopyRepositoryText(Repository()->DatabasePath());
}

}  // namespace halyard
