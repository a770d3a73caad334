// The text of a captured PDF page: poppler's word boxes joined into runs of one baseline and font,
// and the values of the page's form fields, reported through the page-text seam with the same
// rectangle-of-interest rules as a metafile page's text records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CapturedPageText.h"

namespace halyard {

// One piece of page text as the page states it: a run carries a position per character (the
// left edge of each and the right edge of the last), a field value only its rectangle.
struct TPDFTextRun {
  std::u32string Text;
  TRect Bounds;
  int FontHeight = 0;
  int SpaceWidth = 0;
  // Empty for a piece placed only by its rectangle; else Text.size() + 1 positions.
  std::vector<std::int64_t> Xs;
  // Each character's own width in its font (the space between words: the font's space width).
  std::vector<std::int32_t> Widths;
  // The text as reported whole (UTF-8, spaces added for gaps), made once.
  std::string FullText;
};

class TPDFPageText : public ICapturedPageText {
 public:
  // Reads the first page of `pdf`; the bytes are not kept. A document that cannot be read gives a
  // page without text, its reason logged and kept in LastFailure(); form fields that cannot be
  // read leave the page's own text.
  explicit TPDFPageText(const std::string& pdf);

  // Pieces in page order: the runs in reading order, then the field values.
  void Process(const TRect& interestRect, const TCapturedTextHandler& handler) override;

  const std::vector<TPDFTextRun>& Runs() const { return FRuns; }
  // Why the page, its fields or the last pass fell short; empty when nothing did.
  const std::string& LastFailure() const { return FLastFailure; }

 private:
  void Read(const std::string& pdf);
  void Fail(const std::string& reason);

  std::vector<TPDFTextRun> FRuns;
  std::string FLastFailure;
};

}  // namespace halyard
