// The forward XML reader over libxml2's text reader.
#include "XML/LibxmlTextReader.h"

#include <libxml/xmlreader.h>

#include <new>
#include <utility>

#include "XML/LibxmlUtil.h"
#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseReader(std::string_view fmt, const TArgs& args) {
  throw EXMLTextReader(fmt, args);
}

}  // namespace

TRef<TlibXMLTextReader> TlibXMLTextReader::Create(const std::string& fileName) {
  auto reader = MakeRef<TlibXMLTextReader>();
  TLibxmlCall call;
  reader->handle = xmlReaderForFile(fileName.c_str(), nullptr, XML_PARSE_NONET);
  if (!reader->handle) RaiseReader("unable to open %s", {fileName});
  return reader;
}

TRef<TlibXMLTextReader> TlibXMLTextReader::CreateForStream(TStream& stream,
                                                           bool allowHugeDocuments) {
  auto reader = MakeRef<TlibXMLTextReader>();
  // The reader only borrows the stream, which must outlive it: each later Read may fetch more
  // bytes from it.
  reader->Fstream = &stream;
  reader->OpenStream(allowHugeDocuments);
  return reader;
}

TRef<TlibXMLTextReader> TlibXMLTextReader::CreateForString(const std::string& text,
                                                           bool allowHugeDocuments) {
  auto reader = MakeRef<TlibXMLTextReader>();
  // Here the reader owns the stream, and Fstream only points to it, so the caller has no stream to
  // keep alive.
  reader->FOwnedStream = std::make_unique<TStringStream>(text);
  reader->Fstream = reader->FOwnedStream.get();
  reader->OpenStream(allowHugeDocuments);
  return reader;
}

void TlibXMLTextReader::OpenStream(bool allowHugeDocuments) {
  int options = XML_PARSE_NONET | (allowHugeDocuments ? XML_PARSE_HUGE : 0);
  TLibxmlCall call;
  // libxml2 keeps this object's address as the callback context, so the reader must stay at that
  // address while the handle exists. No close callback is given, so freeing the handle leaves the
  // stream alone.
  handle = xmlReaderForIO(ReadCallback, nullptr, this, nullptr, nullptr, options);
  // Creating the handle may already read the first bytes through ReadCallback, so a failure can be
  // waiting here.
  RaiseOutOfMemory();
  if (!handle) RaiseReader("unable to Create XML stream reader", {});
}

TlibXMLTextReader::~TlibXMLTextReader() {
  if (handle) xmlFreeTextReader(handle);
}

int TlibXMLTextReader::ReadCallback(void* context, char* buffer, int len) {
  auto* reader = static_cast<TlibXMLTextReader*>(context);
  try {
    // libxml2 takes 0 as the end of the input and a negative number as a read error.
    return static_cast<int>(reader->Fstream->Read(buffer, len));
  } catch (const std::bad_alloc&) {
    // No exception crosses the XML library: memory that ran out is raised again once it returns.
    reader->FOutOfMemory = std::current_exception();
  } catch (const Exception& error) {
    // The text is only kept here. Read adds it to its own exception once libxml2 has returned with
    // an error.
    reader->Fexception_message = "XML stream read error:" + error.Message();
  } catch (const std::exception& error) {
    reader->Fexception_message = std::string("XML stream read error:") + error.what();
  } catch (...) {
    reader->Fexception_message = "XML stream read error: unknown";
  }
  return -1;
}

void TlibXMLTextReader::RaiseOutOfMemory() {
  // Before whatever the library reported once the stream failed: memory that ran out is no
  // error of the document.
  if (FOutOfMemory) std::rethrow_exception(std::exchange(FOutOfMemory, nullptr));
}

void TlibXMLTextReader::RemoveLastName() {
  // "/a/b" becomes "/a", and "/a" becomes empty. An empty path stays empty.
  std::size_t slash = FPath.rfind('/');
  FPath.erase(slash == std::string::npos ? 0 : slash);
}

