/*
 * Runs the configuration editor that pairs a searchable list of page captions with one panel for
 * the page on show. FormShow has the presenter collect the entries, sets their pages up in
 * pnlFrame and fills the list; typing in the search box can refill it. Rows shift with a search,
 * so each row carries its entry's index in the presenter, and clicks, refills and help go by that
 * index. The presenter's last index names the page on show, which may be absent from the narrowed
 * list. Saving, applying and cancelling cover all entries, listed or not.
 */
#include "config_ui/frmOskelConfigEdit.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "config_ui/ebconf.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

// The list-box role that carries an entry's index in the configuration list.
constexpr int kOskelEntryIndexRole = Qt::UserRole + 1;
// The page list grows to its longest caption up to this width.
constexpr int kOskelListWidest = 320;

}  // namespace

TOskelConfigEditForm::TOskelConfigEditForm(QWidget* parent) : TConfigEditorWindow(parent) {
  edtSearch = new QLineEdit(this);
  edtSearch->setObjectName("edtSearch");
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(edtSearch);
  leftLayout->addWidget(ListBox1, 1);
  pnlFrame = new QWidget(this);
  pnlFrame->setObjectName("pnlFrame");
  auto* frameLayout = new QVBoxLayout(pnlFrame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(left);
  splitter->addWidget(pnlFrame);
  splitter->setStretchFactor(0, 24);
  splitter->setStretchFactor(1, 76);
  splitter->setSizes({171, 541});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(ButtonRow());
  setMinimumSize(500, 500);
  ResizeWithinScreen(*this, QSize(738, 756));
  btnHelp->setEnabled(false);

  FSearchFrameColour = StandardFrameColour();
  SetSearchText(kSearchPrompt, kSearchPromptColour);
  SetSearchFrame(FSearchFrameColour);

  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    // Building the index makes every page once: a page that fails there is reported.
    try {
      edtSearchChange();
    } catch (const std::exception& error) {
      ReportError(error);
    }
  });
  // A page is shown when its entry is clicked or reached with the keys.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  // A mouse click can raise both signals; ListBox1Click returns at once when the entry's page is
  // already on show.
  connect(ListBox1, &QListWidget::currentItemChanged, this, [this] { ListBox1Click(); });
}

TOskelConfigEditForm::~TOskelConfigEditForm() {
  // Pages go before their host panel does.
  const auto& entries = FPresenter.Entries();
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) entry->Item->ReleaseFrame();
}

void TOskelConfigEditForm::SetCaptionDetails(const std::string& application,
                                             const std::string& displayName,
                                             const std::string& frameworkType) {
  setWindowTitle(QString::fromStdString(std::string(kConfigEditorCaption) + " - " + displayName +
                                        " (" + Trim(frameworkType) + " " + application + ")"));
}

QColor TOskelConfigEditForm::StandardFrameColour() const {
  return palette().color(QPalette::Dark);
}

// The style sheet sets the text colour as well as the border, so SetSearchText calls this after
// changing the palette to bring its new colour into the sheet.
void TOskelConfigEditForm::SetSearchFrame(const QColor& colour) {
  FSearchFrameColour = colour;
  edtSearch->setStyleSheet(
      QString("QLineEdit { border: 2px solid %1; padding: 2px; color: %2; }")
          .arg(colour.name(), edtSearch->palette().color(QPalette::Text).name()));
}

void TOskelConfigEditForm::SetSearchText(const QString& text, const QColor& textColour) {
  QPalette colours = edtSearch->palette();
  colours.setColor(QPalette::Text, textColour);
  edtSearch->setPalette(colours);
  {
    // Blocked so that putting in or removing the prompt does not count as a search.
    const QSignalBlocker quiet(edtSearch);
    edtSearch->setText(text);
  }
  SetSearchFrame(FSearchFrameColour);
}

