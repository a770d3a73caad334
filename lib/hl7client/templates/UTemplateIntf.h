// The report templates, the header/footer templates and the links that choose a header/footer
// per provider and report template, kept in three HL7 files of the data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZHFGen.h"
#include "hl7/IZRSGen.h"
#include "hl7/IZRTGen.h"

namespace halyard {

class THL7Combo;

inline constexpr const char* kReportTemplatesFile = "RPT-Templates.hl7";
inline constexpr const char* kReportHeaderFooterFile = "RPT-HeaderFooter.hl7";
inline constexpr const char* kReportLinkingFile = "RPT-Linking.hl7";
// The lock file beside the templates file, held for every read-modify-write of the three.
inline constexpr const char* kReportTemplatesLockSuffix = ".lock";
// The provider key and template key of a link that applies to every provider or template.
inline constexpr const char* kDefaultLinkKey = "DEFAULT";
inline constexpr const char* kOverallDefaultName = "Overall Default";
inline constexpr const char* kLocalLoadLocation = "TReportTemplates.LocalLoad";
inline constexpr const char* kDeleteSegmentLocation = "TReportTemplates.DeleteSegmentByIndex";

class IReportTemplates : public virtual IInterface {
 public:
  // The overall default header/footer, made (with its DEFAULT/DEFAULT link) when missing.
  virtual TRef<IZHF> GetDefaultHeaderFooter() = 0;
  // The header/footer of the provider's link for every template, or null.
  virtual TRef<IZHF> GetProviderHeaderFooter(const TRef<IHL7XCN>& provider) = 0;
  // The header/footer of the link with exactly this key, or null.
  virtual TRef<IZHF> GetLinkedHeaderFooter(const TRef<IHL7XCN>& provider,
                                           const TRef<IHL7CE>& reportTemplate) = 0;
  virtual TRef<IZHF> GetHeaderFooter(std::int32_t index) = 0;
  virtual std::int32_t HeaderFooterCount() = 0;
  virtual TRef<IZRT> GetTemplate(std::int32_t index) = 0;
  virtual std::int32_t TemplateCount() = 0;
  // A null header/footer removes the link.
  virtual void SetProviderHeaderFooter(const TRef<IHL7XCN>& provider,
                                       const TRef<IZHF>& headerFooter) = 0;
  virtual void SetLinkedHeaderFooter(const TRef<IHL7XCN>& provider,
                                     const TRef<IHL7CE>& reportTemplate,
                                     const TRef<IZHF>& headerFooter) = 0;
  virtual void SetHeaderFooter(std::int32_t index, const TRef<IZHF>& source) = 0;
  virtual void SetTemplate(std::int32_t index, const TRef<IZRT>& source) = 0;
  // A new GUID: 36 upper-case characters without braces.
  virtual std::string NewTemplateID() = 0;
  virtual void DeleteHeaderFooter(std::int32_t index) = 0;
  virtual void DeleteTemplate(std::int32_t index) = 0;
  // The link's header/footer, else the provider default, else the overall default; never null.
  virtual TRef<IZHF> FindHeaderFooter(const TRef<IHL7XCN>& provider,
                                      const TRef<IHL7CE>& reportTemplate) = 0;
  virtual bool GetProviderHeaderFooters(const TRef<IHL7XCN>& provider,
                                        std::vector<TRef<IZHF>>& list) = 0;
  virtual void Load(bool force) = 0;
  virtual void Save() = 0;
  virtual void SetDefaultHeaderFooter(const TRef<IZHF>& headerFooter) = 0;
  virtual TRef<IZHF> AddHeaderFooter(const TRef<IZHF>& source, const TRef<IHL7XCN>& provider,
                                     const TRef<IHL7CE>& reportTemplate) = 0;
  virtual TRef<IZHF> HeaderFooterByID(const TRef<IHL7CE>& id) = 0;
  virtual TRef<IZHF> HeaderFooterByID(const std::string& id) = 0;
  virtual TRef<IZRT> AddTemplate(const TRef<IZRT>& source) = 0;
  virtual bool ZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& matchingZRT) = 0;
};

