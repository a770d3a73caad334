// A letter with its headers and footers: the body and the blocks that show above or below it,
// each on its range of pages, read from RTF ("\header", "\headerl", "\headerr", "\headerf", the
// footers and "\titlepg") and written back, and a page of it painted.
#pragma once

#include <QRectF>
#include <QTextDocument>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace halyard {

// The pages a header or footer shows on, in the order the page-range list names them.
enum class TRTFPageRange {
  OnAllPages,
  OnOddPages,
  OnEvenPages,
  OnlyOnFirstPage,
  OnlyOnLastPage,
  NotOnFirstAndLastPages,
  NotOnLastPage,
  NotOnFirstPage,
};
inline constexpr int kRTFPageRangeCount = 8;

enum class TRTFPageBlockKind { Header, Footer };

struct TRTFPageBlock {
  TRTFPageBlockKind Kind = TRTFPageBlockKind::Header;
  TRTFPageRange Range = TRTFPageRange::OnAllPages;
  std::unique_ptr<QTextDocument> Document;
};

class TRTFPagedDocument {
 public:
  TRTFPagedDocument();

  QTextDocument& Body() { return *FBody; }
  const QTextDocument& Body() const { return *FBody; }
  std::vector<TRTFPageBlock>& Blocks() { return FBlocks; }
  const std::vector<TRTFPageBlock>& Blocks() const { return FBlocks; }
  // The first block of the kind and range; null when there is none.
  QTextDocument* FindBlock(TRTFPageBlockKind kind, TRTFPageRange range) const;
  // The block of the kind and range, made (empty, in the body's default font) when missing; a
  // first-page block sets TitlePage.
  QTextDocument& Block(TRTFPageBlockKind kind, TRTFPageRange range);
  // The block of the kind that shows on page `page` (from 0) of `pageCount`: the first whose
  // range takes the page; null for none.
  QTextDocument* BlockForPage(TRTFPageBlockKind kind, int page, int pageCount) const;
  void Clear();

  // "\titlepg": the first page has headers and footers of its own.
  bool TitlePage = false;

 private:
  std::unique_ptr<QTextDocument> FBody;
  std::vector<TRTFPageBlock> FBlocks;
};

// Whether `range` takes page `page` (from 0) of `pageCount`.
bool RTFPageRangeTakes(TRTFPageRange range, int page, int pageCount);

// Appends the body of `rtf` to the paged document's body, its headers and footers as blocks:
// "\header"/"\footer" all pages ("not on first page" under "\titlepg" when the document has no
// first-page block of that kind), "\headerr" odd, "\headerl" even, "\headerf" the first page;
// the ranges RTF has no word for travel in "\*\hlypageheaderN"/"\*\hlypagefooterN" (N the
// range's position in the list), which other readers skip. The RTF reader's rules for damaged
// input hold for every block.
void RTFToPagedDocument(std::string_view rtf, TRTFPagedDocument& paged);
// The paged document as RTF: "\titlepg" when TitlePage is set, the blocks, then the body; a
// block whose range would read back otherwise goes in the private group.
std::string PagedDocumentToRTF(const TRTFPagedDocument& paged);

// Paints page `page` of `pageCount` into `box`: the page laid out at `pageWidth` document pixels
// and scaled to the box, the header at its top, the footer at its bottom and the body's slice
// for that page between them.
void PaintRTFPage(const TRTFPagedDocument& paged, QPainter& painter, const QRectF& box,
                  double pageWidth, double pageHeight, int page, int pageCount);

}  // namespace halyard
