// The client of the decision-support object repository on the messaging server (GELLO libraries
// and rules, archetype and report templates, other content): master-file queries (MFQ^M06) and
// updates (MFN^M06), and the value objects it hands out: the index of one content type, the
// fetched contents and the GLIF names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class IZDS;
class IZRT;
class TMFNCreate;
class TMFQCreate;
class THL7MsgTranslator;

inline constexpr const char* kDSNoMessage = "No Message!";
inline constexpr const char* kDSInstanceIDNotSet = "DS metadata InstanceID is not set";
inline constexpr const char* kDSTemplateServerNotSet =
    "No central report-template server is set (CDS TEMPLATE_SERVER_URL)";
// The central template server's reply is bounded.
inline constexpr std::size_t kDSTemplateReplyLimit = 4u * 1024u * 1024u;
inline constexpr std::int32_t kDSTemplateTimeoutSeconds = 30;
// Templates are fetched over https, or over http only from this machine (a loopback host): a
// template in clear from another host could be read or changed on the way.
inline constexpr const char* kDSTemplateServerNotSecure =
    "The report-template server needs an https: address (CDS TEMPLATE_SERVER_URL): %s";

// One entry of a repository index, also the metadata record of a GELLO text.
class IDSIndexItem : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6E0B3C41-27C5-4B8E-9A35-0F6B1D9C2A71}";

  // The identifier after the first ":" parsed as HL7 CE text; null when it gives none.
  virtual TRef<IHL7CE> GetCode() = 0;
  // The instance id after its first ":"; empty without one.
  virtual std::string GetContentIdentifier() = 0;
  // The instance id up to its first ":"; the whole id without one.
  virtual std::string GetContentType() = 0;
  virtual std::string GetInstanceID() = 0;
  virtual const TStringList& GetKeywords() = 0;
  virtual std::string GetPurpose() = 0;
  virtual std::string GetRevision() = 0;
  // The server's key of the record; -1 when the index gave none.
  virtual std::int32_t GetServerID() = 0;
  virtual std::string GetTitle() = 0;
  virtual std::string GetVersion() = 0;
  // InstanceID is exactly contentType + ":" + identifier + "^^" + coding system of `ce`.
  virtual bool MatchesCE(const std::string& contentType, const TRef<IHL7CE>& ce) = 0;
  virtual void SetInstanceID(const std::string& value) = 0;
  // Replaces the item's keywords.
  virtual void SetKeywords(const TStringList& value) = 0;
  virtual void SetPurpose(const std::string& value) = 0;
  virtual void SetRevision(const std::string& value) = 0;
  virtual void SetServerID(std::int32_t value) = 0;
  virtual void SetTitle(const std::string& value) = 0;
  virtual void SetVersion(const std::string& value) = 0;
};

class IDSContent : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1F9D7A52-8C34-4E1B-B6A0-5D2E7C39F814}";

  virtual std::string GetContent() = 0;
  virtual std::string GetContentType() = 0;
  virtual std::string GetID() = 0;
  virtual void SetContent(const std::string& value) = 0;
  virtual void SetContentType(const std::string& value) = 0;
  virtual void SetID(const std::string& value) = 0;
};

class IDSContentList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A4C81E07-3B6D-4F92-8E15-C0D7B2A96E35}";

  virtual void Add(const TRef<IDSContent>& content) = 0;
  // The first content whose ID equals `id`; null when none does.
  virtual TRef<IDSContent> ContentByID(const std::string& id) = 0;
  // The Content text of ContentByID of the decimal text of `id`; empty when none.
  virtual std::string ContentByIDEx(std::int32_t id) = 0;
  virtual std::int32_t Count() = 0;
  // Outside the list: the list's index error.
  virtual TRef<IDSContent> GetContent(std::int32_t index) = 0;
};

