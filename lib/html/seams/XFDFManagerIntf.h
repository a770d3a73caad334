// The XFDF form-data service: pages show XFDF values through it when one is registered with the
// class registrar; the program itself registers none.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

inline constexpr const char* kXFDFManagerInterface = "IXFDFManager";

// Form data loaded from XFDF and the PDF it belongs to.
class IXFDFManager : public virtual IInterface {
 public:
  // Where the associated PDF is kept.
  virtual std::string PDFLocation() = 0;
  // The key the loaded form data is known by.
  virtual std::string XFDFKey() = 0;
  virtual std::string PDFFileName() = 0;
  virtual std::string MergedPDFFileName() = 0;
  // Loads the XFDF document in `stream` under `name`.
  virtual void LoadXFDF(const std::string& name, TStream& stream) = 0;
  virtual bool HasAssociatedPDF() = 0;
};

// The registered manager (interface "IXFDFManager", mode "ANY", kept by the registrar), or null
// when none is registered.
TRef<IXFDFManager> XFDFManager();

}  // namespace halyard
