// The medication list frame.
#include "medication_ui/fraMedicationList.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PrintingConfig.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebControlGrid.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "history_ui/grid/HistoryRowWidgets.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/Medications.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "html/pages/UORXHTMLPage.h"
#include "medication/UMIMSSeverity.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication/ebQDInteractions.h"
#include "medication_ui/FDeleteCurrentMedication.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedication.h"
#include "prescribing/UMedicationListPrinter.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "print/ebPrinterManager.h"
#include "security/HL7SecurityIntf.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// Passing null for the hint or the shortcut leaves it unset. Adding the action to the owner as
// well as to a toolbar or menu keeps its shortcut working for actions that sit in no visible bar,
// such as Represcribe, whose toolbar button is a separate action.
QAction* MedicationListAction(QWidget* owner, const char* caption, const char* hint,
                              const char* shortcut) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  if (hint) action->setToolTip(AsPlainText(QString::fromUtf8(hint)));
  if (shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
  owner->addAction(action);
  return action;
}

// Called from catch blocks, so logging must not throw in its turn: the wrapper holds back whatever
// the log raises, and having no framework log simply means nothing is sent.
void LogMedicationListFailure(const Exception& e, const char* location) {
  LogWithoutRaising([&] {
    if (const TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, false);
  });
}

// Takes the part before the first colon: "123:45" gives "123", "123" comes back whole, and ":45"
// gives an empty string. Applying it twice changes nothing more, which lets actMIMSLookupExecute
// cut the code before ShowMIMSDrugInfo cuts it again.
std::string ProductCodeOf(const std::string& drug) {
  const std::size_t colon = drug.find(':');
  return colon == std::string::npos ? drug : drug.substr(0, colon);
}

}  // namespace