bool TlibXMLTextReader::Read() {
  // libxml2 reports no end tag for an element such as <b/>, so its name is removed when the reader
  // moves on. In <a><b/><c/></a> the path runs "/a", "/a/b", "/a/c", and is empty at </a>.
  if (WasEmpty) {
    RemoveLastName();
    WasEmpty = false;
  }
  TLibxmlCall call;
  // Without the reset, an error left by an earlier call could be taken for the cause of a failure
  // in this one.
  xmlResetLastError();
  int result = xmlTextReaderRead(handle);
  RaiseOutOfMemory();
  call.RaiseReported();
  if (result < 0) {
    xmlErrorPtr error = xmlGetLastError();
    std::string message;
    if (error) {
      message = error->message ? error->message : "";
    } else {
      // libxml2 records nothing when the source stream failed; the stream's own text is kept.
      message = Format(
          "(Unkown error occured/Unable to retrieve error message) xmlTextReaderRead Result: %d",
          {result});
      if (Fexception_message.empty()) RaiseReader("parse error on Read %s", {message});
    }
    if (Fexception_message.empty()) RaiseReader("parse error on Read %s", {message});
    // Both causes are known here: libxml2's message comes first, the stream's own text in brackets
    // after it.
    RaiseReader("parse error on Read %s (%s)", {message, Fexception_message});
  }
  // At this point 1 means a node was read and 0 that the document has ended.
  if (result != 1) return false;
  switch (xmlTextReaderNodeType(handle)) {
    case XML_READER_TYPE_ELEMENT:
      FPath += "/" + GetName();
      WasEmpty = xmlTextReaderIsEmptyElement(handle) == 1;
      // Kept for LookupNamespaceForPrefix, which needs the element while the reader stands on one
      // of its attributes.
      FElementNode = xmlTextReaderCurrentNode(handle);
      break;
    case XML_READER_TYPE_END_ELEMENT:
      // The name is gone as soon as the end tag is reached, so there FPath already names the
      // parent.
      RemoveLastName();
      break;
    default:
      break;
  }
  return true;
}

int TlibXMLTextReader::GetDepth() {
  return xmlTextReaderDepth(handle);
}

bool TlibXMLTextReader::GetIsEmpty() {
  return xmlTextReaderIsEmptyElement(handle) == 1;
}

std::string TlibXMLTextReader::GetLocalname() {
  return FromXml(xmlTextReaderConstLocalName(handle));
}

std::string TlibXMLTextReader::GetName() {
  return FromXml(xmlTextReaderConstName(handle));
}

std::string TlibXMLTextReader::GetNamespaceURI() {
  return FromXml(xmlTextReaderConstNamespaceUri(handle));
}

TxmlReaderTypes TlibXMLTextReader::GetNodeType() {
  int type = xmlTextReaderNodeType(handle);
  // libxml2 returns a negative number on failure, which is mapped to "no node" so that callers can
  // compare types without a check of their own.
  return type < 0 ? XML_READER_TYPE_NONE : static_cast<TxmlReaderTypes>(type);
}

std::string TlibXMLTextReader::GetPrefix() {
  return FromXml(xmlTextReaderConstPrefix(handle));
}

std::string TlibXMLTextReader::GetQualifiedname() {
  // For example 'urn:x':item, with the namespace URI in place of the prefix.
  return "'" + GetNamespaceURI() + "':" + GetLocalname();
}

std::string TlibXMLTextReader::GetValue() {
  return FromXml(xmlTextReaderConstValue(handle));
}

bool TlibXMLTextReader::HasAttributes() {
  return xmlTextReaderHasAttributes(handle) == 1;
}

bool TlibXMLTextReader::IsAtNode(const std::string& ns, const std::string& name) {
  // The prefix plays no part: elements that use different prefixes for the same URI match alike.
  return GetLocalname() == name && GetNamespaceURI() == ns;
}

bool TlibXMLTextReader::MoveToFirstAttribute() {
  int result = xmlTextReaderMoveToFirstAttribute(handle);
  if (result < 0) RaiseReader("parse error on MoveToFirstAttribute", {});
  return result == 1;
}

bool TlibXMLTextReader::MoveToNextAttribute() {
  int result = xmlTextReaderMoveToNextAttribute(handle);
  if (result < 0) RaiseReader("parse error on MoveToNextAttribute", {});
  return result == 1;
}

void TlibXMLTextReader::OpenElement(const std::string& ns, const std::string& name) {
  for (;;) {
    // The current node is tested before anything is read, so a start tag the reader already stands
    // on counts. Other nodes are passed over at whatever depth, until a match or the end of the
    // document.
    if (GetNodeType() == XML_READER_TYPE_ELEMENT && IsAtNode(ns, name)) {
      // Moves on to the first node inside the element, or to whatever follows it when the element
      // is empty.
      Read();
      return;
    }
    if (!Read()) RaiseReader("XML reader (OpenElement): node %s:%s not found.", {ns, name});
  }
}

