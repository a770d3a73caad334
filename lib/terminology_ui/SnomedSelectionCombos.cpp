/*
 * Lets a person pick a coded concept by typing part of its term: the text filters a result set,
 * whose rows fill the drop-down. Typing restarts a timer, its tick runs the search, and a picked
 * row becomes the selected concept. The shared base keeps two concepts, the one selected now and
 * the one last chosen, so that edited text drops the code and restored text brings it back. The
 * two derived combos differ in how they narrow the search: one by hierarchy and parent codes, the
 * other by a named fragment.
 */
#include "terminology_ui/SnomedSelectionCombos.h"

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "ui/VCLUtilUI.h"

namespace halyard {

namespace {

TRef<IHL7CE> EmptyCE() { return MakeRef<TDefaultCE>(); }

void LogCurrentException(const std::string& location) {
  // A log that fails must not take the form down.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      if (std::shared_ptr<const Exception> e = CurrentException())
        log->SendException(*e, location, true);
  });
}

// A text edited after its term was chosen is the person's own words, not that term.
bool TextShowsConcept(const QString& text, const TRef<IHL7CE>& ce) {
  // The comparison is exact, so "asthma" does not show a concept whose text is "Asthma". Empty
  // text shows no concept, even one whose own text is empty.
  return !text.isEmpty() && text.toStdString() == ce->GetText();
}

// Marks the edit as being changed by code for the life of a scope, early exits included. The end
// sets the flag to false instead of restoring its earlier value, so a nested use would clear it
// for the outer scope too.
class TChangingFlag {
 public:
  explicit TChangingFlag(TqdSelectionEdit& edit) : FEdit(edit) { FEdit.SetChanging(true); }
  ~TChangingFlag() { FEdit.SetChanging(false); }

