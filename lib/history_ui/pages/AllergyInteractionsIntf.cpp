/*
 * Keeps three replaceable hooks for allergy and drug interactions: the checker factory, the
 * display factory and the window that shows an HTML report. Each lives in a static slot that its
 * setter fills and its reader consults on every call, so a later installation takes effect at
 * once. Without one, the display falls back to a hidden widget and the window to a modal dialog,
 * while the checker factory comes back empty and callers must test it.
 */
#include "history_ui/pages/AllergyInteractionsIntf.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "htmlview_ui/HTMLView.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr int kHTMLWindowWidth = 800;
constexpr int kHTMLWindowHeight = 600;

// Stands in until the drug database installs its display: nothing to show, so never shown.
class TNoInteractionsDisplay : public IInteractionsDisplay {
 public:
  explicit TNoInteractionsDisplay(QWidget* parent) : IInteractionsDisplay(parent) { hide(); }
  void ShowAllergiesOnly(bool) override {}
  void UpdateAllergyInteractionList(const TStringList&) override {}
  void UpdateExcludedDrugList(const TStringList*) override {}
  void HidePopup() override {}
  // show() ends up here too, so neither a caller nor a layout can reveal the widget.
  void setVisible(bool) override { QWidget::setVisible(false); }
};

// The report in an HTML view, with a footer that closes the window.
void ShowHTMLInDialog(const std::string& caption, const std::string& html, QWidget* asker) {
  QDialog dialog;
  BelongToWindow(dialog, ShownOwnerWindow(asker));
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.resize(kHTMLWindowWidth, kHTMLWindowHeight);
  auto* view = new THTMLView(&dialog);
  view->SetHTML(html);
  auto* footer = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // The Close button has the reject role, so it raises rejected, not accepted.
  QObject::connect(footer, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view, 1);
  layout->addWidget(footer);
  dialog.exec();
}

// A local static is built on first use, so a factory can be installed even during static
// initialisation.
TAllergyInteractionCheckerFactory& CheckerFactorySlot() {
  static TAllergyInteractionCheckerFactory factory;
  return factory;
}

TInteractionsDisplayFactory& DisplayFactorySlot() {
  static TInteractionsDisplayFactory factory;
  return factory;
}

TInteractionsHTMLWindow& HTMLWindowSlot() {
  static TInteractionsHTMLWindow window;
  return window;
}

}  // namespace

void SetAllergyInteractionCheckerFactory(TAllergyInteractionCheckerFactory factory) {
  CheckerFactorySlot() = std::move(factory);
}

const TAllergyInteractionCheckerFactory& AllergyInteractionCheckerFactory() {
  return CheckerFactorySlot();
}

void SetInteractionsDisplayFactory(TInteractionsDisplayFactory factory) {
  DisplayFactorySlot() = std::move(factory);
}

IInteractionsDisplay* MakeInteractionsDisplay(QWidget* parent) {
  // Falls back both when no factory is installed and when it returns null, so the result is never
  // null.
  if (DisplayFactorySlot())
    if (IInteractionsDisplay* display = DisplayFactorySlot()(parent)) return display;
  return new TNoInteractionsDisplay(parent);
}

void SetInteractionsHTMLWindow(TInteractionsHTMLWindow window) {
  HTMLWindowSlot() = std::move(window);
}

const TInteractionsHTMLWindow& InteractionsHTMLWindow() {
  static const TInteractionsHTMLWindow fallback = ShowHTMLInDialog;
  // Both choices outlive the call, so returning a reference is sound, and the result can always be
  // called.
  return HTMLWindowSlot() ? HTMLWindowSlot() : fallback;
}

}  // namespace halyard
