// The prescriber edit form.
#include "prescribing_ui/dialogs/FPrescriberEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The frame of a required field left empty.
constexpr const char* kPrescriberMissingFrame = "border: 1px solid rgb(255, 128, 128);";
constexpr const char* kPrescriberFilledFrame = "border: 1px solid palette(shadow);";

}  // namespace

TfrmPrescriberEdit::TfrmPrescriberEdit(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kPrescriberEditCaption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMinimumSize(416, 283);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);

  auto* top = new QFrame(this);
  top->setObjectName("pnlTop");
  top->setStyleSheet(
      "#pnlTop { background: white; border-bottom: 1px solid palette(mid); }");
  auto* topLayout = new QGridLayout(top);
  auto* title = NewPlainLabel(kPrescriberEditCaption, top);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* subtitle = NewPlainLabel(kPrescriberEditSubtitle, top);
  subtitle->setStyleSheet("color: gray;");
  subtitle->setWordWrap(true);
  auto* picture = NewPlainLabel(top);
  picture->setFrameShape(QFrame::Box);
  picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
  topLayout->addWidget(title, 0, 0);
  topLayout->addWidget(subtitle, 1, 0);
  topLayout->addWidget(picture, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  topLayout->setColumnStretch(0, 1);
  layout->addWidget(top);

  auto* form = new QFormLayout;
  form->setContentsMargins(12, 8, 12, 0);
  for (int index = 0; index < kPrescriberFieldCount; ++index) {
    const auto field = static_cast<TPrescriberField>(index);
    const TPrescriberFieldInfo& info = PrescriberFieldInfo(field);
    QWidget* control = nullptr;
    if (field == TPrescriberField::State) {
      FState = new QComboBox(this);
      FState->setEditable(true);
      FState->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& state : PrescriberStates())
        FState->addItem(QString::fromStdString(state));
      connect(FState, &QComboBox::currentTextChanged, this,
              [this, field](const QString& text) { Changed(field, text); });
      control = FState;
    } else {
      auto* edit = new QLineEdit(this);
      FEdits[static_cast<std::size_t>(index)] = edit;
      connect(edit, &QLineEdit::textChanged, this,
              [this, field](const QString& text) { Changed(field, text); });
      control = edit;
    }
    control->setObjectName(info.ControlName);
    form->addRow(info.Label, control);
  }
  layout->addLayout(form, 1);

  FErrorHandler = new TRzErrorHandler(this);
  FErrorHandler->setObjectName("ErrorHandler");
  FErrorHandler->SetOKCaption("OK");
  FErrorHandler->SetCancelCaption("Cancel");
  FErrorHandler->SetProceedCaption("Proceed");

  FActOK = new QAction("&OK", this);
  FActOK->setObjectName("actOK");
  FActOK->setEnabled(false);
  connect(FActOK, &QAction::triggered, this, &TfrmPrescriberEdit::OK);
  auto* actCancel = new QAction("Cancel", this);
  actCancel->setObjectName("actCancel");
  connect(actCancel, &QAction::triggered, this, [this] { done(mrCancel); });

  auto* buttons = new QDialogButtonBox(this);
  buttons->setContentsMargins(12, 0, 12, 0);
  FOKButton = buttons->addButton(FActOK->text(), QDialogButtonBox::ActionRole);
  FOKButton->setEnabled(false);
  connect(FActOK, &QAction::changed, FOKButton, [this] { FOKButton->setEnabled(FActOK->isEnabled()); });
  connect(FOKButton, &QPushButton::clicked, FActOK, &QAction::trigger);
  FCancelButton = buttons->addButton(actCancel->text(), QDialogButtonBox::RejectRole);
  connect(FCancelButton, &QPushButton::clicked, actCancel, &QAction::trigger);
  layout->addWidget(buttons);
}

bool TfrmPrescriberEdit::ShowPrescriberEdit(const TRef<IPrescriber>& prescriber) {
  TfrmPrescriberEdit form;
  form.SetPrescriber(prescriber);
  BelongToWindow(form, DialogOwnerWindow());
  return form.exec() == mrOk;
}

QWidget* TfrmPrescriberEdit::Field(TPrescriberField field) const {
  if (field == TPrescriberField::State) return FState;
  return FEdits[static_cast<std::size_t>(field)];
}

QLineEdit* TfrmPrescriberEdit::Edit(TPrescriberField field) const {
  if (field == TPrescriberField::State) return FState->lineEdit();
  return FEdits[static_cast<std::size_t>(field)];
}

void TfrmPrescriberEdit::SetPrescriber(const TRef<IPrescriber>& prescriber) {
  FPresenter.Load(prescriber);
  Fill();
}

void TfrmPrescriberEdit::Fill() {
  FFilling = true;
  for (int index = 0; index < kPrescriberFieldCount; ++index) {
    const auto field = static_cast<TPrescriberField>(index);
    const QString text = QString::fromStdString(FPresenter.Text(field));
    if (field != TPrescriberField::State) {
      FEdits[static_cast<std::size_t>(index)]->setText(text);
      continue;
    }
    const int entry = TPrescriberEditPresenter::StateIndex(FPresenter.Text(field));
    if (entry >= 0)
      FState->setCurrentIndex(entry);
    else
      FState->setEditText(text);
  }
  FFilling = false;
}

void TfrmPrescriberEdit::Changed(TPrescriberField field, const QString& text) {
  if (FFilling) return;
  FPresenter.FieldChanged(field, text.toStdString());
  FActOK->setEnabled(FPresenter.OKEnabled());
  Mark(field);
}

void TfrmPrescriberEdit::Mark(TPrescriberField field) {
  Field(field)->setStyleSheet(FPresenter.Missing(field) ? kPrescriberMissingFrame
                                                        : kPrescriberFilledFrame);
}

void TfrmPrescriberEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  for (int index = 0; index < kPrescriberFieldCount; ++index)
    Mark(static_cast<TPrescriberField>(index));
  Field(FPresenter.FirstFocus())->setFocus();
}

void TfrmPrescriberEdit::OK() {
  FErrorHandler->Clear();
  for (const std::string& warning : FPresenter.Warnings()) FErrorHandler->Add(warning, etWarning);
  if (!FErrorHandler->CanProceed()) return;
  FPresenter.Save();
  done(mrOk);
}

}  // namespace halyard
