/*
 * Supplies the combos from which drug and allergy concepts are picked: an installed factory builds
 * them, and without one a plain line edit serves. The fallback remembers the coded element last
 * given to it and compares that element's text with what the edit shows, so codes last only as
 * long as the text is unchanged. The factory is held once for the process, and installing another
 * affects only combos created afterwards.
 */
#include "terminology_ui/DrugConceptCombos.h"

#include <QLineEdit>
#include <QPointer>
#include <utility>

#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Without the drug database every text stands for itself.
class TFreeTextConceptCombo : public IConceptSelectionCombo {
 public:
  explicit TFreeTextConceptCombo(QWidget* parent) : FEdit(new QLineEdit(parent)) {
    QObject::connect(FEdit, &QLineEdit::editingFinished, FEdit, [this] {
      if (FOnNewSelected) FOnNewSelected();
    });
  }
  QWidget* Widget() override { return FEdit; }
  void SetNewCE(const TRef<IHL7CE>& ce) override {
    FConcept = MakeRef<TDefaultCE>();
    if (ce)
      FConcept = MakeRef<TDefaultCE>(ce->GetIdentifier(), ce->GetText(),
                                     ce->GetNameOfCodingSystem(), "", "", "");
    if (FEdit) FEdit->setText(QString::fromStdString(FConcept->GetText()));
  }
  TRef<IHL7CE> SelectedConcept() override {
    const std::string typed = FEdit ? FEdit->text().toStdString() : std::string();
    // With a held element of code 123 and text "Aspirin", typing "Aspirin 100" replaces it by one
    // holding text alone. Typing "Aspirin" again does not bring code 123 back, as the coded
    // element is gone by then.
    if (!FConcept || FConcept->GetText() != typed)
      FConcept = MakeRef<TDefaultCE>("", typed, "", "", "", "");
    return FConcept;
  }
  TRef<IHL7CE> ConceptAsShown() const override {
    const std::string typed = FEdit ? FEdit->text().toStdString() : std::string();
    if (!FConcept || FConcept->GetText() != typed)
      return MakeRef<TDefaultCE>("", typed, "", "", "", "");
    return CopiedCE(FConcept);
  }
  void Clear() override {
    if (FEdit) FEdit->clear();
    FConcept = nullptr;
  }
  void SetFocus() override {
    if (FEdit) FEdit->setFocus();
  }
  void SetOnNewSelected(std::function<void()> handler) override {
    FOnNewSelected = std::move(handler);
  }

 private:
  // Becomes null when the parent widget deletes the edit, which is why the methods test it first;
  // the typed text then counts as empty.
  QPointer<QLineEdit> FEdit;
  TRef<IHL7CE> FConcept;
  std::function<void()> FOnNewSelected;
};

TDrugConceptComboFactory& Factory() {
  static TDrugConceptComboFactory factory;
  return factory;
}

}  // namespace

TRef<IHL7CE> ConceptWithTypedText(const TRef<IHL7CE>& held, const std::string& typed) {
  TRef<IHL7CE> copy = CopiedCE(held);
  if (copy->GetIdentifier().empty()) copy->SetText(typed);
  return copy;
}

void SetDrugConceptComboFactory(TDrugConceptComboFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<IConceptSelectionCombo> CreateDrugConceptCombo(TDrugConceptKind kind,
                                                               const std::string& allergyType,
                                                               QWidget* parent) {
  if (Factory()) return Factory()(kind, allergyType, parent);
  return std::make_unique<TFreeTextConceptCombo>(parent);
}

}  // namespace halyard
