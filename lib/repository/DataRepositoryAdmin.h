// The repository's administration for the configuration page (IDataRepositoryAdmin of
// lib/hl7client), installed by RegisterRepository().
#pragma once

#include "core/ebInterface.h"

namespace halyard {

class IDataRepositoryAdmin;

TRef<IDataRepositoryAdmin> NewDataRepositoryAdmin();

}  // namespace halyard