class IDSIndexList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C92E4B16-5A07-4D38-9F61-7B3E0A5D8C24}";

  // The contents of every item, fetched from the "DEFAULT" server on first use and kept.
  virtual TRef<IDSContentList> Content() = 0;
  // The content of the first item matching `ce`; empty without one (nothing is fetched then).
  virtual std::string ContentByCE(const TRef<IHL7CE>& ce) = 0;
  virtual std::int32_t Count() = 0;
  virtual void Delete(std::int32_t index) = 0;
  // Deletes every item whose code is not in `ceList` (and every item without a code).
  virtual void FilteronCEList(const TRef<IHL7CEList>& ceList) = 0;
  virtual std::string GetContentType() = 0;
  virtual TRef<IDSIndexItem> Item(std::int32_t index) = 0;
  // The first item matching `ce` under the list's ContentType; -1 without one.
  virtual std::int32_t IndexOfItem(const TRef<IHL7CE>& ce) = 0;
  // Appends the items of the index XML; KeysOnly reads only "db_key". Malformed XML raises the
  // XML reader's error.
  virtual void LoadFromXML(const std::string& xml, bool keysOnly) = 0;
  virtual void SetContentType(const std::string& value) = 0;
};

class IGLIFFile : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5B7A0D93-E214-4C6F-A83B-92F1C6E04D57}";

  virtual std::string GetID() = 0;
  virtual std::string GetName() = 0;
  virtual std::int32_t GetRevision() = 0;
  virtual std::int32_t GetVersion() = 0;
};

class IGLIFNames : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E06C3F28-9D41-4B75-A2E8-61B0D7C5F39A}";

  virtual std::int32_t Count() = 0;
  // A new file from row `index` on every call: ID, Name, Version, Revision in columns 0-3.
  virtual TRef<IGLIFFile> GetItem(std::int32_t index) = 0;
};

class IDecisionSupportRepository : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{37D5A9E1-0C82-4F6B-B4D3-8E29A1F7C650}";

  // Appends column 0 of every reply row to `list` (not cleared first).
  virtual void ContentTypes(TStringList& list, const std::string& serverName) = 0;
  virtual void DeleteContent(std::int32_t key) = 0;
  virtual void DeleteContent(const std::string& key) = 0;
  // Sends what the container holds (mtORU_W); the key of the last MFI of the reply, -1 without.
  virtual std::int32_t Execute(const std::string& serverName) = 0;
  virtual void DeleteTemplate(const std::string& archetypeID, const std::string& serverName) = 0;
  // Every ZRT of the reply copied into `outTranslator`; true when one was.
  virtual bool FindRTFByName(const std::string& searchString, THL7MsgTranslator& outTranslator,
                             const std::string& serverName) = 0;
  virtual bool FindRTFForArchetype(const std::string& archetypeID,
                                   THL7MsgTranslator& outTranslator,
                                   const std::string& serverName) = 0;
  // The first column of the first row as the key; true when it is not 0. Without a row false
  // and `guidKey` is left alone.
  virtual bool GetGUIDKey(const std::string& instanceID_UC, std::int32_t& guidKey) = 0;
  // The GLIF id the setting "CDSHooks" pairs with `hookName` (case ignored); empty without one.
  virtual std::string GLIFIDFORHooksKey(const std::string& hookName) = 0;
  // The first ZRT the central template server answers; never raises.
  virtual bool GlobalZRTbyID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt) = 0;
  // The last ZRT the server answers; never raises.
  virtual bool LocalZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt,
                            const std::string& serverName) = 0;
  // Builds an add of one content record and answers its ZDS to fill; nothing is sent.
  virtual TRef<IZDS> NewObjectRecord() = 0;
  virtual bool RetrieveContentByID(std::int32_t contentID, std::string& contentType,
                                   std::string& content) = 0;
  virtual bool RetrieveContentByID(const std::string& contentID, std::string& contentType,
                                   std::string& content) = 0;
  virtual TRef<IDSContentList> RetrieveContentByIDs(const TStringList& contentIDs) = 0;
  virtual void RetrieveContentByInstanceID(const std::string& contentType,
                                           const std::string& instanceID,
                                           std::string& content) = 0;
  virtual TRef<IGLIFNames> RetrieveGLIFNames(bool onlyLatestVersion,
                                             const std::string& serverName) = 0;
  // The index XML of `contentType`; empty without a reply row.
  virtual std::string RetrieveIndex(const std::string& contentType) = 0;
  virtual TRef<IDSIndexList> RetrieveIndexEx(const std::string& contentType) = 0;
  // Stores `content` with the metadata; the key the server answers (see Execute).
  virtual std::int32_t SaveContentToRepositoryWithMetadata(const std::string& content,
                                                           const TRef<IDSIndexItem>& metadata) = 0;
  // Sends a copy of `zrt` (an empty ActiveDate is set to now on `zrt` first); the result is null.
  virtual TRef<IZDS> SaveRTFTemplate(const TRef<IZRT>& zrt, const std::string& serverName) = 0;
  virtual void UpdateIndex(const std::string& contentType) = 0;
};

