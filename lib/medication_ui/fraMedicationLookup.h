// The frame with which the prescription writer chooses what to prescribe: a search over the
// prescribable catalogue (or a custom drug's name), the packs of the chosen item, and the
// equivalent-packs or custom-pack dialog. It reports the choice through its three events.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "medication_ui/UMedicationResultSets.h"

class QAction;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace halyard {

class IHL7CE;
class IPrescribableItem;
class TPrescribingMedicationSelectionCombo;
class TRxPack;

inline constexpr const char* kEquivalentPacksAction = "Equivalent Packs";
inline constexpr const char* kCustomPacksAction = "Extemporaneous/Custom";
inline constexpr std::int32_t kLookupMaxMatches = 100;

class TfrMedicationLookup : public QWidget {
  Q_OBJECT
 public:
  using TOnNewSelected = std::function<void(const TRef<TRxPack>& pack)>;
  using TOnPrescribableSelected = std::function<void(const TRef<IPrescribableItem>& prescribable)>;
  using TNotifyEvent = std::function<void(QObject* sender)>;
  // The dialogs the equivalent-packs action opens (the real ones unless replaced): each answers
  // true with the chosen or edited pack.
  using TEquivalentPacksDialog = std::function<bool(const TRef<TRxPack>& in, TRef<TRxPack>& out)>;
  using TCustomPackDialog = std::function<bool(const TRef<TRxPack>& in, const std::string& name,
                                               TRef<TRxPack>& out)>;

  explicit TfrMedicationLookup(QWidget* parent = nullptr);
  ~TfrMedicationLookup() override;

  const TRef<TRxPack>& CustomPack() const { return FCustomPack; }
  bool KeepAIP() const { return FKeepAIP; }
  void SetKeepAIP(bool value) { FKeepAIP = value; }
  std::string EnteredDrugName() const;
  TRef<TRxPack> SelectedPack() { return GetSelectedPack(); }
  TPrescribingMedicationSearchType SearchType() const;

  TNotifyEvent OnCustomDrugEntered;
  TOnNewSelected OnNewSelected;
  TOnPrescribableSelected OnPrescribableSelected;
  TEquivalentPacksDialog EquivalentPacksDialog;
  TCustomPackDialog CustomPackDialog;

  void SetNewCE(const TRef<IHL7CE>& ce);
  void SelectMedication(const TRef<TRxPack>& pack);
  void SelectCustomDrug(const std::string& customDrug);
  void SelectCustomDrug(const TRef<TRxPack>& pack);
  void SelectMedicationWithAIP(const TRef<TRxPack>& pack);
  // Null without a chosen item, a selected row, or a row within the item's packs.
  TRef<TRxPack> GetSelectedPack();

  QAction& actEquivalentPacks() { return *FEquivalentPacks; }
  void actEquivalentPacksExecute();
  void actEquivalentPacksUpdate();

  // The controls, for the writer's layout and for tests.
  TPrescribingMedicationSelectionCombo& edMedicationSelection() { return *FSelection; }
  QTableWidget& grdPrescribing() { return *FGrid; }
  QLabel& lblComposition() { return *FComposition; }
  QPushButton& btnEquivalentPacks() { return *FEquivalentButton; }
  QRadioButton& rbSearchTypeProduct() { return *FProduct; }
  QRadioButton& rbSearchTypeGeneric() { return *FGeneric; }
  QRadioButton& rbSearchTypeBoth() { return *FBoth; }
  QRadioButton& rbSearchTypeCustom() { return *FCustom; }

  // The search edit reported a new entry: the grid shows the packs of its item.
  void edMedicationSelectionNewSelected();
  void grdPrescribingSelectionChanged();
  // The hint of a data row (1-based, the header being row 0) and column; `hint` is kept
  // unless the row's pack has ingredients.
  void grdPrescribingGridHint(int row, int column, std::string& hint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsCustomSearch() const;
  void ChangeSearchType(TPrescribingMedicationSearchType value);
  void FillGrid();
  void PackSelected(const TRef<TRxPack>& pack);
  void DoCustomDrugEntered();
  void SelectRow(int dataRow);
  void SizeColumns();

  TRef<TRxPack> FCustomPack;
  bool FKeepAIP = false;
  TPrescribingMedicationSelectionCombo* FSelection = nullptr;
  QRadioButton* FProduct = nullptr;
  QRadioButton* FGeneric = nullptr;
  QRadioButton* FBoth = nullptr;
  QRadioButton* FCustom = nullptr;
  QAction* FEquivalentPacks = nullptr;
  QPushButton* FEquivalentButton = nullptr;
  QLabel* FComposition = nullptr;
  QTableWidget* FGrid = nullptr;
};

}  // namespace halyard
