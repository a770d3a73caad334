// The validation-error dialog.
#include "ui/ClientErrDlg.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/ebDialogs.h"

namespace halyard {

namespace {

constexpr int kPictureSize = 32;
// Space around the picture and between the picture and the text.
constexpr int kMargin = 4;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
constexpr int kErrorTypeRole = Qt::UserRole + 1;

const char* const kDialogCaption = "Validation Error";

}  // namespace

int ErrorPictureIndex(TErrorType errorType) {
  switch (errorType) {
    case etWarning:
      return 1;
    case etCritical:
      return 2;
    case etSystem:
      return 3;
    default:
      return 0;
  }
}

TErrorDlgButtons ErrorDlgButtonsFor(bool proceed) {
  if (proceed) return {true, true, TErrorDlgAction::edaProceed, TErrorDlgAction::edaCancel};
  return {false, false, TErrorDlgAction::edaOK, TErrorDlgAction::edaOK};
}

// ---------------------------------------------------------------------------------------------
// TErrorItemDelegate

TErrorItemDelegate::TErrorItemDelegate(QListWidget* list, const std::vector<QIcon>* pictures,
                                       int pictureSize)
    : QStyledItemDelegate(list), FList(list), FPictures(pictures), FPictureSize(pictureSize) {}

void TErrorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  const auto errorType = static_cast<TErrorType>(index.data(kErrorTypeRole).toInt());
  const QIcon& picture = (*FPictures)[static_cast<std::size_t>(ErrorPictureIndex(errorType))];
  picture.paint(painter, option.rect.left() + kMargin, option.rect.top() + kMargin, FPictureSize,
                FPictureSize);
  QRect textRect = option.rect.adjusted(FPictureSize + 2 * kMargin, kMargin, 0, 0);
  painter->setPen(selected ? option.palette.highlightedText().color()
                           : option.palette.text().color());
  painter->drawText(textRect, kTextFlags, index.data(Qt::DisplayRole).toString());
  painter->restore();
}

QSize TErrorItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const int clientWidth = FList->viewport()->width();
  const int textWidth = std::max(1, clientWidth - (FPictureSize + 2 * kMargin));
  QFontMetrics metrics(FList->font());
  QRect measured = metrics.boundingRect(QRect(0, 0, textWidth, 0), kTextFlags,
                                        index.data(Qt::DisplayRole).toString());
  (void)option;
  return QSize(clientWidth, std::max(measured.height(), FPictureSize) + 2 * kMargin);
}

// ---------------------------------------------------------------------------------------------
// TFrmErrorDlg

TFrmErrorDlg::TFrmErrorDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kDialogCaption);
  setObjectName("FrmErrorDlg");
  resize(460, 300);

  QStyle* style = this->style();
  FImageList = {style->standardIcon(QStyle::SP_MessageBoxInformation),
                style->standardIcon(QStyle::SP_MessageBoxWarning),
                style->standardIcon(QStyle::SP_MessageBoxCritical),
                style->standardIcon(QStyle::SP_ComputerIcon)};

  FActProceed = new QAction("Proceed", this);
  FActProceed->setObjectName("actProceed");
  FActOK = new QAction("OK", this);
  FActOK->setObjectName("actOK");
  FActCancel = new QAction("Cancel", this);
  FActCancel->setObjectName("actCancel");
  connect(FActProceed, &QAction::triggered, this, [this] { done(mrProceed); });
  connect(FActOK, &QAction::triggered, this, [this] { done(mrOk); });
  connect(FActCancel, &QAction::triggered, this, [this] { done(mrCancel); });

  FPnlMain = new QWidget(this);
  FPnlMain->setObjectName("pnlMain");
  FRzBorder1 = new QFrame(FPnlMain);
  FRzBorder1->setObjectName("RzBorder1");
  FRzBorder1->setFrameShape(QFrame::StyledPanel);
  FLstErrors = new QListWidget(FRzBorder1);
  FLstErrors->setObjectName("LstErrors");
  FLstErrors->setUniformItemSizes(false);
  FLstErrors->setResizeMode(QListView::Adjust);
  FLstErrors->setWordWrap(true);
  FLstErrors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FLstErrors->setItemDelegate(new TErrorItemDelegate(FLstErrors, &FImageList, kPictureSize));
  auto* borderLayout = new QVBoxLayout(FRzBorder1);
  borderLayout->setContentsMargins(0, 0, 0, 0);
  borderLayout->addWidget(FLstErrors);
  auto* mainLayout = new QVBoxLayout(FPnlMain);
  mainLayout->setContentsMargins(8, 8, 8, 0);
  mainLayout->addWidget(FRzBorder1);

  FRzDialogButtons1 = new QWidget(this);
  FRzDialogButtons1->setObjectName("RzDialogButtons1");
  FOkButton = new QPushButton(FRzDialogButtons1);
  FOkButton->setObjectName("btnOK");
  FOkButton->setAutoDefault(false);
  FCancelButton = new QPushButton(FRzDialogButtons1);
  FCancelButton->setObjectName("btnCancel");
  FCancelButton->setAutoDefault(false);
  auto* buttonLayout = new QHBoxLayout(FRzDialogButtons1);
  buttonLayout->addStretch();
  buttonLayout->addWidget(FOkButton);
  buttonLayout->addWidget(FCancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPnlMain, 1);
  layout->addWidget(FRzDialogButtons1);

  Bind(FOkButton, FActOK, FOkButtonChanged);
  Bind(FCancelButton, FActCancel, FCancelButtonChanged);
}

