// A small model for the lazy loading and cursor tests: package "Model" with Person (name: String,
// age: Integer, friend: Person, tags: Sequence(String), friends: Sequence(Person)) and its
// descendant Patient, registered with a fresh OCL registry.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/BJSONWriter.h"
#include "json/JSONParser.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace cdsmodel {

inline TRef<IJSONCursor> TextCursor(const std::string& text) { return ParseJSONText(text)->GetasCursor(); }

inline std::string BJSONBytes(const std::string& text) {
  TBytesStream out;
  TJSONBinaryDictionary writer(out, false, 0);
  writer.LoadFromJSON(ParseJSONText(text));
  return writer.asBytes();
}

inline TRef<IJSONCursor> BinaryCursor(const std::string& text) {
  return TRef<IJSONCursor>(MakeRef<TBJSONCursor>(BJSONBytes(text), 0).get());
}

inline TRef<IRTTIClassInstance> Str(const std::string& text) {
  return TRef<IRTTIClassInstance>(static_cast<IOCLString*>(TOCLString::CreateValued(text).get()));
}

inline std::string Compact(const TRef<IRTTIClassInstance>& value) {
  if (!value) return "<none>";
  TRef<IJSONValue> json = value->GetasCompactJSON();
  return json ? json->GetcompactText() : "<none>";
}

class CdsModel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("Model", {});
    Model = registry.GetPackage("Model");
    Person = AddClass("Person", registry.Globals()->Get_Any());
    Tags = AddSequence("Sequence(String)", registry.SystemClasses.String);
    People = AddSequence("Sequence(Person)", Person);
    AddProperty(Person, "name", registry.Globals()->Get_String(), 1);
    AddProperty(Person, "age", registry.Globals()->Get_Integer(), 2);
    AddProperty(Person, "friend", Person, 3);
    AddProperty(Person, "tags", Tags, 4);
    AddProperty(Person, "friends", People, 5);
    Person->RebuildPropertyList();
    Patient = AddClass("Patient", Person);
    Person->AddDescendant(Patient);
    Patient->RebuildPropertyList();
    Globals = registry.Globals();
  }
  void TearDown() override { ReleaseOCLRegistry(); }

  TRef<IRTTIClass> AddClass(const std::string& name, const TRef<IRTTIClass>& ancestor) {
    auto made = MakeRef<TRTTIClass>(name, ancestor);
    made->SetClassKind(rtti_class);
    TRef<IRTTIClass> type(made.get());
    Model->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
  TRef<IRTTIClass> AddSequence(const std::string& name, const TRef<IRTTIClass>& element) {
    auto made = MakeRef<TRTTIClass>(name, OCLRegistry().SystemClasses.Sequence, element);
    made->SetClassKind(rtti_sequence);
    TRef<IRTTIClass> type(made.get());
    Model->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
  static void AddProperty(const TRef<IRTTIClass>& owner, const char* name, const TRef<IRTTIClass>& type,
                          int address) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    prop->SetPropertyAddress(address);
    owner->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
  }
  TRef<IRTTIClassInstance> NewPerson(const std::string& name, const TRef<IRTTIClass>& type = nullptr) {
    TRef<IRTTIClassInstance> person = (type ? type : Person)->CreateInstance();
    if (!name.empty()) person->SetPropertyByName("name", Str(name));
    return person;
  }

  TRef<IRTTIPackage> Model;
  TRef<IRTTIClass> Person, Patient, Tags, People;
  TRef<IRTTIGlobals> Globals;
};

}  // namespace cdsmodel
}  // namespace halyard