// Builds the grid of medication rows, the interactions display below it, the actions shared by
// toolbar, context menu and shortcuts, and the default hooks for dialogs and printing. Row changes
// start FTimer, whose tick runs the interaction checks; these fill the display and the two HTML
// reports. UpdateActions then derives the state of the actions from the rows, the rights and those
// reports.
TfrMedicationList::TfrMedicationList(QWidget* parent) : QWidget(parent) {
  // The panel class is registered before its name is handed to the grid, since the grid makes its
  // rows from that class name.
  RegisterMedicationPanel();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FToolbar = new QToolBar(this);
  layout->addWidget(FToolbar);
  FGrid = new TebControlGrid(this);
  FGrid->setObjectName("ebControlGrid1");
  FGrid->SetPanelClassName(kMedicationPanelClass);
  // There is no sideways scrolling, so a row wider than the viewport would be cut off; this is why
  // rows are sized to the viewport's width when they are added.
  FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->SetRowSelectColour(palette().color(QPalette::ToolTipBase));
  FGrid->onAddPanel = [](TebControlGrid* grid, TebControlPanel* panel) {
    panel->resize(grid->viewport()->width(), panel->height());
  };
  // Rows loaded before the list first shows (a referral's medications) take the width it shows
  // at, not the unlaid-out one they were made at.
  KeepRowsAtViewportWidth(FGrid);
  layout->addWidget(FGrid, 1);
  FDisplay = new TInteractionsDisplay(this);
  FDisplay->setObjectName("InteractionsDisplay");
  FDisplay->SetAcknowledgeRequired(false);
  // The handlers read the report when the user asks for it, so they show the text left by the
  // latest check and not the one present at construction.
  FDisplay->OnShowFullDrugInteractionDetails = [this] {
    if (ShowHTML) ShowHTML(kMedicationInteractionsCaption, FDrugInteractionHTML);
  };
  FDisplay->OnShowFullAllergyInteractionDetails = [this] {
    if (ShowHTML) ShowHTML(kMedicationInteractionsCaption, FAllergyInteractionHTML);
  };
  FDisplay->OnSeverityChange = [this] { cbSeverityChange(); };
  layout->addWidget(FDisplay);

  actWritePrescription = MedicationListAction(this, "Prescribe", kWritePrescriptionHint, "Ctrl+N");
  actReprescribe = MedicationListAction(this, "Represcribe", nullptr, "Ctrl+P");
  actADD = MedicationListAction(this, "Add", "Add a new drug from the MIMS database", "Ctrl+A");
  actDelete =
      MedicationListAction(this, "Delete", "Remove the current Drug from the list", "Ctrl+D");
  actExpandAll = MedicationListAction(this, "Expand", "Use Long view on all listed ltems", nullptr);
  actCollapseAll =
      MedicationListAction(this, "Collapse", "Use short view on all listed ltems", nullptr);
  actInteractions = MedicationListAction(
      this, " Interactions", "Check for any interactions between the listed drugs", nullptr);
  actMIMSLookup = MedicationListAction(this, "Information",
                                       "Display MIMS information for this medication.", "Ctrl+F");
  actCMI = MedicationListAction(this, "CMI", "Display Consumer Medicines Information", "Ctrl+M");
  actSort = MedicationListAction(this, "Sort", "Sort by ingredient or date", nullptr);
  actGenericSort = MedicationListAction(this, "By Generic", nullptr, nullptr);
  actDateSort = MedicationListAction(this, "By Date", nullptr, nullptr);
  actPrintMedicationList = MedicationListAction(this, "Print", "Print medication list", nullptr);
  actGenericSort->setCheckable(true);
  actDateSort->setCheckable(true);

  FToolbar->addAction(actWritePrescription);
  // The toolbar uses its own action because its caption differs from the menu's "Represcribe". A
  // click is passed on to actReprescribe, and the changed signal copies the enabled state back, so
  // actReprescribe remains the one to enable or disable.
  QAction* represcribeButton = FToolbar->addAction(tr("Re-prescribe"));
  represcribeButton->setToolTip(tr("Re-prescribe the selected medication"));
  connect(represcribeButton, &QAction::triggered, actReprescribe, &QAction::trigger);
  connect(actReprescribe, &QAction::changed, represcribeButton,
          [this, represcribeButton] { represcribeButton->setEnabled(actReprescribe->isEnabled()); });
  FToolbar->addSeparator();
  FToolbar->addAction(actADD);
  FToolbar->addAction(actDelete);
  FToolbar->addSeparator();
  FToolbar->addAction(actExpandAll);
  FToolbar->addAction(actCollapseAll);
  FToolbar->addSeparator();
  FToolbar->addAction(actInteractions);
  FToolbar->addAction(actMIMSLookup);
  FToolbar->addAction(actCMI);
  FToolbar->addSeparator();
  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(actGenericSort);
  PopupMenu1->addAction(actDateSort);
  // A checkable action flips its own mark when clicked, so choosing the sort already in force
  // would clear it. Setting both marks from FSortType each time the menu opens keeps exactly the
  // current order ticked.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
    actGenericSort->setChecked(FSortType == TSortType::stGeneric);
    actDateSort->setChecked(FSortType == TSortType::stDate);
  });
  actSort->setMenu(PopupMenu1);
  FToolbar->addAction(actSort);
  // The toolbar has a button for the action only after addAction. With this popup mode a click on
  // the button sorts by the current FSortType, while its arrow opens the menu to choose another
  // order.
  if (auto* sortButton = qobject_cast<QToolButton*>(FToolbar->widgetForAction(actSort)))
    sortButton->setPopupMode(QToolButton::MenuButtonPopup);
  FToolbar->addAction(actPrintMedicationList);

  pmuMedicationList = new QMenu(this);
  pmuMedicationList->addAction(actWritePrescription);
  pmuMedicationList->addAction(actReprescribe);
  pmuMedicationList->addSeparator();
  pmuMedicationList->addAction(actADD);
  pmuMedicationList->addAction(actDelete);
  pmuMedicationList->addSeparator();
  pmuMedicationList->addAction(actMIMSLookup);
  pmuMedicationList->addAction(actCMI);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The action states are worked out afresh before the menu opens, so that they match the row
  // selected at that moment.
  connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateActions();
    pmuMedicationList->popup(FGrid->mapToGlobal(at));
  });

  connect(actADD, &QAction::triggered, this, &TfrMedicationList::actADDExecute);
  connect(actDelete, &QAction::triggered, this, &TfrMedicationList::actDeleteExecute);
  connect(actInteractions, &QAction::triggered, this, &TfrMedicationList::actInteractionsExecute);
  connect(actCollapseAll, &QAction::triggered, this, &TfrMedicationList::actCollapseAllExecute);
  connect(actExpandAll, &QAction::triggered, this, &TfrMedicationList::actExpandAllExecute);
  connect(actMIMSLookup, &QAction::triggered, this, &TfrMedicationList::actMIMSLookupExecute);
  connect(actWritePrescription, &QAction::triggered, this,
          &TfrMedicationList::actWritePrescriptionExecute);
  connect(actReprescribe, &QAction::triggered, this, &TfrMedicationList::actReprescribeExecute);
  connect(actCMI, &QAction::triggered, this, &TfrMedicationList::actCMIExecute);
  connect(actSort, &QAction::triggered, this, &TfrMedicationList::DoSort);
  connect(actGenericSort, &QAction::triggered, this, [this] {
    FSortType = TSortType::stGeneric;
    DoSort();
  });
  connect(actDateSort, &QAction::triggered, this, [this] {
    FSortType = TSortType::stDate;
    DoSort();
  });
  connect(actPrintMedicationList, &QAction::triggered, this, [this] {
    std::string error;
    actPrintMedicationListExecute(error);
  });

  // Single shot with a delay: a run of edits, each restarting the timer, ends in one interaction
  // check after the last of them.
  FTimer.setSingleShot(true);
  FTimer.setInterval(kMedicationInteractionsDelayMs);
  connect(&FTimer, &QTimer::timeout, this, &TfrMedicationList::InteractionTimerTick);

  // Returns false when the user cancels and then leaves both output values untouched. On
  // acceptance, ceased tells a medication that was stopped from one to be removed outright, and
  // the date matters for the first case.
  CeaseDialog = [this](const std::string& drugName, TDateTime startDate, bool& ceased,
                       TDateTime& dateCeased) {
    TDeleteCurrentMedicationNotice dialog(this);
    dialog.CreateWithDetails(drugName, startDate);
    if (dialog.exec() != QDialog::Accepted) return false;
    ceased = dialog.Ceased();
    dateCeased = dialog.DateCeased();
    return true;
  };
  ShowHTML = [this](const std::string& caption, const std::string& html) {
    ShowInteractionsHTML(caption, html, this);
  };
  // Runs the preview modally, so the local document outlives the paint requests that refer to it.
  // The preview may ask for painting more than once, for the screen and for the printer, and the
  // document is printed to whichever target it passes.
  PrintPage = [this](const std::string& html, int& chosenPrinter) {
    // The list's page holds the drug database's texts: no picture it names is read.
    TEmbeddedOnlyTextDocument document;
    document.setHtml(QString::fromStdString(html));
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* target) { document.print(target); });
    preview.exec();
    // The printer is reported as its position in the list of available printers, or -1 when its
    // name is not in that list.
    chosenPrinter =
        static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
    return true;
  };
  MakePage = [](const TRef<IQDMedications>& medications, const std::string& title,
                const TRef<IPID>& pid) {
    return TMedicationListPrinter::New(medications, pid)->Execute(title);
  };
  EHRPrinterSetting = [] { return FrameworkConfig()->VirtualPrinters()->GetEHRPrinter(); };
  SelectPrinter = [](bool useDefault, const std::string& name) {
    if (useDefault)
      PrinterManager()->ResetCurrentPrinterToSessionDefault();
    else
      PrinterManager()->ApplyPrinterSetup(name);
  };
  RememberPrinter = [](int index) { PrinterManager()->SetLastSelectedPrinter(index); };
  // This comes last because it ends in UpdateActions, which touches the grid and the actions and
  // so needs them all to exist.
  ReadUserRights();
}

