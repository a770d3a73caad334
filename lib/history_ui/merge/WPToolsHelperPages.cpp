// The letterhead, template and page operations of the merge helper over a paged document.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <cmath>

#include "controls_ui/WPHL7RichEdit.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "history_ui/merge/WPToolsHelper.h"
#include "ui/PlainText.h"
#include "hl7/IZHFGen.h"
#include "hl7/IZRTGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/templates/UTemplateIntf.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// 1440 twips an inch over 2.54 cm an inch. CreateHeaderFooterFromHTMLcm multiplies by it and
// rounds: 2.5 cm is 1417.32, so 1417 twips.
constexpr double kPagesTwipsPerCm = 566.929;
// A4 in the document's pixels (twips / 15).
constexpr double kPagesA4Width = 11906 / 15.0;
constexpr double kPagesA4Height = 16838 / 15.0;

// 1440 twips are 96 pixels. The result stays fractional, so that ProfileParagraphs can multiply by
// 15, round and get the same twips back: 567 becomes 37.8 and then 567 again.
double PagesTwipsToPixels(int twips) {
  return twips / 15.0;
}

const char* PagesKindName(TRTFPageBlockKind kind) {
  return kind == TRTFPageBlockKind::Header ? "Header" : "Footer";
}

// The text of an ED: its decoded data.
std::string PagesEDText(const TRef<IHL7ED>& ed) {
  // A missing or empty ED gives an empty string, which PagesLoadHeaderFooter takes as nothing to
  // load.
  if (!ed || ed->GetData().empty()) return {};
  return ed->LoadDataString();
}

// Calls `use` with the resource name of every picture of `document` (a top-level block's).
template <class F>
void PagesForEachImage(const QTextDocument& document, F&& use) {
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      // The name in the format is the key of the picture's resource. A picture placed twice is
      // reported twice, so `use` has to bear repeats.
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) use(QUrl(format.toImageFormat().name()));
    }
}

// `source` in place of `target`'s content, with the pictures it holds.
void PagesCopyDocument(const QTextDocument& source, QTextDocument& target) {
  target.clear();
  QTextCursor cursor(&target);
  // Pictures are registered before the text goes in, so that the target can find each by name when
  // it lays the text out. One the source cannot supply is not registered.
  PagesForEachImage(source, [&](const QUrl& name) {
    const QVariant image = source.resource(QTextDocument::ImageResource, name);
    if (image.isValid()) target.addResource(QTextDocument::ImageResource, name, image);
  });
  cursor.insertFragment(QTextDocumentFragment(&source));
}

// Every picture of `document`: the colour at (0, 0) becomes transparent.
void PagesFormatImages(QTextDocument& document) {
  PagesForEachImage(document, [&](const QUrl& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, name);
    QImage image = resource.value<QImage>();
    // A resource that does not convert to an image stays as it is.
    if (image.isNull()) return;
    // The loop below reads each row as QRgb values, which needs 32 bits a pixel, and the result
    // needs an alpha channel.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Only exact matches of the whole ARGB value change, wherever they are in the picture: with a
    // corner of 0xFFFFFFFF every pure white pixel goes, while 0xFFFEFEFE stays. A second run finds
    // the corner at 0x00FFFFFF and writes that same value, so formatting a picture again changes
    // nothing. The loaders rely on this, as a preview of a template with a letterhead formats
    // twice.
    const QRgb key = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (line[x] == key) line[x] = qRgba(255, 255, 255, 0);
    }
    // Stored under the same name, so the text that refers to the picture needs no change.
    document.addResource(QTextDocument::ImageResource, name, image);
  });
}

// Header or footer text into the paged document: its own blocks of the kind, or the whole text
// as one block of `plainRange`.
void PagesLoadHeaderFooter(TRTFPagedDocument& paged, const std::string& rtf, TRTFPageBlockKind kind,
                           TRTFPageRange plainRange) {
  // Empty text leaves the blocks already in `paged` alone.
  if (rtf.empty()) return;
  TRTFPagedDocument scratch;
  RTFToPagedDocument(rtf, scratch);
  bool found = false;
  for (const TRTFPageBlock& block : scratch.Blocks()) {
    if (block.Kind != kind) continue;
    found = true;
    // Each block keeps its own range here; `plainRange` counts only for text without blocks.
    PagesCopyDocument(*block.Document, paged.Block(kind, block.Range));
  }
  // The body serves as the block only if the text has no headers or footers at all. Text holding
  // just a footer adds nothing when headers are asked for, and its body is not mistaken for one.
  if (!found && scratch.Blocks().empty())
    PagesCopyDocument(scratch.Body(), paged.Block(kind, plainRange));
}

}  // namespace

