// The factory of libxml2 readers and writers and its installation.
#include "XML/LibxmlXMLIOFactory.h"

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlTextReader.h"
#include "XML/LibxmlTextWriter.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "LibxmlXMLIOFactory";
// Withdrawn late in the shut-down, after the units that read and write model data.
constexpr std::int32_t kShutdownPriority = 100;

TXMLIOFactoryDIXml& TheFactory() {
  static TXMLIOFactoryDIXml factory;
  return factory;
}

}  // namespace

TRef<IXMLTextReader> TXMLIOFactoryDIXml::ReaderForFile(const std::string& fileName) {
  return TlibXMLTextReader::Create(fileName);
}

TRef<IXMLTextReader> TXMLIOFactoryDIXml::ReaderForString(const std::string& buffer) {
  return TlibXMLTextReader::CreateForString(buffer);
}

TRef<IXMLTextReader> TXMLIOFactoryDIXml::ReaderForStream(TStream& stream) {
  return TlibXMLTextReader::CreateForStream(stream);
}

TRef<IXMLTextWriter> TXMLIOFactoryDIXml::WriterForFile(const std::string& fileName,
                                                       bool indented) {
  return TlibXMLTextWriter::Create(fileName, indented);
}

TRef<IXMLTextWriter> TXMLIOFactoryDIXml::WriterForStream(TStream& stream, bool indented) {
  return TlibXMLTextWriter::CreateForStream(stream, indented);
}

TRef<IXMLTextWriter> TXMLIOFactoryDIXml::WriterForString(std::string& buffer, bool indented,
                                                         bool canonical) {
  return TlibXMLTextWriter::CreateForString(buffer, indented, canonical);
}

void RegisterLibxmlXMLIOFactory() {
  // The factory serves any thread: the library is set up before the first can reach it.
  SetUpLibxml();
  if (InstalledXMLIOFactory() == &TheFactory()) return;
  InstallXMLIOFactory(&TheFactory());
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kShutdownPriority, kUnitName, nullptr,
                                                    UnregisterLibxmlXMLIOFactory);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered after start-up (a test's late set-up): the factory then stays to the end.
  }
}

void UnregisterLibxmlXMLIOFactory() {
  if (InstalledXMLIOFactory() == &TheFactory()) InstallXMLIOFactory(nullptr);
}

}  // namespace halyard
