// What the registrar offers about codes: the five service-ID code sets and their expansions,
// LOINC names and comment codes, and the identifier-type defaults.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class IHL7CX;
class TStringList;
class TCXDefaultsTable;

inline constexpr const char* kLOINCCodesSet = "LOINC_CODES";
inline constexpr const char* kResultServiceIDSet = "RESULT_SERVICEID";
inline constexpr const char* kDiseaseGroupsSet = "DISEASE_GROUPS";
inline constexpr const char* kGraphingGroupsSet = "GRAPHING_GROUPS";
inline constexpr const char* kProviderCompositeSet = "PROVIDER_COMPOSITE";

// One display name per LOINC code of an observation identifier, each code asked for once.
class ILOINCNameManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1ACF5F3C-D165-42A0-8B33-4431FE1C91BA}";
  virtual std::string AlignLOINCName(const TRef<IHL7CE>& observationIdentifier) = 0;
  virtual void Clear() = 0;
};

// None of the operations clears the list it is given: they append.
class IHL7RegistrarCodeSets : public virtual IInterface {
 public:
  // Code set names are compared without regard to case; other names do nothing.
  virtual void ExpandLocalCode(const std::string& codeSet, const std::string& code,
                               TStringList& list) = 0;
  virtual void ExpandLocalCodebyIndex(const std::string& codeSet, std::int32_t codeIndex,
                                      TStringList& list) = 0;
  virtual void GetCodeSelectionList(const std::string& codeSet, TStringList& list,
                                    bool reload) = 0;
  // Forgets the code set of that name, so that the next use makes it again.
  virtual void ConfigurationEdited(const std::string& section) = 0;
  virtual void ExpandServiceID(const TRef<IHL7CE>& serviceID, TStringList& list) = 0;
  virtual void ExpandProviderNumber(const std::string& providerNo, TStringList& list) = 0;
  virtual void ServiceIDLocalName(const TRef<IHL7CE>& serviceID, std::string& code,
                                  std::string& name) = 0;
  virtual void MasterCodeFromCode(const std::string& code, const std::string& currentText,
                                  std::string& masterCode, std::string& text) = 0;
  virtual std::string LOINCLocalName(const std::string& loincCode,
                                     const std::string& currentName) = 0;
  // A new look-up with an empty memory on every call.
  virtual TRef<ILOINCNameManager> LOINCNameManager() = 0;
  virtual bool IsLOINCCodeComment(const TRef<IHL7CE>& id) = 0;
  virtual bool IsLOINCIDComment(const std::string& loincID) = 0;
  // The identifier-type table, built on first use; the same object every time.
  virtual TCXDefaultsTable& CX_Defaults() = 0;
  virtual void RefreshCX_Defaults() = 0;
  virtual std::string CXDescription(const std::string& identifierType) = 0;
  virtual bool IsCXTrusted(const TRef<IHL7CX>& input) = 0;
  virtual void AddDefaultProcedureCodes(const TRef<IHL7CEList>& list) = 0;
};

}  // namespace halyard
