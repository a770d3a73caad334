// The forward XML reader over libxml2's text reader, with the navigation steps the model's XML
// input uses: open and close an expected element, find text, the path of open elements, and
// copying a subtree to a writer.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "XML/XMLIOFactory.h"

struct _xmlTextReader;
struct _xmlNode;

namespace halyard {

class TlibXMLTextReader : public TebInterfacedObject, public virtual IXMLTextReader {
 public:
  // Raises EXMLTextReader "unable to open %s".
  static TRef<TlibXMLTextReader> Create(const std::string& fileName);
  // Reads from the stream's position; the stream stays the caller's and must outlive the reader.
  // libxml2's limits on depth and text size hold unless `allowHugeDocuments` (trusted local
  // model files only). Raises EXMLTextReader "unable to Create XML stream reader".
  static TRef<TlibXMLTextReader> CreateForStream(TStream& stream, bool allowHugeDocuments = false);
  static TRef<TlibXMLTextReader> CreateForString(const std::string& text,
                                                 bool allowHugeDocuments = false);
  TlibXMLTextReader() = default;
  ~TlibXMLTextReader() override;

  void CloseElement(const std::string& ns, const std::string& name) override;
  void CopyNode(const TRef<IXMLTextWriter>& writer) override;
  void OpenElement(const std::string& ns, const std::string& name) override;
  bool TryOpenElement(const std::string& ns, const std::string& name) override;
  std::string FindText() override;
  int GetDepth() override;
  bool GetIsEmpty() override;
  std::string GetLocalname() override;
  std::string GetName() override;
  std::string GetNamespaceURI() override;
  TxmlReaderTypes GetNodeType() override;
  std::string GetPath() override { return FPath; }
  std::string GetPrefix() override;
  std::string GetQualifiedname() override;
  std::string GetValue() override;
  bool HasAttributes() override;
  bool TryOpenElement(const std::string& ns, const std::string& name, bool& isEmpty) override;
  std::string LookupNamespaceForPrefix(const std::string& prefix) override;
  bool IsAtNode(const std::string& ns, const std::string& name) override;
  bool MoveToFirstAttribute() override;
  bool MoveToNextAttribute() override;
  bool Read() override;

 private:
  static int ReadCallback(void* context, char* buffer, int len);
  void OpenStream(bool allowHugeDocuments);
  // Raises FOutOfMemory, once, when the stream ran out of memory in the last call.
  void RaiseOutOfMemory();
  void RemoveLastName();

  std::string Fexception_message;
  // Memory that ran out while the XML library read the stream, raised again when it returns.
  std::exception_ptr FOutOfMemory;
  std::unique_ptr<TStream> FOwnedStream;
  std::string FPath;
  TStream* Fstream = nullptr;
  _xmlTextReader* handle = nullptr;
  bool WasEmpty = false;
  // The element last read; the reader is on it or on one of its attributes while it is used.
  _xmlNode* FElementNode = nullptr;
};

}  // namespace halyard
