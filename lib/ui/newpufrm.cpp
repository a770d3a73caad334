// The pick-list form.
#include "ui/newpufrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/StringList.h"
#include "core/Utf8.h"
#include "ui/ebDialogs.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr int kWidthAllowance = 60;
constexpr int kMaxWidth = 480;

}  // namespace

Tnewpopup::Tnewpopup(QWidget* parent) : QDialog(parent) {
  setObjectName("newpopup");
  setWindowTitle("Select");
  resize(220, 300);

  FActOK = new QAction("OK", this);
  FActOK->setObjectName("actOK");
  FActCancel = new QAction("Cancel", this);
  FActCancel->setObjectName("actCancel");
  connect(FActOK, &QAction::triggered, this, [this] { done(mrOk); });
  connect(FActCancel, &QAction::triggered, this, [this] { done(mrCancel); });

  FListBox1 = new QListWidget(this);
  FListBox1->setObjectName("ListBox1");
  FListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(FListBox1, &QListWidget::itemSelectionChanged, this, &Tnewpopup::UpdateActions);
  connect(FListBox1, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });

  FEbButtons1 = new QWidget(this);
  FEbButtons1->setObjectName("ebButtons1");
  FOkButton = new QPushButton("OK", FEbButtons1);
  FOkButton->setObjectName("btnOK");
  FCancelButton = new QPushButton("Cancel", FEbButtons1);
  FCancelButton->setObjectName("btnCancel");
  // The bar's add and delete buttons do nothing in a pick list, so they stay hidden.
  FAddButton = new QPushButton("&Add", FEbButtons1);
  FAddButton->setObjectName("btnAdd");
  FAddButton->hide();
  FDeleteButton = new QPushButton("&Delete", FEbButtons1);
  FDeleteButton->setObjectName("btnDelete");
  FDeleteButton->hide();
  for (QPushButton* button : {FOkButton, FCancelButton, FAddButton, FDeleteButton})
    button->setAutoDefault(false);
  connect(FOkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FCancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto* buttons = new QHBoxLayout(FEbButtons1);
  buttons->addStretch();
  buttons->addWidget(FAddButton);
  buttons->addWidget(FDeleteButton);
  buttons->addWidget(FOkButton);
  buttons->addWidget(FCancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FListBox1, 1);
  layout->addWidget(FEbButtons1);
  UpdateActions();
}

void Tnewpopup::UpdateActions() {
  const bool selected = SelectedIndex() >= 0;
  FActOK->setEnabled(selected);
  FOkButton->setEnabled(selected);
}

int Tnewpopup::SelectedIndex() const {
  const QList<QListWidgetItem*> selected = FListBox1->selectedItems();
  return selected.isEmpty() ? -1 : FListBox1->row(selected.first());
}

int Tnewpopup::WantedWidth(const TStringList& items) const {
  int longest = -1;
  std::size_t longestLength = 0;
  for (int index = 0; index < items.Count(); ++index) {
    const std::size_t length = Utf8Length(items[index]);
    if (longest < 0 || length > longestLength) {
      longest = index;
      longestLength = length;
    }
  }
  if (longest < 0) return kWidthAllowance;
  const int textWidth = fontMetrics().horizontalAdvance(QString::fromStdString(items[longest]));
  return std::min(textWidth + kWidthAllowance, kMaxWidth);
}

void Tnewpopup::Prepare(const TStringList& items, const std::string& caption, int defaultIndex) {
  const int wanted = WantedWidth(items);
  FListBox1->clear();
  for (const std::string& line : items) FListBox1->addItem(QString::fromStdString(line));
  if (defaultIndex >= 0 && defaultIndex < FListBox1->count())
    FListBox1->setCurrentRow(defaultIndex);
  setWindowTitle(QString::fromStdString(caption));
  if (width() < wanted) ResizeWithinScreen(*this, QSize(wanted, height()));
  UpdateActions();
}

void Tnewpopup::reject() {
  done(mrCancel);
}

void Tnewpopup::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FActOK->isEnabled()) FActOK->trigger();
      return;
    case Qt::Key_Escape:
      FActCancel->trigger();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace halyard