// ---- Value objects

class TIndexItem : public TebInterfacedObject, public virtual IDSIndexItem {
 public:
  TRef<IHL7CE> GetCode() override;
  std::string GetContentIdentifier() override;
  std::string GetContentType() override;
  std::string GetInstanceID() override { return FInstanceID; }
  const TStringList& GetKeywords() override { return FKeywords; }
  std::string GetPurpose() override { return FPurpose; }
  std::string GetRevision() override { return FRevision; }
  std::int32_t GetServerID() override { return FServerID; }
  std::string GetTitle() override { return FTitle; }
  std::string GetVersion() override { return FVersion; }
  bool MatchesCE(const std::string& contentType, const TRef<IHL7CE>& ce) override;
  void SetInstanceID(const std::string& value) override { FInstanceID = value; }
  void SetKeywords(const TStringList& value) override { FKeywords.Assign(value); }
  void SetPurpose(const std::string& value) override { FPurpose = value; }
  void SetRevision(const std::string& value) override { FRevision = value; }
  void SetServerID(std::int32_t value) override { FServerID = value; }
  void SetTitle(const std::string& value) override { FTitle = value; }
  void SetVersion(const std::string& value) override { FVersion = value; }

  // Appends one keyword.
  void AddKeyword(const std::string& keyword) { FKeywords.Add(keyword); }

 private:
  std::string FInstanceID;
  TStringList FKeywords;
  std::string FPurpose;
  std::string FRevision;
  std::int32_t FServerID = -1;
  std::string FTitle;
  std::string FVersion;
};

class TContent : public TebInterfacedObject, public virtual IDSContent {
 public:
  TContent() = default;
  TContent(std::string contentType, std::string content, std::string id)
      : FContent(std::move(content)), FContentType(std::move(contentType)), FID(std::move(id)) {}
  std::string GetContent() override { return FContent; }
  std::string GetContentType() override { return FContentType; }
  std::string GetID() override { return FID; }
  void SetContent(const std::string& value) override { FContent = value; }
  void SetContentType(const std::string& value) override { FContentType = value; }
  void SetID(const std::string& value) override { FID = value; }

 private:
  std::string FContent;
  std::string FContentType;
  std::string FID;
};

// In the unit's own namespace: the page text layer (lib/html) has a TContentList of its own.
namespace DSObjectRepository {

class TContentList : public TebInterfacedObject, public virtual IDSContentList {
 public:
  void Add(const TRef<IDSContent>& content) override { FList.push_back(content); }
  TRef<IDSContent> ContentByID(const std::string& id) override;
  std::string ContentByIDEx(std::int32_t id) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FList.size()); }
  TRef<IDSContent> GetContent(std::int32_t index) override;

 private:
  std::vector<TRef<IDSContent>> FList;
};

}  // namespace DSObjectRepository

class TIndexList : public TebInterfacedObject, public virtual IDSIndexList {
 public:
  TRef<IDSContentList> Content() override;
  std::string ContentByCE(const TRef<IHL7CE>& ce) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FList.size()); }
  void Delete(std::int32_t index) override;
  void FilteronCEList(const TRef<IHL7CEList>& ceList) override;
  std::string GetContentType() override { return FContentType; }
  TRef<IDSIndexItem> Item(std::int32_t index) override;
  std::int32_t IndexOfItem(const TRef<IHL7CE>& ce) override;
  void LoadFromXML(const std::string& xml, bool keysOnly) override;
  void SetContentType(const std::string& value) override { FContentType = value; }

 private:
  std::string FContentType;
  std::vector<TRef<IDSIndexItem>> FList;
  TRef<IDSContentList> FDSContentList;
};