TFrmErrorDlg::~TFrmErrorDlg() = default;

void TFrmErrorDlg::Bind(QPushButton* button, QAction* action, QMetaObject::Connection& changed) {
  disconnect(button, &QPushButton::clicked, nullptr, nullptr);
  disconnect(changed);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  auto follow = [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
  };
  changed = connect(action, &QAction::changed, button, follow);
  follow();
}

QAction* TFrmErrorDlg::ActionFor(TErrorDlgAction action) const {
  switch (action) {
    case TErrorDlgAction::edaProceed:
      return FActProceed;
    case TErrorDlgAction::edaCancel:
      return FActCancel;
    default:
      return FActOK;
  }
}

void TFrmErrorDlg::ClearMessages() {
  FLstErrors->clear();
}

int TFrmErrorDlg::NumberOfErrors() const {
  return FLstErrors->count();
}

void TFrmErrorDlg::AddError(const std::string& msg, TErrorType errorType) {
  auto* item = new QListWidgetItem(QString::fromStdString(msg), FLstErrors);
  item->setData(kErrorTypeRole, static_cast<int>(errorType));
}

TErrorType TFrmErrorDlg::ErrorTypeAt(int row) const {
  return static_cast<TErrorType>(FLstErrors->item(row)->data(kErrorTypeRole).toInt());
}

void TFrmErrorDlg::SetButtons(bool proceed) {
  FProceed = proceed;
  const TErrorDlgButtons layout = ErrorDlgButtonsFor(proceed);
  FActProceed->setEnabled(layout.ProceedEnabled);
  Bind(FOkButton, ActionFor(layout.OkButtonAction), FOkButtonChanged);
  Bind(FCancelButton, ActionFor(layout.CancelButtonAction), FCancelButtonChanged);
  FOkButton->setVisible(layout.OkButtonVisible);
  FCancelButton->setVisible(true);
  // Return takes the button in the OK place: Proceed past warnings, else the one OK.
  FOkButton->setDefault(layout.OkButtonVisible);
  FCancelButton->setDefault(!layout.OkButtonVisible);
}

void TFrmErrorDlg::LoadButtonImages(const std::string&, const std::string&, const std::string&) {}

void TFrmErrorDlg::reject() {
  done(mrCancel);
}

void TFrmErrorDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F6) {
    if (FActProceed->isEnabled()) FActProceed->trigger();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !FProceed) {
    FActOK->trigger();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFrmErrorDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Wrapped texts change height with the width, so every entry is measured again.
  FLstErrors->doItemsLayout();
  FLstErrors->viewport()->update();
}

void TFrmErrorDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FLstErrors->setFocus();
}

}  // namespace halyard