 private:
  TqdSelectionEdit& FEdit;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSnomedResultSetCombo

TSnomedResultSetCombo::TSnomedResultSetCombo(QWidget* parent, TRef<ISnomedResultSet> resultSet,
                                             int delay)
    : TebSelectionComboBase(parent, true),
      FSelectedConcept(EmptyCE()),
      FChosenConcept(EmptyCE()),
      FResultSet(std::move(resultSet)) {
  // Starting a running QTimer begins its interval again, so a search runs once, after the last
  // keystroke of a burst.
  FChangeTimer.setSingleShot(true);
  FChangeTimer.setInterval(delay);
  connect(&FChangeTimer, &QTimer::timeout, this, [this] { ChangeTimerTick(); });
  Box()->OnFilterChanged = [this](QObject*) { FilterChanged(); };
  Box()->OnNeedDisplayText = [this](TqdSelectionBox*, int index, int, std::string& text) {
    text = index >= 0 && index < FResultSet->Count() ? FResultSet->GetDisplayText(index)
                                                     : std::string();
  };
  Box()->OnItemSelected = [this](QObject*) { ItemSelected(); };
}

// Without an identifier the concept is free text, and the current text is written into the held
// object before it is returned. A coded concept keeps its own text.
TRef<IHL7CE> TSnomedResultSetCombo::SelectedConcept() {
  if (FSelectedConcept->GetIdentifier().empty())
    FSelectedConcept->SetText(text().toStdString());
  return FSelectedConcept;
}

TRef<IHL7CE> TSnomedResultSetCombo::ConceptAsShown() const {
  return ConceptWithTypedText(FSelectedConcept, text().toStdString());
}

// Both fields are set before the text, so a TextChanged that follows from it finds the text
// matching and keeps the concept. They share one copy, apart from the caller's object.
void TSnomedResultSetCombo::ShowConcept(const TRef<IHL7CE>& ce) {
  TChangingFlag changing(*this);
  FSelectedConcept = CopiedCE(ce);
  FChosenConcept = FSelectedConcept;
  ChangeFilter(FSelectedConcept->GetText());
}

void TSnomedResultSetCombo::FilterChanged() { FChangeTimer.start(); }

void TSnomedResultSetCombo::ChangeTimerTick() {
  FChangeTimer.stop();
  const std::string filter = Filter();
  // Typing "asth", then "asthm" and back to "asth" within one pause ends here without a second
  // search.
  if (filter == FLastFilter) return;
  // The rows go before the result set is refilled, so none is drawn from a half-changed set.
  SetCount(0);
  try {
    TRef<IInterface> cursor = AutoWaitCursor();
    FResultSet->SetFilter(filter);
    SetCount(FResultSet->Count());
    FLastFilter = filter;
  } catch (...) {
    PassOnOutOfMemory();
    LogCurrentException(std::string(metaObject()->className()) + ".ChangeTimerTick");
    SetCount(0);
    // Forgetting the filter lets the same text be searched again at the next tick after a failure.
    FLastFilter.clear();
    return;
  }
  if (Count() > 0) {
    SetPopupWidthMaxExample(FResultSet->MaxTextExample());
    ShowPopup();
  }
}

void TSnomedResultSetCombo::ItemSelected() {
  const int index = Box()->LastSelectedIndex();
  if (index < 0 || index >= FResultSet->Count()) return;
  {
    TChangingFlag changing(*this);
    FSelectedConcept = FResultSet->GetConcept(index);
    FChosenConcept = FSelectedConcept;
    // A search still pending from the typing would otherwise reopen the list after the choice.
    FChangeTimer.stop();
    FLastFilter.clear();
    setText(QString::fromStdString(FSelectedConcept->GetText()));
    setCursorPosition(static_cast<int>(text().size()));
    HidePopup();
    SetHaveValue(true);
  }
  // Runs after the block has ended, so whatever it notifies finds the changing flag already
  // cleared.
  Selected();
}

// After "Asthma" is chosen, typing "Asthmab" replaces the selection with an empty concept, and
// deleting the "b" restores the chosen one with its identifier. The identifier test matters
// because the chosen concept may itself be an empty one holding typed text.
void TSnomedResultSetCombo::TextChanged() {
  if (TextShowsConcept(text(), FChosenConcept) && !FChosenConcept->GetIdentifier().empty())
    FSelectedConcept = FChosenConcept;
  else if (!TextShowsConcept(text(), FSelectedConcept))
    FSelectedConcept = EmptyCE();
  TebSelectionComboBase::TextChanged();
}

// The chosen concept is forgotten too; otherwise typing its term again would bring its code back.
void TSnomedResultSetCombo::ResetSelection() {
  TebSelectionComboBase::ResetSelection();
  FSelectedConcept = EmptyCE();
  FChosenConcept = FSelectedConcept;
}

// ---------------------------------------------------------------------------------------------
// TebSnomedLiteSelectionCombo

TebSnomedLiteSelectionCombo::TebSnomedLiteSelectionCombo(QWidget* parent)
    : TSnomedResultSetCombo(parent, MakeRef<TSnomedLiteResultSet>(), kSnomedLiteComboDelay) {}

void TebSnomedLiteSelectionCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  ShowConcept(ce);
  if (OnNewConcept) OnNewConcept(this);
}

// Sets no text itself, unlike SetNewCE, and tells both handlers instead of OnNewConcept alone.
void TebSnomedLiteSelectionCombo::SetSelectedConcept(const TRef<IHL7CE>& ce) {
  FSelectedConcept = CopiedCE(ce);
  FChosenConcept = FSelectedConcept;
  SetHaveValue(true);
  DoNewSelected();
}

// With no filter typed the value is only stored, and FilterChanged hands it to the result set at
// the next typing. Otherwise the search runs at once, in place of any pending one, and the list is
// not opened.
void TebSnomedLiteSelectionCombo::SetTopLevelConcept(TsmTopLevelConcept value) {
  if (value == FTopLevelConcept) return;
  FTopLevelConcept = value;
  const std::string filter = Filter();
  if (filter.empty()) return;
  ChangeTimer().stop();
  ResultSet()->SetTopLevelConcept(value);
  ResultSet()->SetChildOf(FChildofCodes);
  try {
    // Rows of the earlier hierarchy would be wrong now: an unchanged filter is searched again.
    if (ResultSet()->GetFilter() == filter && filter.size() >= kResultSetMinimumFilter)
      ResultSet()->Refresh();
    else
      ResultSet()->SetFilter(filter);
  } catch (...) {
    PassOnOutOfMemory();
    LogCurrentException("TebSnomedLiteSelectionCombo.SetTopLevelConcept");
  }
  SetCount(ResultSet()->Count());
  FLastFilter = filter;
}

