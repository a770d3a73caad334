/*
 * Finds staff records and previews them. The look-up class sets up a dialog from its public
 * settings, the product kind and the user's rights, runs it visibly or quietly, and keeps the
 * chosen record as the single segment of a container that the STF and XCN getters read. Its
 * retrieve calls query the server with no dialog. The preview class owns at most one form, which
 * its setters refresh while it exists; its look-ups run a query first and open the form only when
 * a record was found.
 */
#include "dialogs_ui/lookups/HL7StaffLookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/lookups/frmStaffPreview.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "security/HL7SecurityIntf.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Holds the replaceable product-kind functions. Being a function-local static, the slot is built
// on first use and does not depend on the initialization order of other files.
TStaffProductKinds& KindsSlot() {
  static TStaffProductKinds kinds;
  return kinds;
}

TProductKind ExecutableKind() {
  return KindsSlot().Executable ? KindsSlot().Executable() : ProductKindFromExecutable();
}

TProductKind ConfiguredKind() {
  // An installed function is called outside the try block, so its exceptions reach the caller;
  // only the registrar path falls back to the unknown kind.
  if (KindsSlot().Configured) return KindsSlot().Configured();
  try {
    return ConfiguredProductKind();
  } catch (const Exception&) {
    return qdApp_Unknown;  // no registrar to tell: no product rule applies
  }
}

// A missing login, missing rights or an exception all count as having no right to edit, so a
// failure here hides an option instead of stopping the look-up.
bool MayEditStaffRecords() {
  try {
    const TRef<IebLogin> login = Framework()->Security();
    const TRef<IHL7Security> rights = login ? login->UserRights() : nullptr;
    return rights && rights->CanEdit_STF_Records();
  } catch (const Exception&) {
    return false;
  }
}

bool DefaultLookupsToMaster() {
  try {
    return FrameworkConfig()->GeneralConfig()->GetDefaultSTFLookupsToMaster();
  } catch (const Exception&) {
    return false;
  }
}

// The record written as the container's only segment.
void WriteOnly(THL7Combo& combo, const TRef<ISTF>& stf) {
  // Clearing first keeps the record at index 0, which is where SelectedSTF reads it.
  combo.Clear();
  combo.HL7Decoder().WriteSegment("STF", stf, false, THL7Version::hl7v2_3_1);
}

// The text without its final line break.
std::string WithoutFinalLineBreak(std::string text) {
  // Removes one line break at most, the line feed before the carriage return: "a\r\n" becomes "a",
  // while "a\n\n" keeps its first line feed.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

}  // namespace

void SetStaffProductKinds(TStaffProductKinds kinds) {
  KindsSlot() = std::move(kinds);
}

// ---------------------------------------------------------------------------------------------
// THL7StaffLookup

THL7StaffLookup::THL7StaffLookup(TComponent* owner)
    : TComponent(owner), FHL7Combo(std::make_unique<THL7Combo>()) {}

THL7StaffLookup::~THL7StaffLookup() = default;

