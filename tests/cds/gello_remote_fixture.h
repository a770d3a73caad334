// The remote GELLO tests: a caller's class model (packages the server has, has with another
// hash, lacks, lacks without a source, and "Main"), a package manager that knows some sources,
// reply builders, compression and a readable form of the run's variables.
#pragma once

#include <gtest/gtest.h>


#include <map>
#include <string>
#include <vector>

#include "cds/runners/ebGelloRemote.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/ZlibStream.h"

namespace halyard {
namespace gelloremote {

// Sources by package name; every lookup is recorded.
class TRemoteSources : public TBasePackageManager {
 public:
  std::string GetPackageSource(const std::string& name, std::string& fileName,
                               bool fromStorage) override {
    Asked.push_back(name + (fromStorage ? "(stored)" : ""));
    auto found = Sources.find(name);
    if (found == Sources.end()) return {};
    fileName = "file:" + name + ".gello_model";
    return found->second;
  }
  std::map<std::string, std::string> Sources;
  std::vector<std::string> Asked;
};

inline TRef<IRTTIPackage> RemoteAddPackage(const TRef<IRTTIGlobals>& globals,
                                           const std::string& name, const std::string& hash) {
  auto made = MakeRef<TRTTIPackage>(name);
  made->SetSourceHash(hash);
  TRef<IRTTIPackage> package(static_cast<IRTTIPackage*>(made.get()));
  globals->AddMember(TRef<IRTTIElement>(package.get()));
  return package;
}

// "name:Type=value;..." of every property of the run's variables; "<none>" without them.
inline std::string RemoteVarsText(const TRef<IOCLTuple>& vars) {
  if (!vars) return "<none>";
  TRef<IRTTIClassInstance> instance = Supports<IRTTIClassInstance>(vars);
  TRef<IRTTIClass> type = instance->GetInstanceType();
  std::string text;
  for (int index = 0; index < type->GetPropertyCount(); ++index) {
    TRef<IRTTIProperty> property = type->GetProperties(index);
    TRef<IRTTIClassInstance> value = instance->GetPropertyByName(property->GetName());
    TRef<IJSONValue> json = value ? value->GetasCompactJSON() : nullptr;
    text += property->GetName() + ":" +
            (property->GetPropertyType() ? property->GetPropertyType()->GetName() : "-") + "=" +
            (json ? json->GetcompactText() : "null") + ";";
  }
  return text;
}

inline std::string RemoteRunReply(const std::string& resultMembers) {
  return R"({"Results":[{)" + resultMembers + "}]}";
}

// The models reply of a server holding "Lab" (hash h1) and "Vitals" (hash theirs).
inline const char* kRemoteModelsReply =
    R"({"wasSuccessful":true,"names":["Lab","Vitals"],"hashes":["h1","theirs"]})";

// The caller's side of a run: its class model, its package sources and the statuses seen.
struct TRemoteCaller {
  void SetUpModel() {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    Caller = TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(TRTTIGlobals::Create("Caller").get()));
    TRef<IRTTIPackage> lab = RemoteAddPackage(Caller, "Lab", "h1");
    auto reading = MakeRef<TRTTIClass>("Reading", OCLRegistry().Globals()->Get_Any());
    reading->SetResolved(true);
    lab->AddMember(TRef<IRTTIElement>(static_cast<IRTTIClass*>(reading.get())));
    RemoteAddPackage(Caller, "Vitals", "mine");
    RemoteAddPackage(Caller, "Extra", "");
    RemoteAddPackage(Caller, "Missing", "");
    RemoteAddPackage(Caller, "Main", "");
    Sources->Sources = {{"Extra", "package Extra;"}, {"Main", "package Main;"}};
  }
  // A front end set up as the environment does before a run.
  void Prepare(TGellov2Remote& remote) {
    remote.SetGlobals(Caller);
    remote.SetPackageManager(TRef<IRTTIPackageManager>(Sources.get()));
    remote.SetOnDoStatus([this](const std::string& status) { Statuses.push_back(status); });
  }

  TRef<IRTTIGlobals> Caller;
  TRef<TRemoteSources> Sources = MakeRef<TRemoteSources>();
  std::vector<std::string> Statuses;
};

class RemoteModel : public ::testing::Test, public TRemoteCaller {
 protected:
  void SetUp() override { SetUpModel(); }
};

}  // namespace gelloremote
}  // namespace halyard