void TebSnomedLiteSelectionCombo::SetupWithQuery(const TRef<ISMQuery>& query) {
  if (!query) return;
  if (query->ChildOfCount() == 0) {
    const std::string code = query->GetParentTopLevelConcept();
    // The field is set directly because SetTopLevelConcept could start a search during setup.
    if (!code.empty()) FTopLevelConcept = TopLevelConceptFromCode(code);
  } else {
    std::string codes;
    for (std::int32_t i = 0; i < query->ChildOfCount(); ++i) {
      TRef<IsmRelationOf> relation = query->GetChildOf(i);
      if (relation->GetNegate()) continue;
      // Testing the text instead of the index keeps a skipped first relation from leaving a
      // leading comma: negated 100, then 200 and 300, gives "200, 300".
      if (!codes.empty()) codes += ", ";
      codes += relation->GetConceptID();
    }
    FChildofCodes += codes;
  }
  if (!query->GetSearchString().empty()) FLastFilter = query->GetSearchString();
}

// The criteria reach the result set before the timer starts, so the tick's search already uses
// them, including those SetupWithQuery merely stored.
void TebSnomedLiteSelectionCombo::FilterChanged() {
  ResultSet()->SetTopLevelConcept(FTopLevelConcept);
  ResultSet()->SetChildOf(FChildofCodes);
  TSnomedResultSetCombo::FilterChanged();
}

// Each handler has its own try block, so a logged failure in the first does not keep the second
// from running. The log suffix tells them apart: -1 is OnNewSelected, -2 is OnNewConcept.
void TebSnomedLiteSelectionCombo::DoNewSelected() {
  const std::function<void(QObject*)>* handlers[] = {&OnNewSelected, &OnNewConcept};
  for (int i = 0; i < 2; ++i) {
    if (!*handlers[i]) continue;
    try {
      (*handlers[i])(this);
    } catch (...) {
      PassOnOutOfMemory();
      LogCurrentException("TebSnomedLiteSelectionCombo.DoNewSelected-" + std::to_string(i + 1));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TebSnomedFragmentSelectionCombo

TebSnomedFragmentSelectionCombo::TebSnomedFragmentSelectionCombo(QWidget* parent)
    : TSnomedResultSetCombo(parent, MakeRef<TSnomedLiteResultSet>(), kSnomedFragmentComboDelay) {}

void TebSnomedFragmentSelectionCombo::SetFragmentName(const std::string& value) {
  if (value == FFragmentName) return;
  if (!value.empty()) ReplaceResultSet(MakeRef<TSnomedFramentResultSet>(value, std::string()));
  FFragmentName = value;
  // The same text must be searched again, since its earlier rows belong to another fragment.
  FLastFilter.clear();
}

void TebSnomedFragmentSelectionCombo::SetSelectedConcept(const TRef<IHL7CE>& ce) {
  FSelectedConcept = CopiedCE(ce);
  SetHaveValue(true);
}

// Never returns null: without a match the result carries just the text and no identifier. The
// first row whose display text matches is copied into the result. The search uses the combo's own
// result set and leaves its filter at this text.
TRef<IHL7CE> TebSnomedFragmentSelectionCombo::ResultSetValueMatchingText(const std::string& text) {
  TRef<IHL7CE> result = MakeRef<TDefaultCE>("", text, "", "", "", "");
  const TRef<ISnomedResultSet>& set = ResultSet();
  if (!set) return result;
  set->SetFilter(text);
  for (std::int32_t i = 0; i < set->Count(); ++i) {
    if (!SameText(set->GetDisplayText(i), text)) continue;
    AssignCE(set->GetConcept(i), result, THL7Version::hl7v_unknown);
    break;
  }
  return result;
}

std::string TebSnomedFragmentSelectionCombo::GetStatusText(int index) {
  return index >= 0 ? "Synonyms required here!" : std::string();
}

}  // namespace halyard
