// Element nodes, attributes, node lists and child iterators of a libxml2 document tree, behind
// reference-counted interfaces. Wrappers neither own their node nor keep the document alive.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"

struct _xmlNode;
struct _xmlAttr;

namespace halyard {

class ILibxmlNode;
class ILibxmlNodeList;

// One attribute of an element.
class ILibxmlAttribute : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D41AF619-0727-45A4-AC68-4DD8E784D383}";
  virtual std::string GetLocalName() = 0;
  // Prefix, ":" and local name when the attribute has a namespace with a prefix.
  virtual std::string GetName() = 0;
  virtual std::string GetValue() = 0;
};

// A forward walk over the element children of a node.
class IlibxmlIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A71F975B-392D-4CF0-AE3B-CC8DA0C3A004}";
  // True with the next element child; false and null when there is none.
  virtual bool Next(TRef<ILibxmlNode>& node) = 0;
};

// An element (or another node) of a libxml2 tree.
class ILibxmlNode : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{CB2756B1-BFFA-4236-8D29-19CD241ECF26}";
  virtual void AddAttribute(const std::string& name, const std::string& value) = 0;
  virtual std::string GetCanonicalXML() = 0;
  virtual void Clear() = 0;
  virtual std::string GetAttributeByName(const std::string& name) = 0;
  virtual TRef<ILibxmlAttribute> GetAttributes(int index) = 0;
  virtual int GetAttributesCount() = 0;
  virtual std::string GetLocalName() = 0;
  virtual TRef<ILibxmlNode> GetNodeByPath(const std::string& path) = 0;
  virtual TRef<ILibxmlNodeList> GetNodes() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetNamespaceURI() = 0;
  virtual int GetNodeCount() = 0;
  virtual std::string GetValue() = 0;
  virtual std::string GetValueByPath(const std::string& path) = 0;
  virtual _xmlNode* GetxmlNode() = 0;
  virtual std::string GetXMLOuter() = 0;
  virtual TRef<IlibxmlIterator> GetIterator() = 0;
  virtual TRef<ILibxmlNode> AddChild(const std::string& name, const std::string& namespaceURI,
                                     const std::string& prefix) = 0;
  // The element child with that local name at `index` among those (a negative index: the first).
  virtual TRef<ILibxmlNode> GetNodeByLocalName(const std::string& name, int index) = 0;
  virtual TRef<ILibxmlNode> GetNodeByName(const std::string& name) = 0;
  virtual TRef<ILibxmlNode> AppendCopy(const TRef<ILibxmlNode>& node) = 0;
  virtual std::string GetIndentedXML(int indent) = 0;
  virtual void SetAttributeByName(const std::string& name, const std::string& value) = 0;
  // Appends to the content; never replaces it.
  virtual void SetValue(const std::string& value) = 0;
  virtual void SetValueByPath(const std::string& path, const std::string& value) = 0;
};

// A list of interface references with position operations and a lock.
class ILibxmlInterfaceList : public virtual IInterface {
 public:
  virtual TRef<IInterface> Get(int index) = 0;
  virtual void Put(int index, const TRef<IInterface>& item) = 0;
  virtual int GetCapacity() = 0;
  virtual void SetCapacity(int capacity) = 0;
  virtual int GetCount() = 0;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2) = 0;
  virtual TRef<IInterface> First() = 0;
  virtual TRef<IInterface> Last() = 0;
  virtual int IndexOfItem(const TRef<IInterface>& item) = 0;
  virtual int Add(const TRef<IInterface>& item) = 0;
  virtual void Insert(int index, const TRef<IInterface>& item) = 0;
  virtual int Remove(const TRef<IInterface>& item) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A list of nodes, optionally keyed.
class ILibxmlNodeList : public virtual ILibxmlInterfaceList {
 public:
  static constexpr const char* kGuid = "{EE5C71DF-628A-491D-8F3F-7A6C0AAC6418}";
  // Adds the node and a key carrying its position; returns the key's position.
  virtual int AddKey(const std::string& key, const TRef<ILibxmlNode>& value) = 0;
  virtual TRef<ILibxmlNode> GetItems(int index) = 0;
  // The item position stored with the first key equal to `key` ignoring case; -1 when none.
  virtual int IndexOf(const std::string& key) = 0;
};

