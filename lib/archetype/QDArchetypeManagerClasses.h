// The archetypes the server's decision-support repository offers: one item per archetype (its
// identifier, version and revision as text, title, purpose, keywords, service code and, once
// fetched, its document's XML), and the list of them read from the repository's index (XML or
// JSON) or made from a local archetype document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IArchetypeCollection;
class IHL7CE;
class IQDArchetypeInfo;
class IJSONObject;
class IJSONText;
class ILibxmlNode;

// The repository's content type of archetypes.
inline constexpr const char* kArchetypeContentType = "TEMPLATE";

class IQDArchetypeItem : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E3BCE9E6-5FD8-43D8-955C-8BE31E62D7EC}";

  virtual std::string GetArchetypeID() = 0;
  // The document's XML text; empty until fetched.
  virtual std::string GetContent() = 0;
  virtual std::string GetContent_Type() = 0;
  virtual std::string GetFilename() = 0;
  virtual TStringList& GetKeywords() = 0;
  virtual std::string GetPurpose() = 0;
  virtual std::string GetRevision() = 0;
  virtual std::string GetTitle() = 0;
  virtual TRef<IHL7CE> GetUniversalServiceID() = 0;
  virtual std::string GetVersion() = 0;
  // True when the version is greater, or equal and the revision greater; both are read as
  // integers and a text that is none raises the conversion error.
  virtual bool IsNewerThan(const TRef<IQDArchetypeItem>& other) = 0;
  // "name", "version" and "revision" (each empty when absent).
  virtual void LoadFromJSON(const TRef<IJSONObject>& json) = 0;
  virtual void SetArchetypeID(const std::string& value) = 0;
  virtual void SetContent(const std::string& value) = 0;
  virtual void SetContent_Type(const std::string& value) = 0;
  virtual void SetFilename(const std::string& value) = 0;
  virtual void SetKeywords(const TStringList& value) = 0;
  virtual void SetPurpose(const std::string& value) = 0;
  virtual void SetRevision(const std::string& value) = 0;
  virtual void SetTitle(const std::string& value) = 0;
  virtual void SetUniversalServiceID(const TRef<IHL7CE>& value) = 0;
  virtual void SetVersion(const std::string& value) = 0;
};

class TQDArchetypeItem : public TebInterfacedObject, public virtual IQDArchetypeItem {
 public:
  TQDArchetypeItem();
  ~TQDArchetypeItem() override;

  std::string GetArchetypeID() override { return FArchetypeID; }
  std::string GetContent() override { return FContent; }
  std::string GetContent_Type() override { return FContent_Type; }
  std::string GetFilename() override { return FFilename; }
  TStringList& GetKeywords() override { return FKeywords; }
  std::string GetPurpose() override { return FPurpose; }
  std::string GetRevision() override { return FRevision; }
  std::string GetTitle() override { return FTitle; }
  TRef<IHL7CE> GetUniversalServiceID() override;
  std::string GetVersion() override { return FVersion; }
  bool IsNewerThan(const TRef<IQDArchetypeItem>& other) override;
  void LoadFromJSON(const TRef<IJSONObject>& json) override;
  void SetArchetypeID(const std::string& value) override { FArchetypeID = value; }
  void SetContent(const std::string& value) override { FContent = value; }
  void SetContent_Type(const std::string& value) override { FContent_Type = value; }
  void SetFilename(const std::string& value) override { FFilename = value; }
  void SetKeywords(const TStringList& value) override { FKeywords.Assign(value); }
  void SetPurpose(const std::string& value) override { FPurpose = value; }
  void SetRevision(const std::string& value) override { FRevision = value; }
  void SetTitle(const std::string& value) override { FTitle = value; }
  void SetUniversalServiceID(const TRef<IHL7CE>& value) override;
  void SetVersion(const std::string& value) override { FVersion = value; }