// Prepares the dialog before it runs. The product rules below write to this object's own
// properties as well as to the dialog, so the values they force stay in place for later calls,
// including the retrieve calls that read UseCentralStaffServer.
void THL7StaffLookup::Configure(TFrmStaffLookup& dialog, const std::string& searchString,
                                int searchType) {
  dialog.SetServerName(ServerName);
  dialog.Edit1()->setText(QString::fromStdString(searchString));
  {
    // With signals blocked, selecting the search type does not trigger the box's change handlers;
    // SetupDisplay is called explicitly afterwards.
    const QSignalBlocker blocker(dialog.cbxIdentifier());
    dialog.cbxIdentifier()->setCurrentIndex(searchType);
  }
  dialog.SetupDisplay();
  // Setting the text again makes the caller's search string the one the dialog opens with,
  // whatever SetupDisplay did to the edit box.
  dialog.Edit1()->setText(QString::fromStdString(searchString));
  // The search type decides where the box may show; the property or the right must allow it.
  if (!ShowInactiveCheckbox && !(MayEditStaffRecords() && ConfiguredKind() != qdApp_TOLVANE))
    dialog.cbxInactive()->setVisible(false);
  dialog.cbOnlineOnly()->setVisible(true);
  dialog.cbOnlineOnly()->setChecked(FilterOnlineOnly);
  dialog.cbxSiteOnly()->setChecked(FilterSiteOnly);

  const TProductKind executable = ExecutableKind();
  const bool clientProduct = executable == qdApp_WORDPLUGIN || executable == qdApp_HALYARD ||
                             executable == qdApp_HALYARD_EXTENDED;
  // The order of the two branches matters: a HALYARD executable configured as TOLVANE matches both
  // conditions and must take this one, which turns the central server off, whereas the second
  // turns it on. A WORDPLUGIN executable without that configuration matches neither and keeps the
  // caller's settings.
  if (ConfiguredKind() == qdApp_TOLVANE && clientProduct) {
    FilterOnlineOnly = true;
    UseCentralStaffServer = false;
    ShowAddButton = false;
    dialog.cbOnlineOnly()->setChecked(true);
    dialog.cbOnlineOnly()->setVisible(false);
  } else if (executable == qdApp_HALYARD || executable == qdApp_HALYARD_EXTENDED) {
    UseCentralStaffServer = true;
    FilterOnlineOnly = true;
    ShowAddButton = false;
    dialog.cbOnlineOnly()->setChecked(true);
    dialog.cbOnlineOnly()->setVisible(false);
    dialog.cbxInactive()->setVisible(false);
  }

  dialog.UseCentralRadio()->setChecked(UseCentralStaffServer);
  dialog.UseLocalRadio()->setVisible(!UseCentralStaffServer);
  // The configured default only preselects the central radio button. UseCentralStaffServer stays
  // false, so the local choice remains visible and the retrieve calls are unaffected.
  if (!UseCentralStaffServer && DefaultLookupsToMaster())
    dialog.UseCentralRadio()->setChecked(true);
  dialog.StaffListView()->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
  // The add panel needs both the setting and an installed handler, because AddSTF can do nothing
  // without one.
  dialog.pnlAdd()->setVisible(ShowAddButton && AddStaffRecordHandler());
  dialog.SetAddStaffOffered(ShowAddButton);

  // Download mode reduces the dialog to its search part: the list, the add, detail and legend
  // panels and the OK button go, and the caption and button text change.
  if (DownloadData) {
    dialog.SetDownloadData(true);
    dialog.StaffListView()->setVisible(false);
    dialog.pnlAdd()->setVisible(false);
    dialog.pnlMoreDetail()->setVisible(false);
    dialog.pnlLegend()->setVisible(false);
    dialog.Buttons()->SetOKButton(false);
    int height = kDownloadHeight;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // The height is meant for 96 dpi and scaled in proportion, fractions cut off: at 144 dpi it
    // grows by half. Equal minimum and maximum then fix it.
    if (dpi != 96.0) height = static_cast<int>(height * dpi / 96.0);
    dialog.setMinimumHeight(height);
    dialog.setMaximumHeight(height);
    dialog.resize(dialog.width(), height);
    dialog.btnLookup()->setText(kGetXMLCaption);
    dialog.setWindowTitle(kStaffDownloadCaption);
  }
}

// A quiet run searches at once and normally shows nothing, succeeding if the dialog has a selected
// record. With ShowOnMultipleResults set, 3 rows open the dialog for the user to choose, while 0
// or 1 row is still answered silently.
bool THL7StaffLookup::Run(TFrmStaffLookup& dialog) {
  if (OnDialogReady) OnDialogReady(dialog);
  if (FQuiet) {
    dialog.LookupActionExecute();
    const int rows = dialog.StaffListModel()->rowCount();
    BelongToWindow(dialog, DialogOwnerWindow());
    if (rows > 1 && ShowOnMultipleResults) return dialog.exec() == QDialog::Accepted;
    return static_cast<bool>(dialog.SelectedSTF());
  }
  BelongToWindow(dialog, DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool THL7StaffLookup::Execute(const std::string& searchString, int searchType) {
  // Earlier results are dropped before the dialog opens, so after a cancelled search the getters
  // throw and do not return the previous choice.
  FHL7Combo->Clear();
  FSelectedSTFList = nullptr;
  TFrmStaffLookup dialog(QApplication::activeWindow());
  Configure(dialog, searchString, searchType);
  bool chosen = false;
  try {
    chosen = Run(dialog);
  } catch (...) {
    // The search text is saved on the error path too, since the dialog holding it is destroyed as
    // the exception leaves.
    FLastSearchString = dialog.Edit1()->text().toStdString();
    throw;
  }
  TRef<ISTF> stf = chosen ? dialog.SelectedSTF() : nullptr;
  // Acceptance alone is not enough: without a selected record the call returns false and neither
  // the cache nor the clipboard is touched.
  chosen = chosen && stf;
  if (chosen) {
    KeepSTF(stf);
    HL7STFCache()->AddSTF(stf);
    // A successful choice replaces the clipboard's content with the person's ID number.
    // SelectedXCN reads the container, so KeepSTF has to come first.
    QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedXCN()->GetIDNumber()));
    // The list is filled only for multiple selection; after a single-selection run SelectedSTFList
    // throws.
    if (MultiSelect) FSelectedSTFList = dialog.SelectedSTFList();
  }
  FLastSearchString = dialog.Edit1()->text().toStdString();
  return chosen;
}

