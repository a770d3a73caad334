// Small PDF documents for the capture tests: each page says "Page <n>" in Helvetica.
#include "capture/CaptureTestPDF.h"

#include <cstdio>
#include <vector>

namespace halyard {

namespace {

// The document of `objects`, object n + 1 being objects[n], the first the catalogue.
std::string CaptureTestPDFOf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so that it points at the object's own number; the first
    // is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The count includes the free entry 0, hence one more than there are objects. Each entry must be
  // exactly 20 bytes, the blank before the line feed included, because readers find entry n by
  // multiplying.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

// Objects 1 to 3 are the catalogue, the page tree and the font. Page p, from 0, is object 4 + 2p
// and its content 5 + 2p, so two pages give the kids 4 and 6 with the contents 5 and 7. The pushes
// below must keep that order, since an object's number is its place in the vector.
std::string CaptureTestPDF(int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int page = 0; page < pages; ++page) kids += std::to_string(4 + 2 * page) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int page = 0; page < pages; ++page) {
    const std::string content =
        "BT /F1 24 Tf 72 720 Td (Page " + std::to_string(page + 1) + ") Tj ET";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * page) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  return CaptureTestPDFOf(objects);
}

// The numbers are fixed by the list's order: `font` is the whole text of object 3, which the
// content reaches as /F1, and `pageEntries` goes unchanged into the page's dictionary.
std::string CaptureTestPDFPage(const std::string& content, const std::string& font,
                               const std::string& pageEntries) {
  return CaptureTestPDFOf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>", font,
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
       ">> /Contents 5 0 R " + pageEntries + ">>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream"});
}

}  // namespace halyard