void TOskelConfigEditForm::FormShow() {
  SetShown();
  FPresenter.Fill(ConfigItemList, Framework);
  for (const auto& entry : FPresenter.Entries())
    entry.Item->Setup(pnlFrame, ConfigController.get());
  if (!FPresenter.Entries().empty()) btnHelp->setEnabled(true);
  std::vector<int> rows;
  FPresenter.Filter("", rows);
  FillListBox(rows);
  // Only listed rows are tried, and each leads to its entry through the stored index. Selecting
  // the row raises currentItemChanged, which shows the page; without a match no page is chosen
  // here.
  for (int row = 0; row < ListBox1->count() && !OpenAtClass.empty(); ++row) {
    const int index = ListBox1->item(row)->data(kOskelEntryIndexRole).toInt();
    if (SameText(FPresenter.Entries()[static_cast<std::size_t>(index)].Item->FrameClassName(),
                 OpenAtClass)) {
      ListBox1->setCurrentRow(row);
      break;
    }
  }
  edtSearch->setFocus();
}

// The selection is remembered as an entry index, as row numbers change. With entry 3 selected and
// rows {1, 3} to list, row 0 gets entry 1, row 1 gets entry 3, and row 1 becomes current. If rows
// lacks entry 3, the list has no current row, yet the page stays on show.
void TOskelConfigEditForm::FillListBox(const std::vector<int>& rows) {
  int remembered = -1;
  if (QListWidgetItem* selected = ListBox1->currentItem())
    remembered = selected->data(kOskelEntryIndexRole).toInt();
  ListBox1->setUpdatesEnabled(false);
  {
    // Without this, clear and setCurrentItem would raise currentItemChanged and run ListBox1Click
    // in the middle of the refill.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (int index : rows) {
      const auto& entry = FPresenter.Entries()[static_cast<std::size_t>(index)];
      auto* row = new QListWidgetItem(QString::fromStdString(entry.TabName));
      row->setData(kOskelEntryIndexRole, index);
      ListBox1->addItem(row);
      if (index == remembered) ListBox1->setCurrentItem(row);
    }
  }
  ListBox1->setUpdatesEnabled(true);
  // Wide enough for the longest caption, within reason.
  const int captions = ListBox1->sizeHintForColumn(0) + 2 * ListBox1->frameWidth() +
                       ListBox1->verticalScrollBar()->sizeHint().width() + 8;
  // Recomputed at each refill and kept between 120 and 320: a measured 90 becomes 120, 250 stays,
  // and 400 becomes 320.
  ListBox1->setMinimumWidth(std::min(std::max(captions, 120), kOskelListWidest));
}

void TOskelConfigEditForm::edtSearchChange() {
  std::vector<int> rows;
  // The list is refilled only when the presenter says so, but the frame colour is brought up to
  // date on each change.
  if (FPresenter.SearchChanged(edtSearch->text().toStdString(), rows)) FillListBox(rows);
  switch (FPresenter.Frame()) {
    case TConfigSearchFrame::sfShort:
      SetSearchFrame(kSearchShortColour);
      break;
    case TConfigSearchFrame::sfNoMatch:
      SetSearchFrame(kSearchNoMatchColour);
      break;
    case TConfigSearchFrame::sfStandard:
      SetSearchFrame(StandardFrameColour());
      break;
  }
}

void TOskelConfigEditForm::edtSearchDblClick() {
  // Read before the box is cleared, as the mode message repeats the word. The clear calls are not
  // blocked, so the emptied box runs edtSearchChange just as typing does.
  const std::string text = edtSearch->text().toStdString();
  switch (TOskelConfigEditPresenter::HiddenWord(text)) {
    case TConfigHiddenWord::hwIndexDump:
      if (ConfigItemList)
        QApplication::clipboard()->setText(
            QString::fromStdString(ConfigItemList->ConfigurationSearch()->Output()));
      edtSearch->clear();
      ShowMessageBox(TMsgDlgType::mtInformation, kIndexCopied);
      break;
    case TConfigHiddenWord::hwMode:
      edtSearch->clear();
      ShowMessageBox(TMsgDlgType::mtInformation, text + kModeActivated);
      break;
    case TConfigHiddenWord::hwNone:
      break;
  }
}