// Fails closed: when the rights cannot be read, prescribing is off. The actions are refreshed on
// either path.
void TfrMedicationList::ReadUserRights() {
  try {
    FCanPrescribe = HasPageRight(PageUserRights(), &IHL7Security::CanPrescribe);
  } catch (const Exception&) {
    FCanPrescribe = false;  // no security to ask: no prescribing
  }
  UpdateActions();
}

TfrMedicationList::~TfrMedicationList() { FTimer.stop(); }

void TfrMedicationList::SetReadOnly(bool value) {
  FReadOnly = value;
  UpdateActions();
}

// A list of past medications has no interaction checks: the display is hidden, a pending check is
// dropped, and the timer and refresh methods test this flag before doing anything. Rows added
// later also take their past mark from it, so set it before loading them.
void TfrMedicationList::SetContainsPastMedications(bool value) {
  FContainsPastMedications = value;
  FDisplay->setVisible(!value);
  if (value) FTimer.stop();
  UpdateActions();
}

void TfrMedicationList::SetCanPrescribe(bool value) {
  FCanPrescribe = value;
  UpdateActions();
}

// Works out the state of the actions from scratch, with no memory of the previous state, so it can
// be called at any time. It has to be called after a change to the rows, the rights, the read-only
// flag or the drug report.
void TfrMedicationList::UpdateActions() {
  const bool enabled = isEnabled();
  const bool selected = SelectedFrame() != nullptr;
  actADD->setEnabled(!FReadOnly && enabled);
  actDelete->setEnabled(selected && !FReadOnly && enabled);
  actInteractions->setVisible(!FContainsPastMedications);
  // The action opens the drug report, so besides rows it needs a report that a check has already
  // written. That is why RefreshInteractions calls this method after the checks.
  actInteractions->setEnabled(Count() > 0 && enabled && !FContainsPastMedications &&
                              !FDrugInteractionHTML.empty());
  actCollapseAll->setEnabled(enabled);
  actExpandAll->setEnabled(enabled);
  // The selected test comes first and guards the use of SelectedFrame, which is null when no row
  // is selected.
  actMIMSLookup->setEnabled(selected && !SelectedFrame()->SelectedDrug().empty() &&
                            static_cast<bool>(MIMSDrugInfoCallback) && enabled);
  actWritePrescription->setEnabled(FCanPrescribe);
  // A disabled Prescribe says why, where the user points at it.
  const QString prescribeHint =
      QString::fromUtf8(FCanPrescribe ? kWritePrescriptionHint : kNoPrescribingRight);
  // The tooltip goes through AsPlainText because Qt tooltips can render their text as markup; the
  // status tip takes the string as it is.
  actWritePrescription->setToolTip(AsPlainText(prescribeHint));
  actWritePrescription->setStatusTip(prescribeHint);
  actReprescribe->setEnabled(FCanPrescribe && selected && !FReadOnly && enabled);
  actPrintMedicationList->setEnabled(Count() > 0);
  // Sorting needs at least two rows, while printing is offered from one row up.
  actSort->setEnabled(Count() > 1);
  actGenericSort->setEnabled(Count() > 1);
  actDateSort->setEnabled(Count() > 1);
  actCMI->setEnabled(selected && SelectedFrame()->CanDisplayCMI());
}

