// Start-up registration of the server-side processing library.
#include "hl7server/RegisterHL7Server.h"

#include "hl7server/ebNullObj.h"

namespace halyard {

void RegisterHL7Server() {
  RegisterNullObjects();
}

}  // namespace halyard
