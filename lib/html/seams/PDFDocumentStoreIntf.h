// The seam through which "pdfview" panels find their documents: the PDF view manager of the print
// layer replaces the in-memory store kept here, which holds each document by its name.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

// Keeps the PDF documents that pages show in panels.
class IPDFDocumentStore : public virtual IInterface {
 public:
  // Keeps the stream's bytes from its position to its end under `name`; returns the reference a
  // panel's "src" names the document by.
  virtual std::string AddDocumentStream(const std::string& name, TStream& stream) = 0;
  // The document a panel names by `reference`; false when the store holds none.
  virtual bool FindDocument(const std::string& reference, std::vector<std::uint8_t>& document) = 0;
};

// Documents held in memory; the reference is the name, and a document added again under the same
// name replaces the one held.
class TMemoryPDFDocumentStore : public TebInterfacedObject, public virtual IPDFDocumentStore {
 public:
  std::string AddDocumentStream(const std::string& name, TStream& stream) override;
  bool FindDocument(const std::string& reference, std::vector<std::uint8_t>& document) override;
  std::size_t Count();

 private:
  std::mutex FLock;
  std::map<std::string, std::vector<std::uint8_t>> FDocuments;
};

// The installed store, or the in-memory one made on first use.
TRef<IPDFDocumentStore> PDFDocumentStore();
// Installs the process's store; null goes back to a new in-memory one.
void SetPDFDocumentStore(TRef<IPDFDocumentStore> store);

}  // namespace halyard
