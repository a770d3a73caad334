// The medication look-up frame: search types, the pack grid and the pack dialogs.
#include "medication_ui/fraMedicationLookup.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication_ui/FMedicationCustomPack.h"
#include "medication_ui/FMedicationEquivalentPacks.h"
#include "medication_ui/MedicationPackGrid.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// Keeps the search edit from searching while the frame itself sets its concept and text; the
// filter is running again afterwards, however the block ends.
class TLookupFilterSuspension {
 public:
  explicit TLookupFilterSuspension(TebMIMSSelectionCombo& combo) : FCombo(combo) {
    FCombo.SetFilterSuspended(true);
  }
  // Sets the flag to false instead of putting back what it found, so two of these must not be
  // nested: the inner one ending would start the filter again while the outer block is still
  // changing the text.
  ~TLookupFilterSuspension() { FCombo.SetFilterSuspended(false); }
  TLookupFilterSuspension(const TLookupFilterSuspension&) = delete;
  TLookupFilterSuspension& operator=(const TLookupFilterSuspension&) = delete;

 private:
  TebMIMSSelectionCombo& FCombo;
};

// Qt keeps override cursors on a stack, so each set needs one restore. Tying the pair to a scope
// covers FillGrid's early return as well as an exception from one of its handlers.
class TLookupWaitCursor {
 public:
  TLookupWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TLookupWaitCursor() { QApplication::restoreOverrideCursor(); }
  TLookupWaitCursor(const TLookupWaitCursor&) = delete;
  TLookupWaitCursor& operator=(const TLookupWaitCursor&) = delete;
};

// A null item and an item without a pack list both count as 0, so callers can loop or compare
// without testing for null first.
int PackCount(const TRef<IPrescribableItem>& item) {
  const TRef<TRxPackList> packs = item ? item->GetPacks() : nullptr;
  return packs ? packs->GetCount() : 0;
}

}  // namespace

