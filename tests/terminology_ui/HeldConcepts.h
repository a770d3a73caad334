// What the SNOMED CT combos inside a window hold, for tests that compare it before and after a
// reading that must change nothing.
#pragma once

#include <QWidget>

#include <sstream>
#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {

// A concept held: by identity and components.
inline std::string HeldCEState(const TRef<IHL7CE>& held) {
  std::ostringstream text;
  text << static_cast<const void*>(held.get()) << " ";
  if (held)
    text << held->GetIdentifier() << "^" << held->GetText() << "^" << held->GetNameOfCodingSystem();
  return text.str();
}

// The concept each type-ahead, look-up and subset combo inside `widget` holds, a line each.
inline std::string HeldConceptsState(const QWidget& widget) {
  std::ostringstream state;
  for (const TSnomedResultSetCombo* combo : widget.findChildren<TSnomedResultSetCombo*>())
    state << "result set " << HeldCEState(combo->HeldConcept()) << "\n";
  for (const TSnomedLookupCombo* combo : widget.findChildren<TSnomedLookupCombo*>())
    state << "look-up " << HeldCEState(combo->SelectedConcept()) << "\n";
  for (const TebSnomedSelectionCombo* combo : widget.findChildren<TebSnomedSelectionCombo*>())
    state << "subset " << HeldCEState(combo->SelectedConcept()) << "\n";
  return state.str();
}

}  // namespace halyard
