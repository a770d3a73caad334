// The type-ahead boxes for medicines and allergens: the text typed is searched 700 ms after the
// last keystroke, the rows drop down, and the row picked becomes the selected coded element and,
// when asked, the drug, pack or prescribable item behind it.
#pragma once

#include <QTimer>
#include <functional>
#include <string>

#include "controls_ui/ebSelectionBox.h"
#include "core/ebInterface.h"
#include "medication_ui/UMedicationResultSets.h"

namespace halyard {

class Exception;
class IHL7CE;
class IPrescribableItem;
class IebDrug;
class TRxPack;

inline constexpr int kMedicationSearchDelayMs = 700;
inline constexpr const char* kDrugComboNotifyLocation = "TebMIMSSelectionComboDrug.DoNewSelected-%d";
inline constexpr const char* kAllergyComboNotifyLocation =
    "TebMIMSSelectionComboAllergy.DoNewSelected-%d";
inline constexpr const char* kSearchFailedLocation = "TebMIMSSelectionCombo.DoFilter";

using TComboNotifyEvent = std::function<void(QObject* sender)>;

class TebMIMSSelectionCombo : public TebSelectionComboBase {
  Q_OBJECT
 public:
  explicit TebMIMSSelectionCombo(QWidget* parent = nullptr);
  ~TebMIMSSelectionCombo() override;

  std::int32_t MaxMatches() const { return FMaxMatches; }
  void SetMaxMatches(std::int32_t value);
  bool FilterSuspended() const { return FFilterSuspended; }
  void SetFilterSuspended(bool value);
  // Never null; without identifier its text is first set to what the box shows.
  TRef<IHL7CE> SelectedConcept();
  // The same concept as a copy; the combo's own stays as it is.
  TRef<IHL7CE> ConceptAsShown() const;
  // The concept as held, free text not yet written into it.
  const TRef<IHL7CE>& HeldConcept() const { return FSelectedConcept; }
  void SetSelectedConcept(const TRef<IHL7CE>& value);
  TPrescribingMedicationSearchType SearchType() const;
  void SetSearchType(TPrescribingMedicationSearchType value);
  const std::string& ErrorString() const { return FErrorString; }
  // Why the last search failed; empty after one that answered.
  const std::string& SearchError() const { return FSearchError; }
  const TRef<IMIMSResultSet>& ResultSet() const { return FResultSet; }
  QTimer& ChangeTimer() { return FChangeTimer; }
  // The pause after the last keystroke before the search runs.
  void SetChangeDelay(int milliseconds) { FChangeTimer.setInterval(milliseconds); }

  // Loads a stored concept without searching and without events.
  virtual void SetNewCE(const TRef<IHL7CE>& ce);
  // The search step the change timer runs.
  void DoFilter();
  std::string GetStatusText(int index) override;
  void ResetSelection() override;

  TComboNotifyEvent OnNewSelected;
  TComboNotifyEvent OnNewConcept;

 protected:
  virtual void ResetSelectedDetail() = 0;
  virtual void HandleNotifyError(const Exception& e, int eventNo) = 0;
  void DoNewSelected();
  // Copies the concept in and shows its text, leaving the box's search alone.
  void CopyConcept(const TRef<IHL7CE>& ce);
  void RestartTimer();
  void SetResultSet(TRef<IMIMSResultSet> resultSet);

  std::string FErrorString;

 private:
  void FilterChanged();
  void ItemSelected();
  void TimerTick();

  std::int32_t FMaxMatches = kDefaultMaxMatches;
  TRef<IHL7CE> FSelectedConcept;
  TRef<IMIMSResultSet> FResultSet;
  QTimer FChangeTimer;
  bool FFilterSuspended = false;
  std::string FLastFilter;
  std::string FSearchError;
  TPrescribingMedicationSearchType FLastSearchType = TPrescribingMedicationSearchType::mstBoth;
};

class TebMIMSSelectionComboDrug : public TebMIMSSelectionCombo {
  Q_OBJECT
 public:
  explicit TebMIMSSelectionComboDrug(QWidget* parent = nullptr);
  ~TebMIMSSelectionComboDrug() override;
  // Loaded on first read: the product code of a "MIMS" concept, or of a product row's
  // alternate "MIMS" code.
  TRef<IebDrug> SelectedDrug();
  void SetNewCE(const TRef<IHL7CE>& ce) override;
  void ResetSelection() override;

 protected:
  void ResetSelectedDetail() override;
  void HandleNotifyError(const Exception& e, int eventNo) override;

 private:
  void LoadDrug(const std::string& code);
  TRef<IebDrug> FSelectedDrug;
};

class TebMIMSSelectionComboAllergy : public TebMIMSSelectionCombo {
  Q_OBJECT
 public:
  explicit TebMIMSSelectionComboAllergy(QWidget* parent = nullptr);
  std::string SelectedAllergy();
  void SetAllergyType(const std::string& value);
  const std::string& AllergyType() const { return FAllergyType; }

 protected:
  void ResetSelectedDetail() override {}
  void HandleNotifyError(const Exception& e, int eventNo) override;

 private:
  std::string FAllergyType;
};

// The catalogue combos: the text is "from the list" when it equals a row's text, and a failing
// event handler's exception reaches whoever changed the selection.
class TCatalogueSelectionCombo : public TebMIMSSelectionCombo {
  Q_OBJECT
 public:
  using TebMIMSSelectionCombo::TebMIMSSelectionCombo;
  bool SelectedFromList() const { return FSelectedFromList; }
  void SetSelectedFromList(bool value) { FSelectedFromList = value; }

 protected:
  void HandleNotifyError(const Exception& e, int eventNo) override;
  void TextChanged() override;

 private:
  bool FSelectedFromList = false;
};

class TMedicationSelectionCombo : public TCatalogueSelectionCombo {
  Q_OBJECT
 public:
  explicit TMedicationSelectionCombo(QWidget* parent = nullptr);
  ~TMedicationSelectionCombo() override;
  // Loaded on first read; null after a failed load.
  TRef<TRxPack> SelectedPack();
  // The pack as held: none is looked up.
  const TRef<TRxPack>& HeldPack() const { return FPack; }
  void SetNewCE(const TRef<IHL7CE>& ce) override;
  void ResetSelection() override;

 protected:
  void ResetSelectedDetail() override;

 private:
  void LoadPack(const std::string& code);
  TRef<TRxPack> FPack;
};

class TPrescribingMedicationSelectionCombo : public TCatalogueSelectionCombo {
  Q_OBJECT
 public:
  explicit TPrescribingMedicationSelectionCombo(QWidget* parent = nullptr);
  ~TPrescribingMedicationSelectionCombo() override;
  TRef<IPrescribableItem> SelectedPrescribableItem();
  TRef<IPrescribableItem> RetrieveSelectedPrescribableItem(const std::string& id);
  void SetNewCE(const TRef<IHL7CE>& ce) override;
  void ResetSelection() override;

 protected:
  void ResetSelectedDetail() override;

 private:
  TRef<IPrescribableItem> FPrescribableItem;
};

}  // namespace halyard
