// The interfaces of model elements: elements, element lists, scopes, methods, properties and
// values, with the few interfaces they refer to. Semantics in lib/rtti/README.md.
#pragma once

#include <cstdint>
#include <string>

#include "rtti/model/RTTITypes.h"

namespace halyard {

class IRTTIClass;
class IRTTIClassInstance;
class IRTTIElementList;
class IRTTIScope;
class IRTTISerializer;
class TRTTIElement;
struct TNativeSlot;

// Where an element came from in source text, and the compiled code's position that belongs to
// it (0 until set).
class IRTTIDebugInfo : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("FDC2F350-9637-4C2B-A434-89295016233E");
  static constexpr std::string_view kInterfaceName = "IRTTIDebugInfo";
  virtual std::int32_t GetAddress() = 0;
  // The line of the element's first token.
  virtual std::int32_t GetSourceY() = 0;
  virtual std::string GetSourceURI() = 0;
  // The token's offset.
  virtual std::int32_t GetSourceX() = 0;
  virtual std::int32_t GetTokenLen() = 0;
  virtual void SetAddress(std::int32_t value) = 0;
  virtual void SetSourceY(std::int32_t value) = 0;
  virtual void SetSourceURI(const std::string& value) = 0;
  virtual void SetSourceX(std::int32_t value) = 0;
  virtual void SetTokenLen(std::int32_t value) = 0;
};

struct TNamespacePrefixPair {
  std::string prefix;
  std::string namespace_;
};

// Prefix and URI pairs declared for an element, found both ways.
class IXMLNamespaces : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("E991D5BB-EB21-41A6-BCB7-AB33E08C1A07");
  static constexpr std::string_view kInterfaceName = "IXMLNamespaces";
  virtual void Add(const std::string& prefix, const std::string& namespaceURI) = 0;
  // The prefix of the URI, compared without regard to letter case; empty when none.
  virtual std::string FindPrefix(const std::string& namespaceURI) = 0;
  virtual int GetCount() = 0;
  // In the URIs' sorted order.
  virtual TNamespacePrefixPair GetNamespacePrefixPair(int index) = 0;
};

// Every object of the class model.
class IRTTIElement : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("4B726B7B-581C-4849-A107-5B50E0B06525");
  static constexpr std::string_view kInterfaceName = "IRTTIElement";

  virtual TRTTIElement* AsObject() = 0;
  // Drops the element's references to other elements, breaking the cycles of a model.
  virtual void Clear() = 0;
  virtual bool Compatible(const TRef<IRTTIClass>& aClass) = 0;
  // Whether the element reaches `aClass` through its type or members; `closure` collects the
  // classes visited.
  virtual bool Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) = 0;
  virtual void Dump() = 0;
  virtual std::string GetAnnotation() = 0;
  virtual TRef<IRTTIDebugInfo> GetDebugInfo() = 0;
  // Made at random on first request, once, even when threads ask together.
  virtual TGUID GetGUID() = 0;
  virtual bool GetHidden() = 0;
  virtual const std::string& GetName() = 0;
  virtual std::string GetQualifier() = 0;
  virtual std::string GetXMLNamespaceURI() = 0;
  virtual std::int32_t GetRefCount() = 0;
  virtual bool GetResolved() = 0;
  // "QD_" and the GUID's five groups joined by "_" unless set; made once on first request.
  virtual std::string GetUML_ID() = 0;
  virtual std::string GetXMLElementName() = 0;
  virtual TRef<IXMLNamespaces> GetXMLNamespaces() = 0;
  virtual TXML_Options GetXMLOptions() = 0;
  virtual std::string Print(TOutputStyle style, bool full, int indent) = 0;
  // The qualifier, "::" and the name when a qualifier is set, else the name.
  virtual std::string QualifiedName() = 0;
  virtual void Resolve(const TRef<IRTTIScope>& scope) = 0;
  virtual void SetAnnotation(const std::string& value) = 0;
  virtual void SetDebugInfo(const TRef<IRTTIDebugInfo>& value) = 0;
  virtual void SetHidden(bool value) = 0;
  // Raises EAssertionFailed "Reassigning element.name from <old> to <new>" when a different
  // name is set; "Pkg::Name" keeps "Pkg" as the qualifier, "Set(Pkg::Name)" stays whole.
  virtual void SetName(const std::string& value) = 0;
  virtual void SetXMLNamespaceURI(const std::string& value) = 0;
  virtual void SetResolved(bool value) = 0;
  virtual void SetXMLNamespaces(const TRef<IXMLNamespaces>& value) = 0;
  virtual void SetXMLOptions(TXML_Options value) = 0;
  virtual void SerializeParts(const TRef<IRTTISerializer>& serializer) = 0;
  virtual void SetXMLElementName(const std::string& value) = 0;
  // Adds the classes the element refers to.
  virtual void WalkClasses(const TRef<IRTTIElementList>& closure) = 0;
  virtual void WriteSerializer(const TRef<IRTTISerializer>& serializer) = 0;
  // The implementing class's name without its leading "TRTTI" ("Class", "Method").
  virtual std::string GetKind() = 0;
  virtual void SetUML_ID(const std::string& value) = 0;
};

