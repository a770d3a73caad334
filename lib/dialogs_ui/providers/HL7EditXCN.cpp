/*
 * Keeps one provider in FDefaultXCN and shows its display text in a box that also takes free
 * typing. Look-ups, dialogs, a typed number, the registrar's doctors and the bound field all
 * deliver through SetXCN, which fills the held provider, redraws the text, saves to the field and
 * then calls the change handler. The text can therefore differ from the held provider while the
 * user types. A companion button starts the staff look-up of the box it is attached to and borrows
 * its menu.
 */
#include "dialogs_ui/providers/HL7EditXCN.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "controls_ui/HL7MenuButton.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/lookups/DoctorLookup.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "dialogs_ui/providers/FXCN.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/TypedProvider.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

namespace {

// A missing login or missing rights object counts as no right, so the menu can ask before anyone
// has logged in.
bool UserMayAddStaffRecords() {
  try {
    const TRef<IebLogin> login = Framework()->Security();
    const TRef<IHL7Security> rights = login ? login->UserRights() : nullptr;
    return rights && rights->CanEdit_STF_Records();
  } catch (const Exception&) {
    return false;  // no login service: nobody who may
  }
}

}  // namespace

// Leaves out xPractice, so a box using this set hides "Practice Doctors".
TXCNEditOptions DefaultXCNEditOptions() {
  return {TXCNEditType::xLookupSTF, TXCNEditType::xLookupXCN, TXCNEditType::xAddSTF,
          TXCNEditType::xAddXCN,    TXCNEditType::xEdit,      TXCNEditType::xClear};
}

TEditXCN::TEditXCN(QWidget* parent)
    : QPlainTextEdit(parent),
      FDefaultXCN(MakeRef<TDefaultXCN>()),
      FHL7StaffLookup(std::make_unique<THL7StaffLookup>()),
      FHL7DoctorLookup(std::make_unique<THL7DoctorLookup>()) {
  SetUpValueTextBox(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  FHL7FieldLink.SetDataTypes({THL7DataType::dtHL7XCN});
  AnswerValueSignals(
      FHL7FieldLink, [this] { DoHL7Load(); }, [this] { DoHL7Save(); },
      [this] { DoHL7Validation(); });
  // Row order sets both the menu order and the index in FActions: "&Clear" is the fifth row and
  // lands at index 4. Moving a row moves its index too.
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"Lookup &Providers", [this] { LookupSTF(); }},
      {"E&xisting Doctors", [this] { LookupXCN(); }},
      {"A&dd Provider", [this] { InsertSTF(); }},
      {"Add D&octor", [this] { InsertXCN(); }},
      {"&Clear", [this] { Clear(); }},
      {"&Edit", [this] { Edit(); }},
      {"Practice &Doctors", [this] { PracticeDoctors(); }},
  };
  FPopupMenu = new QMenu(this);
  int slot = 0;
  for (const auto& entry : actions) {
    QAction* action = new QAction(entry.first, this);
    // Copied because the table is gone once the constructor returns, while the connected lambda
    // lives on.
    std::function<void()> run = entry.second;
    // A failed look-up or registrar reaches the user as an error box, not the event loop.
    connect(action, &QAction::triggered, this, [run] { ReportedDialogAction(run); });
    FPopupMenu->addAction(action);
    FActions[slot++] = action;
  }
  // Visibility depends on the text and the user's rights, and typing does not refresh it, so it is
  // worked out again at each opening.
  connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  UpdateActions();
}

TEditXCN::~TEditXCN() {
  // The link's handlers call back into this object, so it is detached while the members they use
  // still exist.
  FHL7FieldLink.SetModel(nullptr);
}

