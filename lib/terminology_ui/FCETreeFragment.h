// The value-set picker: a coded-element tree (a built-in value set or one read from a message)
// in a modal dialog; OK returns the chosen concept as a SNOMED CT coded element.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/ebInterface.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class IHL7CE;
class TCENode;
class TCETreeStore;
class TebButtons;
class TTermFormPlacement;

inline constexpr const char* kSelectValueCaption = "Select Value";
// The settings section of the dialog's place and size.
inline constexpr const char* kCEFragmentFormName = "frmCEFragment";

class TfrmCEFragment : public QDialog {
 public:
  // Creating restores the saved place and size; destroying saves them and writes the user
  // settings store to its file.
  explicit TfrmCEFragment(QWidget* parent = nullptr);
  ~TfrmCEFragment() override;

  // True when closed with OK on a row: its coded element, coding system "SCT".
  static bool SelectCode(const std::string& message, const std::string& treeRoot,
                         const std::string& caption, TRef<IHL7CE>& ce);

  // Reads the value set into the tree.
  void Load(const std::string& message, const std::string& treeRoot);
  // The selected row's element with coding system "SCT"; null when no row is selected.
  TRef<IHL7CE> SelectedCE() const;

  QTreeWidget* VST = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actOK = nullptr;
  QAction* actcancel = nullptr;

 private:
  void AddRows(QTreeWidgetItem* parent, const TCENode& node);
  std::unique_ptr<TCETreeStore> FCETreeStore;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
