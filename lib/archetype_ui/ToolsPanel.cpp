/*
 * Shows up to two small buttons, add and delete, whose actions are supplied from outside. An
 * action and its button's visibility change together, so a button is on view just while it has
 * something to run.
 */
#include "archetype_ui/ToolsPanel.h"

#include <QToolButton>

#include "ui/DPIUtil.h"

namespace halyard {

namespace {

constexpr int kToolButtonSize = 16;

}  // namespace

TToolsPanel::TToolsPanel(QWidget* parent) : QWidget(parent) {
  FAddButton = new QToolButton(this);
  FAddButton->setText(QStringLiteral("+"));
  FAddButton->setAutoRaise(true);
  FAddButton->hide();
  QObject::connect(FAddButton, &QToolButton::clicked, this, [this] {
    // Calling an empty std::function throws, hence the test.
    if (FAddEvent) FAddEvent();
  });
  FDelButton = new QToolButton(this);
  FDelButton->setText(QStringLiteral("-"));
  FDelButton->setAutoRaise(true);
  FDelButton->hide();
  QObject::connect(FDelButton, &QToolButton::clicked, this, [this] {
    if (FDelEvent) FDelEvent();
  });
  Arrange();
}

void TToolsPanel::EnableAdd(const std::function<void()>& event) {
  FAddEvent = event;
  // An empty function hides the button, so one action can be withdrawn without Clear, which drops
  // both.
  FAddButton->setVisible(static_cast<bool>(event));
  Arrange();
}

void TToolsPanel::EnableDel(const std::function<void()>& event) {
  FDelEvent = event;
  FDelButton->setVisible(static_cast<bool>(event));
  Arrange();
}

void TToolsPanel::Clear() {
  FAddEvent = nullptr;
  FDelEvent = nullptr;
  FAddButton->hide();
  FDelButton->hide();
  Arrange();
}

void TToolsPanel::Arrange() {
  const int size = DPIUtil().ScaleInt(kToolButtonSize);
  FAddButton->setGeometry(0, 0, size, size);
  // Delete keeps the right half even while add is hidden, so it does not shift. At a scale of 1 it
  // starts at 16 in a strip of 32 by 16.
  FDelButton->setGeometry(size, 0, size, size);
  resize(2 * size, size);
}

}  // namespace halyard
