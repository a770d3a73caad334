// The editing model's report printing: the report's HTML cut into A4 pages under a header band
// (the patient, who printed it) and above a footer band (when, the page number), printed through
// the print dialog, shown in the print preview, or written to a PDF file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "editing/ModelPrinterIntf.h"

namespace halyard {

class TReportPages;

class TOBRSetupModelPrinter : public TebInterfacedObject, public virtual IModelPrinter {
 public:
  void Print(const TModelPrintJob& job, std::uintptr_t parent) override;

  // The pages of a job, with their bands.
  static std::unique_ptr<TReportPages> BuildPages(const TModelPrintJob& job);
  // The job's pages as a PDF file; false when it could not be written.
  static bool PrintToPDF(const TModelPrintJob& job, const std::string& fileName);
};

}  // namespace halyard
