#include "gello_ui/models/PackagesSelect.h"
#include "ui/placement/WindowOwner.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QStringList>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halyard {

QString GelloDialogQtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    const int paren = caption.indexOf('(');
    if (paren > 0) caption = caption.left(paren).trimmed();
    filters << caption + " (" + parts[i + 1].split(';').join(' ') + ")";
  }
  return filters.join(";;");
}

bool AskGelloDialogFile(QWidget* parent, bool save, const std::string& filter, const std::string& defaultExt,
                        std::string& fileName) {
  QFileDialog dialog(parent, QString(), QString(), GelloDialogQtFilter(filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
  std::string suffix = defaultExt;
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  dialog.setDefaultSuffix(QString::fromStdString(suffix));
  if (!fileName.empty()) dialog.selectFile(QString::fromStdString(fileName));
  BelongToWindow(dialog, ShownOwnerWindow(parent));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().front().toStdString();
  return true;
}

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
