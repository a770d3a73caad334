// The user-list security token as a messaging server hands it out.
#pragma once

#include <string>

namespace halyard {

struct TSecurityToken {
  // One user a line, or exactly "ALL" for no restriction.
  std::string UserList;
  // The stored text form of a user level; may be empty.
  std::string EncodedUserLevel;
};

}  // namespace halyard
