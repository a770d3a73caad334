// Lazy loading of model instances from JSON text and BJSON.
#include <gtest/gtest.h>

#include <map>

#include "cds/cds_model_fixture.h"
#include "cds/modeldata/ebRTTILazyLoad.h"
#include "json/BJSONContext.h"
#include "json/JSONExceptions.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/RttiExceptions.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using cdsmodel::BinaryCursor;
using cdsmodel::Compact;
using cdsmodel::TextCursor;

// The class of a value and its whole content: tuples are loaded first (they learn their members
// from the source), everything else is read through its loader.
std::string Describe(const TRef<IRTTIClassInstance>& value) {
  if (!value) return "nil";
  TRef<IRTTIClass> type = value->GetInstanceType();
  if (type && type->GetIsTuple()) AsOCLAny(value.get())->EnsureLoaded();
  return (type ? type->GetName() : std::string("?")) + " " + Compact(value);
}

// A JSON value that is not also a cursor.
class TJSONValueWithoutCursor : public TebInterfacedObject, public virtual IJSONValue {
 public:
  void encode(TJSONEncoder&) override {}
  TRef<IJSONArray> GetasArray() override { return nullptr; }
  bool GetasBoolean() override { return false; }
  TRef<IJSONCursor> GetasCursor() override { return nullptr; }
  std::int64_t GetasInteger() override { return 0; }
  double GetasNumber() override { return 0; }
  TRef<IJSONObject> GetasObject() override { return nullptr; }
  std::string GetasString() override { return {}; }
  std::string GetasText() override { return {}; }
  std::string GetcompactText() override { return {}; }
  TJSONType GetJSONType() override { return jt_null; }
  std::string GetJSONTypeAsString() override { return "jt_null"; }
  bool isType(TJSONType type) override { return type == jt_null; }
  TRef<IJSONValue> Lookup(const std::string&, TJSONValueClass, const TRef<IJSONValue>&) override { return nullptr; }
  void SetasBoolean(bool) override {}
  void SetasInteger(std::int64_t) override {}
  void SetasNumber(double) override {}
  void SetasString(const std::string&) override {}
};

class LazyLoad : public cdsmodel::CdsModel {
 protected:
  enum TClassArg { kNone, kPerson, kAny, kGlobals, kTags };
  TRef<IRTTIClassInstance> LoadAs(const TRef<IJSONCursor>& cursor, TClassArg arg) {
    switch (arg) {
      case kNone: return TJSONLazyLoader::CreateLoader(cursor, nullptr, nullptr);
      case kPerson: return TJSONLazyLoader::CreateLoader(cursor, Person, nullptr);
      case kAny: return TJSONLazyLoader::CreateLoader(cursor, OCLRegistry().SystemClasses.Any, nullptr);
      case kGlobals: return TJSONLazyLoader::CreateLoader(cursor, nullptr, Globals);
      case kTags: return TJSONLazyLoader::CreateLoader(cursor, Tags, nullptr);
    }
    return nullptr;
  }
};

