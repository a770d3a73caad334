// Registration of lib/repository.
#include "repository/RegisterRepository.h"

#include "core/LibraryRegistration.h"
#include "repository/DataRepositoryServices.h"
#include "repository/ReportShortcuts.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {

// Has to stand before the include below, which takes the name of its table from here.
#define HALYARD_EXCEPTION_TABLE "repository/RepositoryExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {
TLibraryRegistration gRepositoryRegistration;
}  // namespace

void RegisterDataRepositoryPools();

void RegisterRepository() {
  // One object serves all calls, which is how RegisterRepository can be called repeatedly and
  // still run these steps once.
  gRepositoryRegistration.Register([] {
    RegisterExceptionTable();
    RegisterDataRepositoryPools();
    InstallDataRepositoryServices();
    RegisterReportShortcuts();
  });
}

}  // namespace halyard
