// The action class for rights-guarded commands.
#include "ui/ebSecurityAction.h"

namespace halyard {

TebSecurityAction::TebSecurityAction(QObject* parent) : QAction(parent) {}
TebSecurityAction::~TebSecurityAction() = default;

}  // namespace halyard
