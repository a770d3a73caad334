// The installed PDF page writer, behind a lock so any thread may ask for it.
#include "html/seams/HTMLPDFWriterIntf.h"

#include <mutex>
#include <utility>

namespace halyard {

namespace {

std::mutex& HTMLPDFWriterLock() {
  static std::mutex lock;
  return lock;
}

TRef<IHTMLPDFWriter>& HTMLPDFWriterSlot() {
  static TRef<IHTMLPDFWriter> writer;
  return writer;
}

}  // namespace

void SetHTMLPDFWriter(TRef<IHTMLPDFWriter> writer) {
  std::lock_guard<std::mutex> guard(HTMLPDFWriterLock());
  HTMLPDFWriterSlot() = std::move(writer);
}

TRef<IHTMLPDFWriter> HTMLPDFWriter() {
  std::lock_guard<std::mutex> guard(HTMLPDFWriterLock());
  return HTMLPDFWriterSlot();
}

}  // namespace halyard
