// The mailbox that belongs to a key's display name, for mail about that key.
#pragma once

#include <string>

namespace halyard {

// "Name <mailbox>" gives the mailbox; "a:b c" gives "a.b.c@" and the PKI mail domain; when that
// is no plausible address, a name with "<" is turned into a mailbox of the client mail domain,
// any other into the own assigning facility's namespace ID at the mail domain. The result keeps
// only letters, digits, "-", ".", "@" and "_".
std::string ExtractEmailAddressFromKeyName(const std::string& keyName);

}  // namespace halyard
