// The upgradeable-client record in HL7: the "Client_Version" table (RDF columns and one RDT
// row), the SPR parameter form, and the server's answer for one client.
#include <vector>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "upgrade/UUpgradeableClients.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The table columns in order; "URLs" is there twice: column 3 carries one address for readers
// that know a single one, column 11 all of them.
constexpr const char* kColumns[] = {
    "Client Name",         "File MD5 Hash",          "URLs",           "Original Path",
    "Description",         "File Timestamp",         "Raw Version String", "Target Platform",
    "Filename",            "Try Server Connection",  "URLs",           "File SHA256 Hash",
    "Package Description", "Packaged File",          "Build Profile",  "Target Environment",
    "Prefer Server Connection"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The SPR parameter names in order.
constexpr const char* kParameters[] = {
    "Client Name",      "File MD5 Hash",       "URL",           "Original Path",
    "Description",      "File Timestamp",      "Raw Version String", "Target Platform",
    "Filename",         "Try Server Connection", "File SHA256 Hash", "Package Description",
    "Packaged File",    "Build Profile",       "Target Environment", "Prefer Server Connection"};

const char* RowBoolText(bool value) {
  return value ? "True" : "False";
}

// "True"/"False" in any case, or a number (0 false); anything else is the form's default.
bool ReadBoolText(const std::string& text, bool defaultValue) {
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  int number = 0;
  if (TryStrToInt(text, number)) return number != 0;
  return defaultValue;
}

std::string FirstValue(IHL7QIP& parameter) {
  return parameter.GetAValue(0);
}

}  // namespace

void TUpgradeableClient::WriteHeaders(IRDF& rdf) {
  for (int column = 0; column < kColumnCount; ++column) {
    TRef<IHL7RCD> description = rdf.GetColumn_Desc(column);
    description->SetHL7ItemNumber(kColumns[column]);
    description->SetHL7DataType("ST");
  }
}

void TUpgradeableClient::WriteToSegment(IRDT* rdt, bool includePrivateFields) const {
  HALYARD_ASSERT(rdt != nullptr, "Assertion failure");
  rdt->SetField_Value(0, FClientName);
  rdt->SetField_Value(1, LowerCase(FFileMD5Hash));
  rdt->SetField_Value(2, FURLs.Count() > 0 ? FURLs[0] : std::string());
  rdt->SetField_Value(3, includePrivateFields ? FLocalPath : std::string());
  rdt->SetField_Value(4, FDescription);
  rdt->SetField_Value(5, FFileTS);
  rdt->SetField_Value(6, RawVersionString());
  rdt->SetField_Value(7, FTargetPlatform);
  rdt->SetField_Value(8, FFileName);
  rdt->SetField_Value(9, RowBoolText(FTryServerConnection));
  rdt->SetField_Value(10, FURLs.CommaText());
  rdt->SetField_Value(11, LowerCase(FFileSHA256Hash));
  rdt->SetField_Value(12, FPackageDescription);
  rdt->SetField_Value(13, FPackagedFile);
  rdt->SetField_Value(14, FBuildProfile);
  rdt->SetField_Value(15, FTargetEnvironment);
  rdt->SetField_Value(16, RowBoolText(FPreferServerConnection));
}

void TUpgradeableClient::ReadFromSegment(IRDT* rdt) {
  HALYARD_ASSERT(rdt != nullptr, "Assertion failure");
  FVerified.reset();
  FClientName = rdt->GetField_Value(0);
  FFileMD5Hash = rdt->GetField_Value(1);
  FURLs.SetText(rdt->GetField_Value(2));
  FLocalPath = rdt->GetField_Value(3);
  FDescription = rdt->GetField_Value(4);
  FFileTS = rdt->GetField_Value(5);
  SetRawVersionString(rdt->GetField_Value(6));
  FTargetPlatform = rdt->GetField_Value(7);
  FFileName = rdt->GetField_Value(8);
  FTryServerConnection = ReadBoolText(rdt->GetField_Value(9), true);
  const std::string allURLs = rdt->GetField_Value(10);
  if (!allURLs.empty()) FURLs.SetCommaText(allURLs);
  FFileSHA256Hash = rdt->GetField_Value(11);
  FPackageDescription = rdt->GetField_Value(12);
  FPackagedFile = rdt->GetField_Value(13);
  FBuildProfile = rdt->GetField_Value(14);
  FTargetEnvironment = rdt->GetField_Value(15);
  FPreferServerConnection = ReadBoolText(rdt->GetField_Value(16), true);
}

