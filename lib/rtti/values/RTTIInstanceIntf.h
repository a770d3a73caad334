// The interfaces of model instances: every value of the rule language, its collections,
// iterators, lazy loaders and visitors.
#pragma once

#include <string>
#include <vector>

#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

// Forward declarations are enough because the signatures below only name these classes inside
// TRef, as pointers or as references. Code that calls their members must include the defining
// headers.
class IJSONCursor;
class IJSONObject;
class IJSONValue;
class IRTTILazyLoader;
class IRTTIPackage;
class IRTTIVisitor;
class IXMLTextWriter;
class TStringList;

// Every model instance. The operation and parameter names are part of the type's published
// description.
class IRTTIClassInstance : public virtual IInterface {
 public:
  // Each interface in this header has an identifier of its own. A new interface needs a fresh
  // value, since two that shared one could not be told apart by it.
  static constexpr TGUID kIID = GUIDLiteral("0D3A4A0A-3F06-43A8-A84C-4B662DAC55A8");
  static constexpr std::string_view kInterfaceName = "IRTTIClassInstance";

  // TRTTIClassInstanceBase declares an override for every operation of this interface. A pure
  // virtual added here needs one there too, or the concrete classes built on that base become
  // abstract until they supply their own.
  virtual void Accept(const TRef<IRTTIVisitor>& visitor) = 0;
  virtual void AddOrdering(const TRef<IRTTIClassInstance>& aInstance,
                           const TRef<IRTTIProperty>& aProperty) = 0;
  virtual TRef<IRTTIClassInstance> CreateProperty(const std::string& name) = 0;
  virtual TRef<IRTTIClassInstance> ClassFactory(const std::string& className) = 0;
  virtual TRef<IJSONValue> GetasCompactJSON() = 0;
  virtual TRef<IJSONObject> GetasJSON() = 0;
  // The result is a plain pointer that holds no count, so the caller must keep its own TRef to the
  // instance while it uses the object.
  virtual TObject* GetasObject() = 0;
  virtual std::string GetasString() = 0;
  virtual std::string GetasLiteral() = 0;
  virtual std::string asXML(const std::string& elementName) = 0;
  // The message list comes as a pointer and can be null, so an implementation cannot assume there
  // is one. DebugOutput takes its list by reference and always has one.
  virtual TRef<IRTTIClassInstance> ConvertClass(const TRef<IRTTIPackage>& candidatePackage,
                                                TStringList* errorMessages) = 0;
  virtual void DebugOutput(TStringList& sl) = 0;
  virtual TRTTIThunk_Getter GetInstanceGetter() = 0;
  // Final in TRTTIClassInstanceBase: a descendant states its own type by overriding
  // DoGetInstanceType, which leaves an extending model class able to take precedence over that
  // answer.
  virtual TRef<IRTTIClass> GetInstanceType() = 0;
  virtual TRef<IRTTILazyLoader> GetLazyLoader() = 0;
  virtual TRef<IRTTIClassInstance> Lookup(const std::string& path) = 0;
  virtual TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) = 0;
  virtual int GetPropertyCount() = 0;
  virtual std::string GetPropertyName(int index) = 0;
  virtual TRef<IRTTIClassInstance> GetPropertyValue(int index) = 0;
  virtual TRef<IRTTIClassInstance> GetLookupNilCheck(const std::string& path) = 0;
  // AddOrdering takes an instance and a property together, but the two getters return separate
  // lists typed only as IInterface. A caller has to obtain the interface it needs from each item.
  virtual std::vector<TRef<IInterface>> GetOrdering() = 0;
  virtual std::vector<TRef<IInterface>> GetOrderingProps() = 0;
  // Yields a bare IInterface, where GetPropertyByName and GetPropertyValue yield an
  // IRTTIClassInstance, so instance operations need a conversion of the result first.
  virtual TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) = 0;
  virtual std::string GetXML_id() = 0;
  virtual TRef<IJSONValue> impliedJSON(bool explicitType) = 0;
  virtual std::string impliedLiteral(const TRef<IRTTIClass>& explicitType) = 0;
  virtual void LazyLoadFlushCache() = 0;
  virtual void LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) = 0;
  virtual void SetasCompactJSON(const TRef<IJSONValue>& value) = 0;
  virtual void SetasJSON(const TRef<IJSONObject>& value) = 0;
  virtual void SetasString(const std::string& value) = 0;
  virtual void SetasLiteral(const std::string& value) = 0;
  virtual void SetInstanceType(const TRef<IRTTIClass>& value) = 0;
  virtual void SetLookupNilCheck(const std::string& path, const TRef<IRTTIClassInstance>& value) = 0;
  virtual void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) = 0;
  virtual void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) = 0;
  virtual void SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) = 0;
  virtual void ReadSerializer(const TRef<IRTTISerializer>& serializer) = 0;
  virtual void SetasJSONCursor(const TRef<IJSONCursor>& value) = 0;
  // The class must be recorded with MarkInstanceOfClass before a loader is stored. While
  // InstancesOfClassMarked answers false, readers may skip the instance's own state and would miss
  // the loader.
  virtual void SetLazyLoader(const TRef<IRTTILazyLoader>& value) = 0;
  virtual void WriteSerializer(const TRef<IRTTISerializer>& serializer) = 0;
  virtual void WriteToXML(const TRef<IXMLTextWriter>& writer, bool rootAsProperty,
                          const std::string& elementName, bool canonical) = 0;
};

