/*
 * Holds the writer's control state and tells the view about changes. A setter typically ignores an
 * equal value, stores a new one, reports it through the owner's OnStateChanged and then, for text,
 * checked state and dates, runs the bound handler. Controls register themselves with their owner
 * on construction, and that list serves both lookup by name and the clearing of radio groups.
 */
#include "prescribing_ui/writer/PrescriptionWriterControls.h"

#include <utility>

namespace halyard {

// Adds itself to the owner's FAll, which must therefore be declared before the controls in
// TWriterControls so that it already exists here.
TWriterControl::TWriterControl(TWriterControls& owner, const char* name)
    : FOwner(owner), FName(name) {
  owner.FAll.push_back(this);
}

void TWriterControl::Changed(TWriterAspect aspect) {
  if (FOwner.OnStateChanged) FOwner.OnStateChanged(*this, aspect);
}

// The equality test also ends loops: a handler or view that sets the same text again changes
// nothing. The text is stored and reported before OnChange, so the handler reads the new value.
void TWriterControl::SetText(const std::string& value) {
  if (FText == value) return;
  FText = value;
  Changed(TWriterAspect::Text);
  if (OnChange) OnChange();
}

void TWriterControl::SetChecked(bool value) {
  if (FChecked == value) return;
  FChecked = value;
  // The rest of the group is cleared before this control's report and OnClick, so its handler
  // finds no other member still checked. Group 0 means ungrouped.
  if (value && FGroupIndex != 0) FOwner.ClearGroup(*this);
  Changed(TWriterAspect::Checked);
  if (OnClick) OnClick();
}

void TWriterControl::SetDate(TDateTime value) {
  if (FDate == value) return;
  FDate = value;
  Changed(TWriterAspect::Date);
  if (OnChange) OnChange();
}

void TWriterControl::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Changed(TWriterAspect::Enabled);
}

void TWriterControl::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed(TWriterAspect::Visible);
}

void TWriterControl::SetReadOnly(bool value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  Changed(TWriterAspect::ReadOnly);
}

// Reports even when the lists are equal. The selection is dropped without an ItemIndex report of
// its own, so the view must take Items as clearing it.
void TWriterControl::SetItems(std::vector<std::string> items, std::vector<std::string> codes) {
  FItems = std::move(items);
  FCodes = std::move(codes);
  FItemIndex = -1;
  Changed(TWriterAspect::Items);
}

// Rows, when present, set the range instead of the items. An index out of range becomes -1: with 3
// entries, 2 is kept and 3 clears the selection.
void TWriterControl::SetItemIndex(int value) {
  const int count =
      FRows.empty() ? static_cast<int>(FItems.size()) : static_cast<int>(FRows.size());
  if (value < -1 || value >= count) value = -1;
  if (FItemIndex == value) return;
  FItemIndex = value;
  Changed(TWriterAspect::ItemIndex);
}

std::string TWriterControl::SelectedItem() const {
  if (FItemIndex < 0 || FItemIndex >= static_cast<int>(FItems.size())) return {};
  return FItems[static_cast<std::size_t>(FItemIndex)];
}

std::string TWriterControl::SelectedCode() const {
  if (FItemIndex < 0 || FItemIndex >= static_cast<int>(FCodes.size())) return {};
  return FCodes[static_cast<std::size_t>(FItemIndex)];
}

// Without a match the current selection is cleared, not kept.
int TWriterControl::SelectItem(const std::string& text) {
  int found = -1;
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i] == text) {
      found = static_cast<int>(i);
      break;
    }
  }
  SetItemIndex(found);
  return found;
}

int TWriterControl::SelectCode(const std::string& code) {
  int found = -1;
  for (std::size_t i = 0; i < FCodes.size(); ++i) {
    if (FCodes[i] == code) {
      found = static_cast<int>(i);
      break;
    }
  }
  SetItemIndex(found);
  return found;
}

void TWriterControl::SetRows(std::vector<std::vector<std::string>> rows) {
  FRows = std::move(rows);
  FItemIndex = -1;
  Changed(TWriterAspect::Rows);
}

void TWriterControl::SetCaption(const std::string& value) {
  if (FCaption == value) return;
  FCaption = value;
  Changed(TWriterAspect::Caption);
}

void TWriterControl::SetHint(const std::string& value) {
  if (FHint == value) return;
  FHint = value;
  Changed(TWriterAspect::Hint);
}

void TWriterControl::SetBold(bool value) {
  if (FBold == value) return;
  FBold = value;
  Changed(TWriterAspect::Font);
}

void TWriterControl::SetWidth(int value) {
  if (FWidth == value) return;
  FWidth = value;
  Changed(TWriterAspect::Width);
}

// Focus is a request without stored state, so each call is reported.
void TWriterControl::SetFocus() {
  Changed(TWriterAspect::Focus);
}

void TWriterControl::Click() {
  if (OnClick) OnClick();
}

void TWriterControl::KeyUp() {
  if (OnKeyUp) OnKeyUp();
}

void TWriterControl::KeyDown(int key) {
  if (OnKeyDown) OnKeyDown(key);
}

TWriterControls::TWriterControls() = default;

TWriterControl* TWriterControls::Find(const std::string& name) const {
  for (TWriterControl* control : FAll) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

// Clearing passes false to SetChecked, which never calls back into this method, so there is no
// recursion.
void TWriterControls::ClearGroup(TWriterControl& control) {
  for (TWriterControl* other : FAll) {
    if (other == &control || other->GroupIndex() != control.GroupIndex()) continue;
    if (!other->Checked()) continue;
    // Cleared without running its handler, as the desktop's radio groups do.
    auto onClick = std::move(other->OnClick);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly before
    // SetChecked tests it. The view still gets the Checked report.
    other->OnClick = nullptr;
    other->SetChecked(false);
    other->OnClick = std::move(onClick);
  }
}

}  // namespace halyard
