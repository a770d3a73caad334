// The secure-messaging checklist and the endpoint location service's directories.
#include "config/ELSDirectoryConfig.h"

#include "core/StringList.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Checklist

bool TSMDRequirementsChecklist::GetFullyCommissioned() {
  return GetInstalled() && GetUsesPKI() && GetSecurePayload() && GetUseEndpointLocationService() &&
         GetSendReceiveOperational() && GetHPIOPublished() && GetHISRegistered() &&
         GetEndpointOperational() && GetSendReceiveConfigured() && GetClinicalSystemIntegrated() &&
         GetIsDefaultSendMethod() && GetEndpointInstanceHandlesPayloads() && GetAuditOn();
}

// ---------------------------------------------------------------------------------------------
// Lists and maps

namespace {

constexpr const char* kAllowedServiceCategories = "External_ELS_AllowedServiceCategories";
constexpr const char* kAllowedServiceInterfaces = "External_ELS_AllowedServiceInterfaces";
constexpr const char* kClientCertURIMap = "External_ELS_ClientCertURIToServiceEndpointMap";
constexpr const char* kExternalELSIdentities = "Internal_ELS_ExternalELSIdentities";
constexpr const char* kInboundDirectServiceProviders = "Internal_ELS_InboundDirectServiceProviders";
constexpr const char* kInternalElsUrls = "Internal_ELS_InternalElsUrls";
constexpr const char* kInternalServiceProviders = "Internal_ELS_InternalServiceProviders";
constexpr const char* kNextHopMapInbound = "Internal_ELS_NextHopMapInbound";
constexpr const char* kNextHopMapOutbound = "Internal_ELS_NextHopMapOutbound";
constexpr const char* kServiceProviderMap = "Internal_ELS_ServiceProviderToServiceEndpointMap";

void ReadMap(IebStorage& storage, const char* section, TStringList& values) {
  TConfigBracket bracket(false);
  values.Clear();
  storage.ReadSectionValues(section, values);
}

// The lines of a map that name a key: a line without "=", or with nothing before it, would make
// a key without a name.
TStringList MapLines(const TStringList& values) {
  TStringList lines;
  for (int index = 0; index < values.Count(); ++index) {
    const std::string name = values.Names(index);
    if (!name.empty()) lines.Add(name + "=" + values.ValueFromIndex(index));
  }
  return lines;
}

}  // namespace

#define HALYARD_ELS_LIST(Class, Name, Section)       \
  void Class::Get##Name(TStringList& values) {       \
    values.Clear();                                  \
    ReadSectionValueList(Section, values);           \
  }                                                  \
  void Class::Set##Name(const TStringList& values) { \
    WriteIndexedList(Section, values);               \
  }

#define HALYARD_ELS_MAP(Class, Name, Section)                         \
  void Class::Get##Name(TStringList& values) {                        \
    ReadMap(*ConfigStorage(TConfigStore::csGlobal), Section, values); \
  }                                                                   \
  void Class::Set##Name(const TStringList& values) {                  \
    WriteNameValueList(Section, MapLines(values));                    \
  }

HALYARD_ELS_LIST(TELSExternalConfig, AllowedServiceCategories, kAllowedServiceCategories)
HALYARD_ELS_LIST(TELSExternalConfig, AllowedServiceInterfaces, kAllowedServiceInterfaces)
HALYARD_ELS_MAP(TELSExternalConfig, ClientCertURIToServiceEndpointMap, kClientCertURIMap)

HALYARD_ELS_LIST(TELSInternalConfig, ExternalELSIdentities, kExternalELSIdentities)
HALYARD_ELS_LIST(TELSInternalConfig, InboundDirectServiceProviders, kInboundDirectServiceProviders)
HALYARD_ELS_LIST(TELSInternalConfig, InternalElsUrls, kInternalElsUrls)
HALYARD_ELS_LIST(TELSInternalConfig, InternalServiceProviders, kInternalServiceProviders)
HALYARD_ELS_MAP(TELSInternalConfig, NextHopMapInbound, kNextHopMapInbound)
HALYARD_ELS_MAP(TELSInternalConfig, NextHopMapOutbound, kNextHopMapOutbound)
HALYARD_ELS_MAP(TELSInternalConfig, ServiceProviderToServiceEndpointMap, kServiceProviderMap)

#undef HALYARD_ELS_LIST
#undef HALYARD_ELS_MAP

}  // namespace halyard
