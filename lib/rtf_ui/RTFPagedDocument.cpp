/*
 * Keeps a letter as one body document and an ordered list of header and footer blocks, and paints
 * single pages of it. For a page, the painter looks up the first block of each kind whose range
 * takes it, measures both, and gives the body the height left between them. Painting sets the text
 * width of the documents it draws, so it changes their layout even though the letter is passed as
 * const.
 */
#include "rtf_ui/RTFPagedDocument.h"
#include "ui/PlainText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <algorithm>

namespace halyard {

TRTFPagedDocument::TRTFPagedDocument() : FBody(std::make_unique<TEmbeddedOnlyTextDocument>()) {}

QTextDocument* TRTFPagedDocument::FindBlock(TRTFPageBlockKind kind, TRTFPageRange range) const {
  for (const TRTFPageBlock& block : FBlocks)
    if (block.Kind == kind && block.Range == range) return block.Document.get();
  return nullptr;
}

QTextDocument& TRTFPagedDocument::Block(TRTFPageBlockKind kind, TRTFPageRange range) {
  if (QTextDocument* found = FindBlock(kind, range)) return *found;
  TRTFPageBlock block;
  block.Kind = kind;
  block.Range = range;
  block.Document = std::make_unique<TEmbeddedOnlyTextDocument>();
  block.Document->setDefaultFont(FBody->defaultFont());
  // PaintRTFPage insets the block by the body's margin itself; a margin here would add to that.
  block.Document->setDocumentMargin(0);
  // A first page of its own is what "\titlepg" says.
  if (range == TRTFPageRange::OnlyOnFirstPage) TitlePage = true;
  FBlocks.push_back(std::move(block));
  // The list may move its entries as it grows, but the document is on the heap, so this reference
  // lasts until the block is removed.
  return *FBlocks.back().Document;
}

QTextDocument* TRTFPagedDocument::BlockForPage(TRTFPageBlockKind kind, int page,
                                               int pageCount) const {
  // List order decides: an all-pages header ahead of a first-page one wins on page 0 too.
  for (const TRTFPageBlock& block : FBlocks)
    if (block.Kind == kind && RTFPageRangeTakes(block.Range, page, pageCount))
      return block.Document.get();
  return nullptr;
}

void TRTFPagedDocument::Clear() {
  // Emptied, not replaced, so references from Body() stay valid; those to blocks do not.
  FBody->clear();
  FBlocks.clear();
  TitlePage = false;
}

bool RTFPageRangeTakes(TRTFPageRange range, int page, int pageCount) {
  const bool first = page == 0;
  // With pageCount 1, page 0 is both first and last: both "only" ranges take it and the three
  // "not" ranges refuse it.
  const bool last = page == pageCount - 1;
  switch (range) {
    case TRTFPageRange::OnAllPages:
      return true;
    case TRTFPageRange::OnOddPages:
      return page % 2 == 0;  // pages are counted from 1: page 0 is page 1
    case TRTFPageRange::OnEvenPages:
      return page % 2 == 1;
    case TRTFPageRange::OnlyOnFirstPage:
      return first;
    case TRTFPageRange::OnlyOnLastPage:
      return last;
    case TRTFPageRange::NotOnFirstAndLastPages:
      return !first && !last;
    case TRTFPageRange::NotOnLastPage:
      return !last;
    case TRTFPageRange::NotOnFirstPage:
      return !first;
  }
  return false;
}

namespace {

// Lays `document` out at `width` and gives its height.
double PagedBlockHeight(QTextDocument& document, double width) {
  document.setTextWidth(width);
  return document.size().height();
}

}  // namespace

void PaintRTFPage(const TRTFPagedDocument& paged, QPainter& painter, const QRectF& box,
                  double pageWidth, double pageHeight, int page, int pageCount) {
  // The page size divides the box size below, so zero must not get past here.
  if (pageWidth <= 0 || pageHeight <= 0 || box.isEmpty()) return;
  painter.save();
  painter.fillRect(box, Qt::white);
  painter.setPen(Qt::gray);
  painter.drawRect(box);
  painter.translate(box.topLeft());
  painter.scale(box.width() / pageWidth, box.height() / pageHeight);
  const QRectF pageRect(0, 0, pageWidth, pageHeight);
  painter.setClipRect(pageRect);

  QTextDocument* header = paged.BlockForPage(TRTFPageBlockKind::Header, page, pageCount);
  QTextDocument* footer = paged.BlockForPage(TRTFPageBlockKind::Footer, page, pageCount);
  const double margin = std::max(0.0, paged.Body().documentMargin());
  const double innerWidth = std::max(1.0, pageWidth - 2 * margin);
  const double headerHeight = header ? PagedBlockHeight(*header, innerWidth) : 0;
  const double footerHeight = footer ? PagedBlockHeight(*footer, innerWidth) : 0;
  if (header) {
    painter.save();
    painter.translate(margin, margin);
    header->drawContents(&painter);
    painter.restore();
  }
  if (footer) {
    painter.save();
    painter.translate(margin, pageHeight - margin - footerHeight);
    footer->drawContents(&painter);
    painter.restore();
  }
  // The body's slice for this page between the header and the footer.
  const double bodyTop = margin + headerHeight;
  const double bodyHeight = std::max(1.0, pageHeight - 2 * margin - headerHeight - footerHeight);
  QTextDocument& body = const_cast<QTextDocument&>(paged.Body());
  // The full page width, unlike the blocks' inner width, because the body's layout already
  // includes its own margin.
  body.setTextWidth(pageWidth);
  const double sliceTop = bodyHeight * page;
  painter.save();
  // Height 1000, margin 20, header 60 and footer 40 leave 860 for the body. Page 1 then takes 860
  // to 1720, moved by 80 - 860 = -780 to land at 80 to 940, where the footer starts.
  painter.translate(0, bodyTop - sliceTop);
  body.drawContents(&painter, QRectF(0, sliceTop, pageWidth, bodyHeight));
  painter.restore();
  painter.restore();
}

}  // namespace halyard