// Walks the elements of a collection or data package.
class IRTTIIterator : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("C5C9D9BA-CB22-427A-B110-F4E509567F9B");
  static constexpr std::string_view kInterfaceName = "IRTTIIterator";
  virtual TRef<IRTTIClassInstance> GetValue() = 0;
  // The only report of the end: get_next returns nothing, and GetValue has no separate signal for
  // it. A loop therefore tests this before each GetValue.
  virtual bool at_end() = 0;
  virtual void get_next() = 0;
};

// A collection value of the rule language.
class IRTTICollectionInstance : public virtual IRTTIClassInstance {
 public:
  static constexpr TGUID kIID = GUIDLiteral("1D9182EE-760C-48A7-8591-47C06328A51C");
  static constexpr std::string_view kInterfaceName = "IRTTICollectionInstance";
  // Virtual inheritance gives a class derived from both TRTTIClassInstanceBase and this interface
  // a single IRTTIClassInstance, so the base's overrides serve it and only the operations below
  // remain to be written.
  virtual void Add(const TRef<IRTTIClassInstance>& value) = 0;
  virtual TRef<IRTTIClassInstance> CreateElement() = 0;
  virtual int GetCount() = 0;
  virtual TRef<IRTTIClassInstance> GetElements(int index) = 0;
  virtual TRef<IRTTIIterator> Iterator() = 0;
  virtual void SetCount(int value) = 0;
  virtual void SetElements(int index, const TRef<IRTTIClassInstance>& value) = 0;
};

// Loads an instance's properties and elements on demand.
class IRTTILazyLoader : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("A599E4A0-03A2-4B93-A942-FFF25FCEB87D");
  static constexpr std::string_view kInterfaceName = "IRTTILazyLoader";
  virtual TRef<IInterface> GetContext() = 0;
  // The element class comes with each request, here and in LoadElement, because no operation of
  // this interface hands it to the loader beforehand.
  virtual TRef<IRTTIIterator> LoadIterator(const TRef<IRTTIClass>& elementType) = 0;
  virtual int GetElementCount() = 0;
  // Returns nothing, so the loaded state reaches the caller through the instance passed in, while
  // LoadProperty returns the value it loaded.
  virtual void Load(const TRef<IRTTIClassInstance>& instance) = 0;
  virtual TRef<IRTTIClassInstance> LoadProperty(const TRef<IRTTIClassInstance>& instance,
                                                const TRef<IRTTIProperty>& prop) = 0;
  virtual TRef<IRTTIClassInstance> LoadElement(int index, const TRef<IRTTIClass>& elementType) = 0;
  virtual TRef<IRTTIClassInstance> LoadPath(const std::vector<std::string>& path,
                                            const TRef<IRTTIClass>& instanceType) = 0;
  virtual TRef<IRTTIClassInstance> LoadPathIndexed(const std::vector<std::string>& path,
                                                   const TRef<IRTTIClass>& instanceType,
                                                   int index) = 0;
  virtual void FlushCache() = 0;
  // The rule machine's select and collect handed to the source: a lazily loaded collection of
  // the elements whose value at `path` equals `match`, or of the values at `path` of every
  // element. Null when the loader cannot answer (an empty path, or a source without such
  // queries), and the machine then iterates itself.
  virtual TRef<IRTTIClassInstance> SelectByPath(const std::vector<std::string>& path,
                                                const std::string& match,
                                                const TRef<IRTTIClass>& collectionClass) {
    (void)path, (void)match, (void)collectionClass;
    // Null means "not answered", not "nothing found". For path {"owner", "name"} and match "Ann",
    // a loader that ran the query and found no element must return an empty collection, because
    // null makes the machine iterate over the elements again itself.
    return nullptr;
  }
  // Differs from SelectByPath in what the collection holds: the values found at the path, not the
  // elements that have them. The default answers null, so a loader without queries need not
  // override either one.
  virtual TRef<IRTTIClassInstance> CollectByPath(const std::vector<std::string>& path,
                                                 const TRef<IRTTIClass>& resultClass) {
    (void)path, (void)resultClass;
    return nullptr;
  }
};

// What Accept hands an instance to.
class IRTTIVisitor : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("6A0F4CC3-F332-4EC7-97EB-C3E10E2AF8FD");
  static constexpr std::string_view kInterfaceName = "IRTTIVisitor";
  // Receives the general instance interface, so a visitor that treats collections differently must
  // ask the instance for IRTTICollectionInstance. One that keeps the instance after the call needs
  // its own TRef copy.
  virtual void Visit(const TRef<IRTTIClassInstance>& instance) = 0;
};

}  // namespace halyard