void TOskelConfigEditForm::edtSearchEnter() {
  // The presenter returns a text only when the box has to change; otherwise the words in it and
  // their colour are left alone. Leaving the box works the same way.
  if (auto text = TOskelConfigEditPresenter::TextOnEnter(edtSearch->text().toStdString()))
    SetSearchText(QString::fromStdString(*text), palette().color(QPalette::WindowText));
}

void TOskelConfigEditForm::edtSearchExit() {
  if (auto text = TOskelConfigEditPresenter::TextOnExit(edtSearch->text().toStdString()))
    SetSearchText(QString::fromStdString(*text), kSearchPromptColour);
}

// The handlers only look on: each event still goes to the base class, whose result decides whether
// the search box receives it.
bool TOskelConfigEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtSearch) {
    switch (event->type()) {
      case QEvent::FocusIn:
        edtSearchEnter();
        break;
      case QEvent::FocusOut:
        edtSearchExit();
        break;
      case QEvent::MouseButtonDblClick:
        edtSearchDblClick();
        break;
      default:
        break;
    }
  }
  return TConfigEditorWindow::eventFilter(watched, event);
}

void TOskelConfigEditForm::ListBox1Click() {
  QListWidgetItem* selected = ListBox1->currentItem();
  if (!selected) return;
  const int index = selected->data(kOskelEntryIndexRole).toInt();
  if (index == FPresenter.LastIndex()) return;
  try {
    // The old page is hidden while the last index still points at it. If Hide throws, nothing has
    // moved, and the list can be set back to that page.
    if (TConfigItem* shown = FPresenter.LastItem()) shown->Hide();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ShowMessageBox(TMsgDlgType::mtError, error.what());
    // The list points at the page that stays.
    const QSignalBlocker quiet(ListBox1);
    for (int row = 0; row < ListBox1->count(); ++row)
      if (ListBox1->item(row)->data(kOskelEntryIndexRole).toInt() == FPresenter.LastIndex())
        ListBox1->setCurrentRow(row);
    return;
  }
  // Has to precede the LastItem call below, which must return the new page. If Show throws, the
  // error is reported and the new page remains the current one.
  FPresenter.SetLastIndex(index);
  try {
    FPresenter.LastItem()->Show();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
  btnOK->setEnabled(true);
  btnCancel->setEnabled(true);
  btnHelp->setEnabled(true);
}

void TOskelConfigEditForm::SavePages(bool) {
  // The page on show is told first, then all entries save, and only then are the stores asked to
  // write, so that their files can take in what the pages just saved.
  TConfigItem* shown = FPresenter.LastItem();
  if (ListBox1->currentItem() && shown && shown->FrameCreated())
    shown->ConfigIntf()->BeforeLoseFocus();
  for (const auto& entry : FPresenter.Entries()) entry.Item->SaveIfNeeded();
  // The qualified name is needed because the member Framework hides the function of that name,
  // which is called when the member is null.
  TRef<IFramework> framework = Framework ? Framework : halyard::Framework();
  if (TRef<IebStorage> global = framework->GlobalStorage()) global->UpdateFile();
  if (TRef<IebSharedStorage> shared = framework->SharedStorage()) shared->UpdateFile();
}

void TOskelConfigEditForm::AfterApplyPages() {
  for (const auto& entry : FPresenter.Entries()) entry.Item->AfterApply();
}

void TOskelConfigEditForm::CancelPages() {
  for (const auto& entry : FPresenter.Entries()) CancelItem(*entry.Item);
}

void TOskelConfigEditForm::btnHelpClick() {
  // Help follows the selected row, not the page on show; with no current row, as after a search
  // that drops it, nothing happens.
  if (QListWidgetItem* selected = ListBox1->currentItem()) {
    const int index = selected->data(kOskelEntryIndexRole).toInt();
    try {
      TConfigWiki::launch(FPresenter.Entries()[static_cast<std::size_t>(index)].TabName,
                          kConfigHelpSubFolder);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      ReportError(error);
    }
  }
}

}  // namespace halyard
