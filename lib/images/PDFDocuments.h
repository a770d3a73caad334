// PDF documents read, finished and joined through qpdf. This unit sees only the standard library
// (qpdf's headers build as C++17 only with the clang in use), and raises std::exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/seams/PDFLinkArea.h"

namespace halyard {

// The document information written into every generated PDF.
struct TPDFDocumentInfo {
  std::string Title = "Generated document";
  std::string Creator = "Quandrel";
  std::string Author;
  // "D:YYYYMMDDHHmmSSZ"; the current time when empty.
  std::string CreationDate;
  // Left out when empty.
  std::string Keywords;
  // Pages written as PDF/A-1b.
  bool PDFA1b = false;
};

// A PDF the message carries, by the name it has in the message.
struct TPDFAttachment {
  std::string Name;
  std::string Bytes;
};

// `pdf` with a URI link annotation (no border) for each area, on its page (areas on pages the
// document lacks are left out), and `info` as its document information; streams Flate-compressed.
std::string FinishPDFDocument(const std::string& pdf, const std::vector<TPDFLinkArea>& links,
                              const TPDFDocumentInfo& info);

// The document read in full and written anew; raises when it cannot be read or has no pages.
std::string SoundPDFCopy(const std::string& pdf, const std::string& name);

// The pages of `first`, then those of each of `others` in order, as one document. Every input
// must be readable (a SoundPDFCopy).
std::string JoinPDFDocuments(const std::string& first, const std::vector<std::string>& others);

}  // namespace halyard
