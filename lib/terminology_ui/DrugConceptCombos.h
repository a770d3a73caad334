// The seam of the drug database's combos: the composite concept control asks for a drug or a
// drug-allergy combo here; the drug subsystem installs the real ones. Without a factory a
// free-text combo stands in, whose concept carries only the text typed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IHL7CE;

class IConceptSelectionCombo {
 public:
  virtual ~IConceptSelectionCombo() = default;
  // The control to place; its parent owns it.
  virtual QWidget* Widget() = 0;
  virtual void SetNewCE(const TRef<IHL7CE>& ce) = 0;
  // Never null; a concept without identifier carries the typed text.
  virtual TRef<IHL7CE> SelectedConcept() = 0;
  // What SelectedConcept would give, as a copy: the combo and its concept stay as they are.
  virtual TRef<IHL7CE> ConceptAsShown() const = 0;
  virtual void Clear() = 0;
  virtual void SetFocus() = 0;
  // Called when the user chooses a concept.
  virtual void SetOnNewSelected(std::function<void()> handler) = 0;
};

// A copy of `held` (never null); without an identifier its text is `typed`, as the combos
// that hold a concept show free text.
TRef<IHL7CE> ConceptWithTypedText(const TRef<IHL7CE>& held, const std::string& typed);

enum class TDrugConceptKind { Drug, Allergy };

using TDrugConceptComboFactory = std::function<std::unique_ptr<IConceptSelectionCombo>(
    TDrugConceptKind kind, const std::string& allergyType, QWidget* parent)>;
// An empty factory restores the free-text stand-in.
void SetDrugConceptComboFactory(TDrugConceptComboFactory factory);
std::unique_ptr<IConceptSelectionCombo> CreateDrugConceptCombo(TDrugConceptKind kind,
                                                               const std::string& allergyType,
                                                               QWidget* parent);

}  // namespace halyard
