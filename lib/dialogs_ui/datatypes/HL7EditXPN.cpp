#include "dialogs_ui/datatypes/HL7EditXPN.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "controls_ui/HL7MenuButton.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FXPNEdit.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

namespace {

void EmptyXPN(const TRef<IHL7XPN>& xpn) {
  xpn->SetFamilyName("");
  xpn->SetGivenName("");
  xpn->SetMiddleName("");
  xpn->SetPrefix("");
  xpn->SetSuffix("");
  xpn->SetDegree("");
  xpn->SetNameTypeCode("");
}

}  // namespace

TEditXPN::TEditXPN(QWidget* parent) : QPlainTextEdit(parent), FDefaultXPN(MakeRef<TDefaultXPN>()) {
  setReadOnly(true);
  SetUpValueTextBox(this);
  FHL7FieldLink.SetDataTypes({THL7DataType::dtHL7XPN});
  AnswerValueSignals(
      FHL7FieldLink, [this] { DoHL7Load(); }, [this] { DoHL7Save(); },
      [this] { DoHL7Validation(); });
  FLookupXPNAction = new QAction("E&xisting Patients", this);
  FAddXPNAction = new QAction("Add Name", this);
  FEditAction = new QAction("&Edit", this);
  FClearACtion = new QAction("&Clear", this);
  connect(FLookupXPNAction, &QAction::triggered, this, [this] { LookupXPN(); });
  connect(FAddXPNAction, &QAction::triggered, this, [this] { InsertXPN(); });
  connect(FEditAction, &QAction::triggered, this, [this] { Edit(); });
  connect(FClearACtion, &QAction::triggered, this, [this] { Clear(); });
  FPopupMenu = new QMenu(this);
  FPopupMenu->addAction(FLookupXPNAction);
  FPopupMenu->addAction(FAddXPNAction);
  FPopupMenu->addAction(FClearACtion);
  FPopupMenu->addAction(FEditAction);
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  connect(this, &QPlainTextEdit::textChanged, this, [this] { UpdateActions(); });
  UpdateActions();
}

TEditXPN::~TEditXPN() {
  FHL7FieldLink.SetModel(nullptr);
}

void TEditXPN::UpdateActions() {
  const bool shown = !toPlainText().isEmpty();
  FEditAction->setEnabled(shown);
  FClearACtion->setEnabled(shown);
}

void TEditXPN::SetXPN(const TRef<IHL7XPN>& value) {
  if (value)
    AssignXPNDetached(value, FDefaultXPN);
  else
    EmptyXPN(FDefaultXPN);
  setPlainText(QString::fromStdString(XPNToDisplayText(FDefaultXPN)));
  ChangeSteps();
}

void TEditXPN::Clear() {
  EmptyXPN(FDefaultXPN);
  setPlainText("");
  ChangeSteps();
}

void TEditXPN::ChangeSteps() {
  FChanged = true;
  DoHL7Save();
  if (FOnXPNChanged) FOnXPNChanged(this);
}

void TEditXPN::Edit() {
  TRef<IHL7XPN> copy = DetachedXPNCopy(FDefaultXPN);
  if (TFrmXPNEdit::EditXPN(copy, true)) SetXPN(copy);
}

void TEditXPN::InsertXPN() {
  TRef<IHL7XPN> name = MakeRef<TDefaultXPN>();
  if (TFrmXPNEdit::EditXPN(name, true)) SetXPN(name);
}

void TEditXPN::LookupXPN() {
  if (TRef<IHL7XPN> name = LookupPatientName(this)) SetXPN(name);
}

void TEditXPN::keyPressEvent(QKeyEvent* event) {
  // The look-up keys, Enter among them: the text never takes a new line.
  if (!IsValueLookupKey(event->key())) return QPlainTextEdit::keyPressEvent(event);
  event->accept();
  LookupXPN();
}

void TEditXPN::contextMenuEvent(QContextMenuEvent* event) {
  UpdateActions();
  FPopupMenu->exec(event->globalPos());
}

void TEditXPN::DoHL7Load() {
  SetXPN(Supports<IHL7XPN>(FHL7FieldLink.GetModelValue()));
  FChanged = false;
}

void TEditXPN::DoHL7Save() {
  if (!FChanged || !HL7Model()) return;
  FHL7FieldLink.SetModelValue(FDefaultXPN);
  FChanged = false;
}

void TEditXPN::DoHL7Validation() {
  if (HL7Model() && FHL7Validate)
    FHL7Validate(this, HL7Model()->ErrorHandler(), toPlainText().toStdString());
}

// ---------------------------------------------------------------------------------------------
// TXPNEditButton

TXPNEditButton::TXPNEditButton(QWidget* parent) : QWidget(parent) {
  BuildValueButtonBlock(this, FButton, FMenuButton);
  connect(FButton, &QToolButton::clicked, this, [this] {
    if (FHL7XPNEdit && FHL7XPNEdit->LookupEnabled()) FHL7XPNEdit->LookupXPNAction()->trigger();
  });
}

void TXPNEditButton::SetHL7XPNEdit(TEditXPN* edit) {
  if (edit == FHL7XPNEdit) return;
  FHL7XPNEdit = edit;
  FMenuButton->SetDropDownMenu(edit ? edit->PopupMenu() : nullptr);
  if (edit)
    connect(edit, &QObject::destroyed, this, [this] {
      FHL7XPNEdit = nullptr;
      FMenuButton->SetDropDownMenu(nullptr);
    });
}

void TXPNEditButton::Clear() {
  if (FHL7XPNEdit) FHL7XPNEdit->Clear();
}

}  // namespace halyard
