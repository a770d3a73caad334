// The application and feature list client.
#include "hl7client/caches/ebRESTEnablerCacheClient.h"

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "util/ebCommon.h"

namespace halyard {

std::string TRESTEnablerCacheClient::GetServerName() {
  if (FServerName.empty())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7RemoteServerNotSet>(),
                                      kRemoteServerNotSet);
  return FServerName;
}

void TRESTEnablerCacheClient::LoadAppAndFeatureList() {
  THL7SPRCreate call;
  call.BuildSPRMessage("Z01", kRESTEnablerCacheInterface, "AppAndFeatureList");
  const std::string serverName = GetServerName();
  try {
    call.Execute(THL7MessageType::mtORU_W, serverName);
  } catch (const EHL7ResponseException& e) {
    // The caller sees what the server reported, not the reply that carried it.
    if (const EHL7Exception* remote = e.RemoteException()) remote->Clone()->Raise();
    throw;
  }
  for (std::int32_t index = 0; index < call.RDT_Count(); ++index) {
    TRef<IRDT> row = call.GetRDT(index);
    TApp& app = FAppList.GetApp(FAppList.Add(row->GetField_Value(0)));
    const auto enabled = static_cast<TAppEnabledState>(StrToInt(row->GetField_Value(1)));
    app.SetEnabled(enabled);
    app.SetInitiallyEnabled(enabled);
    TStringList features, checked;
    features.SetCommaText(row->GetField_Value(2));
    checked.SetCommaText(row->GetField_Value(3));
    for (int position = 0; position < features.Count(); ++position) {
      TFeature& feature = app.Features().GetFeature(app.Features().Add(features[position]));
      const bool on = StrToBool(checked[position]);
      feature.SetChecked(on);
      feature.SetCheckedInitially(on);
    }
  }
}

void RegisterRESTEnablerCacheClient() {
  RegisterCreatableObject<TRESTEnablerCacheClient>(kRESTEnablerCacheClientClass);
  Registrar().RegisterObject(kRESTEnablerCacheInterface, kRESTEnablerCacheClientClass, "ANY",
                             TBaseClass::bcebObject);
}

void UnregisterRESTEnablerCacheClient() {
  Registrar().UnRegisterObject(kRESTEnablerCacheInterface, kRESTEnablerCacheClientClass, "ANY",
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kRESTEnablerCacheClientClass);
}

}  // namespace halyard
