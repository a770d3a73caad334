/*
 * Lets the fragment combo be used through the ISnomedFragmentChooser interface.
 * RegisterTerminologyUI installs a factory that makes a new combo and adapter on each call, and
 * UnregisterTerminologyUI takes it out again. The adapter forwards its calls to the combo and
 * turns an empty choice into null.
 */
#include "terminology_ui/RegisterTerminologyUI.h"

#include <QPointer>
#include <memory>

#include "controls_ui/SnomedFragmentChooser.h"
#include "core/SysUtils.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {

namespace {

// The fragment combo as the shared controls see a chooser; the combo's parent owns it.
class TFragmentComboChooser : public ISnomedFragmentChooser {
 public:
  TFragmentComboChooser(const std::string& fragment, QWidget* parent)
      : FCombo(new TebSnomedFragmentSelectionCombo(parent)) {
    FCombo->SetFragmentName(fragment);
  }
  QWidget* Widget() override { return FCombo; }
  std::string Text() override { return FCombo ? FCombo->text().toStdString() : std::string(); }
  void SetText(const std::string& text) override {
    if (FCombo) FCombo->ChangeFilter(text);
  }
  TRef<IHL7CE> ResultSetValueMatchingText(const std::string& text) override {
    if (!FCombo || Trim(text).empty()) return nullptr;
    return FCombo->ResultSetValueMatchingText(text);
  }
  void SetNewCE(const TRef<IHL7CE>& ce) override {
    if (FCombo) FCombo->SetNewCE(ce);
  }
  TRef<IHL7CE> GetSelectedConcept() override {
    if (!FCombo) return nullptr;
    TRef<IHL7CE> chosen = FCombo->SelectedConcept();
    // A concept with text but no identifier still counts as chosen; with both blank the caller
    // gets null.
    if (chosen->GetIdentifier().empty() && Trim(chosen->GetText()).empty()) return nullptr;
    return chosen;
  }
  void SetOnChange(std::function<void()> handler) override {
    if (!FCombo) return;
    FCombo->OnChange = [handler = std::move(handler)](TqdSelectionEdit*) {
      if (handler) handler();
    };
  }

 private:
  // Goes null when the parent deletes the combo, so the adapter may outlive it; hence the null
  // tests above.
  QPointer<TebSnomedFragmentSelectionCombo> FCombo;
};

}  // namespace

void RegisterTerminologyUI() {
  SetSnomedFragmentChooserFactory([](const std::string& fragment, QWidget* parent) {
    return std::unique_ptr<ISnomedFragmentChooser>(
        std::make_unique<TFragmentComboChooser>(fragment, parent));
  });
}

void UnregisterTerminologyUI() { SetSnomedFragmentChooserFactory(nullptr); }

}  // namespace halyard
