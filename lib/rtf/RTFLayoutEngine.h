// The seam through which code without a user interface lays RTF out: heights, PDF pages and
// pictures come from the engine that lib/rtf_ui installs (RegisterRTFUI()).
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStream;

// Lays RTF documents out. Each call works on a document of its own, so any thread may call.
class IRTFLayoutEngine : public virtual IInterface {
 public:
  // The height in pixels of the document laid out `widthPixels` wide.
  virtual int HeightForWidth(std::string_view rtf, int widthPixels) = 0;
  // The document as PDF on A4 pages, written to `stream`.
  virtual void RenderPDF(std::string_view rtf, TStream& stream) = 0;
  // The document drawn `widthPixels` wide, as PNG bytes.
  virtual std::string RenderImage(std::string_view rtf, int widthPixels) = 0;
};

// Installs the process's engine (null removes it); the previous one is released.
void SetRTFLayoutEngine(TRef<IRTFLayoutEngine> engine);
// The installed engine, or null until one is installed.
TRef<IRTFLayoutEngine> RTFLayoutEngine();

}  // namespace halyard
