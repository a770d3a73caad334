#include "config_ui/fraDataRepository.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "config/DataRepositoryConfig.h"
#include "config/ServerParameters.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7DateTime.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebDialogs.h"

namespace halyard {

namespace {

constexpr int kRepositoryImageAccept = 0;
constexpr int kRepositoryImageDelete = 1;
constexpr int kRepositoryImageOther = 2;
constexpr int kRepositoryMetaDataColumnWidth = 90;
const char* const kRepositoryMetaDataColumns[] = {
    "#", "Table Name", "Record Count", "Pointer (DB)", "Pointer (Config)", "Full Text Search"};

// M / 1000 with up to three decimals, trailing zeros dropped.
std::string RepositorySecondsText(std::int64_t milliseconds) {
  std::string text = std::to_string(milliseconds / 1000);
  std::int64_t rest = milliseconds % 1000;
  if (rest == 0) return text;
  std::string decimals = std::to_string(rest);
  decimals.insert(0, 3 - decimals.size(), '0');
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

const char* PluralS(int n) {
  return n == 1 ? "" : "s";
}

QPixmap RepositoryStatusPixmap(const QWidget* widget, int index) {
  const QStyle::StandardPixmap kinds[] = {
      QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_MessageBoxQuestion};
  return widget->style()->standardIcon(kinds[index]).pixmap(16, 16);
}

QLabel* RepositoryLink(const char* name, QWidget* parent) {
  auto* link = new QLabel(parent);
  link->setObjectName(QString::fromLatin1(name));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return link;
}

void SetRepositoryLinkText(QLabel* link, const QString& text) {
  link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
  link->setProperty("linkText", text);
}

QString RepositoryLinkText(const QLabel* link) {
  return link->property("linkText").toString();
}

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
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

}  // namespace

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
  if (rest >= 1000) {
    const std::int64_t seconds = rest / 1000;
    text += seconds == 1 ? " 1 second" : " " + std::to_string(seconds) + " seconds";
  } else {
    text += " " + RepositorySecondsText(rest) + " seconds";
  }
  return text;
}

TfraDataRepository::TfraDataRepository(QWidget* parent) : TClientConfigFrame(parent) {
  auto* outer = new QVBoxLayout(this);
  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlUpdating = new QLabel(QStringLiteral("Updating. Please wait..."), this);
  pnlUpdating->setObjectName(QStringLiteral("pnlUpdating"));
  pnlUpdating->setAlignment(Qt::AlignCenter);
  pnlUpdating->setFrameShape(QFrame::Panel);
  pnlUpdating->setMinimumHeight(40);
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
  actCreateTable = btnDatabase->menu()->addAction(QStringLiteral("Create Table"));
  actCreateTable->setObjectName(QStringLiteral("actCreateTable"));
  actDeleteDatabase = btnDatabase->menu()->addAction(QStringLiteral("Delete Database"));
  actDeleteDatabase->setObjectName(QStringLiteral("actDeleteDatabase"));
  actions->addWidget(btnUtilities);
  actions->addWidget(btnDatabase);
  actions->addWidget(btnUserCodes);
  actions->addStretch(1);

  // Status: two lines of image, text, link and ")."
  gbStatus = new QGroupBox(QStringLiteral("Status"), pnlMain);
  gbStatus->setObjectName(QStringLiteral("gbStatus"));
  auto* status = new QGridLayout(gbStatus);
  imgStatus = new QLabel(gbStatus);
  imgStatus->setObjectName(QStringLiteral("imgStatus"));
  lblStatus = new QLabel(gbStatus);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lnkRefresh = RepositoryLink("lnkRefresh", gbStatus);
  SetRepositoryLinkText(lnkRefresh, QStringLiteral("refresh"));
  imgEnabled = new QLabel(gbStatus);
  imgEnabled->setObjectName(QStringLiteral("imgEnabled"));
  lblEnabled = new QLabel(gbStatus);
  lblEnabled->setObjectName(QStringLiteral("lblEnabled"));
  lnkEnable = RepositoryLink("lnkEnable", gbStatus);
  auto statusLine = [&](int row, QLabel* image, QLabel* text, QLabel* link) {
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    line->addWidget(text);
    line->addWidget(link);
    line->addWidget(new QLabel(QStringLiteral(")."), gbStatus));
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
  pnlMaster = new QLabel(QStringLiteral("This server is set as the master server."), pnlMain);
  pnlMaster->setObjectName(QStringLiteral("pnlMaster"));
  pnlMaster->setAlignment(Qt::AlignCenter);
  pnlMaster->setFrameShape(QFrame::Panel);

  // Update: the times, the interval, the update buttons and the orphan check.
  gbUpdate = new QGroupBox(QStringLiteral("Update"), pnlMain);
  gbUpdate->setObjectName(QStringLiteral("gbUpdate"));
  auto* update = new QGridLayout(gbUpdate);
  auto label = [this](const char* name) {
    auto* l = new QLabel(gbUpdate);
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
  lblLastUpdatedFull->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyLast = new QAction(QStringLiteral("Copy Last Updated"), lblLastUpdatedFull);
  connect(copyLast, &QAction::triggered, this, [this] { CopyLastUpdated(); });
  lblLastUpdatedFull->addAction(copyLast);
  edtDaysUntilOrphanCheck = new QSpinBox(gbUpdate);
  edtDaysUntilOrphanCheck->setObjectName(QStringLiteral("edtDaysUntilOrphanCheck"));
  edtDaysUntilOrphanCheck->setRange(0, 100);
  connect(edtDaysUntilOrphanCheck, &QSpinBox::valueChanged, this, [this] { SetEdited(true); });
  auto* orphanLabel = new QLabel(QStringLiteral("Days Until Database Orphan Check"), gbUpdate);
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
  lvTableMetaData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvTableMetaData->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvTableMetaData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headings;
  for (const char* heading : kRepositoryMetaDataColumns) headings << QString::fromLatin1(heading);
  lvTableMetaData->setHeaderLabels(headings);
  lvTableMetaData->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  pmTableMetaData = new QMenu(lvTableMetaData);
  auto selectedAction = [this](const char* caption, std::function<void()> run) {
    QAction* action = pmTableMetaData->addAction(QString::fromLatin1(caption));
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  QAction* actCopyName = selectedAction("Copy Table Name", [this] { CopySelectedTableNames(); });
  QAction* actUpdate = selectedAction("Update", [this] { UpdateSelectedTables(); });
  QAction* actResetPointer =
      selectedAction("Reset Continuation Pointer", [this] { ResetSelectedContinuationPointers(); });
  actEnableFullTextSearch =
      selectedAction("Enable Full Text Search", [this] { SetSelectedFullTextSearch(true); });
  actDisableFullTextSearch =
      selectedAction("Disable Full Text Search", [this] { SetSelectedFullTextSearch(false); });
  lvTableMetaData->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvTableMetaData, &QWidget::customContextMenuRequested, this,
          [this, actCopyName, actUpdate, actResetPointer](const QPoint& at) {
            const bool any = !lvTableMetaData->selectedItems().isEmpty();
            for (QAction* action : {actCopyName, actUpdate, actResetPointer})
              action->setEnabled(any);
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
  splitter->addWidget(gbTableMetaData);
  splitter->addWidget(gbSearch);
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
  lblUpdateInterval->installEventFilter(this);
  imgStatus->installEventFilter(this);
  ResetColumnWidths();
}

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
  }
  return TClientConfigFrame::eventFilter(watched, event);
}

TRef<IDataRepositoryAdmin> TfraDataRepository::Repository() {
  TRef<IDataRepositoryAdmin> repository = DataRepositoryAdmin();
  if (!repository) throw Exception(kNoDataRepository);
  return repository;
}

bool TfraDataRepository::Ask(const std::string& title, const std::string& prompt,
                             std::string& text) {
  if (InputQuery) return InputQuery(title, prompt, text);
  bool accepted = false;
  const QString answer =
      QInputDialog::getText(this, QString::fromStdString(title), QString::fromStdString(prompt),
                            QLineEdit::Normal, QString::fromStdString(text), &accepted);
  if (accepted) text = answer.toStdString();
  return accepted;
}

bool TfraDataRepository::Confirm(TMsgDlgType kind, const std::string& text) {
  if (Confirmation) return Confirmation(kind, text);
  const QMessageBox::Icon icon =
      kind == TMsgDlgType::mtWarning ? QMessageBox::Warning : QMessageBox::Question;
  QMessageBox box(icon, QString::fromStdString(ApplicationTitle()), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Yes;
}

bool TfraDataRepository::CheckTableName(const std::string& name, TMsgDlgType refusal) {
  std::string problem;
  if (Repository()->IsValidTableName(name, problem)) return true;
  ShowMessageBox(refusal, problem.empty() ? "Unknown error." : problem);
  return false;
}

void TfraDataRepository::Load() {
  FSplitterPosition = splitter->sizes().value(0);
  const bool master = Config()->ServerParameters()->GetMasterServer();
  pnlMaster->setVisible(master);
  pnlSpacer->setVisible(master);
  for (QAction* action :
       {actEnableFullTextSearch, actDisableFullTextSearch, actCreateTable, actDeleteDatabase})
    action->setEnabled(master);
  ShowEnabled(Config()->DataRepositoryConfig()->GetEnabled());
  edtDaysUntilOrphanCheck->setValue(Config()->DataRepositoryConfig()->GetDaysUntilOrphanCheck());
  RefreshStatus();
  SetEdited(false);
}

void TfraDataRepository::Save() {
  if (!Edited()) return;
  Config()->DataRepositoryConfig()->SetDaysUntilOrphanCheck(edtDaysUntilOrphanCheck->value());
  SetEdited(false);
}

void TfraDataRepository::ShowStatusImage() {
  const int index = FStatusImageClicks == 3 ? kRepositoryImageOther
                    : FDatabaseExists       ? kRepositoryImageAccept
                                            : kRepositoryImageDelete;
  imgStatus->setPixmap(RepositoryStatusPixmap(this, index));
  imgStatus->setProperty("imageIndex", index);
}

void TfraDataRepository::StatusImageDoubleClicked() {
  FStatusImageClicks = (FStatusImageClicks + 1) % 4;
  ShowStatusImage();
}

void TfraDataRepository::RefreshStatus() {
  TRef<IDataRepositoryAdmin> repository = DataRepositoryAdmin();
  FDatabaseExists = repository && repository->DatabaseExists();
  lblStatus->setText(FDatabaseExists ? QStringLiteral("Data repository database exists (")
                                     : QStringLiteral("Data repository database does not exist ("));
  ShowStatusImage();
  auto lastUpdated = [](const char* heading, double when) {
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
  if (FDatabaseExists) {
    FillTableMetaData(repository->TableMetaData(true), false);
  } else {
    ClearTableMetaData();
  }
}

void TfraDataRepository::ResetColumnWidths() {
  lvTableMetaData->setColumnWidth(0, 40);
  lvTableMetaData->setColumnWidth(1, 160);
  for (int column = 2; column < lvTableMetaData->columnCount(); ++column)
    lvTableMetaData->setColumnWidth(column, 110);
}

void TfraDataRepository::FillTableMetaData(const std::vector<TDataRepositoryTableMetaData>& items,
                                           bool configOnly) {
  lvTableMetaData->clear();
  gbTableMetaData->setTitle(QStringLiteral("Table Metadata (%1)").arg(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const TDataRepositoryTableMetaData& item = items[i];
    QStringList texts;
    texts << QString::number(i) << QString::fromStdString(item.Name)
          << (item.RecordCount == -1 ? QStringLiteral("n/a") : QString::number(item.RecordCount));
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
  gbTableMetaData->setTitle(QStringLiteral("Table Metadata"));
  ResetColumnWidths();
}

void TfraDataRepository::LoadConfigOnly() {
  FillTableMetaData(Repository()->TableMetaData(false), true);
}

void TfraDataRepository::ResetSplitter() {
  const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
  splitter->setSizes({FSplitterPosition, std::max(0, total - FSplitterPosition)});
  ResetColumnWidths();
}

void TfraDataRepository::ShowEnabled(bool enabled) {
  lblEnabled->setText(enabled ? QStringLiteral("Data repository mechanism is enabled (")
                              : QStringLiteral("Data repository mechanism is disabled ("));
  SetRepositoryLinkText(lnkEnable, enabled ? QStringLiteral("disable") : QStringLiteral("enable"));
  const int index = enabled ? kRepositoryImageAccept : kRepositoryImageDelete;
  imgEnabled->setPixmap(RepositoryStatusPixmap(this, index));
  imgEnabled->setProperty("imageIndex", index);
}

void TfraDataRepository::ToggleEnabled() {
  const bool enabling = RepositoryLinkText(lnkEnable) == QStringLiteral("enable");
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
  const int minutes = config->GetUpdateIntervalMinutes();
  ShowMessageBox(TMsgDlgType::mtInformation, "Update interval has been reset to " +
                                                 std::to_string(minutes) + " minute" +
                                                 PluralS(minutes) + ".");
}

void TfraDataRepository::ShowUpdateIntervalHint() {
  ShowMessageBox(TMsgDlgType::mtInformation, lblUpdateInterval->toolTip().toStdString());
}

void TfraDataRepository::SetLastUpdated() {
  std::string text;
  if (!Ask("Set Last Updated", "Enter datetime:", text)) return;
  TDateTime when = 0;
  if (!TryStrToDateTime(text, when) && !TryGetHL7TSDateTime(text, when)) {
    ShowMessageBox(TMsgDlgType::mtError,
                   "Could not set last updated; \"" + text + "\" is not a valid datetime.");
    return;
  }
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
  CopyRepositoryText(DateTimeToStr(Repository()->FullLastUpdated()));
}

namespace {

std::int64_t RepositoryElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// "...:" then each name on a line of its own.
std::string RepositoryNameLines(const std::string& heading, const std::vector<std::string>& names) {
  std::string text = heading + "\n";
  for (const std::string& name : names) text += name + "\n";
  return text;
}

}  // namespace

void TfraDataRepository::RunUpdate(bool subscribedOnly) {
  TRef<IDataRepositoryAdmin> repository = Repository();
  int updated = 0;
  std::string duration;
  {
    // The page is disabled and the panel shown however the update ends.
    struct TUpdatingPanel {
      TfraDataRepository* Page;
      explicit TUpdatingPanel(TfraDataRepository* page) : Page(page) {
        Page->pnlMain->setEnabled(false);
        Page->pnlUpdating->show();
        Page->repaint();
      }
      ~TUpdatingPanel() {
        Page->pnlMain->setEnabled(true);
        Page->pnlUpdating->hide();
      }
    } panel(this);
    TRef<IInterface> waitCursor = AutoWaitCursor();
    const auto started = std::chrono::steady_clock::now();
    updated = subscribedOnly ? repository->UpdateSubscribedTables() : repository->UpdateAllTables();
    duration = DataRepositoryDurationText(RepositoryElapsedMs(started));
  }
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
  std::string name = FirstSelectedTableName();
  if (!Ask("Update Table", "Enter table name:", name)) return;
  if (!CheckTableName(name)) return;
  TRef<IDataRepositoryAdmin> repository = Repository();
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
    if (!repository->TableExists(name)) continue;
    repository->RequestTableUpdate(name);
    updated.push_back(name);
  }
  if (updated.empty()) return;
  const std::string duration = DataRepositoryDurationText(RepositoryElapsedMs(started));
  RefreshStatus();
  ShowMessageBox(
      TMsgDlgType::mtInformation,
      RepositoryNameLines("The following tables were updated (" + duration + "):", updated));
}

void TfraDataRepository::ResetSelectedContinuationPointers() {
  TRef<IDataRepositoryAdmin> repository = Repository();
  const std::vector<std::string> names = SelectedTableNames();
  for (const std::string& name : names) repository->ResetContinuationPointer(name);
  if (names.empty()) return;
  FillTableMetaData(repository->TableMetaData(true), false);
  ShowMessageBox(
      TMsgDlgType::mtInformation,
      RepositoryNameLines("The following tables had their continuation pointer reset:", names));
}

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
  const bool any = !lvTableMetaData->selectedItems().isEmpty();
  for (int i = 0; i < lvTableMetaData->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvTableMetaData->topLevelItem(i);
    if (any && !row->isSelected()) continue;
    lines.push_back((row->text(1) + ',' + row->text(2) + ',' + row->text(3) + ',' + row->text(4))
                        .toStdString());
  }
  CopyRepositoryText(JoinRepositoryLines(lines));
}

}  // namespace halyard
