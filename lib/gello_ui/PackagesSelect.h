// "Select Packages": the list of package names from which the CSV structure export takes the
// packages whose classes it expands, several lines selectable, with OK and Cancel.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace halyard {

inline constexpr const char* kPackagesSelectCaption = "Select Packages";

class TPackagesSelect : public QDialog {
  Q_OBJECT

 public:
  explicit TPackagesSelect(const std::vector<std::string>& names, QWidget* parent = nullptr);

  QListWidget* PackageList() const { return FPackageList; }
  QPushButton* OKButton() const { return FOK; }
  // The selected names, in list order.
  std::vector<std::string> SelectedNames() const;
  void SelectName(const std::string& name, bool selected = true);

 private:
  QListWidget* FPackageList = nullptr;
  QPushButton* FOK = nullptr;
};

}  // namespace halyard
