/*
 * Hands out the widget for choosing a concept, built by the registered factory or, without one, an
 * editable combo that accepts free text. In the text-only version the edit line is the whole
 * state: setting a concept writes its text there, and reading one builds a new CE from it.
 */
#include "controls_ui/SnomedFragmentChooser.h"

#include <QComboBox>
#include <QLineEdit>
#include <utility>

#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Without a terminology every text stands for itself.
class TTextOnlyFragmentChooser : public ISnomedFragmentChooser {
 public:
  explicit TTextOnlyFragmentChooser(QWidget* parent) : FCombo(new QComboBox(parent)) {
    FCombo->setEditable(true);
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    // Fires for SetText and SetNewCE as well as for typing, so the handler also hears changes made
    // by code.
    QObject::connect(FCombo, &QComboBox::editTextChanged, FCombo, [this] {
      if (FOnChange) FOnChange();
    });
  }

  QWidget* Widget() override { return FCombo; }
  std::string Text() override { return FCombo->currentText().toStdString(); }
  void SetText(const std::string& text) override {
    FCombo->setEditText(QString::fromStdString(text));
  }
  TRef<IHL7CE> ResultSetValueMatchingText(const std::string& text) override {
    // Blank text means no concept and gives null; other text is used untrimmed.
    return Trim(text).empty() ? nullptr : TextConcept(text);
  }
  void SetNewCE(const TRef<IHL7CE>& ce) override { SetText(ce ? ce->GetText() : std::string()); }
  TRef<IHL7CE> GetSelectedConcept() override { return ResultSetValueMatchingText(Text()); }
  void SetOnChange(std::function<void()> handler) override { FOnChange = std::move(handler); }

 private:
  static TRef<IHL7CE> TextConcept(const std::string& text) {
    auto ce = MakeRef<TDefaultCE>();
    // Only the text is set; no identifier or coding system is made up for it.
    ce->SetText(text);
    return ce;
  }

  QComboBox* FCombo;
  std::function<void()> FOnChange;
};

TSnomedFragmentChooserFactory& Factory() {
  // Created on first use, so a factory can be registered even during static initialisation.
  static TSnomedFragmentChooserFactory factory;
  return factory;
}

}  // namespace

void SetSnomedFragmentChooserFactory(TSnomedFragmentChooserFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<ISnomedFragmentChooser> CreateSnomedFragmentChooser(const std::string& fragment,
                                                                    QWidget* parent) {
  // An empty function counts as no factory, so passing one brings the text-only chooser back.
  if (Factory()) return Factory()(fragment, parent);
  return std::make_unique<TTextOnlyFragmentChooser>(parent);
}

}  // namespace halyard
