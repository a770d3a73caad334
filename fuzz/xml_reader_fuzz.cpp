// Reads random text to the end with the stream reader, then copies it from the first node into
// a string writer, plain or canonical by the first byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/LibxmlTextReader.h"
#include "XML/LibxmlTextWriter.h"
#include "XML/RegisterXML.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::Guarded([&] {
    auto reader = TlibXMLTextReader::CreateForString(text);
    while (reader->Read()) {
      reader->GetPath();
      reader->GetQualifiedname();
      reader->LookupNamespaceForPrefix("p");
      if (reader->HasAttributes() && reader->MoveToFirstAttribute()) {
        do {
          reader->LookupNamespaceForPrefix("");
        } while (reader->MoveToNextAttribute());
      }
    }
  });
  std::string output;
  fuzz::Guarded([&] {
    auto reader = TlibXMLTextReader::CreateForString(text);
    auto writer = TlibXMLTextWriter::CreateForString(output, data[0] & 1, data[0] & 2);
    if (reader->Read()) reader->CopyNode(TRef<IXMLTextWriter>(writer));
    writer->Close();
  });
  return 0;
}
