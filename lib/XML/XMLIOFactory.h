// The program's XML input/output factory: the reader and writer interfaces that model data
// readers and writers use, the factory installed once per process, and the front-ends that ask it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XML/XMLExceptions.h"
#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

// Node types of the forward reader (libxml2's text-reader values).
enum TxmlReaderTypes {
  XML_READER_TYPE_NONE = 0,
  XML_READER_TYPE_ELEMENT,
  XML_READER_TYPE_ATTRIBUTE,
  XML_READER_TYPE_TEXT,
  XML_READER_TYPE_CDATA,
  XML_READER_TYPE_ENTITY_REFERENCE,
  XML_READER_TYPE_ENTITY,
  XML_READER_TYPE_PROCESSING_INSTRUCTION,
  XML_READER_TYPE_COMMENT,
  XML_READER_TYPE_DOCUMENT,
  XML_READER_TYPE_DOCUMENT_TYPE,
  XML_READER_TYPE_DOCUMENT_FRAGMENT,
  XML_READER_TYPE_NOTATION,
  XML_READER_TYPE_WHITESPACE,
  XML_READER_TYPE_SIGNIFICANT_WHITESPACE,
  XML_READER_TYPE_END_ELEMENT,
  XML_READER_TYPE_END_ENTITY,
  XML_READER_TYPE_XML_DECLARATION,
};

class IXMLTextWriter;

// A forward-only XML reader; `ns` is a namespace URI and `name` a local name, compared exactly.
class IXMLTextReader : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F4875E2C-C7EF-458C-8170-81A4EE53EAE1}";
  virtual void CloseElement(const std::string& ns, const std::string& name) = 0;
  virtual void CopyNode(const TRef<IXMLTextWriter>& writer) = 0;
  virtual void OpenElement(const std::string& ns, const std::string& name) = 0;
  virtual bool TryOpenElement(const std::string& ns, const std::string& name) = 0;
  virtual std::string FindText() = 0;
  virtual int GetDepth() = 0;
  virtual bool GetIsEmpty() = 0;
  virtual std::string GetLocalname() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetNamespaceURI() = 0;
  virtual TxmlReaderTypes GetNodeType() = 0;
  virtual std::string GetPath() = 0;
  virtual std::string GetPrefix() = 0;
  // "'", the namespace URI, "':" and the local name.
  virtual std::string GetQualifiedname() = 0;
  virtual std::string GetValue() = 0;
  virtual bool HasAttributes() = 0;
  virtual bool TryOpenElement(const std::string& ns, const std::string& name, bool& isEmpty) = 0;
  virtual std::string LookupNamespaceForPrefix(const std::string& prefix) = 0;
  virtual bool IsAtNode(const std::string& ns, const std::string& name) = 0;
  virtual bool MoveToFirstAttribute() = 0;
  virtual bool MoveToNextAttribute() = 0;
  // False at the end of input.
  virtual bool Read() = 0;
};

// A streaming XML writer; a failed write raises EXMLTextWriter "write error in <operation>".
class IXMLTextWriter : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{DA0CB241-4529-4050-9A16-B331A28863E8}";
  virtual void Close() = 0;
  virtual void EndElement() = 0;
  virtual void FullEndElement() = 0;
  virtual void StartElement(const std::string& name) = 0;
  // An empty namespace URI declares nothing; the text `""` declares the empty namespace.
  virtual void StartElementNS(const std::string& prefix, const std::string& name,
                              const std::string& namespaceURI) = 0;
  virtual void WriteAttribute(const std::string& name, const std::string& value) = 0;
  virtual void WriteAttributeNS(const std::string& prefix, const std::string& name,
                                const std::string& namespaceURI, const std::string& value) = 0;
  virtual void WriteBase64(const std::vector<std::uint8_t>& data) = 0;
  virtual void WriteCDATA(const std::string& text) = 0;
  virtual void WriteElement(const std::string& name, const std::string& content) = 0;
  virtual void WriteString(const std::string& text) = 0;
};

// Makes readers and writers. A string writer appends to the caller's string, which must outlive
// the writer; the text is whole once the writer is closed.
class TXMLIOFactory {
 public:
  virtual ~TXMLIOFactory() = default;
  virtual TRef<IXMLTextReader> ReaderForFile(const std::string& fileName) = 0;
  virtual TRef<IXMLTextReader> ReaderForString(const std::string& buffer) = 0;
  virtual TRef<IXMLTextReader> ReaderForStream(TStream& stream) = 0;
  virtual TRef<IXMLTextWriter> WriterForFile(const std::string& fileName, bool indented) = 0;
  virtual TRef<IXMLTextWriter> WriterForStream(TStream& stream, bool indented) = 0;
  virtual TRef<IXMLTextWriter> WriterForString(std::string& buffer, bool indented,
                                               bool canonical) = 0;
};

// Installs the process's factory (not owned). Installing one while another is installed raises
// EQDException "XML I/O factory is already installed."; null withdraws the installed one.
void InstallXMLIOFactory(TXMLIOFactory* factory);
TXMLIOFactory* InstalledXMLIOFactory();

// The front-ends: without an installed factory they raise EQDException
// "No XML I/O factory is installed.".
class TXMLTextReader {
 public:
  static TRef<IXMLTextReader> Create(const std::string& fileName);
  static TRef<IXMLTextReader> CreateForStream(TStream& stream);
  static TRef<IXMLTextReader> CreateForString(const std::string& text);
};

class TXMLTextWriter {
 public:
  static TRef<IXMLTextWriter> Create(const std::string& fileName, bool indented);
  static TRef<IXMLTextWriter> CreateForStream(TStream& stream, bool indented);
  static TRef<IXMLTextWriter> CreateForString(std::string& text, bool indented, bool canonical);
};

}  // namespace halyard
