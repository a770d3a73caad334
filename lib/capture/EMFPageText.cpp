// Metafile page text over the record walk.
#include "capture/EMFPageText.h"

#include "capture/EMFFontFaces.h"
#include "capture/UEMFProcessor.h"

namespace halyard {

TEMFPageText::TEMFPageText(TMetafile page)
    : FPage(std::move(page)), FDC(std::make_unique<TMeasuringDC>()) {}

TEMFPageText::~TEMFPageText() = default;

void TEMFPageText::Process(const TRect& interestRect, const TCapturedTextHandler& handler) {
  TEMFProcessor processor;
  processor.OnStringFound = [&handler](TEMFProcessor&, const std::string& fullText,
                                       const TRect& fullRect, const std::string& interestText,
                                       const TRect& insideRect, int fontHeight, int spaceWidth) {
    handler(
        TCapturedTextPiece{fullText, fullRect, interestText, insideRect, fontHeight, spaceWidth});
  };
  FLastFailure.clear();
  processor.Process(FPage, *FDC, interestRect);
  FLastFailure = processor.LastFailure();
}

}  // namespace halyard
