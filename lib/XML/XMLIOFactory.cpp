// The process's XML I/O factory and its front-ends.
#include "XML/XMLIOFactory.h"

#include <atomic>

namespace halyard {

namespace {

constexpr const char* kNoFactory = "No XML I/O factory is installed.";
constexpr const char* kAlreadyInstalled = "XML I/O factory is already installed.";

// Not owned: an installed factory must stay alive until it is withdrawn. Being atomic, the pointer
// can be read by any thread without a lock.
std::atomic<TXMLIOFactory*> gFactory{nullptr};

// Loads the pointer once and tests that copy, so a withdrawal between the test and the return
// cannot yield a null reference.
TXMLIOFactory& Factory() {
  TXMLIOFactory* factory = gFactory.load();
  if (!factory) throw EQDException(kNoFactory);
  return *factory;
}

}  // namespace

void InstallXMLIOFactory(TXMLIOFactory* factory) {
  // Null passes this check, so withdrawing works even when nothing is installed. Installing the
  // same factory twice raises too, so a caller that may run again compares InstalledXMLIOFactory
  // with its own factory first.
  if (factory && gFactory.load()) throw EQDException(kAlreadyInstalled);
  gFactory.store(factory);
}

TXMLIOFactory* InstalledXMLIOFactory() {
  return gFactory.load();
}

TRef<IXMLTextReader> TXMLTextReader::Create(const std::string& fileName) {
  return Factory().ReaderForFile(fileName);
}

TRef<IXMLTextReader> TXMLTextReader::CreateForStream(TStream& stream) {
  return Factory().ReaderForStream(stream);
}

TRef<IXMLTextReader> TXMLTextReader::CreateForString(const std::string& text) {
  return Factory().ReaderForString(text);
}

TRef<IXMLTextWriter> TXMLTextWriter::Create(const std::string& fileName, bool indented) {
  return Factory().WriterForFile(fileName, indented);
}

TRef<IXMLTextWriter> TXMLTextWriter::CreateForStream(TStream& stream, bool indented) {
  return Factory().WriterForStream(stream, indented);
}

TRef<IXMLTextWriter> TXMLTextWriter::CreateForString(std::string& text, bool indented,
                                                     bool canonical) {
  return Factory().WriterForString(text, indented, canonical);
}

}  // namespace halyard
