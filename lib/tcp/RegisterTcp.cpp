#include "tcp/RegisterTcp.h"

#include "core/LibraryRegistration.h"
#include "tcp/TcpExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "tcp/TcpExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterTcp() {
  gRegistration.Register([] { RegisterExceptionTable(); });
}

}  // namespace halyard
