// The selection box family whose edits report their status text to the framework's status
// manager (status panel 26).
#pragma once

#include "controls_ui/qdSelectionBox.h"

namespace halyard {

inline constexpr int kSelectionStatusPanel = 26;

// Sends the text to the framework's status manager; nothing when no framework or manager runs.
void SendSelectionStatusText(const std::string& value);

class TebSelectionBox : public TqdSelectionBox {
  Q_OBJECT
 public:
  using TqdSelectionBox::TqdSelectionBox;
};

class TebSelectionEdit : public TqdSelectionEdit {
  Q_OBJECT
 public:
  using TqdSelectionEdit::TqdSelectionEdit;
  void SetStatusText(const std::string& value) override { SendSelectionStatusText(value); }
};

class TebSelectionComboBase : public TqdSelectionComboBase {
  Q_OBJECT
 public:
  using TqdSelectionComboBase::TqdSelectionComboBase;
  void SetStatusText(const std::string& value) override { SendSelectionStatusText(value); }
};

}  // namespace halyard
