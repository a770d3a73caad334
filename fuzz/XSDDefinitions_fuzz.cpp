// Any bytes as a definitions document (the vocabulary the schema and WSDL style sheets write)
// read into a package: names, imports (answered by the same document under another file name, at
// most three times a run, so no file is touched), classes, refs, enumerations and port types;
// then the package printed as GELLO and loaded into the model editor's tables and their XML form.
// Failures are the XML and class-model exceptions, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "XML/LibxmlDocument.h"
#include "XML/RegisterXML.h"
#include "cds/ide/DEditingModel.h"
#include "cds/packages/UXSDImport.h"
#include "rtti/RegisterRtti.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterXML();
  RegisterRtti();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IRTTIGlobals> globals(TRTTIGlobals::Create("Globals").get());
  TRef<ILibxmlDocument> definitions;
  int imports = 0;
  TSchemaDefinitionsReader reader(globals, [&](TSchemaDefinitionsReader& self, const std::string&,
                                               const std::string& location) {
    if (++imports > 3) return;
    self.ReadDefinitions(definitions, "/fuzz/import" + std::to_string(imports) + "-" + location + ".xsd");
  });
  fuzz::Guarded([&] {
    auto document = MakeRef<TLibXMLDoc>();
    document->LoadFromString(text);
    definitions = TRef<ILibxmlDocument>(document.get());
    TRef<IRTTIPackage> package = reader.ReadDefinitions(definitions, "/fuzz/main.wsdl");
    package->asGello();
    TdmGelloModel module;
    module.SetGlobals(globals);
    module.LoadPackage(package);
    module.SetupIndexes();
    auto form = TLibXMLDoc::CreateNew("GELLO", "");
    module.SaveToXML(form->Getroot());
    form->SaveAsString();
  });
  // Packages of a name the globals already held are not among their members.
  for (const TRef<IRTTIPackage>& package : reader.Packages()) package->Clear();
  globals->Clear();
  return 0;
}
