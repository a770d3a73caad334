// "Select Packages": the list of package names from which the CSV structure export takes the
// packages whose classes it expands, several lines selectable, with OK and Cancel; and the file
// dialog of the model commands and the model editor.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace halyard {

inline constexpr const char* kPackagesSelectCaption = "Select Packages";

// "Caption|*.a;*.b|Caption2|*.c" as the Qt filter "Caption (*.a *.b);;Caption2 (*.c)".
QString GelloDialogQtFilter(const std::string& filter);
// An open or save dialog over `filter`, proposing `fileName` and adding `defaultExt` (with or
// without its dot) to a name typed without one; false when cancelled.
bool AskGelloDialogFile(QWidget* parent, bool save, const std::string& filter, const std::string& defaultExt,
                        std::string& fileName);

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
