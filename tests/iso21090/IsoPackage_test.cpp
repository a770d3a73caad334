// The package "iso_21090_datatypes" in the OCL registry: registering it needs a registry, once per
// registry; the classes' names, ancestors and element classes; every class's handle set by the
// registration; the package's hash the same in every new registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ebLogIntf.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

class TPackageLog : public TQDLoggerStub {
 public:
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override {
    Lines.push_back(Format(fmt, args));
  }
  std::vector<std::string> Lines;
};

class IsoPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
  static TRef<IRTTIClass> ClassNamed(const std::string& name) {
    TRef<IRTTIPackage> package = OCLRegistry().GetPackage(kIsoPackage);
    TRef<IRTTIElementList> members = package ? package->GetMembers() : nullptr;
    for (int i = 0; members && i < members->GetCount(); ++i) {
      TRef<IRTTIClass> aClass(InterfaceCast<IRTTIClass>(members->GetItems(i).get()));
      if (aClass && aClass->GetName() == name) return aClass;
    }
    return nullptr;
  }
};

// A process without a registry: nothing is registered and no handle is set. (CTest runs each
// test alone; run together with the others, a registry may exist already.)
TEST(IsoPackageRegistry, RegistrationNeedsALiveRegistry) {
  RegisterISO21090();
  if (OCLRegistryOrNull()) GTEST_SKIP() << "a registry exists in this process";
  try {
    RegisterISO21090Package();
    FAIL() << "registered without a registry";
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "Internal Error: OCL Registry has not been initialized.");
  }
  EXPECT_FALSE(TTS::RegisteredClass());
  EXPECT_FALSE(MakeRef<TTS>()->GetInstanceType());
}

TEST_F(IsoPackage, BeforeAndAfterRegistrationAndASecondCall) {
  // A new registry holds the package: the registry's start-up ran the registration.
  TRef<IRTTIClass> ts = MakeRef<TTS>()->GetInstanceType();
  ASSERT_TRUE(ts);
  UnregisterISO21090Package();
  EXPECT_FALSE(OCLRegistry().GetPackage(kIsoPackage));
  EXPECT_FALSE(MakeRef<TTS>()->GetInstanceType());
  EXPECT_FALSE(TFactory::CreateValued(nullptr)->GetInstanceType());
  // The shared constants do not depend on the registration: made once, for the program.
  TRef<IBL> shared = TBL::BooleanValue(true);
  ASSERT_TRUE(shared);

  RegisterISO21090Package();
  ts = MakeRef<TTS>()->GetInstanceType();
  ASSERT_TRUE(ts);
  EXPECT_EQ(ts->GetName(), "TS");
  EXPECT_EQ(ts->GetQualifier(), "iso_21090_datatypes");
  std::vector<std::string> ancestors;
  for (TRef<IRTTIClass> a = ts->GetAncestor(); a; a = a->GetAncestor())
    ancestors.push_back(OCLClassName(a));
  EXPECT_EQ(ancestors, (std::vector<std::string>{"iso_21090_datatypes::QTY",
                                                 "iso_21090_datatypes::ANY", "System::Any"}));
  EXPECT_EQ(TBL::BooleanValue(true).get(), shared.get());
  EXPECT_EQ(TBL::BooleanValue(true)->GetInstanceType().get(), ClassNamed("BL").get());
  EXPECT_EQ(TNullFlavor::CreateValued("NA")->GetInstanceType()->GetEnums()->GetCount(), 15);

  // Again for the same registry: logged, nothing changed.
  auto log = MakeRef<TPackageLog>();
  SetQDLogger(TRef<IQDLogger>(log.get()));
  int count = OCLRegistry().Count();
  int members = OCLRegistry().GetPackage(kIsoPackage)->GetMembers()->GetCount();
  RegisterISO21090Package();
  SetQDLogger(nullptr);
  EXPECT_EQ(log->Lines, std::vector<std::string>{
                            "register package: iso_21090_datatypes has already been registered."});
  EXPECT_EQ(OCLRegistry().Count(), count);
  EXPECT_EQ(OCLRegistry().GetPackage(kIsoPackage)->GetMembers()->GetCount(), members);
  EXPECT_EQ(MakeRef<TTS>()->GetInstanceType().get(), ts.get());
}

