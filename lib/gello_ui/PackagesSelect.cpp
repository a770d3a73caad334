#include "gello_ui/PackagesSelect.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halyard {

TPackagesSelect::TPackagesSelect(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent) {
  setObjectName("PackagesSelect");
  setWindowTitle(kPackagesSelectCaption);
  auto* layout = new QVBoxLayout(this);
  FPackageList = new QListWidget(this);
  FPackageList->setObjectName("PackageList");
  FPackageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& name : names) FPackageList->addItem(QString::fromStdString(name));
  layout->addWidget(FPackageList);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOK = buttons->button(QDialogButtonBox::Ok);
  FOK->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(320, 360);
}

std::vector<std::string> TPackagesSelect::SelectedNames() const {
  std::vector<std::string> names;
  for (int row = 0; row < FPackageList->count(); ++row)
    if (FPackageList->item(row)->isSelected()) names.push_back(FPackageList->item(row)->text().toStdString());
  return names;
}

void TPackagesSelect::SelectName(const std::string& name, bool selected) {
  for (QListWidgetItem* item : FPackageList->findItems(QString::fromStdString(name), Qt::MatchExactly))
    item->setSelected(selected);
}

}  // namespace halyard
