// The registrar's calls the log-in service makes, with the token as plain texts: the security
// object and the registrar each declare their own token type, and no source file may see both.
#pragma once

#include <string>

namespace halyard {

// The registrar's user-list security token; failures of the server call reach the caller.
void FetchRegistrarToken(std::string& userList, std::string& encodedUserLevel);
// Tells the registrar the user has logged out, so it forgets what it cached for the session.
void TellRegistrarLoggedOut();

}  // namespace halyard
