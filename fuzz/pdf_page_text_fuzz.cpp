// Captured PDF pages: the input is the document. Its first page's text and form fields are read
// and one pass runs over part of the page and one over all of it. Nothing may escape the pass; a
// document that cannot be read gives no pieces and a reason; every piece has text, and over the
// whole plane a piece's interest text is its full text.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/UPDFPageText.h"

using namespace halyard;

namespace {

bool PDFFuzzWithin(const TRect& rect) {
  constexpr int kLimit = 1 << 30;
  return rect.Left > -kLimit && rect.Top > -kLimit && rect.Right < kLimit && rect.Bottom < kLimit;
}

}  // namespace

// Poppler finds the fonts a page names through fontconfig, which keeps what it set up for the
// process and leaves it at exit: no input leaks (the per-input check stays on), only the exit
// check would count the set-up.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pdf(reinterpret_cast<const char*>(data), size);
  TPDFPageText page(pdf);
  if (page.Runs().empty() && page.LastFailure().empty() && pdf.size() < 8) __builtin_trap();
  for (const TRect& interest :
       {TRect{0, 0, 10000, 4000}, TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}) {
    const bool whole = interest.Left == INT_MIN;
    std::size_t pieces = 0;
    page.Process(interest, [&](const TCapturedTextPiece& piece) {
      ++pieces;
      if (piece.FullText.empty() || piece.InterestText.empty()) __builtin_trap();
      if (whole && PDFFuzzWithin(piece.FullRect) && piece.InterestText != piece.FullText)
        __builtin_trap();
    });
    if (pieces > page.Runs().size()) __builtin_trap();
  }
  return 0;
}
