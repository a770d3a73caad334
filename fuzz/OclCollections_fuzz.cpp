// Collection paths and operations: paths with index steps read and grow a Sequence of tuples
// without crashing or growing past the index limit, and every kind operation leaves its receiver
// and argument as they were.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "json/JSONValueIntf.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"

using namespace halyard;

namespace {

struct TCollectionsFixture {
  TRef<IRTTIClass> People;
  TCollectionsFixture() {
    RegisterOCL();
    CreateOCLRegistry();
    TRef<IRTTIClass> person = TOCLTuple::AnonymousTupleClass();
    auto people = MakeRef<TRTTIClass>("Sequence(Person)", OCLRegistry().SystemClasses.Sequence, person);
    People = TRef<IRTTIClass>(static_cast<IRTTIClass*>(people.get()));
  }
};

TCollectionsFixture& CollectionsFixture() {
  static TCollectionsFixture fixture;
  return fixture;
}

// A collection of small Integers, null for 0xFF; 0xFE puts what is made so far inside a new
// collection of the kind (so a run of them nests it that deep).
template <class K>
TRef<K> FromBytes(const std::uint8_t* data, std::size_t size) {
  auto c = MakeRef<K>();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) {
      auto outer = MakeRef<K>();
      outer->Add(TRef<IOCLAny>(static_cast<IOCLCollection*>(c.get())));
      c = outer;
      continue;
    }
    c->Add(data[i] == 0xFF ? TRef<IOCLAny>() : TRef<IOCLAny>(OCLNewInteger(data[i] % 8).get()));
  }
  return c;
}

// A Sequence or Set without null elements (a null element equals nothing) equals the same
// collection made again; its texts and JSON are written.
template <class K>
void EqualsItsCopy(const std::uint8_t* data, std::size_t size) {
  auto c = FromBytes<K>(data, size);
  auto copy = FromBytes<K>(data, size);
  const bool nulls = std::find(data, data + size, 0xFF) != data + size;
  fuzz::Guarded([&] {
    if (!c->isEqual(TRef<IOCLAny>(static_cast<IOCLCollection*>(copy.get()))) && !nulls) __builtin_trap();
  });
  fuzz::Guarded([&] { c->GetasString(); c->impliedLiteral(nullptr); });
  fuzz::Guarded([&] { c->GetasCompactJSON()->GetcompactText(); c->impliedJSON(true)->GetcompactText(); });
}

void Same(const std::string& before, TOCLCollection& c) {
  if (c.GetasLiteral() != before) __builtin_trap();
}

void Operations(const std::uint8_t* data, std::size_t size) {
  std::size_t half = size / 2;
  auto bag = FromBytes<TOCLBag>(data, half);
  auto set = FromBytes<TOCLSet>(data + half, size - half);
  auto seq = FromBytes<TOCLSequence>(data, size);
  std::string b = bag->GetasLiteral(), s = set->GetasLiteral(), q = seq->GetasLiteral();
  TRef<IOCLInteger> n = OCLNewInteger(static_cast<std::int64_t>(data[0]) - 128);
  TRef<IOCLInteger> m = OCLNewInteger(static_cast<std::int64_t>(size % 9) - 2);
  TRef<IOCLAny> probe = OCLNewInteger(data[size - 1] % 8);
  fuzz::Guarded([&] { bag->unionBag(bag); bag->unionSet(set); bag->intersectionBag(bag); });
  fuzz::Guarded([&] { bag->intersectionSet(set); bag->excluding(probe); bag->including(probe); });
  fuzz::Guarded([&] { set->unionBag(bag); set->unionSet(set); set->intersectionBag(bag); });
  fuzz::Guarded([&] { set->intersectionSet(set); set->symmetricDifference(set); set->_SUBTRACT_(set); });
  fuzz::Guarded([&] { set->including(probe); set->excluding(probe); set->_EQ_(set->AsCollection()); });
  fuzz::Guarded([&] { seq->at(n); seq->subSequence(m, n); seq->firstN(n); seq->lastN(m); });
  fuzz::Guarded([&] { seq->insertAt(n, probe); seq->indexOf(probe); seq->reverse(); seq->sort(); });
  fuzz::Guarded([&] { seq->excluding(probe); seq->_EQ_(seq->AsCollection()); seq->_count_(probe); });
  fuzz::Guarded([&] { seq->sum(); seq->average(); seq->variance(); seq->stdev(); });
  Same(b, *bag);
  Same(s, *set);
  Same(q, *seq);
  fuzz::Guarded([&] { seq->Delete(static_cast<std::int32_t>(data[0] % 16)); });
  fuzz::Guarded([&] { seq->Remove(probe); });
  fuzz::Guarded([&] { seq->InternalSort(); });
  EqualsItsCopy<TOCLSequence>(data, size);
  EqualsItsCopy<TOCLSet>(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TCollectionsFixture& fixture = CollectionsFixture();
  if (data[0] % 2 == 0) {
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto people = MakeRef<TOCLSequence>(fixture.People);
    fuzz::Guarded([&] { people->LookupStore(text, TRef<IRTTIClassInstance>(OCLNewString("x").get())); });
    fuzz::Guarded([&] { people->Lookup(text); });
    fuzz::Guarded([&] { people->GetasLiteral(); });
    if (people->GetCount() > kOCLMaxCollectionIndex + 1) __builtin_trap();
  } else {
    if (size > 1) Operations(data + 1, size - 1);
  }
  return 0;
}
