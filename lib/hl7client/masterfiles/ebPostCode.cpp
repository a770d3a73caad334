// Post-code look-ups over the server's "IPOSTCODE" remote procedures.
#include "hl7client/masterfiles/ebPostCode.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "hl7client/calls/HL7SPRProcess.h"

namespace halyard {
namespace {

using TParams = std::vector<std::pair<const char*, std::string>>;

// Calls `procedure` with `params` and hands row 0 of the reply to `read`; any failure is logged
// at "TebPostCode.<procedure>" and swallowed.
void CallPostCode(const char* procedure, const TParams& params,
                  const std::function<void(IRDT& row)>& read) {
  try {
    THL7SPRCreate call;
    call.BuildSPRMessage("Z01", kPostCodeQueryTag, procedure);
    for (const auto& [name, value] : params) call.AddInputParam(name, value);
    call.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    read(*call.GetRDT(0));
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, std::string("TebPostCode.") + procedure, true);
  }
}

}  // namespace

std::string TebPostCode::GetPostCode(const std::string& country, const std::string& theState,
                                     const std::string& city) {
  std::string result;
  CallPostCode("GetPostCode", {{"Country", country}, {"TheState", theState}, {"City", city}},
               [&](IRDT& row) { result = row.GetField_Value(0); });
  return result;
}

bool TebPostCode::GetLocation(const std::string& country, const std::string& postalCode,
                              std::string& theState, TStringList& city) {
  // The caller's state is not sent: it is cleared on entry, and the reply's replaces it anyway.
  theState.clear();
  city.Clear();
  CallPostCode("GetLocation",
               {{"Country", country}, {"Postal_Code", postalCode}, {"TheState", theState}},
               [&](IRDT& row) {
                 theState = row.GetField_Value(0);
                 city.SetText(row.GetField_Value(1));
               });
  return !theState.empty();
}

bool TebPostCode::GetPostcodesforCity(const std::string& country, const std::string& city,
                                      TStringList& pcodes, TStringList& states) {
  pcodes.Clear();
  states.Clear();
  CallPostCode("GetPostcodesforCity", {{"Country", country}, {"City", city}}, [&](IRDT& row) {
    pcodes.SetText(row.GetField_Value(0));
    states.SetText(row.GetField_Value(1));
  });
  return states.Count() > 0;
}

bool TebPostCode::GetCityStateForPostcode(const std::string& country,
                                          const std::string& postalCode, std::string& city,
                                          std::string& state) {
  city.clear();
  state.clear();
  CallPostCode("GetCityStateForPostcode", {{"PostalCode", postalCode}, {"Country", country}},
               [&](IRDT& row) {
                 city = row.GetField_Value(0);
                 state = row.GetField_Value(1);
               });
  return !city.empty() && !state.empty();
}

void TebPostCode::GetMatchingCities(const std::string& country, const std::string& state,
                                    const std::string& cityFilter, TStringList& alist) {
  alist.Clear();
  CallPostCode("GetMatchingCities",
               {{"Country", country}, {"State", state}, {"CityFilter", cityFilter}},
               [&](IRDT& row) { alist.SetText(row.GetField_Value(0)); });
}

void RegisterPostCode() {
  RegisterCreatableObject<TebPostCode>(kPostCodeClass);
  Registrar().RegisterObject(kPostCodeInterface, kPostCodeClass, "ANY", TBaseClass::bcebObject);
}

void UnregisterPostCode() {
  Registrar().UnRegisterObject(kPostCodeInterface, kPostCodeClass, "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass(kPostCodeClass);
}

}  // namespace halyard