// Builds the controls and wires them so that a new search entry leads to FillGrid, a grid
// selection to PackSelected, and the button to the action. The dialogs are set last as replaceable
// functions.
TfrMedicationLookup::TfrMedicationLookup(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  FSelection = new TPrescribingMedicationSelectionCombo(this);
  FSelection->setObjectName("edMedicationSelection");
  FSelection->SetMaxMatches(kLookupMaxMatches);
  // Lets eventFilter see the mouse releases on the search box.
  FSelection->installEventFilter(this);
  FSelection->OnNewSelected = [this](QObject*) { edMedicationSelectionNewSelected(); };
  layout->addWidget(FSelection);
  // The frame given the focus (the writer opening) hands it to its search box: the first
  // letters typed are the search's.
  setFocusProxy(FSelection);

  auto* searchRow = new QHBoxLayout();
  FProduct = new QRadioButton(tr("Product"), this);
  FGeneric = new QRadioButton(tr("Generic"), this);
  FBoth = new QRadioButton(tr("Both"), this);
  FCustom = new QRadioButton(tr("Custom"), this);
  FBoth->setChecked(true);
  const std::pair<QRadioButton*, TPrescribingMedicationSearchType> choices[] = {
      {FProduct, TPrescribingMedicationSearchType::mstProduct},
      {FGeneric, TPrescribingMedicationSearchType::mstGeneric},
      {FBoth, TPrescribingMedicationSearchType::mstBoth},
      {FCustom, TPrescribingMedicationSearchType::mstCustom}};
  for (const auto& [button, type] : choices) {
    searchRow->addWidget(button);
    // The connection is to clicked, which setChecked does not emit, so checking a button from code
    // does not run ChangeSearchType. The capture is written type = type because C++17 does not let
    // a lambda capture a structured binding directly.
    connect(button, &QRadioButton::clicked, this, [this, type = type] { ChangeSearchType(type); });
  }
  searchRow->addStretch();
  FEquivalentPacks = new QAction(QString::fromUtf8(kEquivalentPacksAction), this);
  FEquivalentPacks->setEnabled(false);
  connect(FEquivalentPacks, &QAction::triggered, this,
          &TfrMedicationLookup::actEquivalentPacksExecute);
  FEquivalentButton = new QPushButton(this);
  FEquivalentButton->setObjectName("btnEquivalentPacks");
  connect(FEquivalentButton, &QPushButton::clicked, FEquivalentPacks, &QAction::trigger);
  // A QPushButton cannot take its state from a QAction, so text and enabled state are copied each
  // time the action changes. Code elsewhere therefore changes only the action.
  connect(FEquivalentPacks, &QAction::changed, this, [this] {
    FEquivalentButton->setText(FEquivalentPacks->text());
    FEquivalentButton->setEnabled(FEquivalentPacks->isEnabled());
  });
  // The action was disabled before the connection above existed, so the button's first state has
  // to be set by hand.
  FEquivalentButton->setText(FEquivalentPacks->text());
  FEquivalentButton->setEnabled(false);
  searchRow->addWidget(FEquivalentButton);
  layout->addLayout(searchRow);

  FComposition = NewPlainLabel(this);
  // Plain text keeps characters such as < and & in a composition from being read as markup.
  FComposition->setTextFormat(Qt::PlainText);
  FComposition->setObjectName("lblComposition");
  FComposition->setWordWrap(true);
  layout->addWidget(FComposition);
  FGrid = new QTableWidget(this);
  FGrid->setObjectName("grdPrescribing");
  SetUpPackGrid(*FGrid);
  connect(FGrid, &QTableWidget::itemSelectionChanged, this,
          &TfrMedicationLookup::grdPrescribingSelectionChanged);
  layout->addWidget(FGrid, 1);

  EquivalentPacksDialog = [](const TRef<TRxPack>& in, TRef<TRxPack>& out) {
    return TfrmMedicationEquivalentPacks::Show(in, out);
  };
  // A custom pack made earlier is opened for editing; without one the dialog starts from the name
  // typed in the search box.
  CustomPackDialog = [](const TRef<TRxPack>& in, const std::string& name, TRef<TRxPack>& out) {
    return in ? TfrmMedicationCustomPack::Show(in, out) : TfrmMedicationCustomPack::Show(name, out);
  };
}

TfrMedicationLookup::~TfrMedicationLookup() = default;

std::string TfrMedicationLookup::EnteredDrugName() const {
  return FSelection->text().toStdString();
}

TPrescribingMedicationSearchType TfrMedicationLookup::SearchType() const {
  return FSelection->SearchType();
}

bool TfrMedicationLookup::IsCustomSearch() const {
  return SearchType() == TPrescribingMedicationSearchType::mstCustom;
}

// Clicking into the search box selects its whole text, so the next letter typed replaces the old
// search. The event is not consumed: the base class answers false and the box still handles the
// release itself.
bool TfrMedicationLookup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FSelection && event->type() == QEvent::MouseButtonRelease) {
    FSelection->setFocus();
    FSelection->selectAll();
  }
  return QWidget::eventFilter(watched, event);
}

void TfrMedicationLookup::SetNewCE(const TRef<IHL7CE>& ce) { FSelection->SetNewCE(ce); }

// Runs when the user clicks a search type. A custom name is free text, so the filter stays
// suspended and the pack action is available at once; the other types run the filter again and
// forget the custom pack, so a later custom search starts from the typed name.
void TfrMedicationLookup::ChangeSearchType(TPrescribingMedicationSearchType value) {
  if (value == TPrescribingMedicationSearchType::mstCustom) {
    FSelection->SetFilterSuspended(true);
    FEquivalentPacks->setEnabled(true);
  } else {
    FSelection->SetFilterSuspended(false);
    FCustomPack = nullptr;
  }
  FSelection->SetSearchType(value);
  if (FSelection->isVisible() && FSelection->focusPolicy() != Qt::NoFocus) FSelection->setFocus();
  // Clearing rows can change the selection, which would otherwise run
  // grdPrescribingSelectionChanged in the middle of the switch.
  const QSignalBlocker block(FGrid);
  ClearPackGrid(*FGrid);
  // Must follow SetSearchType, because the caption is picked by the type the search box now holds.
  actEquivalentPacksUpdate();
}

