// The HL7 registrar's face of the provider cache, so that the HL7 layer reaches the cache
// through the registrar (HL7STFCache()).
#pragma once

#include <cstdint>
#include <string>

#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

// The HL7 registrar's face of the cache: every operation goes to GetSTFCache().
class TSTFCacheForwarder : public virtual ISTFCache {
 public:
  TRef<ISTF> GetSTF(std::int32_t index) override;
  void AddSTF(const TRef<ISTF>& stf) override;
  void Clear() override;
  void CompletePRD(const TRef<IPRD>& prd) override;
  bool CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) override;
  bool RetrieveXCN(const std::string& providerIDNumber, TRef<IHL7XCN>& xcn) override;
  std::int32_t Count() override;
  bool HaveProviderinCache(const std::string& idNumber) override;
  std::int32_t RetrieveSTF(const TStringList& providerNumbers) override;
  std::int32_t RetrieveSTF(const TRef<IZDL>& zdl) override;
  TRef<IInterface> STFFromProviderNo(const std::string& providerNumber,
                                     const std::string& identifierTypeCode, bool useMaster,
                                     bool returnNilOnUpstreamException) override;
  bool Initialise() override;
  void RefreshAllRecords() override;
  void RefreshIfNeeded(std::int32_t refreshMinutes) override;
  std::int32_t RetrieveSTFifAbsent(const TStringList& providerNumbers) override;
  void STFList(TStringList& list) override;
  bool UserOnline(const std::string& idNumber) override;
  bool UserOnline(const TRef<ISTF>& stf) override;
  TisOnline UserOnlineEx(const std::string& idNumber) override;
  TRef<ISTF> RetrieveRefreshedSTF(const std::string& providerNumber,
                                  THL7MessageType hl7MessageType) override;
};

}  // namespace halyard
