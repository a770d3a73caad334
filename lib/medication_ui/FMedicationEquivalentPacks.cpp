// The equivalent-packs dialog.
#include "medication_ui/FMedicationEquivalentPacks.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication_ui/MedicationPackGrid.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmMedicationEquivalentPacks::TfrmMedicationEquivalentPacks(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kEquivalentPacksCaption));
  auto* layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(this);
  FGrid->setObjectName("grdPrescribing");
  SetUpPackGrid(*FGrid);
  layout->addWidget(FGrid);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
  layout->addWidget(FButtons);
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FGrid, &QTableWidget::itemSelectionChanged, this,
          &TfrmMedicationEquivalentPacks::grdPrescribingSelectionChanged);
  connect(FGrid, &QTableWidget::cellDoubleClicked, this,
          &TfrmMedicationEquivalentPacks::grdPrescribingDblClick);
  resize(823, 241);
}

TfrmMedicationEquivalentPacks::~TfrmMedicationEquivalentPacks() = default;

bool TfrmMedicationEquivalentPacks::Show(const TRef<TRxPack>& inPack, TRef<TRxPack>& outPack) {
  TfrmMedicationEquivalentPacks dialog;
  // Over the window that asks (the writer, the record), also over a main window kept on top.
  BelongToWindow(dialog, DialogOwnerWindow());
  dialog.SetInPack(inPack);
  outPack = nullptr;
  if (dialog.exec() != QDialog::Accepted) return false;
  outPack = dialog.OutPack();
  return true;
}

void TfrmMedicationEquivalentPacks::SetInPack(const TRef<TRxPack>& value) {
  FInPack = value;
  if (!value) return;
  FGrid->blockSignals(true);
  const TRef<IRxEquivalentPacks> equivalents = value->GetEquivalentPacks();
  const int count = equivalents ? equivalents->GetCount() : 0;
  ClearPackGrid(*FGrid, count);
  for (int index = 0; index < count; ++index)
    if (const TRef<TRxPack> pack = equivalents->GetRxPack(index))
      WritePackGridRow(*FGrid, index, PackGridRow(*pack, false));
  FGrid->blockSignals(false);
}

bool TfrmMedicationEquivalentPacks::OKEnabled() const {
  return FButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TfrmMedicationEquivalentPacks::grdPrescribingSelectionChanged() {
  const int row = FirstSelectedPackRow(*FGrid);
  if (!FInPack || row < 0) return;
  const TRef<IRxEquivalentPacks> equivalents = FInPack->GetEquivalentPacks();
  if (row >= equivalents->GetCount()) return;
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(true);
  FOutPack = equivalents->GetRxPack(row);
}

void TfrmMedicationEquivalentPacks::grdPrescribingDblClick() {
  if (OKEnabled()) accept();
}

}  // namespace halyard