void TUpgradeableClient::WriteDummySegment(IRDT* rdt, const std::string& clientName) {
  HALYARD_ASSERT(rdt != nullptr, "Assertion failure");
  rdt->SetField_Value(0, clientName);
  // Column 17 is left as it stands.
  for (int column = 1; column <= 15; ++column) rdt->SetField_Value(column, "");
}

void TUpgradeableClient::WritetoSPR(ISPR& spr) const {
  const std::vector<std::string> urls(FURLs.begin(), FURLs.end());
  const std::vector<std::vector<std::string>> values = {
      {FClientName},      {FFileMD5Hash},     urls,
      {FLocalPath},       {FDescription},     {FFileTS},
      {RawVersionString()}, {FTargetPlatform}, {FFileName},
      {RowBoolText(FTryServerConnection)},       {FFileSHA256Hash},
      {FPackageDescription},                  {FPackagedFile},
      {FBuildProfile},    {FTargetEnvironment}, {RowBoolText(FPreferServerConnection)}};
  for (std::size_t index = 0; index < values.size(); ++index) {
    TRef<IHL7QIP> parameter = spr.GetInput_Param_List(static_cast<std::int32_t>(index));
    parameter->SetFieldName(kParameters[index]);
    TStringList list;
    for (const std::string& value : values[index]) list.Add(value);
    parameter->SetValueList(list);
  }
}

void TUpgradeableClient::ReadFromSPR(ISPR* spr) {
  HALYARD_ASSERT(spr != nullptr, "Assertion failure");
  FVerified.reset();
  const std::int32_t count = spr->GetInput_Param_List_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7QIP> parameter = spr->GetInput_Param_List(index);
    const std::string name = parameter->GetFieldName();
    const std::string value = FirstValue(*parameter);
    if (name == "Client Name") {
      FClientName = value;
    } else if (name == "File MD5 Hash") {
      FFileMD5Hash = value;
    } else if (name == "URL") {
      const TStringList values = parameter->GetValueList();
      for (int item = 0; item < values.Count(); ++item) FURLs.Add(values[item]);
    } else if (name == "Original Path") {
      FLocalPath = value;
    } else if (name == "Description") {
      FDescription = value;
    } else if (name == "File Timestamp") {
      FFileTS = value;
    } else if (name == "Raw Version String") {
      SetRawVersionString(value);
    } else if (name == "Target Platform") {
      FTargetPlatform = value;
    } else if (name == "Filename") {
      FFileName = value;
    } else if (name == "Try Server Connection") {
      FTryServerConnection = ReadBoolText(value, false);
    } else if (name == "File SHA256 Hash") {
      FFileSHA256Hash = value;
    } else if (name == "Package Description") {
      FPackageDescription = value;
    } else if (name == "Packaged File") {
      FPackagedFile = value;
    } else if (name == "Build Profile") {
      FBuildProfile = value;
    } else if (name == "Target Environment") {
      FTargetEnvironment = value;
    } else if (name == "Prefer Server Connection") {
      FPreferServerConnection = ReadBoolText(value, false);
    }
  }
}

bool TUpgradeableClient::LoadFromServer(const std::string& clientName,
                                        const std::string& serverName) {
  Clear();
  THL7SPRCreate request;
  request.BuildSPRMessage("", "CLIENTS", "Client_Version");
  request.AddInputParam("ClientName", clientName);
  request.Execute(FUseServerType, serverName);
  if (request.RDT_Count() != 1)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kFailedToRetrieveVersionInfo);
  TRef<IRDT> row = request.GetRDT(0);
  ReadFromSegment(row.get());
  return !FFileMD5Hash.empty();
}

}  // namespace halyard
