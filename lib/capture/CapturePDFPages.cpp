// qpdf reads and writes the job's documents in memory.
#include "capture/CapturePDFPages.h"

// This unit uses no PointerHolder: qpdf then builds without its transition warning.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <stdexcept>
#include <vector>

namespace halyard {

namespace {

std::unique_ptr<QPDF> ReadCapturedPDF(const std::string& bytes, const char* name) {
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processMemoryFile(name, bytes.data(), bytes.size());
  return pdf;
}

std::string WriteCapturedPDF(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  writer.write();
  std::unique_ptr<Buffer> buffer(writer.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::vector<QPDFPageObjectHelper> PagesOf(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  if (pages.empty()) throw std::runtime_error("the document has no pages");
  return pages;
}

}  // namespace

int CapturePDFPageCount(const std::string& pdf) {
  auto document = ReadCapturedPDF(pdf, "job");
  return static_cast<int>(QPDFPageDocumentHelper(*document).getAllPages().size());
}

std::string CaptureFirstPDFPage(const std::string& pdf) {
  auto document = ReadCapturedPDF(pdf, "job");
  std::vector<QPDFPageObjectHelper> pages = PagesOf(*document);
  QPDFPageDocumentHelper helper(*document);
  for (std::size_t i = 1; i < pages.size(); ++i) helper.removePage(pages[i]);
  return WriteCapturedPDF(*document);
}

std::string CaptureReplaceFirstPDFPage(const std::string& pdf, const std::string& firstPage) {
  auto document = ReadCapturedPDF(pdf, "job");
  auto replacement = ReadCapturedPDF(firstPage, "page");
  std::vector<QPDFPageObjectHelper> pages = PagesOf(*document);
  std::vector<QPDFPageObjectHelper> newPages = PagesOf(*replacement);
  QPDFPageDocumentHelper helper(*document);
  // The returned page goes in first, copied from its own document, before the old one leaves.
  helper.addPageAt(newPages.front(), true, pages.front());
  helper.removePage(pages.front());
  return WriteCapturedPDF(*document);
}

TCapturePDFBox CaptureFirstPDFPageBox(const std::string& pdf) {
  auto document = ReadCapturedPDF(pdf, "page");
  std::vector<QPDFPageObjectHelper> pages = PagesOf(*document);
  const QPDFObjectHandle::Rectangle box = pages.front().getMediaBox().getArrayAsRectangle();
  if (!(box.urx > box.llx) || !(box.ury > box.lly))
    throw std::runtime_error("the page has no media box");
  return {box.llx, box.lly, box.urx, box.ury};
}

std::string CaptureOverlayFirstPDFPage(const std::string& pdf, const std::string& overlay) {
  auto document = ReadCapturedPDF(pdf, "page");
  auto stamp = ReadCapturedPDF(overlay, "overlay");
  QPDFPageObjectHelper page = PagesOf(*document).front();
  QPDFPageObjectHelper stampPage = PagesOf(*stamp).front();
  QPDFObjectHandle form = document->copyForeignObject(stampPage.getFormXObjectForPage());
  QPDFObjectHandle resources = page.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", resources);
  }
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) {
    xobjects = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
  }
  int suffix = 0;
  const std::string name = resources.getUniqueResourceName("/HalyardStamp", suffix);
  xobjects.replaceKey(name, form);
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  // The page's own drawing is closed in its own graphics state, so that the stamp is placed
  // whatever state the page leaves behind.
  page.addPageContents(QPDFObjectHandle::newStream(document.get(), "q\n"), true);
  const std::string place = page.placeFormXObject(form, name, box, true, true, true);
  page.addPageContents(QPDFObjectHandle::newStream(document.get(), "\nQ\n" + place), false);
  return WriteCapturedPDF(*document);
}

std::string CaptureFirstPDFPageWithInfo(const std::string& pdf, const std::string& title,
                                        const std::string& creator) {
  // qpdf reads from the bytes it is given for as long as the document lives.
  const std::string firstPage = CaptureFirstPDFPage(pdf);
  auto document = ReadCapturedPDF(firstPage, "page");
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
  info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator));
  document->getTrailer().replaceKey("/Info", document->makeIndirectObject(info));
  return WriteCapturedPDF(*document);
}

}  // namespace halyard