void TfrMedicationLookup::actEquivalentPacksUpdate() {
  FEquivalentPacks->setText(
      QString::fromUtf8(IsCustomSearch() ? kCustomPacksAction : kEquivalentPacksAction));
}

// Shows the packs of the chosen item, one row each. A single pack is selected and reported
// straight away; with several, nothing is reported until a row is chosen. Without an item the grid
// is emptied and the entry is reported as a custom drug.
void TfrMedicationLookup::FillGrid() {
  const TLookupWaitCursor wait;
  const bool custom = IsCustomSearch();
  // Stays disabled until PackSelected meets a pack that has equivalents.
  if (!custom) FEquivalentPacks->setEnabled(false);
  FComposition->clear();
  TRef<IPrescribableItem> item = FSelection->SelectedPrescribableItem();
  // The item is passed on even when it is null, so a handler must accept null.
  if (!custom && OnPrescribableSelected) OnPrescribableSelected(item);
  // The handler may have chosen another item.
  item = FSelection->SelectedPrescribableItem();
  if (item) {
    // Declared outside the block so that the pack is reported only after the grid is complete and
    // its signals work again; a handler may then use the frame freely.
    TRef<TRxPack> only;
    {
      const QSignalBlocker block(FGrid);
      FGrid->setEnabled(true);
      const int count = PackCount(item);
      ClearPackGrid(*FGrid, count);
      const TRef<TRxPackList> packs = item->GetPacks();
      // A null pack is skipped without moving the others up, so a row number stays equal to the
      // pack's index.
      for (int index = 0; index < count; ++index)
        if (const TRef<TRxPack> pack = packs->GetRxPack(index))
          WritePackGridRow(*FGrid, index, PackGridRow(*pack, false));
      for (int row = 0; row < count; ++row) {
        std::string hint;
        // The hint method counts the header as row 0, so data row 0 is asked for as row 1.
        grdPrescribingGridHint(row + 1, 0, hint);
        if (QTableWidgetItem* cell = FGrid->item(row, 0))
          cell->setToolTip(QString::fromStdString(hint));
      }
      FGrid->clearSelection();
      // The signals are blocked here, so selecting the row reports nothing by itself. The pack is
      // looked up by the ID in the row and handed to PackSelected below.
      if (count == 1) {
        SelectRow(0);
        only = item->PackByID(StrToIntDef(PackGridCell(*FGrid, 0, kPackGridIdColumn), 0));
      }
    }
    if (only) PackSelected(only);
    FGrid->viewport()->update();
    return;
  }
  {
    const QSignalBlocker block(FGrid);
    ClearPackGrid(*FGrid);
    // With no item the grid can be used only in a custom search that has a name typed.
    FGrid->setEnabled(custom && !EnteredDrugName().empty());
  }
  DoCustomDrugEntered();
  // Called directly because the signals were blocked: a custom search reports FCustomPack if there
  // is one, and any other search clears the composition.
  grdPrescribingSelectionChanged();
}

// Selects a row, counted from 0, without telling anyone. A caller that wants the choice reported
// must call PackSelected afterwards.
void TfrMedicationLookup::SelectRow(int dataRow) {
  const QSignalBlocker block(FGrid);
  FGrid->clearSelection();
  FGrid->selectRow(dataRow);
}

void TfrMedicationLookup::edMedicationSelectionNewSelected() { FillGrid(); }

void TfrMedicationLookup::DoCustomDrugEntered() {
  if (OnCustomDrugEntered) OnCustomDrugEntered(this);
}