// Only the position of `cursor` counts, not its selection. The walk runs to the end of the
// document, so a cursor at the start covers everything.
void SetIndents(QTextCursor cursor, int indentTwips) {
  const double indent = PagesTwipsToPixels(indentTwips);
  QTextBlock block = cursor.block();
  for (; block.isValid(); block = block.next()) {
    QTextCursor c(block);
    // Starts from the paragraph's present format, because setBlockFormat replaces the whole of it
    // and alignment or spacing would be lost.
    QTextBlockFormat format = block.blockFormat();
    format.setLeftMargin(indent);
    format.setRightMargin(indent);
    c.setBlockFormat(format);
    if (QTextTable* table = c.currentTable()) {
      QTextTableFormat tableFormat = table->format();
      // A table is met again for each paragraph in its cells. The comparison sets its format the
      // first time only and spares the further layouts.
      if (tableFormat.leftMargin() != indent || tableFormat.rightMargin() != indent) {
        tableFormat.setLeftMargin(indent);
        tableFormat.setRightMargin(indent);
        table->setFormat(tableFormat);
      }
    }
  }
}

void TWPToolsHelper::ConfigureWP(TWPHL7RichEdit& editor) {
  // The width below is read as pixels only in this mode. 793.73 rounds to 794.
  editor.setLineWrapMode(QTextEdit::FixedPixelWidth);
  editor.setLineWrapColumnOrWidth(static_cast<int>(std::lround(kPagesA4Width)));
}

void TWPToolsHelper::CreateHeaderFooterFromHTML(const std::string& html, TRTFPageBlockKind kind,
                                                TRTFPagedDocument& paged, int indentTwips,
                                                TWPPagePropertyRange range,
                                                bool suppressIndentation) {
  // The block is made when missing, and PagesCopyDocument empties it before the new content goes
  // in.
  QTextDocument& block = ShowHeaderFooter(kind, paged, range);
  TEmbeddedOnlyTextDocument scratch;
  scratch.setDefaultFont(paged.Body().defaultFont());
  scratch.setHtml(QString::fromStdString(html));
  PagesCopyDocument(scratch, block);
  // With the indentation suppressed, the paragraphs keep the margins the HTML gave them.
  if (!suppressIndentation) SetIndents(QTextCursor(&block), indentTwips);
}

void TWPToolsHelper::CreateHeaderFooterFromHTMLcm(const std::string& html, TRTFPageBlockKind kind,
                                                  TRTFPagedDocument& paged, double indentCm,
                                                  TWPPagePropertyRange range) {
  // Indents are always set on this path, so 0 cm clears the left and right margins the HTML asked
  // for.
  CreateHeaderFooterFromHTML(
      html, kind, paged, static_cast<int>(std::lround(indentCm * kPagesTwipsPerCm)), range, false);
}

void TWPToolsHelper::FormatImages(TRTFPagedDocument& paged) {
  PagesFormatImages(paged.Body());
  for (TRTFPageBlock& block : paged.Blocks()) PagesFormatImages(*block.Document);
}

bool TWPToolsHelper::ImportFromFile(TRTFPagedDocument& paged, const std::string& fileName,
                                    TWPImportFormat format) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // The file is read into a document of its own, and `paged` is touched only once that is done.
  TRTFPagedDocument read;
  read.Body().setDefaultFont(paged.Body().defaultFont());
  switch (format) {
    case TWPImportFormat::RTF:
      RTFToPagedDocument(std::string_view(bytes.constData(), bytes.size()), read);
      break;
    case TWPImportFormat::HTML: {
      TEmbeddedOnlyTextDocument scratch;
      // HTML and plain text are both decoded as UTF-8, whatever charset the HTML declares.
      scratch.setHtml(QString::fromUtf8(bytes));
      PagesCopyDocument(scratch, read.Body());
      break;
    }
    case TWPImportFormat::Text:
      read.Body().setPlainText(QString::fromUtf8(bytes));
      break;
  }
  // Cleared first, since a header or footer whose kind and range the file lacks would otherwise
  // remain beside the imported ones.
  paged.Clear();
  PagesCopyDocument(read.Body(), paged.Body());
  for (const TRTFPageBlock& block : read.Blocks())
    PagesCopyDocument(*block.Document, paged.Block(block.Kind, block.Range));
  // Copying the body and blocks does not bring this flag along.
  paged.TitlePage = read.TitlePage;
  return true;
}

