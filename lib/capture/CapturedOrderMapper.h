// The print target server's order builder over the captured order form mapper: the program's
// `ICapturedOrderMapper`.
#pragma once

#include <memory>

#include "capture/QdPrnHalyardServer.h"

namespace halyard {

std::unique_ptr<ICapturedOrderMapper> NewCapturedOrderMapper();

}  // namespace halyard