class TGLIFile : public TebInterfacedObject, public virtual IGLIFFile {
 public:
  TGLIFile(std::string id, std::string name, std::int32_t version, std::int32_t revision)
      : FID(std::move(id)), FName(std::move(name)), FRevision(revision), FVersion(version) {}
  static TRef<TGLIFile> CreateValued(const std::string& id, const std::string& name,
                                     std::int32_t version, std::int32_t revision) {
    return MakeRef<TGLIFile>(id, name, version, revision);
  }
  std::string GetID() override { return FID; }
  std::string GetName() override { return FName; }
  std::int32_t GetRevision() override { return FRevision; }
  std::int32_t GetVersion() override { return FVersion; }

 private:
  std::string FID;
  std::string FName;
  std::int32_t FRevision;
  std::int32_t FVersion;
};

class TGLIFNames : public TebInterfacedObject, public virtual IGLIFNames {
 public:
  explicit TGLIFNames(TRef<IRDTAdapter> adaptor) : FRDTAdaptor(std::move(adaptor)) {}
  std::int32_t Count() override;
  TRef<IGLIFFile> GetItem(std::int32_t index) override;

 private:
  TRef<IRDTAdapter> FRDTAdaptor;
};

// ---- The client

class TDSRepository : public TebInterfacedObject, public virtual IDecisionSupportRepository {
 public:
  TDSRepository();
  ~TDSRepository() override;

  void ContentTypes(TStringList& list, const std::string& serverName) override;
  void DeleteContent(std::int32_t key) override;
  void DeleteContent(const std::string& key) override;
  std::int32_t Execute(const std::string& serverName) override;
  void DeleteTemplate(const std::string& archetypeID, const std::string& serverName) override;
  bool FindRTFByName(const std::string& searchString, THL7MsgTranslator& outTranslator,
                     const std::string& serverName) override;
  bool FindRTFForArchetype(const std::string& archetypeID, THL7MsgTranslator& outTranslator,
                           const std::string& serverName) override;
  bool GetGUIDKey(const std::string& instanceID_UC, std::int32_t& guidKey) override;
  std::string GLIFIDFORHooksKey(const std::string& hookName) override;
  bool GlobalZRTbyID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt) override;
  bool LocalZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt,
                    const std::string& serverName) override;
  TRef<IZDS> NewObjectRecord() override;
  bool RetrieveContentByID(std::int32_t contentID, std::string& contentType,
                           std::string& content) override;
  bool RetrieveContentByID(const std::string& contentID, std::string& contentType,
                           std::string& content) override;
  TRef<IDSContentList> RetrieveContentByIDs(const TStringList& contentIDs) override;
  void RetrieveContentByInstanceID(const std::string& contentType, const std::string& instanceID,
                                   std::string& content) override;
  TRef<IGLIFNames> RetrieveGLIFNames(bool onlyLatestVersion,
                                     const std::string& serverName) override;
  std::string RetrieveIndex(const std::string& contentType) override;
  TRef<IDSIndexList> RetrieveIndexEx(const std::string& contentType) override;
  std::int32_t SaveContentToRepositoryWithMetadata(const std::string& content,
                                                   const TRef<IDSIndexItem>& metadata) override;
  TRef<IZDS> SaveRTFTemplate(const TRef<IZRT>& zrt, const std::string& serverName) override;
  void UpdateIndex(const std::string& contentType) override;

  // The containers, for tests: queries go through the first, updates through the second.
  TMFQCreate& QueryCombo() { return *FQuery; }
  TMFNCreate& UpdateCombo() { return *Fcombo; }

 private:
  // Every ZRT of the last reply copied into `out`; true when one was.
  bool CopyZRTs(THL7MsgTranslator& out);

  // Queries are built from their form rows in the query container; updates (and the record
  // NewObjectRecord hands out, which Execute sends) in the update container.
  std::unique_ptr<TMFQCreate> FQuery;
  std::unique_ptr<TMFNCreate> Fcombo;
};

// The only way to make a repository client.
TRef<IDecisionSupportRepository> CreateDSRepository();

// The base URL of the central template server for `templateID` ("" when `baseURL` is empty): the
// three values of the code percent-escaped (UTF-8).
std::string GlobalTemplateURL(const std::string& baseURL, const TRef<IHL7CE>& templateID);

}  // namespace halyard
