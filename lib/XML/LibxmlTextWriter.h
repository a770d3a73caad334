// The streaming XML writer over libxml2's text writer, to files (replaced whole on Close), streams
// and strings.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "XML/XMLIOFactory.h"

struct _xmlTextWriter;
struct _xmlOutputBuffer;

namespace halyard {

class TAtomicFileWriter;

class TlibXMLTextWriter : public TebInterfacedObject, public virtual IXMLTextWriter {
 public:
  // The file is written beside its target and replaces it when Close succeeds. Raises
  // EXMLTextWriter "unable to open %s".
  static TRef<TlibXMLTextWriter> Create(const std::string& fileName, bool indented);
  // The stream stays the caller's and must outlive the writer.
  static TRef<TlibXMLTextWriter> CreateForStream(TStream& stream, bool indented);
  // Appends to `text`, which must outlive the writer. A canonical writer writes no XML
  // declaration, does not indent, and leaves open elements open on Close.
  static TRef<TlibXMLTextWriter> CreateForString(std::string& text, bool indented,
                                                 bool canonical);
  TlibXMLTextWriter();
  // Closes; a failure then is lost (a file target is left as it was).
  ~TlibXMLTextWriter() override;

  // Ends the document, flushes and frees the writer; raises EXMLTextWriter "write error in Close"
  // when any of it failed. A second Close does nothing.
  void Close() override;
  void EndElement() override;
  void FullEndElement() override;
  void StartElement(const std::string& name) override;
  void StartElementNS(const std::string& prefix, const std::string& name,
                      const std::string& namespaceURI) override;
  void WriteAttribute(const std::string& name, const std::string& value) override;
  void WriteAttributeNS(const std::string& prefix, const std::string& name,
                        const std::string& namespaceURI, const std::string& value) override;
  void WriteBase64(const std::vector<std::uint8_t>& data) override;
  void WriteCDATA(const std::string& text) override;
  void WriteElement(const std::string& name, const std::string& content) override;
  void WriteString(const std::string& text) override;

  int getIndent() const { return Findent; }
  // Any non-zero value indents each level by one blank; returns the previous value.
  int SetIndent(int value);

 private:
  static int WriteCallback(void* context, const char* buffer, int len);
  void OpenOutput();
  void StartDocument(bool indented);
  void Check(int result, const char* operation);

  int Findent = 0;
  TStream* Fstream = nullptr;
  std::string* FText = nullptr;
  std::unique_ptr<TAtomicFileWriter> FFile;
  _xmlTextWriter* handle = nullptr;
  bool is_canonical = false;
  _xmlOutputBuffer* writer = nullptr;
  bool FWriteFailed = false;
  std::shared_ptr<const Exception> FStreamError;
  // Memory that ran out while the XML library wrote, raised again when it returns.
  std::exception_ptr FOutOfMemory;
};

}  // namespace halyard