TEST_F(LazyLoad, AnnotationsKindsAndOpenPoints) {
  struct Case {
    const char* json;
    TClassArg arg;
    const char* expected;
  };
  const Case cases[] = {
      // The envelope, and what is not one.
      {R"({"#type:Patient":{"name":"Ann"}})", kPerson, R"(Patient {"#type":"Patient","name":"Ann"})"},
      {R"({"#type:Patient":{"name":"Ann"}})", kGlobals, R"(Patient {"#type":"Patient","name":"Ann"})"},
      {R"({"#type:":{"name":"Ann"}})", kNone, R"(Tuple {"#type":"Tuple"})"},
      {R"({"#type:Patient":{"name":"Ann"},"x":1})", kNone, R"(Tuple {"#type":"Tuple","x":1})"},
      // The typed object: "#value" holds the value, otherwise the object itself, "#type" skipped.
      {R"({"#type":"Person","#value":{"name":"Ann"}})", kPerson, R"(Person {"#type":"Person","name":"Ann"})"},
      {R"({"#type":"Person","name":"Ann","age":7})", kPerson, R"(Person {"#type":"Person","name":"Ann","age":7})"},
      // The typed pair, and a triple that is none.
      {R"(["#type:Person",{"name":"Ann"}])", kPerson, R"(Person {"#type":"Person","name":"Ann"})"},
      {R"(["#type:Person",{"name":"Ann"},3])", kNone, R"(Sequence(Any) ["#type:Person",{"#type":"Tuple"},3])"},
      // An annotation that resolves to nothing loads its value without a class when no class is
      // given; "System::Any" is no class.
      {R"({"#type:Nobody":"text"})", kNone, R"(String "text")"},
      {R"({"age":3})", kAny, R"(Tuple {"#type":"Tuple","age":3})"},
      // Without a class the kind decides.
      {"5", kNone, "Integer 5"},
      {"-12345678901", kNone, "Integer -12345678901"},
      {"5.5", kNone, "Real 5.5"},
      {R"("s")", kNone, R"(String "s")"},
      {"true", kNone, "Boolean true"},
      {"null", kNone, "nil"},
      {"null", kPerson, "nil"},
      {R"({"#type:Patient":null})", kPerson, "nil"},
      {R"({"a":{"b":[1]}})", kNone, R"(Tuple {"#type":"Tuple","a":{"#type":"Tuple"}})"},
      {R"([{"#type:Person":{"name":"Ann"}},{"#type:Patient":{"name":"Bo"}}])", kNone,
       R"(Sequence(Person) [{"#type":"Person","name":"Ann"},{"#type":"Patient","name":"Bo"}])"},
      {R"([1,"two"])", kNone, R"(Sequence(Any) [1,"two"])"},
      // The open points: no elements, or a first element of an unknown class: an empty untyped
      // sequence.
      {"[]", kNone, "Sequence(Any) []"},
      {R"([{"#type:Nobody":{}},1])", kNone, "Sequence(Any) []"},
      // With a class: plain values read at once, structured ones lazily.
      {R"(["a","b"])", kTags, R"(Sequence(String) ["a","b"])"},
      {R"({"friend":{"#type:Patient":{"name":"Bo"}},"tags":["x"]})", kPerson,
       R"(Person {"#type":"Person","friend":{"#type":"Patient","name":"Bo"},"tags":["x"]})"},
  };
  for (const Case& c : cases) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.json) + (binary ? " (BJSON)" : " (text)"));
      TRef<IJSONCursor> cursor = binary ? BinaryCursor(c.json) : TextCursor(c.json);
      EXPECT_EQ(Describe(LoadAs(cursor, c.arg)), c.expected);
    }
  }
}

// A loaded tuple keeps a text, and a number written in the Real's own form, in its place as a
// record's load does; every member reads as the value its own loader makes, whether the tuple's
// class names the property (a model's tuple) or the loader makes it (a plain tuple), from text
// and from BJSON.
TEST_F(LazyLoad, ATupleKeepsItsNumbersAndTextsAndReadsThemAsTheirValues) {
  TOCLClassRegistry& registry = OCLRegistry();
  auto sample = MakeRef<TRTTIClass>("Model::LoadedSample", registry.SystemClasses.Tuple);
  sample->SetIsTuple(true);
  sample->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
  sample->SetResolved(true);
  sample->AddMember(MakeRef<TRTTIProperty>("value", registry.SystemClasses.Real));
  sample->AddMember(MakeRef<TRTTIProperty>("code", registry.SystemClasses.String));
  sample->RebuildPropertyList();
  const struct Case {
    const char* member;  // a JSON value
    bool number;
    bool kept;  // kept by a model's tuple read from text (a text of up to six bytes)
    bool keptPlain;  // kept by a plain tuple read from text (an integer there is an Integer)
  } cases[] = {
      {"12.5", true, true, true},   {"50", true, true, false},   {"-3.75", true, true, true},
      {"12.3", true, false, false}, {"1e2", true, false, false}, {"-0", true, false, false},
      {R"("kg")", false, true, true}, {R"("")", false, true, true},
      {R"("a longer text")", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const std::string name = c.number ? "value" : "code";
    const std::string json = "{\"" + name + "\":" + c.member + "}";
    for (bool binary : {false, true}) {
      for (bool plain : {false, true}) {
        SCOPED_TRACE(std::string(binary ? "BJSON" : "text") + (plain ? ", plain tuple" : ", model's tuple"));
        auto cursor = [&](const std::string& text) { return binary ? BinaryCursor(text) : TextCursor(text); };
        TRef<IRTTIClassInstance> made = TJSONLazyLoader::CreateLoader(
            cursor(json), plain ? nullptr : TRef<IRTTIClass>(sample.get()), nullptr);
        auto* tuple = dynamic_cast<TOCLTuple*>(made.get());
        ASSERT_TRUE(tuple);
        tuple->EnsureLoaded();
        TRef<IRTTIProperty> prop = made->GetInstanceType()->GetPropertyByName(name);
        ASSERT_TRUE(prop);
        // The member as its own loader makes it, of the property's class or of none.
        TRef<IRTTIClassInstance> reference = TJSONLazyLoader::CreateLoader(
            cursor(c.member), plain ? nullptr : prop->GetPropertyType(), nullptr);
        ASSERT_TRUE(reference);
        if (!binary) {
          const TOCLItemPlace& place = tuple->HeldItemsIfLoaded()->Place(prop->GetPropertyIndex());
          double number = 0;
          std::string held;
          EXPECT_EQ(c.number ? place.HeldNumber(number) : place.HeldText(held),
                    plain ? c.keptPlain : c.kept);
        }
        TRef<IRTTIClassInstance> value = made->GetPropertyByName(name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetInstanceType()->GetName(), reference->GetInstanceType()->GetName());
        EXPECT_EQ(value->GetasString(), reference->GetasString());
      }
    }
  }
}

TEST_F(LazyLoad, UnknownClassesAndMembersRaiseTheirMessages) {
  ExpectRaises<EebRTTIException>(
      [&] { LoadAs(TextCursor(R"({"#type:Nobody":{}})"), kGlobals); },
      "lazy load: Nobody is not a member class of " + Globals->GetName());
  ExpectRaises<EebRTTIException>([&] { LoadAs(TextCursor(R"({"#type:Nobody":{}})"), kPerson); },
                                 "lazy load: Nobody is not a descendant class of Person");
  ExpectRaises<EebRTTIException>(
      [&] { TJSONLazyLoader::CreateLoader(TRef<IJSONValue>(MakeRef<TJSONValueWithoutCursor>().get()), Person); },
      "lazy load: JSON value does not support cursors.");
  // A member that is no property raises when the whole instance is loaded; a property read
  // never asks for it.
  TRef<IRTTIClassInstance> ann = LoadAs(TextCursor(R"({"name":"Ann","shoe":44})"), kPerson);
  EXPECT_EQ(ann->GetPropertyByName("name")->GetasString(), "Ann");
  ExpectRaises<EebRTTIException>([&] { AsOCLAny(ann.get())->EnsureLoaded(); },
                                 "lazy load: shoe is not a property of Person");
  // An array loaded into an instance that is no collection.
  auto loader = MakeRef<TJSONLazyLoader>(TextCursor("[1]"));
  ExpectRaises<EebRTTIException>([&] { loader->Load(NewPerson("")); },
                                 "lazy load: Person is not a collection class");
}

TEST_F(LazyLoad, SupportsClass) {
  struct Case {
    const char* json;
    TClassArg arg;
    bool expected;
  };
  const Case cases[] = {
      {R"({"a":1})", kNone, true},          {"null", kPerson, true},
      {"null", kTags, true},                {R"({"a":1})", kPerson, true},
      {R"(["a"])", kPerson, false},         {R"(["a"])", kTags, true},
      {"[1,2]", kTags, false},              {"[]", kTags, true},
      {"5", kPerson, false},                {R"({"#type:Patient":{}})", kPerson, true},
      {R"({"#type:Nobody":{}})", kPerson, false}, {R"({"#type:Nobody":{}})", kNone, false},
      {R"({"#type:Patient":{}})", kGlobals, true},
  };
  for (const Case& c : cases) {
    TClassArg arg = c.arg;
    TRef<IRTTIClass> type = arg == kPerson ? Person : arg == kTags ? Tags : nullptr;
    EXPECT_EQ(TJSONLazyLoader::SupportsClass(TextCursor(c.json), type, arg == kGlobals ? Globals : nullptr),
              c.expected)
        << c.json;
  }
  // Integers fit a sequence of integers, not one of strings.
  auto integers = MakeRef<TRTTIClass>("Sequence(Integer)", OCLRegistry().SystemClasses.Sequence,
                                      OCLRegistry().SystemClasses.Integer);
  integers->SetClassKind(rtti_sequence);
  EXPECT_TRUE(TJSONLazyLoader::SupportsClass(TextCursor("[1,2]"), TRef<IRTTIClass>(integers.get()), nullptr));
}

TEST_F(LazyLoad, ElementsCountsIteratorsAndPaths) {
  auto loader = MakeRef<TJSONLazyLoader>(BinaryCursor(R"([{"name":"Ann"},{"name":"Bo"}])"));
  EXPECT_EQ(loader->GetElementCount(), 2);
  EXPECT_EQ(Describe(loader->LoadElement(1, Person)), R"(Person {"#type":"Person","name":"Bo"})");
  EXPECT_NE(loader->LoadElement(1, Person).get(), loader->LoadElement(1, Person).get());
  EXPECT_FALSE(loader->LoadElement(2, Person));
  EXPECT_FALSE(loader->LoadElement(-1, Person));
  std::vector<std::string> names;
  TRef<IRTTIIterator> iterator = loader->LoadIterator(Person);
  while (!iterator->at_end()) {
    iterator->get_next();
    names.push_back(iterator->GetValue()->GetPropertyByName("name")->GetasString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bo"}));

  auto object = MakeRef<TJSONLazyLoader>(TextCursor(R"({"a":[1]})"));
  EXPECT_EQ(object->GetElementCount(), 0);
  EXPECT_FALSE(object->LoadElement(0, nullptr));
  EXPECT_EQ(object->GetContext().get(), static_cast<IInterface*>(object->Cursor().get()));
  EXPECT_EQ(TJSONLazyLoader::PathToString({"a", "b", "c"}), "a.b.c");
  EXPECT_EQ(TJSONLazyLoader::PathToString({}), "");

  // Path queries: BJSON answers them, parsed text answers none.
  const char* doc = R"({"people":[{"name":"Ann","age":3},{"name":"Bo","age":4}]})";
  auto binary = MakeRef<TJSONLazyLoader>(BinaryCursor(doc));
  EXPECT_FALSE(binary->LoadPath({}, nullptr));
  TRef<IRTTIClassInstance> found = binary->LoadPath({"people", "name"}, nullptr);
  ASSERT_TRUE(found);
  EXPECT_NE(Describe(found).find("Ann"), std::string::npos) << Describe(found);
  EXPECT_FALSE(MakeRef<TJSONLazyLoader>(TextCursor(doc))->LoadPath({"people"}, nullptr));
  EXPECT_FALSE(binary->LoadPathIndexed({"people", "name"}, nullptr, 99));
  EXPECT_FALSE(binary->LoadPathText({}, "Ann", nullptr));
}

TEST_F(LazyLoad, BinarySourcesFromStreamContextAndMappedFile) {
  const std::string bytes = cdsmodel::BJSONBytes(R"({"#type:Person":{"name":"Ann","friend":{"name":"Bo"}}})");
  TStringStream stream(bytes);
  EXPECT_EQ(Describe(TJSONLazyLoader::CreateLoader(stream, Person)),
            R"(Person {"#type":"Person","name":"Ann","friend":{"#type":"Person","name":"Bo"}})");
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
  EXPECT_EQ(Describe(TJSONLazyLoader::CreateLoader(context, Person)),
            R"(Person {"#type":"Person","name":"Ann","friend":{"#type":"Person","name":"Bo"}})");
  ScopedFolder dir("cds-lazy");
  const std::string file = dir.Write("ann.bjson", bytes);
  EXPECT_EQ(Describe(TJSONLazyLoader::CreateLoaderMappedFile(file, Person)),
            R"(Person {"#type":"Person","name":"Ann","friend":{"#type":"Person","name":"Bo"}})");
}

TEST_F(LazyLoad, DamagedBJSONRaisesAtTheReadThatMeetsIt) {
  // A document cut short inside "friend": whichever read meets the cut raises the context's
  // message instead of reading past the bytes.
  std::string bytes = cdsmodel::BJSONBytes(R"({"name":"Ann","friend":{"name":"Bo","age":3}})");
  TRef<IRTTIClassInstance> ann;
  bool raised = false;
  std::string cut = bytes.substr(0, bytes.size() - 6);
  try {
    ann = TJSONLazyLoader::CreateLoader(TRef<IJSONCursor>(MakeRef<TBJSONCursor>(cut, 0).get()), Person, nullptr);
    if (ann) Describe(ann);
  } catch (const EBJSONException& e) {
    raised = true;
    EXPECT_EQ(std::string(e.what()).rfind("BJSON document damaged at offset ", 0), 0u) << e.what();
  }
  EXPECT_TRUE(raised);
}

// A cursor over a parsed value that records, for every node, which operations were asked of it.
class TCountingCursor : public TebInterfacedObject, public virtual IJSONCursor {
 public:
  TCountingCursor(TRef<IJSONCursor> inner, std::string path, std::map<std::string, int>& reads)
      : FInner(std::move(inner)), FPath(std::move(path)), FReads(reads) {}
  TRef<IJSONCursor> Query(const std::vector<std::string>& k, bool e) override { return Note("Query", FInner->Query(k, e)); }
  bool GetasBoolean() override { Count("asBoolean"); return FInner->GetasBoolean(); }
  TRef<IJSONValue> GetasJSON() override { Count("asJSON"); return FInner->GetasJSON(); }
  double GetasNumber() override { Count("asNumber"); return FInner->GetasNumber(); }
  std::string GetasString() override { Count("asString"); return FInner->GetasString(); }
  bool GetB(const std::string& n) override { Count("B"); return FInner->GetB(n); }
  TRef<IJSONCursor> GetbyName(const std::string& n) override { return Wrap("byName", n, FInner->GetbyName(n)); }
  int GetCount() override { Count("Count"); return FInner->GetCount(); }
  TJSONType GetJSONType() override { Count("JSONType"); return FInner->GetJSONType(); }
  TRef<IJSONCursor> GetV(int i) override { return Wrap("V", FInner->GetName(i), FInner->GetV(i), i); }
  std::string GetName(int i) override { Count("Name"); return FInner->GetName(i); }
  std::string GetS(const std::string& n) override { Count("S"); return FInner->GetS(n); }
  double GetN(const std::string& n) override { Count("N"); return FInner->GetN(n); }
  bool isArray() override { Count("is"); return FInner->isArray(); }
  bool isBoolean() override { Count("is"); return FInner->isBoolean(); }
  bool isInteger() override { Count("is"); return FInner->isInteger(); }
  bool isNull() override { Count("is"); return FInner->isNull(); }
  bool isNumber() override { Count("is"); return FInner->isNumber(); }
  bool isObject() override { Count("is"); return FInner->isObject(); }
  bool isString() override { Count("is"); return FInner->isString(); }
  TRef<IJSONCursorIterator> Iterator() override { Count("Iterator"); return MakeRef<TJSONCursorIterator>(TRef<IJSONCursor>(this)); }
  TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& k, const std::vector<std::string>& m,
                               const std::string& v) override { return Note("QueryWhere", FInner->QueryWhere(k, m, v)); }
  void WriteToText(TStream& s) override { Count("WriteToText"); FInner->WriteToText(s); }

 private:
  void Count(const std::string& op) { ++FReads[FPath + " " + op]; }
  TRef<IJSONCursor> Note(const std::string& op, TRef<IJSONCursor> answer) { Count(op); return answer; }
  TRef<IJSONCursor> Wrap(const std::string& op, const std::string& name, TRef<IJSONCursor> child, int index = -1) {
    Count(index < 0 ? op : op + std::to_string(index));
    if (!child) return nullptr;
    return TRef<IJSONCursor>(MakeRef<TCountingCursor>(child, FPath + "." + name, FReads).get());
  }
  TRef<IJSONCursor> FInner;
  std::string FPath;
  std::map<std::string, int>& FReads;
};

TEST_F(LazyLoad, APropertyReadTouchesNoNeighbour) {
  std::map<std::string, int> reads;
  TRef<IJSONCursor> cursor(MakeRef<TCountingCursor>(
      TextCursor(R"({"name":"Ann","friend":{"name":"Bo","tags":["a","b"]},"tags":["x","y","z"]})"), "$", reads)
                               .get());
  TRef<IRTTIClassInstance> ann = TJSONLazyLoader::CreateLoader(cursor, Person, nullptr);
  // Making the instance reads only the top value's kind and whether it is annotated.
  std::vector<std::string> asked;
  for (const auto& [read, count] : reads) asked.push_back(read);
  EXPECT_EQ(asked, (std::vector<std::string>{"$ Count", "$ JSONType", "$ Name"}));
  EXPECT_EQ(reads["$ Name"], 1);
  reads.clear();
  TRef<IRTTIClassInstance> bo = ann->GetPropertyByName("friend");
  ASSERT_TRUE(bo);
  asked.clear();
  for (const auto& [read, count] : reads) asked.push_back(read);
  EXPECT_EQ(asked, (std::vector<std::string>{"$ JSONType", "$ byName", "$.friend Count",
                                             "$.friend JSONType", "$.friend Name"}));
  EXPECT_EQ(reads["$ byName"], 1);
  reads.clear();
  EXPECT_EQ(bo->GetPropertyByName("name")->GetasString(), "Bo");
  for (const auto& [read, count] : reads) {
    EXPECT_EQ(read.rfind("$.friend", 0), 0u) << read << " read outside the friend";
    EXPECT_EQ(read.find("tags"), std::string::npos) << read << " touched a neighbour";
  }
  EXPECT_EQ(reads.count("$.friend byName"), 1u);
}

}  // namespace
}  // namespace halyard