// A custom pack does not come from a catalogue item, so GetSelectedPack could not find it and
// FCustomPack is used instead.
void TfrMedicationLookup::grdPrescribingSelectionChanged() {
  PackSelected(IsCustomSearch() ? FCustomPack : GetSelectedPack());
}

TRef<TRxPack> TfrMedicationLookup::GetSelectedPack() {
  const TRef<IPrescribableItem> item = FSelection->SelectedPrescribableItem();
  if (!item) return nullptr;
  const int row = FirstSelectedPackRow(*FGrid);
  // Guards against a row beyond the item's packs: with 3 packs, rows 0 to 2 pass, while row 3
  // gives 4 > 3 and null.
  if (row < 0 || row + 1 > PackCount(item)) return nullptr;
  const std::string id = Trim(PackGridCell(*FGrid, row, kPackGridIdColumn));
  if (id.empty()) return nullptr;
  // The pack is found by the ID shown in the row, not by the row number. An ID that is not a
  // number is looked up as 0.
  return item->PackByID(StrToIntDef(id, 0));
}

// Each choice of a pack ends here. Null clears the composition and sends no event, so
// OnNewSelected handlers get a real pack each time. In a custom search the action stays enabled
// either way, since a custom pack can be made from nothing.
void TfrMedicationLookup::PackSelected(const TRef<TRxPack>& pack) {
  const bool custom = IsCustomSearch();
  if (!pack) {
    FComposition->clear();
    if (!custom) FEquivalentPacks->setEnabled(false);
    return;
  }
  FComposition->setText(QString::fromStdString(pack->GetComposition()));
  FEquivalentPacks->setEnabled(custom || pack->GetEquivalentPacks()->GetCount() > 0);
  if (OnNewSelected) OnNewSelected(pack);
}

// Makes the search box and grid show the given pack as if the user had searched for it: the
// concept is set from the prescribable ID, the text from the item found, then the grid is filled
// and the row with the pack's ID selected.
void TfrMedicationLookup::SelectMedication(const TRef<TRxPack>& pack) {
  if (!pack) return;
  const TLookupFilterSuspension suspended(*FSelection);
  FSelection->SetNewCE(MakeRef<TDefaultCE>(IntToStr(pack->GetPrescribableID()), EnteredDrugName(),
                                           kMIMSCodingSystem, "", "", ""));
  const TRef<IPrescribableItem> item = FSelection->SelectedPrescribableItem();
  // An ID that leads to no item ends here, with the grid and the text as they were.
  if (!item) return;
  {
    // The earlier value is put back, not false, so a call made while the box is already changing
    // does not clear the flag too soon.
    const bool was = FSelection->Changing();
    FSelection->SetChanging(true);
    FSelection->setText(QString::fromStdString(item->GetDisplayField()));
    FSelection->SetChanging(was);
  }
  // This raises OnPrescribableSelected and, for an item with a single pack, OnNewSelected too. The
  // loop below then reports that pack once more, so handlers must bear a repeated choice.
  FillGrid();
  FGrid->clearSelection();
  const int count = PackCount(item);
  for (int row = 0; row < count; ++row) {
    const std::string id = Trim(PackGridCell(*FGrid, row, kPackGridIdColumn));
    if (!id.empty() && StrToIntDef(id, 0) == pack->GetID()) {
      SelectRow(row);
      PackSelected(GetSelectedPack());
      break;
    }
  }
  FGrid->viewport()->update();
}

void TfrMedicationLookup::SelectCustomDrug(const std::string& customDrug) {
  const TLookupFilterSuspension suspended(*FSelection);
  FSelection->SetNewCE(MakeRef<TDefaultCE>("", customDrug, kCustomDrugCodingSystem, "", "", ""));
  // Set before FillGrid, which reads the type: a custom search skips OnPrescribableSelected and
  // leaves the pack action enabled.
  FSelection->SetSearchType(TPrescribingMedicationSearchType::mstCustom);
  actEquivalentPacksUpdate();
  FillGrid();
}

