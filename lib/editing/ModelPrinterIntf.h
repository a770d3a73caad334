// The printing of an editing model's report: the model builds the job (its HTML, the page header
// and footer texts and where they go, the pages), a printer installed by the forms prints or
// previews it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

// A text at a place on each page, in the page's units from its left and bottom or top.
struct TModelPrintText {
  std::string Text;
  int X = 0;
  int Y = 0;
  // Right-aligned to X counted from the right edge.
  bool AlignRight = false;
};

struct TModelPrintJob {
  std::string HTML;
  std::string FontName = "Arial";
  int FontSize = 8;
  // The header's texts (from the top); "Page " is followed by the page number when printed.
  TModelPrintText PatientHeader;
  TModelPrintText PrintedByHeader;
  // The footer's texts (from the bottom).
  TModelPrintText PrintedFooter;
  TModelPrintText PageFooter;
  double LeftMargin = 1.0;
  double RightMargin = 1.0;
  double Scale = 1.25;
  // Every page of the document; a range is given only when a caller asks for one.
  int FirstPage = 1;
  int LastPage = -1;  // -1: to the last page
  bool Preview = false;
};

class IModelPrinter : public virtual IInterface {
 public:
  // `parent`: the window the viewer belongs to (0 for none).
  virtual void Print(const TModelPrintJob& job, std::uintptr_t parent) = 0;
};

// Null restores "nothing installed": printing then does nothing.
void SetModelPrinter(TRef<IModelPrinter> printer);
TRef<IModelPrinter> ModelPrinter();

}  // namespace halyard
