// The streaming XML writer over libxml2's text writer.
#include "XML/LibxmlTextWriter.h"

#include <libxml/xmlwriter.h>

#include <new>
#include <utility>

#include "XML/LibxmlUtil.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

// The argument `""` of StartElementNS declares the empty namespace.
constexpr const char* kEmptyNamespace = "\"\"";

// The target stream or string is owned elsewhere, so closing the output buffer has nothing to
// close; 0 reports success.
int CloseNothing(void*) {
  return 0;
}

}  // namespace

TlibXMLTextWriter::TlibXMLTextWriter() = default;

TRef<TlibXMLTextWriter> TlibXMLTextWriter::Create(const std::string& fileName, bool indented) {
  auto result = MakeRef<TlibXMLTextWriter>();
  try {
    result->FFile = std::make_unique<TAtomicFileWriter>(fileName);
  } catch (const Exception&) {
    RaiseOuterException(EXMLTextWriter("unable to open %s", {fileName}));
  }
  // Fstream only borrows the file writer that FFile owns. It must be set before OpenOutput and
  // StartDocument, since WriteCallback writes through it.
  result->Fstream = result->FFile.get();
  result->OpenOutput();
  result->StartDocument(indented);
  return result;
}

TRef<TlibXMLTextWriter> TlibXMLTextWriter::CreateForStream(TStream& stream, bool indented) {
  auto result = MakeRef<TlibXMLTextWriter>();
  result->Fstream = &stream;
  result->OpenOutput();
  result->StartDocument(indented);
  return result;
}

TRef<TlibXMLTextWriter> TlibXMLTextWriter::CreateForString(std::string& text, bool indented,
                                                           bool canonical) {
  auto result = MakeRef<TlibXMLTextWriter>();
  result->FText = &text;
  result->is_canonical = canonical;
  result->OpenOutput();
  // A canonical writer ignores `indented`, because StartDocument is the only step here that passes
  // it on.
  if (!canonical) result->StartDocument(indented);
  return result;
}

// An exception leaving a destructor would end the process, so a caller that must learn of a failed
// write calls Close itself first.
TlibXMLTextWriter::~TlibXMLTextWriter() {
  try {
    Close();
  } catch (...) {
  }
}

int TlibXMLTextWriter::WriteCallback(void* context, const char* buffer, int len) {
  auto* self = static_cast<TlibXMLTextWriter*>(context);
  // After the first failure nothing more reaches the target, so no later piece lands behind a gap
  // and the first error is the one kept.
  if (self->FWriteFailed) return -1;
  try {
    if (self->FText)
      self->FText->append(buffer, static_cast<std::size_t>(len));
    else
      self->Fstream->WriteBuffer(buffer, len);
    return len;
  } catch (const std::bad_alloc&) {
    // No exception crosses the XML library: memory that ran out is raised again once it returns.
    self->FOutOfMemory = std::current_exception();
    self->FWriteFailed = true;
    return -1;
  } catch (...) {
    self->FStreamError = CurrentException();
    self->FWriteFailed = true;
    return -1;
  }
}

void TlibXMLTextWriter::OpenOutput() {
  writer = xmlOutputBufferCreateIO(WriteCallback, CloseNothing, this, nullptr);
  if (!writer) throw EXMLTextWriter("unable to create XML stream writer");
  // The text writer owns the output buffer once it is made.
  handle = xmlNewTextWriter(writer);
  // Without a text writer the buffer still belongs here and is closed by hand; the null handle
  // then makes Close return at once.
  if (!handle) {
    xmlOutputBufferClose(writer);
    writer = nullptr;
    throw EXMLTextWriter("unable to create XML stream writer");
  }
}

void TlibXMLTextWriter::StartDocument(bool indented) {
  if (xmlTextWriterStartDocument(handle, nullptr, nullptr, nullptr) < 0)
    throw EXMLTextWriter("failed to start text document");
  if (indented) SetIndent(4);
}

// Turns a negative libxml2 result into an exception; zero is a success, as when bytes are only
// buffered. Because of that buffering, a stream failure can surface in a later operation than the
// one whose text was lost, and `operation` names the later one. Exhausted memory goes first and is
// cleared as it is raised, while FStreamError stays and is attached to later errors too.
void TlibXMLTextWriter::Check(int result, const char* operation) {
  if (result >= 0) return;
  if (FOutOfMemory) std::rethrow_exception(std::exchange(FOutOfMemory, nullptr));
  EXMLTextWriter error(std::string("write error in ") + operation);
  if (FStreamError) error.SetInnerException(FStreamError);
  throw error;
}

