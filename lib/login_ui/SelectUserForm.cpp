#include "login_ui/SelectUserForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "store/ebStorageBase.h"
#include "ui/DPIUtil.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kFormName = "frmPGPSingleLogin";
// The design size of the user picture drawn before each line.
constexpr int kUserPictureSize = 16;

}  // namespace

TfrmPGPSingleLogin::TfrmPGPSingleLogin(QWidget* parent)
    : QDialog(parent),
      FlbUsers(new QListWidget(this)),
      FRzDialogButtons1(
          new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setObjectName(QString::fromUtf8(kFormName));
  setWindowTitle(QString::fromUtf8(kSelectUserCaption));
  FlbUsers->setObjectName(QStringLiteral("lbUsers"));
  FlbUsers->setIconSize(QSize(kUserPictureSize, kUserPictureSize));
  FRzDialogButtons1->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FlbUsers);
  layout->addWidget(FRzDialogButtons1);
  // The OK button closes nothing by itself: the selection is checked first.
  connect(FRzDialogButtons1, &QDialogButtonBox::accepted, this,
          [this] { RzDialogButtons1ClickOk(); });
  connect(FRzDialogButtons1, &QDialogButtonBox::rejected, this, [this] { reject(); });
  connect(FlbUsers, &QListWidget::itemDoubleClicked, this, [this] {
    if (SelectedLine() >= 0) accept();
  });
  connect(this, &QDialog::finished, this, [this] { SavePlacement(); });
  // A list of a few users until SetLines widens it to its longest line.
  resize(420, 300);

  FGeometry = std::make_unique<TQtFormGeometry>(*this, kFormName);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings())
      settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the default placement
  }
  // A kept place stays on its screen (a second one too), within the screen's area.
  ResizeWithinScreen(*this, size());
}

TfrmPGPSingleLogin::~TfrmPGPSingleLogin() {
  SavePlacement();
}

void TfrmPGPSingleLogin::SavePlacement() {
  if (FPlacementSaved) return;
  FPlacementSaved = true;
  // Without settings the placement is simply not kept.
  RunWithoutRaising("TfrmPGPSingleLogin.SavePlacement", [&] {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(*FGeometry);
  });
}

int TfrmPGPSingleLogin::ItemHeight() const {
  return TDPIUtil::Scaled(kUserPictureSize, this);
}

void TfrmPGPSingleLogin::SetLines(const std::vector<std::string>& lines, int selected) {
  FlbUsers->clear();
  const QIcon picture = style()->standardIcon(QStyle::SP_DirHomeIcon);
  for (const std::string& line : lines) {
    auto* item = new QListWidgetItem(picture, QString::fromStdString(line), FlbUsers);
    // The picture, a gap of 2 and the text, as tall as the scaled picture.
    const int width = ItemHeight() + 2 + FlbUsers->fontMetrics().horizontalAdvance(item->text());
    item->setSizeHint(QSize(width, ItemHeight()));
  }
  // Every line whole: as wide as the longest, with the list's frame, its scroll bar and the
  // form's margins, within the desktop.
  int widest = 0;
  for (int row = 0; row < FlbUsers->count(); ++row)
    widest = std::max(widest, FlbUsers->item(row)->sizeHint().width());
  const QMargins margins = layout()->contentsMargins();
  const int needed = widest + 2 * FlbUsers->frameWidth() + 2 * FlbUsers->spacing() + 8 +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FlbUsers) +
                     margins.left() + margins.right();
  if (needed > width()) ResizeWithinScreen(*this, QSize(needed, height()));
  FlbUsers->setCurrentRow(-1);
  FlbUsers->clearSelection();
  if (selected >= 0 && selected < FlbUsers->count()) FlbUsers->setCurrentRow(selected);
}

int TfrmPGPSingleLogin::SelectedLine() const {
  const QList<QListWidgetItem*> chosen = FlbUsers->selectedItems();
  return chosen.isEmpty() ? -1 : FlbUsers->row(chosen.front());
}

void TfrmPGPSingleLogin::RzDialogButtons1ClickOk() {
  // The row the keyboard framed (Tab into the list, the arrows) is the one meant, selected or not.
  if (SelectedLine() < 0 && FlbUsers->currentItem()) FlbUsers->currentItem()->setSelected(true);
  if (SelectedLine() < 0) {
    ShowMessageBox(TMsgDlgType::mtWarning, kMustSelectOneUser);
    return;
  }
  accept();
}

int ChooseUserLine(const std::vector<std::string>& lines, int selected, bool stayOnTop) {
  // Over the window that asks, as the other dialogs of the program open.
  TfrmPGPSingleLogin form(QApplication::activeWindow());
  if (stayOnTop) SetStaysOnTop(form, true);
  form.SetLines(lines, selected);
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return -1;
  return form.SelectedLine();
}

}  // namespace halyard
