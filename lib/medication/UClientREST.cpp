/*
 * Keeps a REST request as a URL and an ordered list of "name=value" lines, and carries it to the
 * server inside an HL7 query. Lookup, replacement and removal act on the first line of a name, so
 * duplicates made by AddParameter are reached one at a time. The base Execute just clears the last
 * response; the HL7 one calls it first, sends the request, checks the shape of the reply and then
 * fills in body, type and status.
 */
#include "medication/UClientREST.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "util/ebBase64.h"

namespace halyard {

std::string TClientREST::NamePart(const std::string& line) {
  return line.substr(0, line.find('='));
}

std::string TClientREST::ValuePart(const std::string& line) {
  // Splits at the first sign, so "a=b=c" has the value "b=c"; a line without one has an empty
  // value.
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

int TClientREST::IndexOfName(const std::string& name) const {
  for (std::size_t index = 0; index < FParameters.size(); ++index)
    if (SameText(NamePart(FParameters[index]), name)) return static_cast<int>(index);
  return -1;
}

std::string TClientREST::GetParameters(const std::string& index) {
  const int found = IndexOfName(index);
  return found < 0 ? std::string() : ValuePart(FParameters[static_cast<std::size_t>(found)]);
}

void TClientREST::SetParameters(const std::string& index, const std::string& value) {
  const int found = IndexOfName(index);
  if (found < 0) {
    AddParameter(index, value);
  } else if (value.empty()) {
    FParameters.erase(FParameters.begin() + found);
  } else {
    std::string& line = FParameters[static_cast<std::size_t>(found)];
    // The name keeps the spelling it was added with, even when index differs in letter case.
    line = NamePart(line) + "=" + value;
  }
}

std::string TClientREST::GetRESTURL() {
  if (FParameters.empty()) return FURL;
  std::string url = FURL + "?";
  for (std::size_t index = 0; index < FParameters.size(); ++index) {
    if (index > 0) url += "&";
    url += FParameters[index];
  }
  return url;
}

TRef<IClientREST> TClientREST::AddParameter(const std::string& name, const std::string& value) {
  FParameters.push_back(name + "=" + value);
  return TRef<IClientREST>(this);
}

TRef<IClientREST> TClientREST::RemoveParameter(const std::string& name) {
  const int found = IndexOfName(name);
  if (found >= 0) FParameters.erase(FParameters.begin() + found);
  return TRef<IClientREST>(this);
}

void TClientREST::Execute() {
  FResponse.clear();
  FResponseType.clear();
  FResponseNo = 0;
}

void TClientRESTViaHL7::Execute() {
  TClientREST::Execute();
  THL7SPRCreate query;
  query.BuildSPRMessage(kRESTTriggerEvent, kRESTQueryTag, GetProcedureName());
  query.AddInputParam("url", FURL);
  // The segment writer escapes the delimiters, so each value reaches the server as data.
  for (const std::string& line : FParameters) query.AddInputParam(NamePart(line), ValuePart(line));
  query.Execute(THL7MessageType::mtORU_W, kRESTServerName);
  if (query.RDT_Count() != 1) throw Exception(kIncorrectRDTCount);
  TRef<IRDT> row = query.GetRDT(0);
  if (row->GetField_Count() != 3) throw Exception(kIncorrectRDTFieldCount);
  // Decoded into a local before the response fields are set, so a decoding error leaves them
  // cleared.
  std::string response = Base64DecodeToString(row->GetField_Value(0));
  FResponse = std::move(response);
  FResponseType = row->GetField_Value(1);
  // A status that is not a number becomes 0.
  FResponseNo = StrToIntDef(row->GetField_Value(2), 0);
}

}  // namespace halyard
