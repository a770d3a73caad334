// Web-service descriptions (WSDL) and XML schemas as GELLO model packages: the file is turned into
// a definitions document by our own style sheets ("xsd2def.xslt", "wsdl2def.xslt", installed in
// the program's data folder), and the definitions are read into a new package of the class model.
// Port types become classes whose methods carry a "webservice" pragma.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "XML/LibxmlDocument.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

inline constexpr const char* kXSDStyleSheetFile = "xsd2def.xslt";
inline constexpr const char* kWSDLStyleSheetFile = "wsdl2def.xslt";
inline constexpr const char* kUnableToTransformDocument = "unable to transform document %s";
inline constexpr const char* kWebServicePragma = "webservice";

// The folder of the two style sheets, with a trailing "/": the one set by
// SetSchemaStyleSheetFolder, else the installed data folder ("<prefix>/share/halyard/xslt/"), or the
// source tree's "lib/cds/xslt/" when the program was never installed.
// The folder is trusted for reading by the XSLT layer while it is the current one.
std::string SchemaStyleSheetFolder();
// An empty folder goes back to the installed one.
void SetSchemaStyleSheetFolder(const std::string& folder);
// The style sheet for a file: ".xsd" (exact) takes xsd2def.xslt, any other extension
// wsdl2def.xslt.
std::string SchemaStyleSheetFor(const std::string& fileName);

// A name of letters A-Z/a-z, digits and "_" (or an empty one) unchanged; any other in single
// quotes, single quotes inside doubled.
std::string QuoteSchemaName(const std::string& name);

// Imports `fileName` (XSD or WSDL, a local file) into a new package, added to `globals` with the
// package of every schema it imports (each of those also written as "<package>.gello_model" in
// the current folder). Raises "unable to transform document %s" when the style sheet gives no
// document, and the XML layer's error for a file that cannot be read; the packages made so far
// stay in `globals`.
void ImportSchemaDefinitions(TRef<IRTTIPackage>& package, const std::string& fileName,
                             const TRef<IRTTIGlobals>& globals);

// Reading one definitions document into a package, with the imports handed to a hook. The
// documents already read are kept by package name for the whole import, so each schema is read
// once and "ref" properties find the global elements of any of them.
class TSchemaDefinitionsReader {
 public:
  // Called for an import whose package is not read yet: the importing file's name and the
  // import's "location".
  using TImportHook = std::function<void(TSchemaDefinitionsReader& reader, const std::string& importingFile,
                                         const std::string& location)>;

  TSchemaDefinitionsReader(const TRef<IRTTIGlobals>& globals, TImportHook importHook);

  // Steps after the transformation: package name, imports, classes, port types, resolution.
  // `fileName` names the source file (package name of a "urn:" namespace, folder of imports).
  TRef<IRTTIPackage> ReadDefinitions(const TRef<ILibxmlDocument>& definitions, const std::string& fileName);

  const TRef<IRTTIGlobals>& Globals() const { return FGlobals; }
  // Every package read, in order, also one the globals refused for holding one of its name.
  const std::vector<TRef<IRTTIPackage>>& Packages() const { return FPackages; }
  // Whether a definitions document is kept under that package name.
  bool HasDocument(const std::string& packageName);

 private:
  void ReadMembers(const TRef<IRTTIPackage>& package, const TRef<IRTTIClass>& aClass,
                   const TRef<ILibxmlNode>& node, const std::string& tns, int depth);
  void ReadPortType(const TRef<IRTTIPackage>& package, const TRef<ILibxmlNode>& node, const std::string& tns);
  TRef<ILibxmlNode> ResolveRef(const TRef<ILibxmlNode>& property);

  TRef<IRTTIGlobals> FGlobals;
  TImportHook FImportHook;
  TRef<ILibxmlDocumentList> FDocuments;
  std::vector<TRef<IRTTIPackage>> FPackages;
};

}  // namespace halyard