TEST_F(IsoPackage, AncestorsAndElementClasses) {
  struct Case {
    const char* name;
    const char* ancestor;
    const char* element;
  };
  const Case cases[] = {
      {"LIST_AD", "iso_21090_datatypes::LIST_T", nullptr},
      {"LIST_T", "iso_21090_datatypes::COLL_T", nullptr},
      {"BAG_AD", "iso_21090_datatypes::BAG_T", nullptr},
      {"BAG_T", "iso_21090_datatypes::COLL_T", nullptr},
      {"COLL_T", "iso_21090_datatypes::ANY", nullptr},
      {"Bag(AD)", "System::Bag(T)", "iso_21090_datatypes::AD"},
      {"Sequence(CD)", "System::Sequence(T)", "iso_21090_datatypes::CD"},
      {"Set(Code)", "System::Set(T)", "System::String"},
      {"Set(PostalAddressUse)", "System::Set(T)", "iso_21090_datatypes::PostalAddressUse"},
      {"CV", "iso_21090_datatypes::CE", nullptr},
      {"CE", "iso_21090_datatypes::CD", nullptr},
      {"Factory", "System::Any", nullptr},
      {"NullFlavor", "System::String", nullptr},
      {"XP", "System::Any", nullptr},
      {"ADXP", "iso_21090_datatypes::XP", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IRTTIClass> aClass = ClassNamed(c.name);
    ASSERT_TRUE(aClass);
    EXPECT_EQ(aClass->GetQualifier(), "iso_21090_datatypes");
    EXPECT_EQ(OCLClassName(aClass->GetAncestor()), c.ancestor);
    TRef<IRTTIClass> element = aClass->GetImmediateElementType();
    EXPECT_EQ(element ? OCLClassName(element) : std::string(), c.element ? c.element : "");
  }
  // Bag(AD) adds nothing of its own to Bag(T).
  TRef<IRTTIClass> bag = ClassNamed("Bag(AD)");
  TRef<IRTTIElementList> own = bag->GetMembers();
  int ownMembers = 0;
  for (int i = 0; own && i < own->GetCount(); ++i)
    if (own->GetItems(i)->GetName() != "Items") ++ownMembers;
  EXPECT_EQ(ownMembers, 0);
  // ED's XML options; "value" keeps the registry's.
  TRef<IRTTIClass> ed = ClassNamed("ED");
  EXPECT_EQ(ed->GetPropertyByName("xml")->GetXMLOptions(),
            (TXML_Options{xml_Element, xml_anyType}));
  EXPECT_EQ(ed->GetPropertyByName("data")->GetXMLOptions(), TXML_Options{xml_Element});
  EXPECT_EQ(ed->GetPropertyByName("integrityCheck")->GetXMLOptions(), TXML_Options{xml_Element});
  EXPECT_EQ(ed->GetPropertyByName("value")->GetXMLOptions(),
            ClassNamed("ST")->GetPropertyByName("value")->GetXMLOptions());
  TRef<IRTTIElementList> imports = OCLRegistry().GetPackage(kIsoPackage)->GetImports();
  EXPECT_TRUE(!imports || imports->GetCount() == 0);
}

// Every class of the package answers, through a value made from it, the class a rule sees: no
// handle is left unset by the registration.
TEST_F(IsoPackage, EveryClassHandleIsSet) {
  TRef<IRTTIElementList> members = OCLRegistry().GetPackage(kIsoPackage)->GetMembers();
  ASSERT_TRUE(members);
  int classes = 0;
  for (int i = 0; i < members->GetCount(); ++i) {
    TRef<IRTTIClass> aClass(InterfaceCast<IRTTIClass>(members->GetItems(i).get()));
    if (!aClass || aClass->GetName().rfind("set_", 0) == 0) continue;  // the Sets' second names
    SCOPED_TRACE(aClass->GetName());
    TRef<IRTTIClassInstance> made = aClass->CreateInstance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetInstanceType().get(), aClass.get());
    ++classes;
  }
  EXPECT_GE(classes, 130);  // 222 once every class of the package has its rows
}

// The package's hash is the same in a fresh registry: the registration is the same every time.
TEST_F(IsoPackage, HashesAreStableAcrossRegistrations) {
  std::vector<std::string> hashes;
  std::vector<IRTTIClass*> handles;
  for (int round = 0; round < 2; ++round) {
    if (round) CreateOCLRegistry();
    OCLRegistry().BuildDependencies();
    OCLRegistry().BuildHashes();
    hashes.push_back(OCLRegistry().GetPackage(kIsoPackage)->GetSourceHash());
    handles.push_back(TPQ::RegisteredClass().get());
    EXPECT_EQ(handles.back(), OCLRegistry().FindClassByTypeInfo(&IPQDesc).get());
  }
  EXPECT_FALSE(hashes[0].empty());
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_NE(handles[0], handles[1]);  // the handles follow the new registry
}

}  // namespace
}  // namespace halyard