// ---- Panels

int TfrMedicationList::Count() const { return FGrid->Count(); }

// The cast is unchecked and relies on the grid being set to make kMedicationPanelClass rows. The
// index is passed on as given, so callers keep it between 0 and Count() - 1.
TebMedicationPanel* TfrMedicationList::Panel(int index) const {
  return static_cast<TebMedicationPanel*>(FGrid->GetPanel(index));
}

// Null when nothing is selected, and also when the grid's index lies past the last row.
TebMedicationPanel* TfrMedicationList::SelectedPanel() const {
  const int index = FGrid->ItemIndex();
  return index < 0 || index >= Count() ? nullptr : Panel(index);
}

// Null for no selected row or for a row without a frame, so one test by the caller covers both.
TfrMedication* TfrMedicationList::SelectedFrame() const {
  const TebMedicationPanel* panel = SelectedPanel();
  return panel ? panel->Frame() : nullptr;
}

// The common path for new rows, typed or loaded. The row is named after the count before it is
// added, so with two rows present the next is ".2". It is also given its callbacks here, before
// any medication is read into it.
TebMedicationPanel* TfrMedicationList::AddNewPanel(bool IsNew) {
  auto* panel =
      static_cast<TebMedicationPanel*>(FGrid->Add("." + IntToStr(Count()), property("Tag").toInt()));
  panel->SetIsNew(IsNew);
  if (TfrMedication* frame = panel->Frame()) {
    frame->WritePrescriptionCallBack = WritePrescriptionCallBack;
    // Going through this method makes the row use whatever lookup callback the list holds at the
    // time of the request, together with the step that hides the edit form.
    frame->SetMIMSDrugInfoCallback([this](const std::string& text) { ShowMIMSDrugInfo(text); });
  }
  panel->OnMedicationChanged = [this](TebMedicationPanel*) { RestartInteractionTimer(); };
  UpdateActions();
  return panel;
}

void TfrMedicationList::AddItem() { AddNewPanel(false); }

// The row is sized, given its barcode if there is one, filled from the item and marked past or
// current, and then a check is scheduled. The barcode stored here is what
// ExistingFrameWithSameMedication later compares with a prescription token.
TebMedicationPanel* TfrMedicationList::AddPanel(const TRef<IQDMedicationItem>& medicationItem,
                                                const std::string& AERXBarcode) {
  TebMedicationPanel* panel = AddNewPanel(false);
  panel->resize(FGrid->viewport()->width(), panel->height());
  if (!AERXBarcode.empty()) panel->Frame()->SetERXBarcode(AERXBarcode);
  panel->Frame()->ReadCurrentMedication(medicationItem);
  panel->SetIsPastMedication(FContainsPastMedications);
  RestartInteractionTimer();
  return panel;
}

TebMedicationPanel* TfrMedicationList::AddPanel(const TRef<IMESSAGE_REF>& AMessage) {
  TebMedicationPanel* panel = AddNewPanel(false);
  panel->resize(FGrid->viewport()->width(), panel->height());
  panel->Frame()->ReadCurrentMedication(AMessage);
  panel->SetIsPastMedication(FContainsPastMedications);
  // A message that could not be read cleanly still gets its row; the error text joins the
  // display's warnings, which the checks bring up to date through UpdateWarningList.
  if (!panel->Frame()->ErrorString().empty())
    FDisplay->Warnings().Add(panel->Frame()->ErrorString());
  RestartInteractionTimer();
  return panel;
}

// Returns the first valid row whose item is the same by IsSame, or null. AddMedicationToPanel uses
// it to avoid listing one medication twice.
TfrMedication* TfrMedicationList::ExistingFrameWithIdenticalMedication(
    const TRef<IQDMedicationItem>& item) {
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (!panel->isValid()) continue;
    const TRef<IQDMedicationItem> listed = panel->Frame()->GetMedicationItem();
    if (listed && listed->IsSame(item)) return panel->Frame();
  }
  return nullptr;
}

// Merges an incoming medication into the list. An identical one adds no row and can only move the
// end date later: listed 10 January and incoming 15 February gives 15 February, while an incoming
// 5 January changes nothing.
void TfrMedicationList::AddMedicationToPanel(const TRef<IQDMedicationItem>& medicationItem) {
  if (!medicationItem) return;
  if (TfrMedication* frame = ExistingFrameWithIdenticalMedication(medicationItem)) {
    const std::string listed = frame->edEnddate->HL7DateTime();
    // The empty test comes first, so an absent date is not parsed. A row without an end date takes
    // any real one from the incoming item; kEmptyItemDate is never written over what is listed.
    const bool later = listed.empty() || medicationItem->GetEndDate() > HL7TSToDateTime(listed, 0);
    if (later && medicationItem->GetEndDate() != kEmptyItemDate)
      frame->SetEndDate(DateTimeToHL7Date(medicationItem->GetEndDate()));
    return;
  }
  AddPanel(medicationItem, {});
}