// Clear and Edit go by the shown text, not by the held provider, so typed free text offers them
// too. With FLookupEnabled off, every action is hidden.
void TEditXCN::UpdateActions() {
  const bool has = !toPlainText().isEmpty();
  auto offered = [this](TXCNEditType kind) {
    return FLookupEnabled && FXCNEditOptions.count(kind) > 0;
  };
  LookupSTFAction()->setVisible(offered(TXCNEditType::xLookupSTF));
  LookupXCNAction()->setVisible(offered(TXCNEditType::xLookupXCN));
  // Adding a staff record needs the right and the staff record editor.
  InsertSTFAction()->setVisible(offered(TXCNEditType::xAddSTF) && UserMayAddStaffRecords() &&
                                static_cast<bool>(EditingModelDialogEntries().editSTF));
  InsertXCNAction()->setVisible(offered(TXCNEditType::xAddXCN));
  ClearAction()->setVisible(offered(TXCNEditType::xClear) && has);
  EditAction()->setVisible(offered(TXCNEditType::xEdit) && has);
  PracticeAction()->setVisible(offered(TXCNEditType::xPractice));
}

std::string TEditXCN::DisplayText(const TRef<IHL7XCN>& xcn) const {
  return XCNToDisplayText(xcn, false, FShowProviderID, FShowOtherDesignation, false, false);
}

void TEditXCN::ShowHeldText() {
  setPlainText(QString::fromStdString(DisplayText(FDefaultXCN)));
}

// Fills the held object instead of replacing it, so a reference obtained from DraggedXCN sees the
// new content. Null empties it. The text is set before ChangeSteps so the change handler finds
// text and provider in agreement.
void TEditXCN::SetXCN(const TRef<IHL7XCN>& value) {
  AssignXCN(value, FDefaultXCN, THL7Version::hl7v2_3_1);
  ShowHeldText();
  ChangeSteps();
}

bool TEditXCN::isValidXCN() const {
  return IsValidXCN(FDefaultXCN);
}

// FChanged has to be set first, since DoHL7Save does nothing without it. Saving comes before the
// announcement, so with a model bound a handler can read the new value from the field.
void TEditXCN::ChangeSteps() {
  FChanged = true;
  DoHL7Save();
  XCNChanged();
}

void TEditXCN::XCNChanged() {
  if (FOnXCNChanged) FOnXCNChanged(this);
}

// With addToCache the staff record is handed to the cache before SetXCN announces the provider, so
// a change handler runs after that.
void TEditXCN::RunStaffLookup(const std::string& searchString, bool addToCache) {
  if (FHL7StaffLookup->Execute(searchString, stName)) {
    if (addToCache) HL7STFCache()->AddSTF(FHL7StaffLookup->SelectedSTF());
    SetXCN(FHL7StaffLookup->SelectedXCN());
    return;
  }
  // Cancelled: the text shows the held provider again, so the form never shows none while the
  // message still names one; with none held, what was typed stays (free text is kept).
  if (XCNHasContent(FDefaultXCN)) ShowHeldText();
}

void TEditXCN::LookupSTF() {
  FHL7StaffLookup->UseCentralStaffServer = FUseCentralStaffServer;
  // With a valid provider held, the text is normally its display text and no use as a search, so
  // the look-up opens with an empty string; otherwise it starts from what was typed.
  RunStaffLookup(isValidXCN() ? std::string() : toPlainText().toStdString(), false);
}

// Sets the central server flag on the shared look-up object; LookupSTF sets the flag again for
// itself, so the choice does not carry over.
void TEditXCN::LookupSTFViaSearchString(const std::string& searchString) {
  FHL7StaffLookup->UseCentralStaffServer = true;
  RunStaffLookup(searchString, true);
}

