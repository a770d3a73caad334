/*
 * Shows a coded-element tree in a modal dialog and turns the selected row into a coded element.
 * The store reads the message into nodes, the rows mirror those nodes and point back at them, and
 * the selection is resolved through that pointer. The store must therefore outlive the rows and
 * keep its nodes while they are shown.
 */
#include "terminology_ui/FCETreeFragment.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology/ebCETreeStore.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {
constexpr int kNodeRole = Qt::UserRole + 2;
}

TfrmCEFragment::TfrmCEFragment(QWidget* parent)
    : QDialog(parent),
      FCETreeStore(std::make_unique<TCETreeStore>()),
      FPlacement(std::make_unique<TTermFormPlacement>(*this, kCEFragmentFormName, true)) {
  setWindowTitle("Select");
  resize(360, 420);
  actOK = new QAction("&OK", this);
  actcancel = new QAction("&Cancel", this);
  VST = new QTreeWidget(this);
  VST->setObjectName("VST");
  VST->setHeaderHidden(true);
  VST->setSelectionMode(QAbstractItemView::SingleSelection);
  ebButtons1 = NewOKCancelBar(this, actOK, actcancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(VST, 1);
  layout->addWidget(ebButtons1);
  connect(actOK, &QAction::triggered, this, [this] {
    // A row whose node has no coded element leaves the dialog open, although OK is enabled for it.
    if (SelectedCE()) accept();
  });
  connect(actcancel, &QAction::triggered, this, &QDialog::reject);
  connect(VST, &QTreeWidget::itemSelectionChanged, this,
          [this] { actOK->setEnabled(!VST->selectedItems().isEmpty()); });
  // Goes through the action, so a double click or Enter obeys the same enabled state and check as
  // the OK button.
  connect(VST, &QTreeWidget::itemActivated, this, [this] { actOK->trigger(); });
  actOK->setEnabled(false);
  // Comes after resize, so that a stored size replaces the 360 by 420 set above.
  FPlacement->Restore();
}

TfrmCEFragment::~TfrmCEFragment() { FPlacement->Save(); }

// Walks the tree depth first. The root itself gets no row: its children become top-level items
// because they are added with a null parent.
void TfrmCEFragment::AddRows(QTreeWidgetItem* parent, const TCENode& node) {
  for (std::int32_t i = 0; i < node.ChildCount(); ++i) {
    const TCENode* child = node.GetChild(i);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(VST);
    item->setText(0, child->CE() ? QString::fromStdString(child->CE()->GetText()) : QString());
    item->setData(0, kNodeRole, QVariant::fromValue(static_cast<const void*>(child)));
    AddRows(item, *child);
  }
}

void TfrmCEFragment::Load(const std::string& message, const std::string& treeRoot) {
  // The old rows go before the store is read again, as they hold bare pointers to its nodes.
  VST->clear();
  FCETreeStore->ReadMessage(message, treeRoot);
  AddRows(nullptr, FCETreeStore->RootNode());
}

TRef<IHL7CE> TfrmCEFragment::SelectedCE() const {
  const QList<QTreeWidgetItem*> selected = VST->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const auto* node =
      static_cast<const TCENode*>(selected.first()->data(0, kNodeRole).value<const void*>());
  if (!node || !node->CE()) return nullptr;
  const TRef<IHL7CE>& ce = node->CE();
  // Builds a new element, so the caller's result does not depend on the store, which dies with the
  // dialog. The alternate coding is carried over.
  return MakeRef<TDefaultCE>(ce->GetIdentifier(), ce->GetText(), "SCT", ce->GetAlternateIdentifier(),
                             ce->GetAlternateText(), ce->GetNameOfAlternateCodingSystem());
}

bool TfrmCEFragment::SelectCode(const std::string& message, const std::string& treeRoot,
                                const std::string& caption, TRef<IHL7CE>& ce) {
  // Cleared first, so a cancelled dialog leaves the caller with null and not with an earlier
  // choice.
  ce = nullptr;
  TfrmCEFragment form(QApplication::activeWindow());
  form.setWindowTitle(QString::fromStdString(caption));
  form.Load(message, treeRoot);
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  ce = form.SelectedCE();
  return ce != nullptr;
}

}  // namespace halyard