void TWPToolsHelper::InsertInputBox(TRTFPagedDocument& paged, TRTFPageBlockKind kind,
                                    const std::string& rtf, int linesRequired) {
  // Removes the blocks of this kind for every range, so that the one made next is the only one.
  // Blocks of the other kind stay.
  std::erase_if(paged.Blocks(), [kind](const TRTFPageBlock& b) { return b.Kind == kind; });
  QTextDocument& block = paged.Block(kind, TRTFPageRange::OnAllPages);
  RTFToTextDocument(rtf, block);
  if (kind == TRTFPageBlockKind::Header) {
    QTextCursor cursor(&block);
    cursor.movePosition(QTextCursor::End);
    // Counts paragraphs, not wrapped lines: a header of 2 with 5 required gets 3 empty ones at its
    // end, and one that has enough is not shortened.
    for (int lines = block.blockCount(); lines < linesRequired; ++lines) cursor.insertBlock();
  }
}

bool TWPToolsHelper::IsValidDocument(const TRef<IInterface>& doc) {
  // The same two interfaces LoadDOCIntoWPRichEdit accepts; keep both in step.
  return Supports<IZRT>(doc) || Supports<IZHF>(doc);
}

bool TWPToolsHelper::LoadDOCIntoWPRichEdit(TRTFPagedDocument& paged, const TRef<IInterface>& doc) {
  // The template is tried first, so an object that supports both interfaces loads as a template.
  if (TRef<IZRT> zrt = Supports<IZRT>(doc)) {
    LoadZRTIntoWPRichEdit(zrt, paged);
    return true;
  }
  if (TRef<IZHF> zhf = Supports<IZHF>(doc)) {
    LoadZHFIntoWPRichEdit(paged, zhf);
    return true;
  }
  return false;
}

void TWPToolsHelper::LoadZHFIntoWPRichEdit(TRTFPagedDocument& paged,
                                           const TRef<IZHF>& headerFooter) {
  // PaintDocPreview passes a null letterhead when it has only a template.
  if (!headerFooter) return;
  std::string header, footer;
  TRef<IHL7ED> complete = headerFooter->getComplete_RTF();
  if (complete && !complete->GetData().empty()) {
    // The complete text goes to both calls below, and each takes its own kind of block from it. If
    // it has no blocks, its body becomes both the header and the footer.
    header = footer = PagesEDText(complete);
  } else {
    header = PagesEDText(headerFooter->getHeader());
    footer = PagesEDText(headerFooter->getFooter());
  }
  PagesLoadHeaderFooter(paged, header, TRTFPageBlockKind::Header, TRTFPageRange::OnlyOnFirstPage);
  PagesLoadHeaderFooter(paged, footer, TRTFPageBlockKind::Footer, TRTFPageRange::OnAllPages);
  FormatImages(paged);
}

void TWPToolsHelper::LoadZRTIntoWPRichEdit(const TRef<IZRT>& reportTemplate,
                                           TRTFPagedDocument& paged) {
  HALYARD_ASSERT(reportTemplate, "LoadZRTIntoWPRichEdit: no report template");
  TRef<IHL7ED> rtf = reportTemplate->getRTF();
  // The subtype is compared without regard to case. With another subtype the document keeps its
  // content, and only its pictures are formatted.
  if (rtf && CompareText(rtf->GetDataSubType(), "RTF") == 0) {
    paged.Clear();
    RTFToPagedDocument(PagesEDText(rtf), paged);
  }
  FormatImages(paged);
}

TRef<IZHF> TWPToolsHelper::NewZHF(const std::string& name) {
  RegisterHL7();
  TRef<IZHF> zhf = Supports<IZHF>(THL7ComboBase::NewSegment("ZHF"));
  // The identifier is a new GUID and the name is only its text, so two letterheads of one name
  // stay distinct.
  zhf->setTemplateID(MakeRef<TDefaultCE>(NewGUIDText(), name, "GUID", "", "", ""));
  return zhf;
}

