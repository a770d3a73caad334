// The libxml2 reader and writer as the program's XML I/O factory.
#pragma once

#include "XML/XMLIOFactory.h"

namespace halyard {

class TXMLIOFactoryDIXml : public TXMLIOFactory {
 public:
  TRef<IXMLTextReader> ReaderForFile(const std::string& fileName) override;
  TRef<IXMLTextReader> ReaderForString(const std::string& buffer) override;
  TRef<IXMLTextReader> ReaderForStream(TStream& stream) override;
  TRef<IXMLTextWriter> WriterForFile(const std::string& fileName, bool indented) override;
  TRef<IXMLTextWriter> WriterForStream(TStream& stream, bool indented) override;
  TRef<IXMLTextWriter> WriterForString(std::string& buffer, bool indented,
                                       bool canonical) override;
};

// Installs the one TXMLIOFactoryDIXml unless it is installed already (raising when another
// factory is), and registers the framework shut-down procedure that withdraws it.
void RegisterLibxmlXMLIOFactory();
// Withdraws it when it is the installed factory.
void UnregisterLibxmlXMLIOFactory();

}  // namespace halyard