// The looser counterpart of the identical search: the same walk over valid rows, but matching by
// IsSimilar. The first match in list order wins.
TfrMedication* TfrMedicationList::ExistingFrameWithSimilarMedication(
    const TRef<IQDMedicationItem>& newMedication) {
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (!panel->isValid()) continue;
    const TRef<IQDMedicationItem> listed = panel->Frame()->GetMedicationItem();
    if (listed && listed->IsSimilar(newMedication)) return panel->Frame();
  }
  return nullptr;
}

// Matches by prescription token against the barcode held by each row, not by drug.
TfrMedication* TfrMedicationList::ExistingFrameWithSameMedication(
    const TRef<IQDMedicationItem>& newMedication) {
  if (!newMedication) return nullptr;
  IQDPrescriptionData* data = newMedication->GetPrescriptionData();
  const TRef<IPrescriptionToken> token = data ? data->GetPrescriptionToken() : nullptr;
  const std::string wanted = token ? token->GetToken() : std::string();
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (!panel->isValid()) continue;
    const std::string barcode = panel->Frame()->ERXBarcode();
    // An item without a token leaves wanted empty. Requiring a non-empty barcode stops such an
    // item from matching the first row that has no barcode either.
    if (!barcode.empty() && barcode == wanted) return panel->Frame();
  }
  return nullptr;
}

TRef<TRxPackList> TfrMedicationList::DrugList() {
  const TRef<TRxPackList> list = MakeRef<TRxPackList>();
  for (int index = 0; index < Count(); ++index)
    if (Panel(index)->isValid()) Panel(index)->WriteToQDDrugList(list);
  return list;
}

// Supplies the drugs for both interaction checks. Rows that are invalid or have no selected pack
// are left out; GetExcludedDrugs gathers the names of those same rows.
TRef<TRxPackList> TfrMedicationList::ValidDrugs() {
  const TRef<TRxPackList> list = MakeRef<TRxPackList>();
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (!panel->isValid()) continue;
    if (const TRef<TRxPack> pack = panel->SelectedMedication()) list->Add(pack);
  }
  return list;
}

TRef<IQDMedicationItemList> TfrMedicationList::MedicationList() {
  const TRef<TQDMedicationItemList> list = MakeRef<TQDMedicationItemList>(false);
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (!panel->isValid()) continue;
    if (const TRef<IQDMedicationItem> item = panel->Frame()->GetMedicationItem()) list->Add(item);
  }
  return list;
}

// The complement of ValidDrugs: a row is skipped here exactly when it is valid and has a pack. The
// rest are added by name, unless the name is blank, so that drugs which cannot be checked can
// still be named.
void TfrMedicationList::GetExcludedDrugs(TStringList& customDrugs) {
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    const bool valid = panel->isValid();
    if (valid && panel->SelectedMedication()) continue;
    const std::string name = panel->SelectedMedicationName();
    if (!Trim(name).empty()) customDrugs.Add(name);
  }
}

// Changes the list as well as writing it: invalid rows are deleted from the grid first, so row
// indexes taken before this call may no longer hold. Use WriteToMedicationListAll to write without
// removing rows.
void TfrMedicationList::WriteToMedicationList(const TRef<IQDMedications>& medicationList) {
  FGrid->DeleteInvalidPanels();
  WriteToMedicationListAll(medicationList);
  UpdateActions();
}

void TfrMedicationList::WriteToMedicationListAll(const TRef<IQDMedications>& medicationList) {
  for (int index = 0; index < Count(); ++index) WriteMedToList(medicationList, index);
}

// Sorts the rows into two lists by whether each is valid as it now stands, without deleting any. A
// null list means that its share of the rows is passed over.
void TfrMedicationList::WriteHeldMedications(const TRef<IQDMedications>& written,
                                             const TRef<IQDMedications>& notWritten) {
  for (int index = 0; index < Count(); ++index) {
    TebMedicationPanel* panel = Panel(index);
    if (const TRef<IQDMedications>& into = panel->IsValidAsShown() ? written : notWritten)
      panel->WriteHeldMedication(into);
  }
}

std::vector<std::string> TfrMedicationList::UnchosenIndications() {
  std::vector<std::string> typed;
  for (int index = 0; index < Count(); ++index)
    if (std::string text = Panel(index)->UnchosenIndication(); !text.empty())
      typed.push_back(std::move(text));
  return typed;
}

// A null list or an index outside the rows is ignored, so callers need not check either.
void TfrMedicationList::WriteMedToList(const TRef<IQDMedications>& medicationList, int index) {
  if (!medicationList || index < 0 || index >= Count()) return;
  Panel(index)->WriteToMedicationList(medicationList);
}

// Collects the messages of the failing rows, one entry per line, after emptying what the caller
// passed in. It does not stop at the first failing row, so the user can be shown the problems
// together.
bool TfrMedicationList::IsValidated(std::vector<std::string>& ErrorMessage) {
  ErrorMessage.clear();
  bool result = true;
  for (int index = 0; index < Count(); ++index) {
    std::string messages;
    if (!Panel(index)->IsValidated(messages) && !messages.empty()) {
      std::size_t start = 0;
      // For "A\nB", of length 3, the first pass takes "A" and moves start to 2, the second takes
      // "B" and moves it to 4, which ends the loop. Trimming the right end also drops a carriage
      // return, and blank lines are left out.
      while (start <= messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string::npos) end = messages.size();
        const std::string line = TrimRight(messages.substr(start, end - start));
        if (!line.empty()) ErrorMessage.push_back(line);
        start = end + 1;
      }
      result = false;
    }
  }
  return result;
}

