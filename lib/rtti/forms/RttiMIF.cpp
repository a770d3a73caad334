// HL7 version 3 MIF import: classes and data types become classes, attributes properties,
// operations methods and derivations ancestors. Node names are compared with their "mif:" prefix.
#include "XML/XMLLite.h"
#include "core/ebLogIntf.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

namespace {

// Walks a MIF tree recursively and adds what it finds to the package. Walk returns the class its
// children yielded last, and a parent node uses that return value as the type of its attribute,
// parameter or operation. The class handed down as current receives ancestors, properties and
// methods, while params collects the parameters of the operation being read. LoadFromMIF starts at
// the root with neither of them and sorts the package's members at the end.
class TMIFWalk {
 public:
  TMIFWalk(TRTTIPackage& package, const TRef<IRTTIGlobals>& globals) : FPackage(package), FGlobals(globals) {}

  // The class found last at this level.
  TRef<IRTTIClass> Walk(TXMLNode* node, const TRef<IRTTIClass>& current, const TRef<IRTTIElementList>& params) {
    TRef<IRTTIClass> result;
    for (int index = 0; index < node->NodeCount(); ++index) {
      TXMLNode* child = node->Nodes()->GetElement(index);
      const std::string& kind = child->Name();
      std::string name = child->GetAttributeByName("name");
      if (kind == "mif:ownedClass" || kind == "mif:specializedClass" || kind == "mif:ownedEntryPoint" ||
          kind == "mif:containedClass") {
        result = Walk(child, current, params);
      } else if (kind == "mif:class" || kind == "mif:datatype") {
        result = Find(name);
        // Set here because this node is the definition; the references found further down leave
        // the flag alone.
        result->SetResolved(true);
        // The return value is dropped on purpose: result must stay the class itself and not become
        // the last type named inside it.
        Walk(child, result, params);
      } else if (kind == "mif:derivedFrom" || kind == "mif:attribute" || kind == "mif:property") {
        // Without a class there is nothing to give the ancestor, property or method to.
        if (!current) {
          Trace("MIF node %s outside a class", kind);
          continue;
        }
        if (kind == "mif:derivedFrom") {
          // The ancestor is named either by the className attribute or by a type node nested
          // inside.
          current->SetAncestor(child->HasAttribute("className") ? Find(child->GetAttributeByName("className"))
                                                                : Walk(child, current, params));
        } else if (kind == "mif:attribute") {
          TRef<IRTTIClass> type = Walk(child, current, params);
          current->AddMember(MakeRef<TRTTIProperty>(name, type));
        } else {
          // A new list per operation, so its parameters do not mix with those of a neighbour. An
          // operation whose children yield no class is not added.
          TRef<IRTTIElementList> methodParams = NewElementList();
          if (TRef<IRTTIClass> type = Walk(child, current, methodParams)) {
            current->AddMember(MakeRef<TRTTIMethod>(name, type, methodParams));
          }
        }
      } else if (kind == "mif:parameter") {
        // Passing null keeps parameters nested inside this one out of the operation's list.
        TRef<IRTTIClass> type = Walk(child, current, nullptr);
        if (params) params->Add(MakeRef<TRTTIProperty>(name, type));
      } else if (kind == "mif:type" || kind == "mif:targetDatatype") {
        result = Find(name);
        // A nested argument makes a parameterised class: type "SET" with argument "CD" becomes the
        // class "SET(CD)" with element type CD. Without an argument the plain class is the result.
        if (TRef<IRTTIClass> argument = Walk(child, result, params)) {
          result = Find(name + "(" + argument->GetName() + ")");
          result->SetElementType(argument);
        }
      } else if (kind == "mif:argumentDatatype") {
        result = Find(name);
      } else {
        Trace("unhandled MIF node %s", kind);
      }
    }
    return result;
  }

 private:
  TRef<IRTTIClass> Find(const std::string& name) { return FPackage.FindOrCreateClass(name, FGlobals); }

  static void Trace(const char* format, const std::string& name) { QDLogger().SendFmtMsg(format, {name}); }

  TRTTIPackage& FPackage;
  TRef<IRTTIGlobals> FGlobals;
};

}  // namespace

void TRTTIPackage::LoadFromMIF(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  TXMLDoc document;
  document.LoadFromFile(fileName);
  // A document without a root adds nothing, but the members are still sorted below.
  if (document.HasRoot()) TMIFWalk(*this, globals).Walk(document.Root(), nullptr, nullptr);
  GetMembers()->Sort();
}

}  // namespace halyard
