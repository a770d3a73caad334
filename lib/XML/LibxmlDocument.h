// XML documents held in libxml2: loading from files, strings, XHTML strings and streams, saving,
// XPath with registered prefixes, and the keyed document list.
#pragma once

#include <string>

#include "XML/LibxmlNode.h"
#include "core/Streams.h"
#include "core/ebInterface.h"

struct _xmlDoc;
struct _xmlXPathContext;

namespace halyard {

class ILibxmlStyle;

// A libxml2 document; frees it while OwnsReference is true.
class ILibxmlDocument : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{62BF83E0-C3D6-46E9-A47E-766E08CDB5E1}";
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual bool GetOwnsReference() = 0;
  virtual TRef<ILibxmlNode> Getroot() = 0;
  virtual _xmlDoc* GetxmlDoc() = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;
  virtual void LoadFromString(const std::string& text) = 0;
  virtual void LoadFromXHTMLString(const std::string& xhtml) = 0;
  virtual std::string SaveAsString() = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void SetOwnsReference(bool value) = 0;
  // Applies the style sheet without parameters; null when libxslt gives no result.
  virtual TRef<ILibxmlDocument> Transform(const TRef<ILibxmlStyle>& style) = 0;
};

class TLibXMLDoc : public TebInterfacedObject, public virtual ILibxmlDocument {
 public:
  TLibXMLDoc();
  ~TLibXMLDoc() override;

  // A new document whose root element `rootName` declares `rootNamespace` as its default
  // namespace (an empty one gives an empty declaration); the root's own namespace is not set.
  static TRef<TLibXMLDoc> CreateNew(const std::string& rootName, const std::string& rootNamespace);
  // Holds a transformation result and the style sheet that made it, whose output settings
  // SaveToFile and SaveAsString then follow.
  static TRef<TLibXMLDoc> CreateFromXSLTResult(_xmlDoc* result, const TRef<ILibxmlStyle>& style);

  void LoadFromFile(const std::string& fileName) override;
  bool GetOwnsReference() override { return FOwnsReference; }
  TRef<ILibxmlNode> Getroot() override;
  _xmlDoc* GetxmlDoc() override { return FxmlDoc; }
  void LoadFromStream(TStream& stream) override;
  void SaveToFile(const std::string& fileName) override;
  void LoadFromString(const std::string& text) override;
  void LoadFromXHTMLString(const std::string& xhtml) override;
  std::string SaveAsString() override;
  void SaveToStream(TStream& stream) override;
  void SetOwnsReference(bool value) override { FOwnsReference = value; }
  TRef<ILibxmlDocument> Transform(const TRef<ILibxmlStyle>& style) override;

  [[noreturn]] static void RaiseException(const std::string& message);
  [[noreturn]] static void RaiseException(const std::string& messageFmt, const TArgs& args);

 private:
  void ReleaseDocument();
  // Holds the parse result, or raises the first report and frees the partial result.
  void TakeParseResult(_xmlDoc* doc, bool reported, const std::string& report);

  bool FOwnsReference = true;
  TRef<ILibxmlNode> Froot;
  TRef<ILibxmlStyle> FStyle;
  _xmlDoc* FxmlDoc = nullptr;
};

// XPath 1.0 over one document, which the caller keeps alive.
class ILibxmlXpath : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1C37D90F-0E95-414F-B9A2-F6AEE6197115}";
  // The first node of the result; null for no match or a result that is not a node set.
  virtual TRef<ILibxmlNode> EvalNode(const std::string& expression) = 0;
  virtual TRef<ILibxmlNodeList> EvalNodes(const std::string& expression) = 0;
  // The string value of the first node of the result's node set; "" otherwise.
  virtual std::string EvalString(const std::string& expression) = 0;
  // Registering a prefix again replaces its URI.
  virtual void RegisterNS(const std::string& prefix, const std::string& namespaceURI) = 0;
};

class TLibxmlXpath : public TebInterfacedObject, public virtual ILibxmlXpath {
 public:
  explicit TLibxmlXpath(const TRef<ILibxmlDocument>& context);
  ~TLibxmlXpath() override;

  TRef<ILibxmlNode> EvalNode(const std::string& expression) override;
  TRef<ILibxmlNodeList> EvalNodes(const std::string& expression) override;
  std::string EvalString(const std::string& expression) override;
  void RegisterNS(const std::string& prefix, const std::string& namespaceURI) override;

 private:
  _xmlXPathContext* Fcontext = nullptr;
  _xmlDoc* Fdoc = nullptr;
};

// A keyed list of documents, shaped like the node list.
class ILibxmlDocumentList : public virtual ILibxmlInterfaceList {
 public:
  static constexpr const char* kGuid = "{C71F707E-0C04-4740-9D25-303B83B2BEB1}";
  virtual int AddKey(const std::string& key, const TRef<ILibxmlDocument>& value) = 0;
  virtual TRef<ILibxmlDocument> GetItems(int index) = 0;
  virtual int IndexOf(const std::string& key) = 0;
};

class TLibxmlDocumentList : public TLibxmlInterfaceList, public virtual ILibxmlDocumentList {
 public:
  int AddKey(const std::string& key, const TRef<ILibxmlDocument>& value) override;
  TRef<ILibxmlDocument> GetItems(int index) override;
  int IndexOf(const std::string& key) override { return IndexOfKey(key); }
};

}  // namespace halyard