// Tries the text first as a provider in HL7 form, then as a number resolved by byNumber or,
// without one, by StaffProviderByNumber. Blank text, an unknown number and a failed query return
// false and leave the held provider alone; sayUnknown decides only whether the last two show a
// message.
bool TEditXCN::TakeTypedProvider(const TProviderByNumber& byNumber, bool sayUnknown) {
  const std::string typed = toPlainText().toStdString();
  if (Trim(typed).empty()) return false;
  TRef<IHL7XCN> provider = ProviderInHL7Form(typed);
  if (!provider) {
    const std::string number = TypedProviderNumber(typed);
    // A provider held shows as its text, which is no number: the provider stays.
    if (number.empty()) return isValidXCN();
    try {
      provider = byNumber ? byNumber(number) : StaffProviderByNumber(number);
    } catch (const Exception& e) {
      if (sayUnknown) ShowMessageBox(TMsgDlgType::mtError, e.Message());
      return false;
    }
    if (!provider) {
      if (sayUnknown) ShowMessageBox(TMsgDlgType::mtError, Format(kNoProviderWithNumber, {number}));
      return false;
    }
  }
  // Entering the provider already held is accepted without SetXCN, which avoids a needless save
  // and change announcement.
  if (!(isValidXCN() && SameXCN(provider, XCN(), true))) SetXCN(provider);
  return true;
}

// Looks nothing up: it returns the number standing in the text while no valid provider is held,
// and an empty string otherwise.
std::string TEditXCN::UnknownTypedNumber() const {
  if (isValidXCN()) return {};
  return TypedProviderNumber(toPlainText().toStdString());
}

void TEditXCN::LookupXCN() {
  if (FHL7DoctorLookup->Execute()) SetXCN(FHL7DoctorLookup->Result());
}

void TEditXCN::InsertSTF() {
  THL7EditingModel model;
  if (!model.AddSTF()) return;
  if (const TRef<ISTF> stf = model.STF())
    if (const TRef<IHL7XCN> added = stf->GetAsXCN()) SetXCN(added);
}

void TEditXCN::InsertXCN() {
  const TRef<IHL7XCN> created = MakeRef<TDefaultXCN>();
  if (TfrmXCN::EditXCN(created)) SetXCN(created);
}

// The dialog works on a clone, so cancelling leaves the held provider untouched.
void TEditXCN::Edit() {
  const TRef<IHL7XCN> copy = TDefaultXCN::CloneXCN(FDefaultXCN);
  if (TfrmXCN::EditXCN(copy)) SetXCN(copy);
}

// Empties the text outright instead of building it from the emptied provider, which also discards
// free text.
void TEditXCN::Clear() {
  AssignXCN(nullptr, FDefaultXCN, THL7Version::hl7v2_3_1);
  setPlainText("");
  ChangeSteps();
}

void TEditXCN::PracticeDoctors() {
  const TRef<IHL7RegistrarDirectory> directory =
      Supports<IHL7RegistrarDirectory>(HL7RegistrarServices());
  const TRef<IHL7XCNList> doctors = directory ? directory->PracticeDoctors() : nullptr;
  std::vector<std::string> lines;
  for (int index = 0; doctors && index < doctors->GetCount(); ++index)
    lines.push_back(DisplayText(doctors->GetItem(index)));
  const int chosen = PickFromList(kSelectProviderCaption, lines);
  if (chosen >= 0 && chosen < static_cast<int>(lines.size())) SetXCN(doctors->GetItem(chosen));
}

// Goes through SetXCN, so the change handler runs for a loaded provider just as for a chosen one.
void TEditXCN::DoHL7Load() {
  if (const TRef<IHL7XCN> value = Supports<IHL7XCN>(FHL7FieldLink.GetModelValue())) {
    SetXCN(value);
    FChanged = false;
  }
}

// Without a model FChanged stays set, so the pending provider is still written by a later save
// once a model is bound.
void TEditXCN::DoHL7Save() {
  if (!FChanged || !HL7Model()) return;
  FHL7FieldLink.SetModelValue(FDefaultXCN);
  FChanged = false;
}

// The validator receives the shown text, so free text that never became a provider can be judged
// too.
void TEditXCN::DoHL7Validation() {
  if (HL7Model() && FHL7Validate)
    FHL7Validate(this, HL7Model()->ErrorHandler(), toPlainText().toStdString());
}