// An ordered list of elements with an index by exact, case-sensitive name; among several of one
// name the most recently added is found.
class IRTTIElementList : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("215E81A0-1385-420B-8214-AD2310FB4B1E");
  static constexpr std::string_view kInterfaceName = "IRTTIElementList";

  // Raises EAssertionFailed "Adding null element to list" for null.
  virtual int Add(const TRef<IRTTIElement>& element) = 0;
  // Clears every element, then empties the list.
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual std::string DelimitedList(const std::string& delimiter) = 0;
  virtual bool Exists(const TRef<IRTTIElement>& element) = 0;
  virtual int GetCount() = 0;
  virtual TRef<IRTTIElement> GetItemByName(const std::string& name) = 0;
  virtual TRef<IRTTIElement> GetItemByUMLID(const std::string& id) = 0;
  virtual TRef<IRTTIElement> GetItems(int index) = 0;
  virtual bool GetMergeElements() = 0;
  // In name-index order.
  virtual TRef<IRTTIElement> GetSortedItems(int index) = 0;
  virtual void Include(const TRef<IRTTIElementList>& moreItems) = 0;
  virtual void IncludeElement(const TRef<IRTTIElement>& element) = 0;
  virtual int IndexOf(const std::string& name) = 0;
  virtual int IndexOfElement(const TRef<IRTTIElement>& element) = 0;
  virtual void Insert(int index, const TRef<IRTTIElement>& element) = 0;
  // Every element of that name in list order; the empty name gives all.
  virtual TRef<IRTTIElementList> ItemsByName(const std::string& name) = 0;
  virtual std::string Print(TOutputStyle style, bool full, int indent,
                            const std::string& separator) = 0;
  // Drops the references without clearing the elements.
  virtual void Reset() = 0;
  virtual void Resolve(const TRef<IRTTIScope>& scope) = 0;
  virtual void SetItemByName(const std::string& name, const TRef<IRTTIElement>& value) = 0;
  virtual void SetItems(int index, const TRef<IRTTIElement>& value) = 0;
  virtual void SetMergeElements(bool value) = 0;
  // By name, ordinal comparison; the name index is not touched.
  virtual void Sort() = 0;
  virtual void WriteSerializer(const TRef<IRTTISerializer>& serializer) = 0;
};

// An element that owns other elements by name. Look-ups never raise; they give null.
class IRTTIScope : public virtual IRTTIElement {
 public:
  static constexpr TGUID kIID = GUIDLiteral("56BB5EB5-1BA3-4883-B868-09A2D82CB9D4");
  static constexpr std::string_view kInterfaceName = "IRTTIScope";

  // Adds the member unless Lookup finds its name; whether it was added.
  virtual bool AddMember(const TRef<IRTTIElement>& member) = 0;
  virtual TRef<IRTTIElementList> GetMembers() = 0;
  // Find, else the own member whose UML id is `name`, whatever it implements.
  virtual TRef<IRTTIElement> Lookup(const std::string& name, const TInterfaceID& intf) = 0;
  // The own member of that name if it implements `intf`.
  virtual TRef<IRTTIElement> Find(const std::string& name, const TInterfaceID& intf) = 0;
  virtual TRef<IRTTIElementList> FindAll(const std::string& name, const TInterfaceID& intf) = 0;
  virtual TRef<IRTTIClass> FindClass(const std::string& name) = 0;
  virtual TRef<IRTTIScope> FindContainer(const TRef<IRTTIElement>& element) = 0;
  // The first method of that name whose parameters take the values of `params` (IRTTIValue).
  virtual TRef<class IRTTIMethod> FindMethod(const std::string& name,
                                             const TRef<IRTTIElementList>& params) = 0;
  virtual bool GetOwnsMembers() = 0;
  virtual int GetVisibleCount() = 0;
  virtual TRef<IRTTIElement> GetVisibleMembers(int index) = 0;
  virtual TRef<IRTTIElementList> LookupAll(const std::string& name, const TInterfaceID& intf) = 0;
  virtual void PrepareForMultiThreading() = 0;
  virtual void SetOwnsMembers(bool value) = 0;
  virtual void SetMembers(const TRef<IRTTIElementList>& value) = 0;
  virtual void SortAll() = 0;
  virtual TRef<IRTTIElementList> GetStatements() = 0;
  virtual void SetStatements(const TRef<IRTTIElementList>& value) = 0;
};

