// The dialog that offers the packs equivalent to a given pack; the one chosen is the result.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"

class QDialogButtonBox;
class QTableWidget;

namespace halyard {

class TRxPack;

inline constexpr const char* kEquivalentPacksCaption = "Equivalent Packs";

class TfrmMedicationEquivalentPacks : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMedicationEquivalentPacks(QWidget* parent = nullptr);
  ~TfrmMedicationEquivalentPacks() override;

  // Shows the dialog for `inPack` modally: true with the chosen equivalent on OK, else false
  // with `outPack` null.
  static bool Show(const TRef<TRxPack>& inPack, TRef<TRxPack>& outPack);

  const TRef<TRxPack>& InPack() const { return FInPack; }
  // Fills one row per equivalent pack, in list order; null leaves the grid empty.
  void SetInPack(const TRef<TRxPack>& value);
  const TRef<TRxPack>& OutPack() const { return FOutPack; }
  bool OKEnabled() const;

  QTableWidget& grdPrescribing() { return *FGrid; }
  void grdPrescribingSelectionChanged();
  void grdPrescribingDblClick();

 private:
  TRef<TRxPack> FInPack;
  TRef<TRxPack> FOutPack;
  QTableWidget* FGrid = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace halyard
