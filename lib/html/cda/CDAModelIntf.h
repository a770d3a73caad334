// The CDA document model a package is generated from: model values that write themselves as XML,
// and the clinical document's identifier (an ISO II) and version number (an ISO INT, iso21090).
// The OCL value layer implements them.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterface.h"
#include "iso21090/IsoTypesGen.h"
#include "ocl/OCLIntf.h"

namespace halyard {

// A CDA clinical document. Either element may be null when the document has none.
class IPOCD_MT000040_ClinicalDocument : public virtual IOCLAny {
 public:
  virtual TRef<III> GetId() = 0;
  virtual TRef<IINT> GetVersionNumber() = 0;
};

}  // namespace halyard
