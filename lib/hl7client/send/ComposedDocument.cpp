// The factory of composed documents.
#include "hl7client/send/ComposedDocument.h"

#include <mutex>

#include "core/Exception.h"

namespace halyard {
namespace {

// Keeps one program-wide factory behind a mutex; creation copies it under the lock and calls the
// copy afterwards.
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

TComposedDocumentFactory& Factory() {
  static TComposedDocumentFactory factory;
  return factory;
}

}  // namespace

void SetComposedDocumentFactory(TComposedDocumentFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  Factory() = std::move(factory);
}

TRef<IComposedDocument> CreateComposedDocument() {
  TComposedDocumentFactory factory;
  {
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  // Runs outside the lock, so a factory may itself call SetComposedDocumentFactory without
  // deadlock. A factory that returns null raises the same exception as none installed.
  TRef<IComposedDocument> document = factory ? factory() : nullptr;
  if (!document) throw Exception(kNoComposedDocumentFactory);
  return document;
}

}  // namespace halyard