void TfrMedicationLookup::SelectCustomDrug(const TRef<TRxPack>& pack) {
  if (!pack) return;
  const TLookupFilterSuspension suspended(*FSelection);
  // Stored before FillGrid, whose last step reports FCustomPack to OnNewSelected.
  FCustomPack = pack;
  FSelection->SetNewCE(
      MakeRef<TDefaultCE>("", pack->GetDescription(), kCustomDrugCodingSystem, "", "", ""));
  FSelection->SetSearchType(TPrescribingMedicationSearchType::mstCustom);
  actEquivalentPacksUpdate();
  FillGrid();
  const QSignalBlocker block(FGrid);
  FGrid->clearSelection();
  // Written after FillGrid because that call clears the grid. The signals are blocked, so the pack
  // is not reported a second time.
  WritePackGridRow(*FGrid, 0, PackGridRow(*pack, true));
  FGrid->clearSelection();
  FGrid->viewport()->update();
}

// Keeps the selected row and pack, and gives that pack the code mappings and manufacturer code of
// the one passed in. It is then reported again so that handlers pick up the new codes.
void TfrMedicationLookup::SelectMedicationWithAIP(const TRef<TRxPack>& pack) {
  if (!pack) return;
  const TLookupFilterSuspension suspended(*FSelection);
  if (const TRef<TRxPack> selected = GetSelectedPack()) {
    const TRef<IRxCodeMappings> mappings = selected->GetMappings();
    const TRef<IRxCodeMappings> lent = pack->GetMappings();
    mappings->Clear();
    for (int index = 0; index < lent->GetCount(); ++index) mappings->Add(lent->Get(index));
    selected->SetManuCode(pack->GetManuCode());
  }
  if (FSelection->SelectedPrescribableItem()) {
    PackSelected(GetSelectedPack());
    FGrid->viewport()->update();
  }
}

void TfrMedicationLookup::actEquivalentPacksExecute() {
  // FKeepAIP holds for one run of the action. The destructor clears it on every way out, including
  // a cancelled dialog or an exception.
  struct TKeepAIPReset {
    bool& Flag;
    ~TKeepAIPReset() { Flag = false; }
  } reset{FKeepAIP};
  if (!IsCustomSearch()) {
    const TRef<TRxPack> selected = GetSelectedPack();
    TRef<TRxPack> chosen;
    if (!EquivalentPacksDialog || !EquivalentPacksDialog(selected, chosen) || !chosen) return;
    // Only the codes are exchanged when that was asked for, a row is selected and both packs have
    // the same size. In any other case the chosen pack replaces the selection entirely.
    if (FKeepAIP && selected && selected->PackSize() == chosen->PackSize())
      SelectMedicationWithAIP(chosen);
    else
      SelectMedication(chosen);
    return;
  }
  TRef<TRxPack> edited;
  if (!CustomPackDialog || !CustomPackDialog(FCustomPack, EnteredDrugName(), edited) || !edited)
    return;
  SelectCustomDrug(edited);
}

void TfrMedicationLookup::grdPrescribingGridHint(int row, int column, std::string& hint) {
  // With 4 data rows, rows 1 to 4 are accepted; 0 is the header and 5 is past the end.
  if (row <= 0 || row > FGrid->rowCount() || column != 0) return;
  const std::string id = Trim(PackGridCell(*FGrid, row - 1, kPackGridIdColumn));
  if (id.empty()) return;
  const TRef<IPrescribableItem> item = FSelection->SelectedPrescribableItem();
  if (!item) return;
  const TRef<TRxPack> pack = item->PackByID(StrToIntDef(id, 0));
  if (!pack) return;
  const std::string html = PackIngredientHint(*pack);
  if (!html.empty()) hint = html;
}

}  // namespace halyard