// Returns the held object itself, not a copy. A receiver that moves the provider must copy it
// before calling ClearDraggedXCN, which empties that same object.
TRef<IHL7XCN> TEditXCN::DraggedXCN() const {
  return toPlainText().isEmpty() ? nullptr : FDefaultXCN;
}

void TEditXCN::ClearDraggedXCN() {
  SetXCN(nullptr);
}

// Carries only the display text; the provider itself is reached through DraggedXCN on the source.
// The caller owns the result until it passes it to a QDrag.
QMimeData* TEditXCN::NewDragMimeData() const {
  auto* data = new QMimeData;
  data->setData(kXCNDragMimeType, toPlainText().toUtf8());
  data->setText(toPlainText());
  return data;
}

void TEditXCN::keyPressEvent(QKeyEvent* event) {
  // The look-up keys, whatever the menu offers; Enter never starts a second line.
  if (!IsValueLookupKey(event->key())) return QPlainTextEdit::keyPressEvent(event);
  event->accept();
  ReportedDialogAction([this] { LookupSTF(); });
}

void TEditXCN::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = HostPopupMenu();
  // Only the box's own menu is refreshed here; a menu supplied by the host opens as it stands.
  if (menu == FPopupMenu) UpdateActions();
  menu->exec(event->globalPos());
}

void TEditXCN::mousePressEvent(QMouseEvent* event) {
  // Only a shown provider drags; typed search text selects as in any text box.
  FDragArmed = event->button() == Qt::LeftButton && !toPlainText().isEmpty() &&
               XCNHasContent(FDefaultXCN);
  // Origin for the distance test in mouseMoveEvent: 6 pixels right and 5 down count as 11, enough
  // when the start distance is 10.
  FDragStart = event->position().toPoint();
  QPlainTextEdit::mousePressEvent(event);
}

void TEditXCN::mouseMoveEvent(QMouseEvent* event) {
  // A provider that is shown can be dragged onto a provider list.
  if (FDragArmed && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - FDragStart).manhattanLength() >=
          QApplication::startDragDistance()) {
    // Disarmed before exec, which runs its own event loop until the drop, so one press starts at
    // most one drag.
    FDragArmed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(NewDragMimeData());
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    return;
  }
  QPlainTextEdit::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// TXCNEditButton

TXCNEditButton::TXCNEditButton(QWidget* parent) : QWidget(parent) {
  BuildValueButtonBlock(this, FButton, FMenuButton);
  connect(FButton, &QToolButton::clicked, this, [this] {
    if (!FHL7XCNEdit || !FHL7XCNEdit->LookupEnabled()) return;
    // Triggering the action instead of calling LookupSTF keeps its error reporting. XCNSet follows
    // even after a cancelled look-up, so its handler must not take the call as proof of a new
    // provider.
    FHL7XCNEdit->LookupSTFAction()->trigger();
    XCNSet();
  });
}

void TXCNEditButton::SetHL7XCNEdit(TEditXCN* edit) {
  if (edit == FHL7XCNEdit) return;
  // The former box must be disconnected first, or its later destruction would clear the pointer to
  // the new one.
  disconnect(FDestroyedConnection);
  FHL7XCNEdit = edit;
  FMenuButton->SetDropDownMenu(edit ? edit->HostPopupMenu() : nullptr);
  if (edit)
    FDestroyedConnection = connect(edit, &QObject::destroyed, this, [this] {
      // When destroyed is emitted the TEditXCN part is already gone, so the handler only drops the
      // pointers and calls nothing on the box.
      FHL7XCNEdit = nullptr;
      FMenuButton->SetDropDownMenu(nullptr);
    });
}

void TXCNEditButton::Clear() {
  if (FHL7XCNEdit) FHL7XCNEdit->Clear();
}

void TXCNEditButton::XCNSet() {
  if (FOnXCNSet) FOnXCNSet(this);
}

}  // namespace halyard
