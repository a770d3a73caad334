// The in-memory PDF document store and the process's installed one.
#include "html/seams/PDFDocumentStoreIntf.h"

#include <algorithm>

#include "core/Streams.h"

namespace halyard {

namespace {

// Two locks split the work: one guards which store is installed, the other, inside the in-memory
// store, guards its documents.
std::mutex& PDFDocumentStoreLock() {
  static std::mutex lock;
  return lock;
}

TRef<IPDFDocumentStore>& PDFDocumentStoreSlot() {
  static TRef<IPDFDocumentStore> store;
  return store;
}

}  // namespace

std::string TMemoryPDFDocumentStore::AddDocumentStream(const std::string& name, TStream& stream) {
  // A position past the end counts as zero bytes, since a negative count would turn into a huge
  // size; size 100 at position 40 gives 60.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Size() - stream.Position())));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Taken only after the read, so a slow stream holds up no other caller. An empty remainder is
  // still stored and later found as an empty document.
  std::lock_guard<std::mutex> guard(FLock);
  FDocuments[name] = std::move(bytes);
  return name;
}

bool TMemoryPDFDocumentStore::FindDocument(const std::string& reference,
                                           std::vector<std::uint8_t>& document) {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FDocuments.find(reference);
  if (found == FDocuments.end()) return false;
  document = found->second;
  return true;
}

std::size_t TMemoryPDFDocumentStore::Count() {
  std::lock_guard<std::mutex> guard(FLock);
  return FDocuments.size();
}

TRef<IPDFDocumentStore> PDFDocumentStore() {
  std::lock_guard<std::mutex> guard(PDFDocumentStoreLock());
  TRef<IPDFDocumentStore>& store = PDFDocumentStoreSlot();
  // Check and creation share one lock, so two first callers get the same store.
  if (!store) store = MakeRef<TMemoryPDFDocumentStore>();
  return store;
}

void SetPDFDocumentStore(TRef<IPDFDocumentStore> store) {
  std::lock_guard<std::mutex> guard(PDFDocumentStoreLock());
  PDFDocumentStoreSlot() = std::move(store);
}

}  // namespace halyard
