// Loads random text as an XML string, an XHTML string or a stream, then serialises, walks and
// canonicalises what loaded. The first byte chooses the load.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/LibxmlDocument.h"
#include "XML/RegisterXML.h"

using namespace halyard;

// Prepares the XML classes once per process, before the first input. Each input then builds its
// own document inside a guarded lambda, so no parsed tree carries over to the next.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The selector byte must exist: with size 0, size - 1 would wrap to a huge length.
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::Guarded([&] {
    auto document = MakeRef<TLibXMLDoc>();
    // A first byte of 7 gives 7 % 3 = 1, the XHTML load.
    switch (data[0] % 3) {
      case 0:
        document->LoadFromString(text);
        break;
      case 1:
        document->LoadFromXHTMLString(text);
        break;
      default: {
        TStringStream stream(text);
        document->LoadFromStream(stream);
        break;
      }
    }
    if (!document->GetxmlDoc()) return;
    document->SaveAsString();
    TRef<ILibxmlNode> root = document->Getroot();
    root->GetIndentedXML(0);
    root->GetCanonicalXML();
    root->GetXMLOuter();
    root->GetValueByPath("a/b@c");
    auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
    TRef<ILibxmlNodeList> nodes = xpath->EvalNodes("//node()|//@*");
    // The expression selects nodes and attributes alike, so the cap of 64 bounds the work on a
    // large document.
    for (int index = 0; index < nodes->GetCount() && index < 64; ++index) {
      TRef<ILibxmlNode> node = nodes->GetItems(index);
      node->GetValue();
      node->GetName();
      node->GetAttributesCount();
    }
  });
  return 0;
}
