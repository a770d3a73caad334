// The image-server chooser ("Server Chooser") and the dialogs through which the discoverer asks
// the user: the chooser over the servers that answered, and the host entry when none did.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "images/uImageServerDiscoverer.h"

class QCheckBox;
class QTreeWidget;

namespace halyard {

class TfrmServerDiscoveryChooser : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmServerDiscoveryChooser(QWidget* parent = nullptr);

  // Fills the list (the first row selected) and shows the dialog modally; true on OK (the button
  // or a double click on a row).
  bool Execute(const std::vector<TImageServerChoice>& rows);
  void Fill(const std::vector<TImageServerChoice>& rows);
  // The selected row, -1 for none.
  int Index() const;
  bool Remember() const;
  bool RememberChoice() const { return Remember(); }
  void SetRememberChoice(bool value);
  QTreeWidget* Servers() const { return FServers; }

 private:
  QTreeWidget* FServers = nullptr;
  QCheckBox* FRemember = nullptr;
};

// The windows behind the discoverer's questions.
std::unique_ptr<IImageServerDiscoveryPrompts> CreateImageServerDiscoveryDialogs();

}  // namespace halyard