 private:
  std::string FArchetypeID;
  std::string FContent;
  std::string FContent_Type;
  std::string FFilename;
  TStringList FKeywords;
  std::string FPurpose;
  std::string FRevision;
  std::string FTitle;
  TRef<IHL7CE> FUniversalServiceID;
  std::string FVersion;
};

class IQDArchetypeList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{68652B1F-C447-4345-A743-20DB3E995038}";

  // Appends the item (and its title to the titles); its position.
  virtual std::int32_t Add(const TRef<IQDArchetypeItem>& item) = 0;
  virtual void Clear() = 0;
  // Outside the list: the list's index error.
  virtual void Delete(std::int32_t index) = 0;
  // Rebuilt on every read: the identifiers of all items in list order.
  virtual const TStringList& GetContainedArchetypes() = 0;
  virtual std::int32_t GetCount() = 0;
  // Outside the list: the list's index error.
  virtual TRef<IQDArchetypeItem> GetItems(std::int32_t index) = 0;
  // Sorts the list first (Sort) and answers the titles it built.
  virtual const TStringList& GetTitles() = 0;
  // The first item whose identifier equals `archetypeID` without regard to ASCII letter case;
  // -1 when none.
  virtual std::int32_t IndexByID(const std::string& archetypeID) = 0;
  virtual TRef<IQDArchetypeItem> ItemByID(const std::string& archetypeID) = 0;
  // Appends an item describing the document's first archetype, its XML as the content.
  virtual void LoadFromCollection(const TRef<IArchetypeCollection>& collection) = 0;
  // Appends one item per element of the root object's array "data".
  virtual void LoadFromJSON(const TRef<IJSONText>& json) = 0;
  // Appends one item per "fileItem" of the index XML that has a child element.
  virtual void LoadFromXML(const std::string& xmlSource) = 0;
  // Orders the items by the text of their service code (ordinal) and rebuilds the titles:
  // identifier " (v" version "." revision ")".
  virtual void Sort() = 0;
};

class TQDArchetypeList : public TebInterfacedObject, public virtual IQDArchetypeList {
 public:
  std::int32_t Add(const TRef<IQDArchetypeItem>& item) override;
  void Clear() override { FList.clear(); }
  void Delete(std::int32_t index) override;
  const TStringList& GetContainedArchetypes() override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FList.size()); }
  TRef<IQDArchetypeItem> GetItems(std::int32_t index) override;
  const TStringList& GetTitles() override;
  std::int32_t IndexByID(const std::string& archetypeID) override;
  TRef<IQDArchetypeItem> ItemByID(const std::string& archetypeID) override;
  void LoadFromCollection(const TRef<IArchetypeCollection>& collection) override;
  void LoadFromJSON(const TRef<IJSONText>& json) override;
  void LoadFromXML(const std::string& xmlSource) override;
  void Sort() override;

 private:
  TStringList FContainedArchetypes;
  std::vector<TRef<IQDArchetypeItem>> FList;
  TStringList FTitles;
};

// The repository's index XML (nothing for an empty text; malformed text raises the XML reader's
// error): `read` gets every "fileItem" of the root that has a child element, with that first
// child element and whether the root is "ArchetypeSearchList" (identifiers in "archetypeID",
// else in "id"); the root's name is answered.
std::string ReadRepositoryIndexXML(
    const std::string& xml,
    const std::function<void(ILibxmlNode& fileItem, ILibxmlNode& element, bool searchList)>& read);
// The texts of the element's "keyword" children, in order.
TStringList RepositoryIndexKeywords(ILibxmlNode& element);

// A summary of `item`: its keywords copied, its version as an integer (a text that is none raises
// the conversion error), its revision as an integer (0 when none), purpose and identifier, and
// the item's own coded value (shared, not copied), whose empty text becomes the item's title.
TRef<IQDArchetypeInfo> CreateArchetypeInfoFromItem(const TRef<IQDArchetypeItem>& item);

}  // namespace halyard
