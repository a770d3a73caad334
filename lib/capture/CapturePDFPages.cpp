// qpdf reads and writes the job's documents in memory.
#include "capture/CapturePDFPages.h"

// This unit uses no PointerHolder: qpdf then builds without its transition warning.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <set>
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

// The attributes a page may take from the nodes above it in the page tree.
constexpr const char* kInheritedPageAttributes[] = {"/Resources", "/MediaBox", "/CropBox",
                                                    "/Rotate"};
// Deeper page trees than this are not plainly formed; qpdf reads those its own way.
constexpr int kMostPageTreeDepth = 64;

// Gives the page the attributes it inherits, so that it stands alone once copied.
void TakeInheritedAttributes(QPDFObjectHandle page) {
  for (const char* name : kInheritedPageAttributes) {
    if (page.hasKey(name)) continue;
    QPDFObjectHandle node = page.getKey("/Parent");
    for (int depth = 0; depth < kMostPageTreeDepth && node.isDictionary(); ++depth) {
      if (node.hasKey(name)) {
        page.replaceKey(name, node.getKey(name));
        break;
      }
      node = node.getKey("/Parent");
    }
  }
}

// Page 1, found along the first kids of the page tree without reading every page (the tree of
// a long job holds thousands: reading them all took half a second for 20,000). A tree that is
// not plainly formed goes through qpdf's whole reading, which mends what it can.
QPDFPageObjectHelper FirstPageOf(QPDF& pdf) {
  QPDFObjectHandle node = pdf.getRoot().getKey("/Pages");
  std::set<QPDFObjGen> seen;
  for (int depth = 0; depth < kMostPageTreeDepth && node.isDictionary(); ++depth) {
    if (!node.isIndirect() || !seen.insert(node.getObjGen()).second) break;
    QPDFObjectHandle type = node.getKey("/Type");
    if (type.isNameAndEquals("/Page")) {
      TakeInheritedAttributes(node);
      return QPDFPageObjectHelper(node);
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!type.isNameAndEquals("/Pages") || !kids.isArray() || kids.getArrayNItems() == 0) break;
    node = kids.getArrayItem(0);
  }
  return PagesOf(pdf).front();
}

}  // namespace

int CapturePDFPageCount(const std::string& pdf) {
  auto document = ReadCapturedPDF(pdf, "job");
  return static_cast<int>(QPDFPageDocumentHelper(*document).getAllPages().size());
}

std::string CaptureFirstPDFPage(const std::string& pdf) {
  // Page 1 is copied into a document of its own. Removing the other pages one by one costs time
  // in the square of their number (a job of many thousand pages held the receiver for minutes);
  // qpdf reads every page of a document before it copies one out of it, and every object when a
  // document it read gains an object or is written. So the job's own page tree node is cut down
  // to page 1 in place, and the copy is what is written. The copy stops at other pages; page 1's
  // form fields come along with their widgets.
  auto document = ReadCapturedPDF(pdf, "job");
  QPDFObjectHandle first = FirstPageOf(*document).getObjectHandle();
  TakeInheritedAttributes(first);
  QPDFObjectHandle tree = document->getRoot().getKey("/Pages");
  if (!tree.isIndirect() || !tree.isDictionary()) {
    tree = document->makeIndirectObject(QPDFObjectHandle::newDictionary());
    document->getRoot().replaceKey("/Pages", tree);
  }
  tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  tree.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{first}));
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
  first.replaceKey("/Parent", tree);
  document->updateAllPagesCache();

  QPDF single;
  single.setSuppressWarnings(true);
  single.emptyPDF();
  QPDFPageDocumentHelper(single).addPage(QPDFPageObjectHelper(first), false);
  QPDFAcroFormDocumentHelper sourceForm(*document);
  if (sourceForm.hasAcroForm()) {
    QPDFObjectHandle copied = QPDFPageDocumentHelper(single).getAllPages().front().getObjectHandle();
    QPDFAcroFormDocumentHelper(single).fixCopiedAnnotations(copied, first, sourceForm);
  }
  return WriteCapturedPDF(single);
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
