// The seam between the allergy list and the drug database: the factory of the drug-allergy
// interaction check (`IAllergyInteractionChecker`, declared with the checks in lib/medication),
// the widget that shows its result, and the window that shows the full report. The drug database
// installs its own; until then there is no check, the display stays hidden and the report opens
// in an HTML view.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "medication/ebQDInteractions.h"

namespace halyard {

class IQDAllergies;

// Makes a checker for the medicines the owner's drug-list callback gave (opaque here: the drug
// database's own list), the drugs excluded from the check (null for none) and the allergies.
using TAllergyInteractionCheckerFactory = std::function<TRef<IAllergyInteractionChecker>(
    const TRef<IInterface>& drugs, const TStringList* excludedDrugs,
    const TRef<IQDAllergies>& allergies)>;

// The widget that shows the interactions found.
class IInteractionsDisplay : public QWidget {
 public:
  explicit IInteractionsDisplay(QWidget* parent = nullptr) : QWidget(parent) {}
  virtual void ShowAllergiesOnly(bool value) = 0;
  virtual void UpdateAllergyInteractionList(const TStringList& interactions) = 0;
  // Null for none.
  virtual void UpdateExcludedDrugList(const TStringList* excludedDrugs) = 0;
  virtual void HidePopup() = 0;
  // The check failed: the display shows the list as not checked (never as none found) until the
  // next update.
  virtual void AllergyInteractionsNotChecked(const std::string& warning) { (void)warning; }
  // The user asked for the full details of the interactions.
  std::function<void()> OnShowFullAllergyInteractionDetails;
};

using TInteractionsDisplayFactory = std::function<IInteractionsDisplay*(QWidget* parent)>;
// Shows an HTML report under a caption, modally, over the window of `asker` (the list or form
// that asked; null: the window DialogOwnerWindow gives).
using TInteractionsHTMLWindow =
    std::function<void(const std::string& caption, const std::string& html, QWidget* asker)>;

// Each setter takes effect for the lists made afterwards (the window: at the next call); an
// empty function puts the default back.
void SetAllergyInteractionCheckerFactory(TAllergyInteractionCheckerFactory factory);
const TAllergyInteractionCheckerFactory& AllergyInteractionCheckerFactory();
void SetInteractionsDisplayFactory(TInteractionsDisplayFactory factory);
// The installed display, or the default: an empty widget that stays hidden.
IInteractionsDisplay* MakeInteractionsDisplay(QWidget* parent);
void SetInteractionsHTMLWindow(TInteractionsHTMLWindow window);
const TInteractionsHTMLWindow& InteractionsHTMLWindow();

}  // namespace halyard
