// Fuzz target: model data read lazily from untrusted JSON text or BJSON bytes. The first byte
// picks the source (even: JSON text, odd: BJSON), the second the class asked for (none, Person,
// the registry's globals, a sequence of Person); then every property and element of what loads is
// read, the whole instances are loaded, and the result is written back through the instance
// cursor. Only the loader's, the JSON and BJSON readers' and the value conversions' exceptions
// may come out; anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cds/modeldata/ebRTTILazyLoad.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/RegisterJSON.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/RttiExceptions.h"

using namespace halyard;

namespace {

constexpr int kMaxVisits = 4000;

// Package "Model": Person (name: String, age: Integer, score: Real, flag: Boolean, friend:
// Person, friends: Sequence(Person)) and its descendant Patient.
struct TFuzzModel {
  TRef<IRTTIClass> Person, People;
  TRef<IRTTIGlobals> Globals;

  TFuzzModel() {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("Model", {});
    TRef<IRTTIPackage> model = registry.GetPackage("Model");
    Person = AddClass(model, "Person", registry.Globals()->Get_Any());
    auto people = MakeRef<TRTTIClass>("Sequence(Person)", registry.SystemClasses.Sequence, Person);
    people->SetClassKind(rtti_sequence);
    People = TRef<IRTTIClass>(people.get());
    model->AddMember(TRef<IRTTIElement>(People.get()));
    int address = 1;
    for (auto [name, type] : {std::pair{"name", registry.Globals()->Get_String()},
                              {"age", registry.Globals()->Get_Integer()},
                              {"score", registry.Globals()->Get_Real()},
                              {"flag", registry.Globals()->Get_Boolean()},
                              {"friend", Person},
                              {"friends", People}}) {
      auto prop = MakeRef<TRTTIProperty>(name, type);
      prop->SetPropertyAddress(address++);
      Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
    }
    Person->RebuildPropertyList();
    TRef<IRTTIClass> patient = AddClass(model, "Patient", Person);
    Person->AddDescendant(patient);
    patient->RebuildPropertyList();
    Globals = registry.Globals();
  }
  static TRef<IRTTIClass> AddClass(const TRef<IRTTIPackage>& model, const char* name,
                                   const TRef<IRTTIClass>& ancestor) {
    auto made = MakeRef<TRTTIClass>(name, ancestor);
    made->SetClassKind(rtti_class);
    TRef<IRTTIClass> type(made.get());
    model->AddMember(TRef<IRTTIElement>(type.get()));
    return type;
  }
};

// Runs `call`; the exceptions bad input may raise are expected, every other one aborts.
template <typename F>
void Expected(F&& call) {
  try {
    call();
  } catch (const EebRTTIException&) {
  } catch (const EJSONError&) {
  } catch (const EBJSONException&) {
  } catch (const EJSONReaderError&) {
  } catch (const EOCLException&) {
  } catch (const EConvertError&) {
  } catch (const Exception& e) {
    std::fprintf(stderr, "unexpected %s: %s\n", e.ClassName().c_str(), e.what());
    std::abort();
  }
}

// Reads every property and element, breadth first, within a bound.
void ReadAll(const TRef<IRTTIClassInstance>& root) {
  std::vector<TRef<IRTTIClassInstance>> pending{root};
  int visits = 0;
  while (!pending.empty() && visits++ < kMaxVisits) {
    TRef<IRTTIClassInstance> value = pending.back();
    pending.pop_back();
    if (!value) continue;
    Expected([&] {
      value->GetasString();
      TRef<IRTTIClass> type = value->GetInstanceType();
      if (!type) return;
      if (auto* collection = InterfaceCast<IRTTICollectionInstance>(value.get())) {
        const int count = collection->GetCount();
        // (Past the end a collection fails as its item list does, which is no finding.)
        for (int i = 0; i < count && i < 64; ++i) pending.push_back(collection->GetElements(i));
        return;
      }
      if (type->GetIsTuple()) AsOCLAny(value.get())->EnsureLoaded();
      const int count = value->GetPropertyCount();
      for (int i = 0; i < count && i < 64; ++i) pending.push_back(value->GetPropertyValue(i));
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFuzzModel model;
  if (size < 2) return 0;
  const bool binary = data[0] & 1;
  const int classChoice = data[1] % 4;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  Expected([&] {
    TRef<IJSONCursor> cursor;
    if (binary) {
      cursor = TRef<IJSONCursor>(MakeRef<TBJSONCursor>(bytes, 0).get());
    } else {
      TRef<IJSONValue> parsed = ParseJSONText(bytes);
      if (!parsed) return;
      cursor = parsed->GetasCursor();
    }
    TRef<IRTTIClass> type = classChoice == 1 ? model.Person : classChoice == 3 ? model.People : nullptr;
    TRef<IRTTIGlobals> globals = classChoice == 2 ? model.Globals : nullptr;
    Expected([&] { TJSONLazyLoader::SupportsClass(cursor, type, globals); });
    TRef<IRTTIClassInstance> loaded = TJSONLazyLoader::CreateLoader(cursor, type, globals);
    if (!loaded) return;
    ReadAll(loaded);
    // The whole instance loaded at once, then written back through the instance cursor.
    Expected([&] { AsOCLAny(loaded.get())->EnsureLoaded(); });
    ReadAll(loaded);
    Expected([&] {
      TStringStream out;
      TJSONLazyCursor::SaveToStream(loaded, out, true);
    });
    Expected([&] {
      TStringStream text;
      TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(loaded, false).get())->WriteToText(text);
    });
  });
  return 0;
}