TRef<IZHF> TWPToolsHelper::NewHeaderFooterTemplateFromRTF(IReportTemplates& store,
                                                          const std::string& templateName,
                                                          const std::string& rtf, bool isDefault) {
  // From here on the segment the store returned is filled, not the one handed to it.
  TRef<IZHF> result = store.AddHeaderFooter(NewZHF(templateName), nullptr, nullptr);
  if (isDefault) store.SetDefaultHeaderFooter(result);
  TRef<IHL7ED> complete = result->getComplete_RTF();
  complete->AddString(rtf, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stRTF,
                      THL7ED_Encoding::enBase64);
  // Set back after the change, so the segment holds the text whether or not the getter gave out
  // its own object.
  result->setComplete_RTF(complete);
  return result;
}

void TWPToolsHelper::PaintDocPreview(QPainter& painter, const QRect& area,
                                     const TRef<IZRT>& reportTemplate,
                                     const TRef<IZHF>& headerFooter) {
  if (!reportTemplate && !headerFooter) {
    painter.save();
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(area);
    painter.restore();
    return;
  }
  TRTFPagedDocument scratch;
  // The template has to come first, because loading it clears the document and would take the
  // letterhead's blocks with it. The letterhead then replaces template blocks of the same kind and
  // range.
  if (reportTemplate) LoadZRTIntoWPRichEdit(reportTemplate, scratch);
  LoadZHFIntoWPRichEdit(scratch, headerFooter);
  PaintDocPreview(painter, area, scratch);
}

void TWPToolsHelper::PaintDocPreview(QPainter& painter, const QRect& area,
                                     const TRTFPagedDocument& paged) {
  PaintRTFPage(paged, painter, DocPreviewPageRect(area), kPagesA4Width, kPagesA4Height, 0, 1);
}

void TWPToolsHelper::SetHeaderRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) {
  // Called for its effect: the block is made if missing. Existing headers keep their ranges;
  // ChangeHeaderFooterRange is what moves one.
  paged.Block(TRTFPageBlockKind::Header, range);
}

void TWPToolsHelper::SetFooterRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) {
  paged.Block(TRTFPageBlockKind::Footer, range);
}

int TWPToolsHelper::ChangeHeaderFooterRange(TRTFPagedDocument& paged, TRTFPageBlockKind kind,
                                            int oldItemIndex, int newItemIndex) {
  const TRTFPageRange from = IntToWPPagePropertyRange(oldItemIndex);
  for (TRTFPageBlock& block : paged.Blocks())
    if (block.Kind == kind && block.Range == from) {
      block.Range = IntToWPPagePropertyRange(newItemIndex);
      break;
    }
  return newItemIndex;
}

QTextDocument& TWPToolsHelper::ShowHeaderFooter(TRTFPageBlockKind kind, TRTFPagedDocument& paged,
                                                TWPPagePropertyRange range) {
  return paged.Block(kind, range);
}

std::string TWPToolsHelper::ProfileParagraphs(const TRTFPagedDocument& paged) {
  // Indexed below by the range's ordinal, so the names must keep the order of TRTFPageRange.
  QStringList rangeNames;
  PagePropertyRangeToStrings(rangeNames);
  std::string text;
  // Back in twips, 11906; the same page width is reported for each paragraph.
  const int width = static_cast<int>(std::lround(kPagesA4Width * 15));
  for (const TRTFPageBlock& block : paged.Blocks()) {
    text += Format("%s %s, %s ", {PagesKindName(block.Kind),
                                  rangeNames[static_cast<int>(block.Range)].toStdString(),
                                  std::string(block.Document->isEmpty() ? "empty" : "text")});
    for (QTextBlock b = block.Document->begin(); b.isValid(); b = b.next()) {
      const QTextBlockFormat format = b.blockFormat();
      // Margins are turned from pixels back into twips, so a left margin of 37.8 prints as
      // indentleft = 567.
      text += Format("%s [%s | TextAreaWidth = %d, indentleft = %d, indentright = %d",
                     {std::string("\r\n"), b.text().toStdString(), width,
                      static_cast<int>(std::lround(format.leftMargin() * 15)),
                      static_cast<int>(std::lround(format.rightMargin() * 15))});
      if (QTextTable* table = QTextCursor(b).currentTable()) {
        text += Format(
            "%s WPAT_BoxMarginLeft = %d",
            {std::string(","), static_cast<int>(std::lround(table->format().leftMargin() * 15))});
        text += Format(
            "%s WPAT_BoxMarginRight = %d",
            {std::string(","), static_cast<int>(std::lround(table->format().rightMargin() * 15))});
      }
      text += Format("%s]", {std::string("")});
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace halyard
