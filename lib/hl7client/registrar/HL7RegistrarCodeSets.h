// The registrar's code sets and look-ups: five service-ID lists kept from the server (with a
// local copy in the settings), LOINC preferred names from "AUSPRPv0.1.csv", the LOINC comment
// codes of "LOINC COMMENTS", the identifier-type defaults of "CX_DEFAULTS" and the hook through
// which the terminology subsystem adds default procedure codes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "util/ebMemDataSet.h"

namespace halyard {

class TServiceIDClient;

inline constexpr const char* kLOINCCommentsSection = "LOINC COMMENTS";
inline constexpr const char* kCXDefaultsSection = "CX_DEFAULTS";
inline constexpr const char* kLOINCPreferredNamesFile = "AUSPRPv0.1.csv";
inline constexpr const char* kFailedRetrieveOfCXDefaults = "Failed retrieve of CX defaults";
inline constexpr const char* kUnspecifiedCX = "Unspecified";

// The identifier-type table: CODEFIELD (required, 40), DESCFIELD (80), the assigning
// authority's and facility's three components (40 each) and Identifier_Type_Code (10). A record
// breaking a size or leaving CODEFIELD empty is refused when posted.
class TCXDefaultsTable : public TebDataSet {
 public:
  static const std::vector<std::string>& FieldNames();
  int FieldCount() const override;
  void Insert() override;
  void SetFieldAsString(int index, std::string_view value) override;
  void Post() override;
  void Cancel() override;
  void Empty();
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  const std::string& Value(int record, std::string_view fieldName) const;
  // The first record whose CODEFIELD equals `code` without regard to case, or -1.
  int FindCode(std::string_view code) const;

 private:
  std::vector<std::vector<std::string>> FRecords;
  std::vector<std::string> FPending;
  bool FInserting = false;
  int FInsertAt = 0;
};

// Installed by the terminology subsystem; until then no default procedure code is added.
using TDefaultProcedureCodesHook = std::function<void(const TRef<IHL7CEList>& list)>;
void SetDefaultProcedureCodesHook(TDefaultProcedureCodesHook hook);

// The registrar's half that deals with codes. Every operation on a code set, the preferred
// names or the table holds the registrar lock.
class THL7RegistrarCodeSets : public virtual IHL7RegistrarCodeSets {
 public:
  THL7RegistrarCodeSets();
  ~THL7RegistrarCodeSets() override;

  void ExpandLocalCode(const std::string& codeSet, const std::string& code,
                       TStringList& list) override;
  void ExpandLocalCodebyIndex(const std::string& codeSet, std::int32_t codeIndex,
                              TStringList& list) override;
  void GetCodeSelectionList(const std::string& codeSet, TStringList& list, bool reload) override;
  void ConfigurationEdited(const std::string& section) override;
  void ExpandServiceID(const TRef<IHL7CE>& serviceID, TStringList& list) override;
  void ExpandProviderNumber(const std::string& providerNo, TStringList& list) override;
  void ServiceIDLocalName(const TRef<IHL7CE>& serviceID, std::string& code,
                          std::string& name) override;
  void MasterCodeFromCode(const std::string& code, const std::string& currentText,
                          std::string& masterCode, std::string& text) override;
  std::string LOINCLocalName(const std::string& loincCode, const std::string& currentName) override;
  TRef<ILOINCNameManager> LOINCNameManager() override;
  bool IsLOINCCodeComment(const TRef<IHL7CE>& id) override;
  bool IsLOINCIDComment(const std::string& loincID) override;
  TCXDefaultsTable& CX_Defaults() override;
  void RefreshCX_Defaults() override;
  std::string CXDescription(const std::string& identifierType) override;
  bool IsCXTrusted(const TRef<IHL7CX>& input) override;
  void AddDefaultProcedureCodes(const TRef<IHL7CEList>& list) override;

 protected:
  virtual std::recursive_mutex& RegistrarLock() = 0;
  virtual bool ServerContacted() = 0;

 private:
  // The code set of one of the four names that have a local fallback, made on first use, or
  // null for any other name; the caller holds the lock.
  TServiceIDClient* CodeSet(const std::string& name);
  TServiceIDClient* BuildProviderComposite();
  void LoadLOINCPreferredNames();
  void LoadCXDefaults();

  // LOINC_CODES, RESULT_SERVICEID, DISEASE_GROUPS, GRAPHING_GROUPS, PROVIDER_COMPOSITE.
  std::array<std::unique_ptr<TServiceIDClient>, 5> FCodeSets;
  TStringList FLOINCPreferredName;
  std::unique_ptr<TCXDefaultsTable> FCX_Defaults;
};

}  // namespace halyard
