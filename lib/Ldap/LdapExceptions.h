// The exception classes of lib/Ldap, declared from Ldap/LdapExceptions.def.
#pragma once

#include "core/ebException.h"

namespace halyard {

// Add a class as one row of Ldap/LdapExceptions.def.
#define HALYARD_EXCEPTION_TABLE "Ldap/LdapExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
