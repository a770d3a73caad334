#include "login/LoginDialogs.h"

#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "hl7/HL7DataTypesGen.h"
#include "security/HL7SecurityObj.h"

namespace halyard {

namespace {

constexpr const char* kNotLoggedIn = "Not logged in!";
constexpr const char* kNotAllowed = "You are not allowed to login as a user!";
constexpr const char* kAborted = "Operation aborted";
constexpr const char* kNoChooser = "No dialog is installed to choose a user";

std::mutex gLock;
TLoginDialogProc gDialog;
TUserChooserProc gChooser;

TLoginDialogProc Dialog() {
  std::lock_guard<std::mutex> guard(gLock);
  return gDialog;
}

int Choose(const std::vector<std::string>& lines, int selected, bool stayOnTop) {
  TUserChooserProc chooser;
  {
    std::lock_guard<std::mutex> guard(gLock);
    chooser = gChooser;
  }
  if (!chooser) throw Exception(kNoChooser);
  return chooser(lines, selected, stayOnTop);
}

}  // namespace

void SetLoginDialog(TLoginDialogProc dialog) {
  std::lock_guard<std::mutex> guard(gLock);
  gDialog = std::move(dialog);
}

void SetUserChooser(TUserChooserProc chooser) {
  std::lock_guard<std::mutex> guard(gLock);
  gChooser = std::move(chooser);
}

bool ExecuteLoginDialog(const TValidationProc& validation, int attempts, std::string& username,
                        std::string& password) {
  HALYARD_ASSERT(static_cast<bool>(validation), "Passed nil validation procedure to login dialog");
  TLoginDialogProc dialog = Dialog();
  if (!dialog) throw Exception(kNotLoggedIn);
  return dialog(validation, attempts, username, password);
}

std::string UserListLine(const TRef<IHL7XCN>& xcn) {
  return xcn->GetFamilyName() + ", " + xcn->GetGivenName() + " (" + xcn->GetIDNumber() + ")";
}

bool SelectUser(THL7Security* security) {
  HALYARD_ASSERT(security != nullptr, "Passed nil security object to user selection");
  const int count = security->XCNCount();
  if (count == 0) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNotAllowed);
    throw EAbort(kAborted);
  }
  int chosen = 0;
  if (count > 1) {
    std::vector<std::string> lines;
    for (int index = 0; index < count; ++index)
      lines.push_back(UserListLine(security->GetXCN(index)));
    chosen = Choose(lines, 0, false);
    if (chosen < 0 || chosen >= count) return false;
  }
  for (int index = count - 1; index >= 0; --index)
    if (index != chosen) security->DeleteXCN(index);
  return true;
}

bool SelectUserFromZDL(const TRef<IHL7XCNList>& list, int& index,
                       const TRef<IHL7XCN>& defaultSelected, bool stayOnTop) {
  index = -1;
  HALYARD_ASSERT(static_cast<bool>(list), "Passed nil list to user selection");
  const int count = list->GetCount();
  if (count == 1) {
    index = 0;
    return true;
  }
  if (count == 0) return false;
  std::vector<std::string> lines;
  int selected = -1;
  for (int entry = 0; entry < count; ++entry) {
    TRef<IHL7XCN> xcn = list->GetItem(entry);
    lines.push_back(UserListLine(xcn));
    if (defaultSelected && xcn->GetIDNumber() == defaultSelected->GetIDNumber()) selected = entry;
  }
  const int chosen = Choose(lines, selected, stayOnTop);
  if (chosen < 0 || chosen >= count) return false;
  index = chosen;
  return true;
}

}  // namespace halyard
