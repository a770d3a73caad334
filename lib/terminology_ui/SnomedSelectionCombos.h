// Type-ahead SNOMED CT combos: the SNOMED Lite combo searches the whole terminology (the local
// database, else the server) 700 ms after typing pauses; the fragment combo filters one of the
// program's built-in value sets 200 ms after typing pauses. Both keep the chosen concept as a CE
// with coding system "SCT".
#pragma once

#include <QTimer>
#include <functional>
#include <string>

#include "controls_ui/ebSelectionBox.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "terminology/ebSMTypes.h"
#include "terminology/ebSnomedResultSets.h"

namespace halyard {

class ISMQuery;

inline constexpr int kSnomedLiteComboDelay = 700;
inline constexpr int kSnomedFragmentComboDelay = 200;

// What both combos share: the result set, the restarted single-shot timer and the concept.
class TSnomedResultSetCombo : public TebSelectionComboBase {
  Q_OBJECT
 public:
  // Never null; with an empty identifier the current text is written into it first, so free
  // text comes back as a CE with only a text.
  TRef<IHL7CE> SelectedConcept();
  // The same concept as a copy; the combo's own stays as it is.
  TRef<IHL7CE> ConceptAsShown() const;
  // The concept as held, free text not yet written into it.
  const TRef<IHL7CE>& HeldConcept() const { return FSelectedConcept; }
  const TRef<ISnomedResultSet>& ResultSet() const { return FResultSet; }
  QTimer& ChangeTimer() { return FChangeTimer; }
  // The typing delay (tests shorten it).
  void SetDelay(int milliseconds) { FChangeTimer.setInterval(milliseconds); }
  const std::string& LastFilter() const { return FLastFilter; }
  // What the timer does when it fires: searches a changed filter and drops the rows down. A
  // failing search is logged, shows no rows and is tried again at the next change.
  void ChangeTimerTick();
  void ResetSelection() override;
  std::function<void(QObject* sender)> OnNewConcept;

 protected:
  TSnomedResultSetCombo(QWidget* parent, TRef<ISnomedResultSet> resultSet, int delay);
  // Shows a concept chosen elsewhere, the changing flag held: copied, its text shown, no search.
  void ShowConcept(const TRef<IHL7CE>& ce);
  void TextChanged() override;
  virtual void FilterChanged();
  virtual void Selected() = 0;
  void ReplaceResultSet(TRef<ISnomedResultSet> resultSet) { FResultSet = std::move(resultSet); }

  TRef<IHL7CE> FSelectedConcept;
  // The term last chosen or shown: a text typed back to its text is that term again.
  TRef<IHL7CE> FChosenConcept;
  std::string FLastFilter;

 private:
  void ItemSelected();

  TRef<ISnomedResultSet> FResultSet;
  QTimer FChangeTimer;
};

class TebSnomedLiteSelectionCombo : public TSnomedResultSetCombo {
  Q_OBJECT
 public:
  explicit TebSnomedLiteSelectionCombo(QWidget* parent = nullptr);
  // Shows the concept and fires OnNewConcept (not OnNewSelected).
  void SetNewCE(const TRef<IHL7CE>& ce);
  // Copies the concept, marks a value and runs DoNewSelected; the text stays.
  void SetSelectedConcept(const TRef<IHL7CE>& ce);
  TsmTopLevelConcept TopLevelConcept() const { return FTopLevelConcept; }
  // A new hierarchy searches the current filter again at once.
  void SetTopLevelConcept(TsmTopLevelConcept value);
  // Parent concepts ("a, c") every search is restricted to.
  const std::string& ChildofCodes() const { return FChildofCodes; }
  void SetChildofCodes(const std::string& value) { FChildofCodes = value; }
  int MaxMatches() const { return FMaxMatches; }
  void SetMaxMatches(int value) { FMaxMatches = value; }
  // The hierarchy (without child-of relations), the child-of codes that are not negated, and
  // the search text as the last filter.
  void SetupWithQuery(const TRef<ISMQuery>& query);
  std::string GetStatusText(int index) override { return {}; }
  std::function<void(QObject* sender)> OnNewSelected;

 protected:
  void FilterChanged() override;
  void Selected() override { DoNewSelected(); }
  // OnNewSelected, then OnNewConcept; a failing handler is logged and the other still runs.
  void DoNewSelected();

 private:
  std::string FChildofCodes;
  int FMaxMatches = 0;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlNull;
};

class TebSnomedFragmentSelectionCombo : public TSnomedResultSetCombo {
  Q_OBJECT
 public:
  explicit TebSnomedFragmentSelectionCombo(QWidget* parent = nullptr);
  const std::string& FragmentName() const { return FFragmentName; }
  // A new name reads that value set ("Invalid Fragment name" for an unknown one, the earlier
  // rows kept); an empty name keeps the rows.
  void SetFragmentName(const std::string& value);
  // Shows the concept; no event.
  void SetNewCE(const TRef<IHL7CE>& ce) { ShowConcept(ce); }
  void SetSelectedConcept(const TRef<IHL7CE>& ce);
  // A CE with `text`, coded from the first row whose text equals it (case ignored).
  TRef<IHL7CE> ResultSetValueMatchingText(const std::string& text);
  std::string GetStatusText(int index) override;

 protected:
  void Selected() override {
    if (OnNewConcept) OnNewConcept(this);
  }

 private:
  std::string FFragmentName;
};

}  // namespace halyard
