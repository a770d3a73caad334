// What the log-in service asks of the user: the user-name and password dialog and the choice of
// one identity among several. The user-interface library installs the dialogs; the choosing
// rules themselves live here so they run without a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class THL7Security;
class IHL7XCN;
class IHL7XCNList;

// Judges one attempt: true accepts it, false rejects it, an exception rejects it with a message.
using TValidationProc =
    std::function<bool(const std::string& username, const std::string& password)>;

// Shows the user-name and password dialog: `username` comes in as the proposed name and goes
// out with the password as typed; false when the user gave up or the attempts ran out.
using TLoginDialogProc = std::function<bool(const TValidationProc& validation, int attempts,
                                            std::string& username, std::string& password)>;

// Lets the user choose one line; `selected` is the line chosen at first (-1: none). Returns the
// chosen line, or -1 when the user cancelled.
using TUserChooserProc =
    std::function<int(const std::vector<std::string>& lines, int selected, bool stayOnTop)>;

// Installs the dialogs (empty functions remove them).
void SetLoginDialog(TLoginDialogProc dialog);
void SetUserChooser(TUserChooserProc chooser);

// Runs the installed log-in dialog. Raises Exception "Not logged in!" when none is installed
// (a program or thread that cannot show one); a missing validation procedure is an assertion.
bool ExecuteLoginDialog(const TValidationProc& validation, int attempts, std::string& username,
                        std::string& password);

// The list line of an identity: family name, ", ", given name, " (", ID number, ")".
std::string UserListLine(const TRef<IHL7XCN>& xcn);

// Keeps the one identity the user chooses. No identity: the information box "You are not
// allowed to login as a user!", then EAbort. One identity: taken without asking. Several: the
// chooser, with the first line selected; false when the user cancels.
bool SelectUser(THL7Security* security);

// Chooses an entry of a list: one entry is taken without asking, none gives false; otherwise the
// chooser opens with the entry whose ID number equals the default's selected (the last match),
// else none. `index` is -1 unless an entry was chosen.
bool SelectUserFromZDL(const TRef<IHL7XCNList>& list, int& index,
                       const TRef<IHL7XCN>& defaultSelected, bool stayOnTop);

}  // namespace halyard