// The interface list with keys; the key list records positions as they were when added, and
// insert and delete do not update it. Positions outside the list raise EListError.
class TLibxmlInterfaceList : public TebInterfacedObject, public virtual ILibxmlInterfaceList {
 public:
  TRef<IInterface> Get(int index) override;
  void Put(int index, const TRef<IInterface>& item) override;
  int GetCapacity() override { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int capacity) override;
  int GetCount() override { return static_cast<int>(FItems.size()); }
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  TRef<IInterface> First() override;
  TRef<IInterface> Last() override;
  int IndexOfItem(const TRef<IInterface>& item) override;
  int Add(const TRef<IInterface>& item) override;
  void Insert(int index, const TRef<IInterface>& item) override;
  int Remove(const TRef<IInterface>& item) override;
  void Lock() override { FLock.lock(); }
  void Unlock() override { FLock.unlock(); }

 protected:
  int AddKeyed(const std::string& key, const TRef<IInterface>& value);
  int IndexOfKey(const std::string& key);
  void CheckIndex(int index) const;

 private:
  std::vector<TRef<IInterface>> FItems;
  std::vector<std::pair<std::string, int>> FKeys;
  std::recursive_mutex FLock;
};

class TLibxmlNodeList : public TLibxmlInterfaceList, public virtual ILibxmlNodeList {
 public:
  int AddKey(const std::string& key, const TRef<ILibxmlNode>& value) override;
  TRef<ILibxmlNode> GetItems(int index) override;
  int IndexOf(const std::string& key) override { return IndexOfKey(key); }
};

class TLibXMLAttribute : public TebInterfacedObject, public virtual ILibxmlAttribute {
 public:
  explicit TLibXMLAttribute(_xmlAttr* attr);
  std::string GetLocalName() override;
  std::string GetName() override;
  std::string GetValue() override;
  std::string Prefix();
  std::string NamespaceURI();

 private:
  _xmlAttr* Fattr;
};

class TlibxmlIterator : public TebInterfacedObject, public virtual IlibxmlIterator {
 public:
  // Starts at the first element child of `parent`.
  explicit TlibxmlIterator(_xmlNode* parent);
  bool Next(TRef<ILibxmlNode>& node) override;

 private:
  _xmlNode* FxmlNode;
};

class TLibxmlNode : public TebInterfacedObject, public virtual ILibxmlNode {
 public:
  // Wraps an existing node; a null node fails the assertion "Assertion failure".
  explicit TLibxmlNode(_xmlNode* node);
  // A new element of that name in no document until attached.
  explicit TLibxmlNode(const std::string& name);

  void AddAttribute(const std::string& name, const std::string& value) override;
  std::string GetCanonicalXML() override;
  void Clear() override;
  std::string GetAttributeByName(const std::string& name) override;
  TRef<ILibxmlAttribute> GetAttributes(int index) override;
  int GetAttributesCount() override;
  std::string GetLocalName() override;
  TRef<ILibxmlNode> GetNodeByPath(const std::string& path) override;
  TRef<ILibxmlNodeList> GetNodes() override;
  std::string GetName() override;
  std::string GetNamespaceURI() override;
  int GetNodeCount() override;
  std::string GetValue() override;
  std::string GetValueByPath(const std::string& path) override;
  _xmlNode* GetxmlNode() override { return FxmlNode; }
  std::string GetXMLOuter() override;
  TRef<IlibxmlIterator> GetIterator() override;
  TRef<ILibxmlNode> AddChild(const std::string& name, const std::string& namespaceURI,
                             const std::string& prefix) override;
  TRef<ILibxmlNode> GetNodeByLocalName(const std::string& name, int index) override;
  TRef<ILibxmlNode> GetNodeByName(const std::string& name) override;
  TRef<ILibxmlNode> AppendCopy(const TRef<ILibxmlNode>& node) override;
  std::string GetIndentedXML(int indent) override;
  void SetAttributeByName(const std::string& name, const std::string& value) override;
  void SetValue(const std::string& value) override;
  void SetValueByPath(const std::string& path, const std::string& value) override;

 private:
  TLibxmlInterfaceList& AttributeList();
  TRef<ILibxmlNodeList> ChildList();
  TRef<ILibxmlNode> WalkPath(const std::string& path, bool create);

  TRef<TLibxmlInterfaceList> Fattributes;
  TRef<ILibxmlNodeList> Fchildren;
  _xmlNode* FxmlNode;
};

}  // namespace halyard