// SetIndent(4) puts 4 blanks before a child of the root and 8 before a grandchild. Zero or less
// switches indenting off, though Findent still keeps the value given.
int TlibXMLTextWriter::SetIndent(int value) {
  int previous = Findent;
  // libxml2 takes a switch and an indent text of its own (one blank): the width is the text.
  if (handle) {
    xmlTextWriterSetIndent(handle, value > 0 ? 1 : 0);
    if (value > 0) {
      std::string blanks(static_cast<std::size_t>(value), ' ');
      xmlTextWriterSetIndentString(handle, reinterpret_cast<const xmlChar*>(blanks.c_str()));
    }
  }
  Findent = value;
  return previous;
}

void TlibXMLTextWriter::Close() {
  if (!handle) return;
  bool failed = false;
  // A canonical writer skips this step because ending the document would close its open elements.
  if (!is_canonical && xmlTextWriterEndDocument(handle) < 0) failed = true;
  if (xmlTextWriterFlush(handle) < 0) failed = true;
  xmlFreeTextWriter(handle);  // closes the output buffer, which flushes what is left
  handle = nullptr;
  writer = nullptr;
  // Freeing the writer returns no result, so a failure in its last flush shows only in this flag.
  if (FWriteFailed) failed = true;
  if (FFile) {
    // Taking the file out of the member destroys it at the end of this block, committed or not,
    // before Check can raise.
    std::unique_ptr<TAtomicFileWriter> file = std::move(FFile);
    Fstream = nullptr;
    // Commit waits until all text is known to be written, so a partial document never replaces the
    // target.
    if (!failed) {
      try {
        file->Commit();
      } catch (const Exception&) {
        FStreamError = CurrentException();
        failed = true;
      }
    }
  }
  // Raised last, when the handle and file are already released; an error from Commit travels as
  // the inner exception.
  Check(failed ? -1 : 0, "Close");
}

void TlibXMLTextWriter::EndElement() {
  Check(xmlTextWriterEndElement(handle), "EndElement");
}

// Writes a separate end tag even for an element without content, where EndElement may use the
// short empty form.
void TlibXMLTextWriter::FullEndElement() {
  Check(xmlTextWriterFullEndElement(handle), "FullEndElement");
}

void TlibXMLTextWriter::StartElement(const std::string& name) {
  Check(xmlTextWriterStartElement(handle, ToXml(name)), "StartElement");
}

void TlibXMLTextWriter::StartElementNS(const std::string& prefix, const std::string& name,
                                       const std::string& namespaceURI) {
  // Two quote characters become an empty URI, which writes xmlns with an empty value; an empty
  // string becomes null, which writes no declaration.
  const xmlChar* uri = namespaceURI == kEmptyNamespace ? reinterpret_cast<const xmlChar*>("")
                                                       : ToXmlOrNull(namespaceURI);
  Check(xmlTextWriterStartElementNS(handle, ToXmlOrNull(prefix), ToXml(name), uri),
        "StartElementNS");
}

void TlibXMLTextWriter::WriteAttribute(const std::string& name, const std::string& value) {
  Check(xmlTextWriterWriteAttribute(handle, ToXml(name), ToXml(value)), "WriteAttribute");
}

void TlibXMLTextWriter::WriteAttributeNS(const std::string& prefix, const std::string& name,
                                         const std::string& namespaceURI,
                                         const std::string& value) {
  Check(xmlTextWriterWriteAttributeNS(handle, ToXmlOrNull(prefix), ToXml(name),
                                      ToXmlOrNull(namespaceURI), ToXml(value)),
        "WriteAttributeNS");
}

void TlibXMLTextWriter::WriteBase64(const std::vector<std::uint8_t>& data) {
  Check(xmlTextWriterWriteBase64(handle, reinterpret_cast<const char*>(data.data()), 0,
                                 static_cast<int>(data.size())),
        "WriteBase64");
}

void TlibXMLTextWriter::WriteCDATA(const std::string& text) {
  Check(xmlTextWriterWriteCDATA(handle, ToXml(text)), "WriteCDATA");
}

void TlibXMLTextWriter::WriteElement(const std::string& name, const std::string& content) {
  Check(xmlTextWriterWriteElement(handle, ToXml(name), ToXml(content)), "WriteElement");
}

// libxml2 escapes markup characters here, so callers pass plain text; WriteCDATA passes its text
// on unescaped.
void TlibXMLTextWriter::WriteString(const std::string& text) {
  Check(xmlTextWriterWriteString(handle, ToXml(text)), "WriteString");
}

}  // namespace halyard
