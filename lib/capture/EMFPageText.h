// The text of a captured metafile page behind the page-text seam: each pass is one walk of the
// page's records, measuring its fonts on a context kept for the page's lifetime.
#pragma once

#include <memory>
#include <string>

#include "capture/CapturedPageText.h"
#include "capture/EMFMetafile.h"

namespace halyard {

class TMeasuringDC;

// Coordinates are those of the page's records, unchanged. Not for use on several threads at
// once (the measuring context is not shared).
class TEMFPageText : public ICapturedPageText {
 public:
  explicit TEMFPageText(TMetafile page);
  ~TEMFPageText() override;

  // Raises "Unable to get enhance metafile header" for a page without a sound header; a record
  // that fails ends the pass and keeps the pieces reported before it.
  void Process(const TRect& interestRect, const TCapturedTextHandler& handler) override;

  const TMetafile& Page() const { return FPage; }
  // Why the last pass ended early; empty when it went to the end.
  const std::string& LastFailure() const { return FLastFailure; }

 private:
  TMetafile FPage;
  std::unique_ptr<TMeasuringDC> FDC;
  std::string FLastFailure;
};

}  // namespace halyard