// Rows after the deleted one move up by one, so any index held across this call must be looked up
// again.
void TfrMedicationList::DeletePanel(int index) {
  if (index < 0 || index >= Count()) return;
  FGrid->DeletePanel(index, true);
  UpdateActions();
}

// ---- Interaction checks

void TfrMedicationList::BeginUpdate() { FGrid->BeginUpdate(); }

void TfrMedicationList::EndUpdate() {
  FGrid->EndUpdate();
  if (FContainsPastMedications) return;
  FDisplay->setEnabled(false);
  try {
    // The display is enabled again whether the refresh returns or throws. If it stayed disabled,
    // CanCheck would turn down later checks.
    RefreshInteractions();
  } catch (...) {
    FDisplay->setEnabled(true);
    throw;
  }
  FDisplay->setEnabled(true);
}

// Begins the wait anew, so each change to a row pushes the check back until the edits pause.
void TfrMedicationList::RestartInteractionTimer() {
  FTimer.stop();
  if (!FContainsPastMedications) FTimer.start();
}

// Unlike RestartInteractionTimer, this leaves a running wait alone, so repeated calls do not
// postpone a check that is already due.
void TfrMedicationList::EnableInteractionTimer() {
  if (!FContainsPastMedications && !FTimer.isActive()) FTimer.start();
}

void TfrMedicationList::InteractionTimerTick() {
  FTimer.stop();
  RefreshInteractions();
}

void TfrMedicationList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // RefreshInteractions sets this flag when it runs while the display is not visible. It is
  // cleared before the timer starts, so one missed check leads to one later check, not to one at
  // every showing.
  if (!FCheckWhenShown) return;
  FCheckWhenShown = false;
  EnableInteractionTimer();
}

// The display can take the focus: shown and enabled (EndUpdate disables it while it refreshes).
bool TfrMedicationList::CanCheck() const { return FDisplay->isVisible() && FDisplay->isEnabled(); }

// Does nothing for past medications or a disabled list. Otherwise both checks run in turn, each
// catching its own Exception, so a failed allergy check does not keep the drug check from running.
void TfrMedicationList::RefreshInteractions() {
  if (FContainsPastMedications || !isEnabled()) return;
  // Medications read before the list shows (a record loaded before its form appears) would stay
  // unchecked, the display empty, until the next change.
  if (!FDisplay->isVisible()) FCheckWhenShown = true;
  CheckAllergyInteractions();
  CheckDrugInteractions();
  // Comes after the checks, because the Interactions action depends on the report they have just
  // written.
  UpdateActions();
}

// Checks the valid drugs against the allergies given by the callback. The display gets the
// results, and the HTML is kept for the full report.
void TfrMedicationList::CheckAllergyInteractions() {
  if (!CanCheck()) return;
  // The checker receives a raw pointer to this list, so the list is declared out here, where it
  // outlives the checker's work in both the try block and the handler.
  std::unique_ptr<TStringList> excluded;
  TRef<TebMIMSAllergyInteractionChecker> checker;
  try {
    excluded = ExcludedDrugAndAllergyListCallBack ? ExcludedDrugAndAllergyListCallBack() : nullptr;
    const TRef<IQDAllergies> allergies = AllergyListCallBack ? AllergyListCallBack() : nullptr;
    ++FAllergyChecks;
    checker = MakeRef<TebMIMSAllergyInteractionChecker>(ValidDrugs(), excluded.get(), allergies);
    checker->Execute();
    FDisplay->UpdateAllergyInteractionList(checker->GetInteractionsList());
    FAllergyInteractionHTML = checker->GetasHTML();
    const TStringList names = checker->ExcludedList();
    // Null is passed when there is neither a caller's list nor a name from the checker. A caller's
    // list, even with no resulting names, still passes the list of names.
    FDisplay->UpdateExcludedDrugList(excluded || names.Count() > 0 ? &names : nullptr);
    FDisplay->UpdateWarningList();
  } catch (const Exception& e) {
    LogMedicationListFailure(e, kMedicationListAllergyCheckLocation);
    // The failure is shown to the user and not just logged, so that an empty list of interactions
    // is not read as a finding that there are none.
    FDisplay->AllergyInteractionsNotChecked(e.Message());
    // The full report says the check did not run, never an earlier check's result.
    if (checker) FAllergyInteractionHTML = checker->GetasHTML();
  }
}

