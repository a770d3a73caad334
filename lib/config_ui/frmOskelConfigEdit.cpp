#include "config_ui/frmOskelConfigEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "config_ui/ebconf.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebStorageIntf.h"

namespace halyard {

namespace {

// The list-box role that carries an entry's index in the configuration list.
constexpr int kOskelEntryIndexRole = Qt::UserRole + 1;

std::string OskelTrimmed(const QString& text) { return Trim(text.toStdString()); }

}  // namespace

TOskelConfigEditForm::TOskelConfigEditForm(QWidget* parent)
    : TConfigEditorWindow(parent) {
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
  resize(738, 756);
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
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
}

TOskelConfigEditForm::~TOskelConfigEditForm() {
  // Pages go before their host panel does.
  for (auto entry = FConfigurationList.rbegin(); entry != FConfigurationList.rend(); ++entry)
    entry->second->ReleaseFrame();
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

void TOskelConfigEditForm::SetSearchFrame(const QColor& colour) {
  FSearchFrameColour = colour;
  edtSearch->setStyleSheet(QString("QLineEdit { border: 2px solid %1; padding: 2px; color: %2; }")
                               .arg(colour.name(),
                                    edtSearch->palette().color(QPalette::Text).name()));
}

void TOskelConfigEditForm::SetSearchText(const QString& text, const QColor& textColour) {
  QPalette colours = edtSearch->palette();
  colours.setColor(QPalette::Text, textColour);
  edtSearch->setPalette(colours);
  {
    const QSignalBlocker quiet(edtSearch);
    edtSearch->setText(text);
  }
  SetSearchFrame(FSearchFrameColour);
}

void TOskelConfigEditForm::FormShow() {
  SetShown();
  FConfigurationList.clear();
  if (ConfigItemList) {
    for (int index = 0; index < ConfigItemList->Count(); ++index) {
      TConfigItem& item = ConfigItemList->GetItems(index);
      if (!UserMaySeeConfigItem(item, Framework)) continue;
      const bool present = std::any_of(
          FConfigurationList.begin(), FConfigurationList.end(),
          [&](const auto& entry) { return CompareText(entry.first, item.TabName()) == 0; });
      if (present) continue;
      auto place = std::upper_bound(
          FConfigurationList.begin(), FConfigurationList.end(), item.TabName(),
          [](const std::string& caption, const auto& entry) {
            return CompareText(caption, entry.first) < 0;
          });
      FConfigurationList.insert(place, {item.TabName(), &item});
      item.Setup(pnlFrame, ConfigController.get());
    }
  }
  if (!FConfigurationList.empty()) btnHelp->setEnabled(true);
  FilterList("");
  edtSearch->setFocus();
}

int TOskelConfigEditForm::FilterList(const std::string& searchText) {
  int remembered = -1;
  if (QListWidgetItem* selected = ListBox1->currentItem())
    remembered = selected->data(kOskelEntryIndexRole).toInt();
  const std::string text = Trim(LowerCase(searchText));
  std::vector<int> matches;
  if (!text.empty() && ConfigItemList) {
    TRef<IConfigurationSearch> search = ConfigItemList->ConfigurationSearch();
    for (int index = 0; index < static_cast<int>(FConfigurationList.size()); ++index)
      if (search->Search(FConfigurationList[index].second->FrameClassName(), text))
        matches.push_back(index);
  }
  const int matched = static_cast<int>(matches.size());
  FConfigurationListAddedAll = matches.empty();
  if (FConfigurationListAddedAll)
    for (int index = 0; index < static_cast<int>(FConfigurationList.size()); ++index)
      matches.push_back(index);
  ListBox1->setUpdatesEnabled(false);
  {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (int index : matches) {
      auto* row = new QListWidgetItem(QString::fromStdString(FConfigurationList[index].first));
      row->setData(kOskelEntryIndexRole, index);
      ListBox1->addItem(row);
      if (index == remembered) ListBox1->setCurrentItem(row);
    }
  }
  ListBox1->setUpdatesEnabled(true);
  return matched;
}

void TOskelConfigEditForm::edtSearchChange() {
  const std::string text = OskelTrimmed(edtSearch->text());
  if (static_cast<int>(text.size()) < kMinSearchLength) {
    if (!FConfigurationListAddedAll) FilterList("");
    SetSearchFrame(!text.empty() && text != kSearchPrompt ? kSearchShortColour
                                                           : StandardFrameColour());
    return;
  }
  if (text == kSearchPrompt) {
    // The prompt typed back is no search text.
    if (!FConfigurationListAddedAll) FilterList("");
    SetSearchFrame(StandardFrameColour());
    return;
  }
  if (FilterList(text) > 0) {
    if (FSearchFrameColour == kSearchNoMatchColour || FSearchFrameColour == kSearchShortColour)
      SetSearchFrame(StandardFrameColour());
  } else {
    SetSearchFrame(kSearchNoMatchColour);
  }
}

void TOskelConfigEditForm::edtSearchDblClick() {
  const std::string text = edtSearch->text().toStdString();
  if (text == kIndexDumpWord) {
    if (ConfigItemList)
      QApplication::clipboard()->setText(
          QString::fromStdString(ConfigItemList->ConfigurationSearch()->Output()));
    edtSearch->clear();
    ShowMessageBox(TMsgDlgType::mtInformation, kIndexCopied);
  } else if (text == kHiddenModeWord) {
    edtSearch->clear();
    ShowMessageBox(TMsgDlgType::mtInformation, text + kModeActivated);
  }
}

void TOskelConfigEditForm::edtSearchEnter() {
  if (OskelTrimmed(edtSearch->text()) == kSearchPrompt)
    SetSearchText("", palette().color(QPalette::WindowText));
}

void TOskelConfigEditForm::edtSearchExit() {
  if (OskelTrimmed(edtSearch->text()).empty()) SetSearchText(kSearchPrompt, kSearchPromptColour);
}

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
  if (index == FlastConfigIndex) return;
  try {
    if (FLastConfigItem) FLastConfigItem->Hide();
  } catch (const std::exception& error) {
    ShowMessageBox(TMsgDlgType::mtError, error.what());
    // The list points at the page that stays.
    const QSignalBlocker quiet(ListBox1);
    for (int row = 0; row < ListBox1->count(); ++row)
      if (ListBox1->item(row)->data(kOskelEntryIndexRole).toInt() == FlastConfigIndex)
        ListBox1->setCurrentRow(row);
    return;
  }
  FlastConfigIndex = index;
  FLastConfigItem = FConfigurationList[static_cast<std::size_t>(index)].second;
  try {
    FLastConfigItem->Show();
  } catch (const std::exception& error) {
    ReportError(error);
  }
  btnOK->setEnabled(true);
  btnCancel->setEnabled(true);
  btnHelp->setEnabled(true);
}

void TOskelConfigEditForm::SavePages(bool) {
  if (ListBox1->currentItem() && FLastConfigItem && FLastConfigItem->FrameCreated())
    FLastConfigItem->ConfigIntf()->BeforeLoseFocus();
  for (auto& entry : FConfigurationList) entry.second->SaveIfNeeded();
  TRef<IFramework> framework = Framework ? Framework : halyard::Framework();
  if (TRef<IebStorage> global = framework->GlobalStorage()) global->UpdateFile();
  if (TRef<IebSharedStorage> shared = framework->SharedStorage()) shared->UpdateFile();
}

void TOskelConfigEditForm::AfterApplyPages() {
  for (auto& entry : FConfigurationList) entry.second->AfterApply();
}

void TOskelConfigEditForm::CancelPages() {
  for (auto& entry : FConfigurationList) CancelItem(*entry.second);
}

void TOskelConfigEditForm::btnHelpClick() {
  if (QListWidgetItem* selected = ListBox1->currentItem()) {
    const int index = selected->data(kOskelEntryIndexRole).toInt();
    try {
      TConfigWiki::launch(FConfigurationList[static_cast<std::size_t>(index)].first,
                          kConfigHelpSubFolder);
    } catch (const std::exception& error) {
      ReportError(error);
    }
  }
}

}  // namespace halyard