class IRTTIGlobals;
class IRTTIValue;
class IRTTIPackageImporter;
class TStringList;

// The named unit in which classes are declared, loaded, saved and printed; its members are
// classes, class aliases and nested packages.
class IRTTIPackage : public virtual IRTTIScope {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0E6C4B27-8A31-4F95-B2D0-7C9E1A5F3D86");
  static constexpr std::string_view kInterfaceName = "IRTTIPackage";

  virtual std::string asNativeImpl() = 0;
  virtual std::string asNativeIntf() = 0;
  virtual std::string asGello() = 0;
  // The GELLO text of a class "Factory" with one making method per plain class of the package.
  virtual std::string asGelloFactory() = 0;
  // "sha1:" and the digest of exactly the text given.
  virtual void CalculateHash(const std::string& source) = 0;
  // The class of a type name here, in the globals' System or in another of their packages; made
  // here when none has it.
  virtual TRef<IRTTIClass> FindOrCreateClass(const std::string& typeName,
                                             const TRef<IRTTIGlobals>& globals) = 0;
  virtual TRef<IRTTIClass> LookupClass(const std::string& typeName,
                                       const TRef<IRTTIGlobals>& globals) = 0;
  virtual TRef<IRTTIElementList> GetImports() = 0;
  virtual TRef<IRTTIValue> GetMainBlock() = 0;
  virtual std::string GetSourceHash() = 0;
  virtual std::int32_t GetUseCount() = 0;
  virtual std::string GetVersion() = 0;
  virtual void LoadFromFile(const std::string& fileName, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void LoadFromImporter(const TRef<IRTTIPackageImporter>& importer,
                                const TRef<IRTTIGlobals>& globals) = 0;
  virtual void LoadFromMIF(const std::string& fileName, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void LoadFromXSD(const std::string& fileName, const TRef<IRTTIGlobals>& globals,
                           bool asSinglePackage, bool dottedAnonymousClasses,
                           TStringList* messages, bool includesAsPackages) = 0;
  virtual void LoadFromXMI(const std::string& fileName, const TRef<IRTTIGlobals>& globals) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;
  virtual void SaveToXMI(const std::string& fileName) = 0;
  virtual void SaveToXSD(const std::string& fileName) = 0;
  virtual void SetImports(const TRef<IRTTIElementList>& value) = 0;
  virtual void SetMainBlock(const TRef<IRTTIValue>& value) = 0;
  virtual void SetSourceHash(const std::string& value) = 0;
  virtual void SetVersion(const std::string& value) = 0;
  // Raises EebRTTIException when nobody uses the package; the count stays 0.
  virtual void Unuse() = 0;
  virtual void Use() = 0;
};

// Fills a package from a source of its own (an archetype, for one).
class IRTTIPackageImporter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("5C3E9A71-2D84-4B6F-9E05-A17B3C8D4F62");
  static constexpr std::string_view kInterfaceName = "IRTTIPackageImporter";
  virtual void Read(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) = 0;
};

// What the source-unit exporters of the development environment implement; the class model
// declares it and never calls it.
class IRTTIPackageExporter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8DF1CFEB-77BD-4B69-9AD2-C5B8AC449EE1");
  static constexpr std::string_view kInterfaceName = "IRTTIPackageExporter";
  // The text built so far.
  virtual std::string asString() = 0;
  virtual bool Write(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) = 0;
  virtual bool Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) = 0;
};

// An expression of the model: a literal, a call, a reference, a block; it carries its type.
class IRTTIValue : public virtual IRTTIElement {
 public:
  static constexpr TGUID kIID = GUIDLiteral("2A0B0B49-98D8-4BF5-BD9F-9AC3E30698C5");
  static constexpr std::string_view kInterfaceName = "IRTTIValue";
  virtual TRef<IRTTIClass> GetValueType() = 0;
  // Whether the value is known without running anything.
  virtual bool IsConstant() = 0;
  virtual void SetValueType(const TRef<IRTTIClass>& value) = 0;
};

