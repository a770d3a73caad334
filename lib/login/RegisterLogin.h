// The one registration of lib/login.
#pragma once

namespace halyard {

// Registers TLoginTcp as "IebLogin" for the mode "RUNTIME" and TLoginPGP for "PGP", so that
// Framework()->Security() makes the one the program runs in; safe to call more than once.
void RegisterLogin();
// Undoes RegisterLogin (the module's end; tests).
void UnregisterLogin();

}  // namespace halyard