// Follows the same course as the allergy check, with the severity chosen in the combo as an extra
// input. It too does nothing while the display is hidden or disabled.
void TfrMedicationList::CheckDrugInteractions() {
  if (!CanCheck()) return;
  std::unique_ptr<TStringList> excluded;
  TRef<TebMIMSDrugInteractionChecker> checker;
  try {
    excluded = ExcludedDrugAndAllergyListCallBack ? ExcludedDrugAndAllergyListCallBack() : nullptr;
    // The combo has to be filled before its index is turned into a rank. Being inside the try
    // block, a failure to fetch the severities is reported as a check that was not done.
    PopulateSeverityList();
    const int rank = FSeverity.SelectedRank(FDisplay->SeverityCombo()->currentIndex());
    ++FDrugChecks;
    checker =
        TebMIMSDrugInteractionChecker::CreateForDruglist(ValidDrugs(), excluded.get(), rank, false);
    std::int32_t count = 0;
    checker->Execute(count);
    FDisplay->UpdateDrugInteractionList(&checker->GetInteractionsList(),
                                        checker->GetMaxInteractionsCount());
    const TStringList names = checker->ExcludedList();
    FDisplay->UpdateExcludedDrugList(excluded || names.Count() > 0 ? &names : nullptr);
    FDisplay->UpdateWarningList();
    FDrugInteractionHTML = checker->GetasHTML();
  } catch (const Exception& e) {
    LogMedicationListFailure(e, kMedicationListDrugCheckLocation);
    FDisplay->DrugInteractionsNotChecked(e.Message());
    // The checker is null if the failure came before it was created, for example while fetching
    // severities; the previous report text then stays in place.
    if (checker) FDrugInteractionHTML = checker->GetasHTML();
  }
}

// Fills the combo once; after FSeverity reports itself fetched, later checks return at the first
// line and the user's choice is kept.
void TfrMedicationList::PopulateSeverityList() {
  if (FSeverity.Fetched()) return;
  QComboBox* combo = FDisplay->SeverityCombo();
  if (!combo) return;
  combo->setEnabled(false);
  // Clearing the combo and setting its index would otherwise send change signals, as if the user
  // had picked a severity, and so store a value and ask for another check.
  const QSignalBlocker block(combo);
  std::vector<std::string> items;
  int itemIndex = -1;
  try {
    // The items are fetched into a local list before the combo is cleared, so a failure leaves its
    // old contents. The combo is enabled again before the exception goes on to
    // CheckDrugInteractions.
    FSeverity.Populate(items, itemIndex);
  } catch (...) {
    combo->setEnabled(true);
    throw;
  }
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(itemIndex);
  combo->setEnabled(true);
}

void TfrMedicationList::cbSeverityChange() {
  // The choice is stored first, then a check is scheduled instead of run at once, so the combo
  // responds without waiting for it.
  FSeverity.Store(FDisplay->SeverityCombo()->currentIndex());
  EnableInteractionTimer();
}

// ---- Actions

void TfrMedicationList::actADDExecute() {
  TebMedicationPanel* panel = AddNewPanel(true);
  FGrid->PanelEntered(panel, true);
  panel->ManualFocus();
  // A drug added to the past list gets today's date as its end date and opens expanded. FClock,
  // when set, supplies the date in place of the system clock.
  if (FContainsPastMedications && panel->Frame()) {
    panel->Frame()->SetExpanded(true);
    panel->Frame()->SetEndDate(DateTimeToHL7Date(FClock ? FClock() : Now()));
  }
}

// Past rows and rows newly added by hand are deleted without a question. For a current medication
// the dialog decides: ceased sets the end date and moves it to the past list, not ceased deletes
// the row, and cancelling leaves it as it is.
void TfrMedicationList::actDeleteExecute() {
  TebMedicationPanel* panel = SelectedPanel();
  if (!panel) return;
  TfrMedication* frame = panel->Frame();
  const int index = FGrid->ItemIndex();
  if (FContainsPastMedications || frame->IsNew()) {
    DeletePanel(index);
    return;
  }
  const TRef<IQDMedicationItem> item = frame->GetMedicationItem();
  bool ceased = true;
  TDateTime dateCeased = 0;
  if (CeaseDialog &&
      CeaseDialog(frame->SelectMedicationName(), item ? item->GetStartDate() : kEmptyItemDate,
                  ceased, dateCeased)) {
    if (ceased) {
      // The end date is set before the frame is handed over, so the receiver of the move finds the
      // medication already ended.
      frame->SetEndDate(DateTimeToHL7Date(dateCeased));
      MoveToPastMedication(frame);
    } else {
      DeletePanel(index);
    }
  }
  EnableInteractionTimer();
}

void TfrMedicationList::MoveToPastMedication(TfrMedication* frame) {
  if (OnMoveToPastMedication) OnMoveToPastMedication(frame);
}

void TfrMedicationList::actInteractionsExecute() {
  if (ShowHTML) ShowHTML(kMedicationInteractionsCaption, FDrugInteractionHTML);
}

// Scrolls to the top first, then changes each row's height and has the grid place the rows again
// from that index before going on to the next.
void TfrMedicationList::SetAllExpanded(bool expanded) {
  FGrid->verticalScrollBar()->setValue(0);
  for (int index = 0; index < Count(); ++index) {
    if (TfrMedication* frame = Panel(index)->Frame()) frame->SetExpanded(expanded);
    FGrid->RepositionPanels(index);
  }
}

