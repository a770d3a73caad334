// The secure-messaging commissioning checklist and the settings of the endpoint location
// service: lookups against the national directory and the system's own directory.
#pragma once

#include "config/ELSExternalConfigGen.h"
#include "config/ELSInternalConfigGen.h"
#include "config/SMDRequirementsChecklistGen.h"

namespace halyard {

class TStringList;

class ISMDRequirementsChecklist : public virtual ISMDRequirementsChecklistGen {
 public:
  // True when all thirteen steps are confirmed; computed, never stored.
  virtual bool GetFullyCommissioned() = 0;
};

class TSMDRequirementsChecklist : public TSMDRequirementsChecklistGen,
                                  public virtual ISMDRequirementsChecklist {
 public:
  using TSMDRequirementsChecklistGen::TSMDRequirementsChecklistGen;

  // Reads the steps in their order, one store access each, and stops at the first false.
  bool GetFullyCommissioned() override;
};

// The lists and maps of the two ELS classes each have a section of their own. A list getter
// replaces the caller's items by the values of the section's entries, whatever their key names; a
// list setter replaces the section by keys section + "_" + index. A map getter replaces the
// caller's items by the section's "name=value" lines; a map setter replaces the section by one
// key per line, a later line of the same name winning and a line without a name before "=" skipped.

class IELSExternalConfig : public virtual IELSExternalConfigGen {
 public:
  virtual void GetAllowedServiceCategories(TStringList& values) = 0;
  virtual void GetAllowedServiceInterfaces(TStringList& values) = 0;
  virtual void GetClientCertURIToServiceEndpointMap(TStringList& values) = 0;
  virtual void SetAllowedServiceCategories(const TStringList& values) = 0;
  virtual void SetAllowedServiceInterfaces(const TStringList& values) = 0;
  virtual void SetClientCertURIToServiceEndpointMap(const TStringList& values) = 0;
};

class TELSExternalConfig : public TELSExternalConfigGen, public virtual IELSExternalConfig {
 public:
  using TELSExternalConfigGen::TELSExternalConfigGen;

  void GetAllowedServiceCategories(TStringList& values) override;
  void GetAllowedServiceInterfaces(TStringList& values) override;
  void GetClientCertURIToServiceEndpointMap(TStringList& values) override;
  void SetAllowedServiceCategories(const TStringList& values) override;
  void SetAllowedServiceInterfaces(const TStringList& values) override;
  void SetClientCertURIToServiceEndpointMap(const TStringList& values) override;
};

class IELSInternalConfig : public virtual IELSInternalConfigGen {
 public:
  virtual void GetExternalELSIdentities(TStringList& value) = 0;
  virtual void GetInboundDirectServiceProviders(TStringList& value) = 0;
  virtual void GetInternalElsUrls(TStringList& value) = 0;
  virtual void GetInternalServiceProviders(TStringList& value) = 0;
  virtual void GetNextHopMapInbound(TStringList& value) = 0;
  virtual void GetNextHopMapOutbound(TStringList& value) = 0;
  virtual void GetServiceProviderToServiceEndpointMap(TStringList& value) = 0;
  virtual void SetExternalELSIdentities(const TStringList& value) = 0;
  virtual void SetInboundDirectServiceProviders(const TStringList& value) = 0;
  virtual void SetInternalElsUrls(const TStringList& value) = 0;
  virtual void SetInternalServiceProviders(const TStringList& value) = 0;
  virtual void SetNextHopMapInbound(const TStringList& value) = 0;
  virtual void SetNextHopMapOutbound(const TStringList& value) = 0;
  virtual void SetServiceProviderToServiceEndpointMap(const TStringList& value) = 0;
};

class TELSInternalConfig : public TELSInternalConfigGen, public virtual IELSInternalConfig {
 public:
  using TELSInternalConfigGen::TELSInternalConfigGen;

  void GetExternalELSIdentities(TStringList& value) override;
  void GetInboundDirectServiceProviders(TStringList& value) override;
  void GetInternalElsUrls(TStringList& value) override;
  void GetInternalServiceProviders(TStringList& value) override;
  void GetNextHopMapInbound(TStringList& value) override;
  void GetNextHopMapOutbound(TStringList& value) override;
  void GetServiceProviderToServiceEndpointMap(TStringList& value) override;
  void SetExternalELSIdentities(const TStringList& value) override;
  void SetInboundDirectServiceProviders(const TStringList& value) override;
  void SetInternalElsUrls(const TStringList& value) override;
  void SetInternalServiceProviders(const TStringList& value) override;
  void SetNextHopMapInbound(const TStringList& value) override;
  void SetNextHopMapOutbound(const TStringList& value) override;
  void SetServiceProviderToServiceEndpointMap(const TStringList& value) override;
};

}  // namespace halyard