// A method reference: a native entry that takes the target instance and gives the result.
using TRTTIThunk_0 = TRef<IRTTIClassInstance> (*)(void* data, const TRef<IRTTIClassInstance>& obj);

// An operation of a class, or a free function of a package.
class IRTTIMethod : public virtual IRTTIElement {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8EEE1755-EF04-4E36-AAB4-7570D115D7E5");
  static constexpr std::string_view kInterfaceName = "IRTTIMethod";

  struct TThunk {
    TRTTIThunk_0 Code = nullptr;
    void* Data = nullptr;
  };

  virtual bool GetCollectionOp() = 0;
  virtual TThunk GetMethodThunk() = 0;
  virtual TRef<IRTTIElementList> GetParams() = 0;
  virtual TRef<IRTTIClass> GetResultType() = 0;
  virtual TRef<IRTTIValue> GetResultValue() = 0;
  // The slot of the native implementation over the whole interface, root slots included.
  virtual std::int32_t GetVmtIndex() = 0;
  // Same parameter count, the same class objects position by position, the same result class.
  virtual bool SameSignature(const TRef<IRTTIMethod>& other) = 0;
  virtual void SetCollectionOp(bool value) = 0;
  virtual void SetMethodThunk(TThunk value) = 0;
  virtual void SetParams(const TRef<IRTTIElementList>& value) = 0;
  virtual void SetResultType(const TRef<IRTTIClass>& value) = 0;
  virtual void SetResultValue(const TRef<IRTTIValue>& value) = 0;
  virtual void SetVmtIndex(std::int32_t value) = 0;
};

// A getter bound to an object.
struct TRTTIThunk_Getter {
  TRef<IRTTIClassInstance> (*Code)(void* data) = nullptr;
  void* Data = nullptr;
};

// A property of a class, a parameter of a method or a member of a tuple.
class IRTTIProperty : public virtual IRTTIElement {
 public:
  static constexpr TGUID kIID = GUIDLiteral("A77D55F0-2B38-44C7-9342-7747939DCC81");
  static constexpr std::string_view kInterfaceName = "IRTTIProperty";

  // The number of the added field that holds the value on an instance of a model class that
  // extends a native one, from 1; 0: not held in a field.
  virtual std::int32_t GetPropertyAddress() = 0;
  // The getter's slot over the whole native interface; 0 or less: none.
  virtual std::int32_t GetGetterVMTIndex() = 0;
  virtual TRTTIThunk_Getter GetPropertyGetter() = 0;
  // The position in the class's flattened property list; -1 until it is built.
  virtual std::int32_t GetPropertyIndex() = 0;
  virtual TRef<IRTTIClass> GetPropertyType() = 0;
  virtual TRef<IRTTIValue> GetPropertyValue() = 0;
  // The native slot the property maps onto directly, when there is one.
  virtual const TNativeSlot* GetPropInfo() = 0;
  virtual bool GetReadOnly() = 0;
  virtual std::int32_t GetSetterVMTIndex() = 0;
  virtual void SetPropertyAddress(std::int32_t value) = 0;
  virtual void SetGetterVMTIndex(std::int32_t value) = 0;
  virtual void SetPropertyGetter(TRTTIThunk_Getter value) = 0;
  virtual void SetPropertyIndex(std::int32_t value) = 0;
  virtual void SetPropertyType(const TRef<IRTTIClass>& value) = 0;
  virtual void SetPropertyValue(const TRef<IRTTIValue>& value) = 0;
  virtual void SetPropInfo(const TNativeSlot* value) = 0;
  virtual void SetReadOnly(bool value) = 0;
  virtual void SetSetterVMTIndex(std::int32_t value) = 0;
};

// What the class model hands its parts to; nothing in the program implements it yet.
class IRTTISerializer : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("39D8CF2C-D41A-4F9A-A91C-3B715137855F");
  static constexpr std::string_view kInterfaceName = "IRTTISerializer";
  virtual void SerializeName(const std::string& name) = 0;
  virtual void SerializeReference(const TRef<IInterface>& item) = 0;
  virtual void SerializeList(const TRef<IRTTIElementList>& list) = 0;
  virtual void SerializeElement(const TRef<IRTTIElement>& element) = 0;
  virtual void SerializeInstance(const TRef<IRTTIClassInstance>& instance) = 0;
};

}  // namespace halyard
