// qpdf reads, edits and writes the documents in memory.
#include "images/PDFDocuments.h"

// This unit uses no PointerHolder: qpdf then builds without its transition warning.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace halyard {

namespace {

// Reads PDF bytes into qpdf documents, changes them in memory and writes them back as bytes. The
// public functions follow one path: load, edit or check the pages, then serialize through the one
// writer helper. Failures in qpdf surface as exceptions, which nothing here catches. A loaded
// document reads from the caller's string, so that string must live as long as the document does.
std::unique_ptr<QPDF> PDFDocumentFromMemory(const std::string& bytes, const std::string& name) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processMemoryFile(name.c_str(), bytes.data(), bytes.size());
  return pdf;
}

std::string PDFDocumentToMemory(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  writer.setStreamDataMode(qpdf_s_compress);
  writer.write();
  // getBuffer hands over ownership, and only after write() has filled the memory output; the bytes
  // are copied out before the buffer is freed.
  std::unique_ptr<Buffer> buffer(writer.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Formatted in UTC, which the closing Z stands for.
std::string PDFDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

// Link areas count down from the top of the page, while PDF coordinates count up from the bottom,
// so the vertical values are flipped against the top of the media box. On an 842 high page with
// its origin at 0, Top 100 and Bottom 120 become 742 and 722; Bottom gives the lower edge.
QPDFObjectHandle PDFLinkAnnotation(const QPDFObjectHandle::Rectangle& media,
                                   const TPDFLinkArea& link) {
  QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
  action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
  action.replaceKey("/URI", QPDFObjectHandle::newString(link.Url));
  QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
  annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
  annotation.replaceKey("/Rect", QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                                     media.llx + link.Left, media.ury - link.Bottom,
                                     media.llx + link.Right, media.ury - link.Top)));
  annotation.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
  annotation.replaceKey("/A", action);
  return annotation;
}

}  // namespace

std::string FinishPDFDocument(const std::string& pdf, const std::vector<TPDFLinkArea>& links,
                              const TPDFDocumentInfo& info) {
  auto document = PDFDocumentFromMemory(pdf, "report");
  const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*document).getAllPages();
  for (const TPDFLinkArea& link : links) {
    if (link.Page < 0 || static_cast<std::size_t>(link.Page) >= pages.size()) continue;
    QPDFObjectHandle page = pages[static_cast<std::size_t>(link.Page)].getObjectHandle();
    QPDFObjectHandle media = page.getKey("/MediaBox");
    const QPDFObjectHandle::Rectangle box = media.isRectangle()
                                                ? media.getArrayAsRectangle()
                                                : QPDFObjectHandle::Rectangle(0, 0, 595, 842);
    QPDFObjectHandle annotations = page.getKey("/Annots");
    // A page's existing annotations are kept and added to. A new array is put into the page before
    // the append, and both handles refer to the same array, so the later append reaches the page.
    if (!annotations.isArray()) {
      annotations = QPDFObjectHandle::newArray();
      page.replaceKey("/Annots", annotations);
    }
    annotations.appendItem(document->makeIndirectObject(PDFLinkAnnotation(box, link)));
  }
  // A fresh dictionary takes the place of the input's /Info, so entries the input had there are
  // not carried over.
  QPDFObjectHandle information = QPDFObjectHandle::newDictionary();
  information.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.Title));
  information.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(info.Creator));
  information.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.Author));
  information.replaceKey(
      "/CreationDate",
      QPDFObjectHandle::newString(info.CreationDate.empty() ? PDFDateNow() : info.CreationDate));
  if (!info.Keywords.empty())
    information.replaceKey("/Keywords", QPDFObjectHandle::newUnicodeString(info.Keywords));
  document->getTrailer().replaceKey("/Info", document->makeIndirectObject(information));
  return PDFDocumentToMemory(*document);
}

std::string SoundPDFCopy(const std::string& pdf, const std::string& name) {
  auto document = PDFDocumentFromMemory(pdf, name);
  if (QPDFPageDocumentHelper(*document).getAllPages().empty())
    throw std::runtime_error("it has no pages");
  return PDFDocumentToMemory(*document);
}

std::string JoinPDFDocuments(const std::string& first, const std::vector<std::string>& others) {
  auto joined = PDFDocumentFromMemory(first, "report");
  QPDFPageDocumentHelper pages(*joined);
  // Pages copied from another document may still fetch their stream data from it when the result
  // is written, so every source stays open until after PDFDocumentToMemory.
  std::vector<std::unique_ptr<QPDF>> sources;
  for (const std::string& other : others) {
    sources.push_back(PDFDocumentFromMemory(other, "attachment"));
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*sources.back()).getAllPages())
      pages.addPage(page, false);
  }
  return PDFDocumentToMemory(*joined);
}

}  // namespace halyard
