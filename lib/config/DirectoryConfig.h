// Where the certificate directory is: the LDAP server's address and the base of its searches.
#pragma once

#include "config/DirectoryConfigGen.h"

namespace halyard {

class IDirectoryConfig : public virtual IDirectoryConfigGen {};
class TDirectoryConfig : public TDirectoryConfigGen, public virtual IDirectoryConfig {
 public:
  using TDirectoryConfigGen::TDirectoryConfigGen;
};

}  // namespace halyard