bool THL7StaffLookup::ExecuteQuiet(const std::string& searchString, int searchType) {
  // The flag applies to this one call and is reset on both the normal and the exception path, so
  // that a later Execute shows its dialog again.
  FQuiet = true;
  try {
    const bool chosen = Execute(searchString, searchType);
    FQuiet = false;
    return chosen;
  } catch (...) {
    FQuiet = false;
    throw;
  }
}

void THL7StaffLookup::KeepSTF(const TRef<ISTF>& stf) {
  WriteOnly(*FHL7Combo, stf);
}

TRef<ISTF> THL7StaffLookup::SelectedSTF() {
  if (FHL7Combo->HL7Decoder().GetCount() == 0) throw EExternal(kCallExecuteFirst);
  return Supports<ISTF>(FHL7Combo->HL7Decoder().GetSegment(0));
}

TRef<IHL7XCN> THL7StaffLookup::SelectedXCN() {
  return SelectedSTF()->GetAsXCN();
}

TRef<ISTFList> THL7StaffLookup::SelectedSTFList() {
  if (!FSelectedSTFList) throw EExternal(kCallExecuteFirst);
  return FSelectedSTFList;
}

// Creates the record through the installed handler. The container is emptied first, so with no
// handler, or when the handler returns null, no earlier record is left in it.
bool THL7StaffLookup::AddSTF() {
  FHL7Combo->Clear();
  const TAddStaffRecordHandler& handler = AddStaffRecordHandler();
  if (!handler) return false;
  const TRef<ISTF> added = handler();
  if (!added) return false;
  KeepSTF(added);
  return true;
}

bool THL7StaffLookup::RetrieveSTFByID(const std::string& idNumber) {
  TMFQCreate query;
  query.SetServerName(ServerName);
  // Declared after the query it attaches to, the exchange is destroyed before it.
  TThreadedExchange exchange(true);
  exchange.Attach(query);
  const std::int32_t found = query.GetSTFByProviderNumber(
      idNumber, UseCentralStaffServer ? THL7MessageType::mtSTF : THL7MessageType::mtORU_W,
      "DEFAULT", -1, "");
  if (found < 0) return false;
  KeepSTF(query.GetSTF(found));
  return true;
}

TRef<ISTFList> THL7StaffLookup::RetrieveSTFList(const TStringList& idNumberList) {
  TMFQCreate query;
  query.SetServerName(ServerName);
  TThreadedExchange exchange(true);
  exchange.Attach(query);
  return query.GetSTFByProviderNumberList(
      idNumberList, UseCentralStaffServer ? THL7MessageType::mtSTF : THL7MessageType::mtORU_W,
      "DEFAULT", "");
}

// ---------------------------------------------------------------------------------------------
// THL7StaffPreview

THL7StaffPreview::THL7StaffPreview(TComponent* owner) : TComponent(owner) {}

THL7StaffPreview::~THL7StaffPreview() = default;

void THL7StaffPreview::ResetForm() {
  FForm.reset();
}

void THL7StaffPreview::SetCustomButtons(const TStringList& value) {
  FCustomButtons.Assign(value);
  UpdateForm();
}

void THL7StaffPreview::SetCancelButton(TMsgDlgBtn value) {
  FCancelButton = value;
  UpdateForm();
}

void THL7StaffPreview::SetDefaultButton(TMsgDlgBtn value) {
  FDefaultButton = value;
  // Custom buttons take the place of the standard set, so while there are any, a change to the
  // default or visible buttons is stored without rebuilding the form.
  if (FCustomButtons.Count() == 0) UpdateForm();
}

void THL7StaffPreview::SetVisibleButtons(const TMsgDlgButtons& value) {
  FVisibleButtons = value;
  if (FCustomButtons.Count() == 0) UpdateForm();
}

