#include "login_ui/RegisterLoginUI.h"

#include "login/LoginDialogs.h"
#include "login/RegisterLogin.h"
#include "login_ui/LoginForm.h"
#include "login_ui/SelectUserForm.h"

namespace halyard {

void RegisterLoginUI() {
  RegisterLogin();
  SetLoginDialog(ExecuteQtLoginDialog);
  SetUserChooser(ChooseUserLine);
}

void UnregisterLoginUI() {
  SetLoginDialog({});
  SetUserChooser({});
}

}  // namespace halyard
