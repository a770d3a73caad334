// The action class that forms use for commands guarded by user rights (the main window's "Stop"
// command among them).
#pragma once

#include <QAction>

namespace halyard {

// An action that marks its command as rights-guarded; it adds nothing to QAction.
class TebSecurityAction : public QAction {
  Q_OBJECT

 public:
  explicit TebSecurityAction(QObject* parent = nullptr);
  ~TebSecurityAction() override;
};

}  // namespace halyard
