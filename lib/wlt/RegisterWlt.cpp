/*
 * Gathers the library's start-up steps, the exception table, the server shut-down and the HL7 log
 * switch, into one function run through a single registration object.
 */
#include "wlt/RegisterWlt.h"

#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHL7.h"
#include "wlt/wltServer.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "wlt/WltExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterWlt() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    RegisterServerShutdown();
    ReadHL7LogSwitch();
  });
}

}  // namespace halyard