void TfrMedicationList::actCollapseAllExecute() { SetAllExpanded(false); }
void TfrMedicationList::actExpandAllExecute() { SetAllExpanded(true); }

void TfrMedicationList::actMIMSLookupExecute() {
  if (TfrMedication* frame = SelectedFrame()) ShowMIMSDrugInfo(ProductCodeOf(frame->SelectedDrug()));
}

void TfrMedicationList::ShowMIMSDrugInfo(const std::string& text) {
  // Both callbacks are required, since the edit form must be hidden before the drug information is
  // shown. With either one missing, or no text, nothing happens and the form stays visible.
  if (!MIMSDrugInfoCallback || !frmEHREditHideCallBack || text.empty()) return;
  frmEHREditHideCallBack();
  MIMSDrugInfoCallback(ProductCodeOf(text));
}

void TfrMedicationList::actWritePrescriptionExecute() {
  // A null item asks for a blank prescription; actReprescribeExecute passes the same status with
  // the selected row's item to start from.
  if (WritePrescriptionCallBack) WritePrescriptionCallBack(nullptr, TPrescriptionStatusType::pstNew);
}

void TfrMedicationList::actReprescribeExecute() {
  TfrMedication* frame = SelectedFrame();
  if (frame && WritePrescriptionCallBack)
    WritePrescriptionCallBack(frame->GetMedicationItem(), TPrescriptionStatusType::pstNew);
}

void TfrMedicationList::actCMIExecute() {
  if (TfrMedication* frame = SelectedFrame()) frame->DisplayCMI();
}

// Focuses the first row only if no row is selected, so a selection the user has made is not moved.
void TfrMedicationList::EnsureFocus() {
  if (SelectedFrame() || Count() == 0) return;
  Panel(0)->ManualFocus();
}

void TfrMedicationList::HideInteractionsPopUp() { FDisplay->HidePopup(); }

// ---- Sorting and printing

void TfrMedicationList::DoSort() {
  // Both orders use the same sorting routine on row numbers, with one function to compare two rows
  // and one to swap them. The keys are read from the rows at each comparison, so after a swap they
  // follow the rows to their new places.
  const auto swap = [this](int left, int right) { FGrid->SwapPanels(left, right); };
  if (FSortType == TSortType::stGeneric) {
    // The key is the generic name of the pack's first ingredient. A row with no pack or no
    // ingredient gives no key, which GenericOutOfOrder can tell apart from an empty name.
    const auto key = [this](int index) -> std::optional<std::string> {
      const TRef<TRxPack> pack = Panel(index)->SelectedMedication();
      if (!pack) return std::nullopt;
      const TRef<IRxIngredients> ingredients = pack->GetAllIngredients();
      if (!ingredients || ingredients->GetCount() == 0) return std::nullopt;
      const TRef<IRxIngredientItem> first = ingredients->GetIngredient(0);
      if (!first) return std::nullopt;
      return first->GetGeneric();
    };
    SortMedicationRows(
        Count(), [&](int left, int right) { return GenericOutOfOrder(key(left), key(right)); },
        swap);
  } else {
    // The date key is the start date's HL7 text, or an empty string for a row without a frame.
    const auto key = [this](int index) {
      TfrMedication* frame = Panel(index)->Frame();
      return frame ? frame->edStartdate->HL7DateTime() : std::string();
    };
    SortMedicationRows(
        Count(), [&](int left, int right) { return DateOutOfOrder(key(left), key(right)); }, swap);
  }
}

// Needs the patient's identification in FPID, and sets error only when that is missing. The rows
// are written to a fresh list, turned into an HTML page, and printed after the printer has been
// selected.
bool TfrMedicationList::actPrintMedicationListExecute(std::string& error) {
  if (!FPID) {
    error = kMedicationListPIDNotSet;
    return false;
  }
  const TRef<TebMedications> medications = MakeRef<TebMedications>();
  // The variant that deletes no rows is used, so printing does not remove a medication the user is
  // still typing.
  WriteToMedicationListAll(medications);
  if (!MakePage) return false;
  const std::string html = MakePage(
      medications, FContainsPastMedications ? kPastMedicationListTitle : kCurrentMedicationListTitle,
      FPID);
  const std::string printer = EHRPrinterSetting ? EHRPrinterSetting() : std::string();
  // With a default printer name in the settings the session's default is selected; otherwise the
  // named printer is applied. This happens before PrintPage, which creates its printer object.
  const bool useDefault = IsDefaultPrinterName(printer);
  if (SelectPrinter) SelectPrinter(useDefault, printer);
  int chosenPrinter = -1;
  if (!PrintPage || !PrintPage(html, chosenPrinter)) return true;
  // The choice is remembered only when no specific printer was configured and the index is a real
  // one. The starting value of -1, also given for a printer not in the list, is not stored.
  if (useDefault && chosenPrinter >= 0 && RememberPrinter) RememberPrinter(chosenPrinter);
  return true;
}

}  // namespace halyard