void THL7StaffPreview::SetFormCaption(const std::string& value) {
  FFormCaption = value;
  UpdateForm();
}

void THL7StaffPreview::SetFormText(const TStringList& value) {
  FFormText.Assign(value);
  UpdateForm();
}

void THL7StaffPreview::UpdateForm() {
  // The setters may be called before a form exists; their values are kept and applied when one is
  // created.
  if (!FForm) return;
  TFraDynamicButtons& buttons = *FForm->FraDynamicButtons();
  if (FCustomButtons.Count() > 0) {
    std::vector<std::string> captions;
    for (int index = 0; index < FCustomButtons.Count(); ++index)
      captions.push_back(FCustomButtons[index]);
    buttons.SetupCustomButtons(captions, 0);
  } else {
    buttons.SetupButtonsBySet(FVisibleButtons, FCancelButton, FDefaultButton);
  }
  FForm->setWindowTitle(QString::fromStdString(FFormCaption));
  // The final line break is dropped and the remaining CR LF pairs become plain line feeds for the
  // label: "a\r\nb\r\n" is shown as "a\nb".
  FForm->FormText()->setText(
      QString::fromStdString(WithoutFinalLineBreak(FFormText.Text())).replace("\r\n", "\n"));
}

int THL7StaffPreview::ShowForm() {
  // The callback gets the finished form just before it turns modal, so FForm must already be set.
  if (OnFormReady) OnFormReady(*FForm);
  BelongToWindow(*FForm, DialogOwnerWindow());
  return FForm->exec();
}

TRef<ISTF> THL7StaffPreview::STF() {
  if (!FQuery || FQuerySTFIndex <= 0) return nullptr;
  return FQuery->GetSTF(FQuerySTFIndex);
}

int THL7StaffPreview::Execute(const TRef<ISTF>& stf) {
  // The kept form goes first: it may be the active window the new one would be parented to.
  FForm.reset();
  FForm = std::make_unique<TFrmStaffPreview>(QApplication::activeWindow());
  UpdateForm();
  // UpdateForm supplies the buttons and the caption, but its text is cleared here: a record passed
  // in directly is shown without the form text, unlike one found by a look-up.
  FForm->FormText()->clear();
  FForm->SetSTF(stf);
  const int result = ShowForm();
  FForm.reset();
  return result;
}

// Shows the record of the last query. When there is none, it returns false and leaves modalResult
// unchanged. Unlike Execute, it keeps the form after closing, so later setter calls still update
// it.
bool THL7StaffPreview::ShowFound(int& modalResult) {
  if (FQuerySTFIndex <= 0) return false;
  FForm.reset();
  FForm = std::make_unique<TFrmStaffPreview>(QApplication::activeWindow());
  UpdateForm();
  FForm->SetSTF(STF());
  modalResult = ShowForm();
  return true;
}

bool THL7StaffPreview::ExecuteLookup(const std::string& providerNumber, int& modalResult) {
  {
    // The inner block ends the wait cursor and the exchange before the modal form opens. The query
    // is a member and outlives the block, because STF still fetches the record from it.
    const TRef<IInterface> wait = AutoWaitCursor();
    FForm.reset();
    FQuery = std::make_unique<TMFQCreate>();
    TThreadedExchange exchange(true);
    exchange.Attach(*FQuery);
    FQuerySTFIndex =
        FQuery->GetSTFByProviderNumber(providerNumber, THL7MessageType::mtSTF, "DEFAULT", -1, "");
  }
  return ShowFound(modalResult);
}

bool THL7StaffPreview::ExecuteLookup(const TRef<IHL7XCN>& provider, int& modalResult) {
  return ExecuteLookup(provider->GetIDNumber(), modalResult);
}

bool THL7StaffPreview::ExecuteLookupByNameAndPostCode(const std::string& familyName,
                                                      const std::string& givenName,
                                                      const std::string& postCode,
                                                      int& modalResult) {
  {
    const TRef<IInterface> wait = AutoWaitCursor();
    FForm.reset();
    FQuery = std::make_unique<TMFQCreate>();
    TThreadedExchange exchange(true);
    exchange.Attach(*FQuery);
    FQuerySTFIndex = FQuery->GetSTFByName(familyName, givenName, postCode, "UPIN",
                                          THL7MessageType::mtSTF, false, 50, "", false);
  }
  return ShowFound(modalResult);
}

}  // namespace halyard