void TlibXMLTextReader::CloseElement(const std::string& ns, const std::string& name) {
  for (;;) {
    if (GetNodeType() == XML_READER_TYPE_END_ELEMENT && IsAtNode(ns, name)) {
      Read();
      return;
    }
    if (!Read()) RaiseReader("XML reader (CloseElement): node %s:%s not found.", {ns, name});
    // A child that starts here is passed over by a nested call up to and beyond its own end tag.
    // In <a><a>x</a></a>, with the reader at the inner start tag, the inner </a> is thus not taken
    // for the outer one. Empty elements are left out because they have no end tag to look for.
    if (GetNodeType() == XML_READER_TYPE_ELEMENT && !GetIsEmpty())
      CloseElement(GetNamespaceURI(), GetLocalname());
  }
}

std::string TlibXMLTextReader::FindText() {
  // The current node counts, and the reader stays on the text it finds, so a second call without a
  // Read between gives the same text. CDATA sections are not matched.
  while (GetNodeType() != XML_READER_TYPE_TEXT)
    if (!Read()) RaiseReader("XML reader (FindText): text node not found.", {});
  return GetValue();
}

bool TlibXMLTextReader::TryOpenElement(const std::string& ns, const std::string& name) {
  bool isEmpty = false;
  return TryOpenElement(ns, name, isEmpty);
}

bool TlibXMLTextReader::TryOpenElement(const std::string& ns, const std::string& name,
                                       bool& isEmpty) {
  // The whitespace stays consumed even when the element is not found; the reader then stands on
  // the first other node, ready for a try with another name.
  while (GetNodeType() == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)
    if (!Read()) break;
  bool found = GetNodeType() == XML_READER_TYPE_ELEMENT && IsAtNode(ns, name);
  if (found) {
    // Must be asked before Read leaves the element. True tells the caller that no end tag follows,
    // so there is nothing to close. When the element is not found, the caller's value is left
    // unchanged.
    isEmpty = GetIsEmpty();
    Read();
  }
  return found;
}

void TlibXMLTextReader::CopyNode(const TRef<IXMLTextWriter>& writer) {
  // Copies the current node and the siblings after it, up to the parent's end tag or the end of
  // the document. For <a><b>x</b></a>, the call at <a> starts a, a nested call starts b, and a
  // third writes x and returns at </b>.
  do {
    switch (GetNodeType()) {
      case XML_READER_TYPE_ELEMENT: {
        // Remembered before the attributes are visited, because on an attribute libxml2 answers
        // that the element is not empty. The nested call would then run for an element without an
        // end tag and swallow its siblings.
        bool empty = GetIsEmpty();
        writer->StartElement(GetName());
        if (HasAttributes() && MoveToFirstAttribute()) {
          do {
            // libxml2's reader lists namespace declarations among the attributes, so they are
            // copied as well.
            writer->WriteAttribute(GetName(), GetValue());
          } while (MoveToNextAttribute());
          // Goes back from the last attribute to its element before reading goes on.
          xmlTextReaderMoveToElement(handle);
        }
        if (!empty) {
          Read();
          CopyNode(writer);
        }
        writer->EndElement();
        break;
      }
      case XML_READER_TYPE_TEXT:
        writer->WriteString(GetValue());
        break;
      // CDATA is character data of the element; only comments, processing instructions and
      // whitespace are left behind.
      case XML_READER_TYPE_CDATA:
        writer->WriteCDATA(GetValue());
        break;
      case XML_READER_TYPE_END_ELEMENT:
        // The end tag stays the current node. The calling level closes its element, and its own
        // Read then steps past the tag.
        return;
      default:
        break;
    }
  } while (Read());
}

std::string TlibXMLTextReader::LookupNamespaceForPrefix(const std::string& prefix) {
  if (!handle) return {};
  xmlNode* element = nullptr;
  switch (GetNodeType()) {
    case XML_READER_TYPE_ELEMENT:
      element = xmlTextReaderCurrentNode(handle);
      break;
    case XML_READER_TYPE_ATTRIBUTE:
      // On an attribute the reader's current node is the attribute itself, so the element that
      // Read stored is used instead.
      element = FElementNode;
      break;
    default:
      break;
  }
  if (!element || element->type != XML_ELEMENT_NODE) return {};
  for (xmlNs* ns = element->ns; ns; ns = ns->next)
    if (FromXml(ns->prefix) == prefix) return FromXml(ns->href);
  return {};
}

}  // namespace halyard
