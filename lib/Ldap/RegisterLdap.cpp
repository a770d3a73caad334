/*
 * RegisterLdap hands gRegistration a step that calls RegisterExceptionTable, with
 * Ldap/LdapExceptions.def as the table for the included registration code.
 */
#include "Ldap/RegisterLdap.h"

#include "Ldap/LdapExceptions.h"
#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "Ldap/LdapExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterLdap() {
  gRegistration.Register([] { RegisterExceptionTable(); });
}

}  // namespace halyard