// The three collections, each one message whose item n is segment n + 1. Changes stay in
// memory until Save. Load and Save hold the lock file beside the templates file; Save writes
// what this object changed since it last read the files over what is in them now, so two
// processes that edit at once lose neither's edits.
class TReportTemplates : public TebInterfacedObject, public virtual IReportTemplates {
 public:
  // `directory`: the folder of the three files, with or without its trailing "/".
  explicit TReportTemplates(const std::string& directory);
  ~TReportTemplates() override;

  TRef<IZHF> GetDefaultHeaderFooter() override;
  TRef<IZHF> GetProviderHeaderFooter(const TRef<IHL7XCN>& provider) override;
  TRef<IZHF> GetLinkedHeaderFooter(const TRef<IHL7XCN>& provider,
                                   const TRef<IHL7CE>& reportTemplate) override;
  TRef<IZHF> GetHeaderFooter(std::int32_t index) override;
  std::int32_t HeaderFooterCount() override;
  TRef<IZRT> GetTemplate(std::int32_t index) override;
  std::int32_t TemplateCount() override;
  void SetProviderHeaderFooter(const TRef<IHL7XCN>& provider,
                               const TRef<IZHF>& headerFooter) override;
  void SetLinkedHeaderFooter(const TRef<IHL7XCN>& provider, const TRef<IHL7CE>& reportTemplate,
                             const TRef<IZHF>& headerFooter) override;
  void SetHeaderFooter(std::int32_t index, const TRef<IZHF>& source) override;
  void SetTemplate(std::int32_t index, const TRef<IZRT>& source) override;
  std::string NewTemplateID() override;
  void DeleteHeaderFooter(std::int32_t index) override;
  void DeleteTemplate(std::int32_t index) override;
  TRef<IZHF> FindHeaderFooter(const TRef<IHL7XCN>& provider,
                              const TRef<IHL7CE>& reportTemplate) override;
  bool GetProviderHeaderFooters(const TRef<IHL7XCN>& provider,
                                std::vector<TRef<IZHF>>& list) override;
  void Load(bool force) override;
  void Save() override;
  void SetDefaultHeaderFooter(const TRef<IZHF>& headerFooter) override;
  TRef<IZHF> AddHeaderFooter(const TRef<IZHF>& source, const TRef<IHL7XCN>& provider,
                             const TRef<IHL7CE>& reportTemplate) override;
  TRef<IZHF> HeaderFooterByID(const TRef<IHL7CE>& id) override;
  TRef<IZHF> HeaderFooterByID(const std::string& id) override;
  TRef<IZRT> AddTemplate(const TRef<IZRT>& source) override;
  bool ZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& matchingZRT) override;

  const std::string& Directory() const { return FDirectory; }

  // One collection: its message, its file, and its items as they were last read from or
  // written to the file (their keys and ER7 lines), against which Save finds this object's
  // changes.
  struct TCollection;

 private:
  void LocalLoad();
  void LocalSave();
  // Loads once before a link look-up.
  void EnsureLoaded();
  std::int32_t FindLink(const std::string& providerKey, const std::string& templateKey);
  void RemoveLink(const std::string& providerKey, const std::string& templateKey);
  TRef<IZRS> LinkFor(const std::string& providerKey, const std::string& templateKey);
  TRef<IZRS> AddLink();
  // A new "Overall Default" header/footer, which `link` is made to name.
  TRef<IZHF> NewOverallDefault(const TRef<IZRS>& link);
  void DeleteSegmentByIndex(TCollection& collection, std::int32_t index);
  // Appends the built-in templates that are missing; whether it appended any.
  bool AddBuiltInTemplates();

  std::string FDirectory;
  std::unique_ptr<TCollection> FTemplates;
  std::unique_ptr<TCollection> FHeaderFooters;
  std::unique_ptr<TCollection> FLinks;
  bool FLoaded = false;
};

// The process-wide store over the framework's base directory, made on first use.
TRef<IReportTemplates> ReportTemplates();
// Drops the process-wide store (shut-down and tests).
void ReleaseReportTemplates();

}  // namespace halyard
