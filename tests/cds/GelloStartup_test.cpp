// GELLO start-up: counted registration of the standard models and the aggregate's managers, the
// message boxes of unbalanced calls, and rules compiled against the registered models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cds/GelloStartup.h"
#include "cds/RegisterCDS.h"
#include "cds/packages/GelloPackageManagers.h"
#include "cds/repository/ebGelloDSRepository.h"
#include "core/UserMessages.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/TestFramework.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/SnomedExpression.h"

namespace halyard {
namespace {

struct TShownBox {
  std::string Caption;
  std::string Text;
};

class GelloStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGello();
    SetCaptionedMessageBoxPresenter([this](TMsgDlgType, const std::string& caption, const std::string& text) {
      Boxes.push_back({caption, text});
    });
  }
  void TearDown() override {
    while (StandardModelsCount() > 0) UnregisterStandardModels();
    SetCaptionedMessageBoxPresenter(nullptr);
    SetStandardModelsDebuggerTest(nullptr);
    SetOCLValidationWarning(nullptr);
  }

  static bool PackageRegistered(const std::string& name) {
    TOCLClassRegistry* registry = OCLRegistryOrNull();
    return registry && registry->Globals()->FindPackage(name);
  }

  std::vector<TShownBox> Boxes;
};

const char* const kStandardPackages[] = {"XMLAny", "iso_21090_datatypes", "HL7_v2_VMR_V1", "SNOMED_CT"};

TEST_F(GelloStartup, BuiltOnceAndTornDownAtTheLastUnregister) {
  RegisterStandardModels();
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  ASSERT_TRUE(registry);
  for (const char* name : kStandardPackages) EXPECT_TRUE(PackageRegistered(name)) << name;
  TRef<TAggregatePackageManager> aggregate = GlobalPackageManager();
  ASSERT_EQ(aggregate->AttachedCount(), 3);
  EXPECT_EQ(aggregate->GetAttachedManager(0).get(),
            static_cast<IRTTIPackageManager*>(GetDSRepositoryPackageManager().get()));
  EXPECT_TRUE(dynamic_cast<TDataRepositoryPackageManagerLib*>(aggregate->GetAttachedManager(1).get()));
  EXPECT_TRUE(dynamic_cast<TDataRepositoryPackageManagerDB*>(aggregate->GetAttachedManager(2).get()));

  RegisterStandardModels();
  EXPECT_EQ(StandardModelsCount(), 2);
  EXPECT_EQ(OCLRegistryOrNull(), registry) << "the second call builds nothing";
  EXPECT_EQ(aggregate->AttachedCount(), 3);

  UnregisterStandardModels();
  EXPECT_EQ(StandardModelsCount(), 1);
  EXPECT_TRUE(PackageRegistered("HL7_v2_VMR_V1"));
  EXPECT_EQ(aggregate->AttachedCount(), 3);

  UnregisterStandardModels();
  EXPECT_EQ(StandardModelsCount(), 0);
  EXPECT_EQ(aggregate->AttachedCount(), 0);
  for (const char* name : kStandardPackages) EXPECT_FALSE(PackageRegistered(name)) << name;
  EXPECT_FALSE(TSnomedUtterance::RegisteredClass()) << "no class of a registry that is gone";
  EXPECT_TRUE(Boxes.empty());

  RegisterStandardModels();
  EXPECT_TRUE(PackageRegistered("HL7_v2_VMR_V1")) << "registered again after the tear-down";
  EXPECT_EQ(aggregate->AttachedCount(), 3);
}

TEST_F(GelloStartup, UnbalancedCallsShowTheirBoxes) {
  UnregisterStandardModels();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Caption, "Unregister Standard Models");
  EXPECT_EQ(Boxes[0].Text, "application has called UnregisterStandardModels too many times.");
  EXPECT_EQ(StandardModelsCount(), 0);
  EXPECT_EQ(GlobalPackageManager()->AttachedCount(), 0);

  std::vector<std::string> hooked;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { hooked.push_back(text); });
  UnregisterStandardModels();
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(hooked, std::vector<std::string>{kUnregisterStandardModelsTooOften}) << "through the hook";
  Boxes.clear();

  struct Case {
    int registered;
    bool debugger;
    bool shown;
  } cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.registered) + (c.debugger ? " under a debugger" : ""));
    SetStandardModelsDebuggerTest([&] { return c.debugger; });
    for (int i = 0; i < c.registered; ++i) RegisterStandardModels();
    Boxes.clear();
    FinalizeStandardModels();
    ASSERT_EQ(Boxes.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(Boxes[0].Caption, "Finalize Standard Models");
      EXPECT_EQ(Boxes[0].Text, "Gello standard models are still loaded. application has not called "
                               "UnregisterStandardModels enough times.");
    }
    EXPECT_EQ(StandardModelsCount(), c.registered) << "the check changes nothing";
    while (StandardModelsCount() > 0) UnregisterStandardModels();
  }
}

TEST_F(GelloStartup, UnderADebuggerTheRegistryIsValidated) {
  std::vector<std::string> warnings;
  SetOCLValidationWarning([&](const std::string& text, const std::string&) { warnings.push_back(text); });
  int asked = 0;
  SetStandardModelsDebuggerTest([&] { return ++asked > 0; });
  RegisterStandardModels();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(GelloStartup, RulesCompileAgainstTheModelsAfterStartUp) {
  RegisterStandardModels();
  auto incoming = MakeRef<HL7_v2_VMR_V1::TIncomingObservation>();
  auto observations = MakeRef<HL7_v2_VMR_V1::TSequence_Observation_>();
  observations->Add(TRef<IOCLAny>(MakeRef<HL7_v2_VMR_V1::TObservation>().get()));
  observations->Add(TRef<IOCLAny>(MakeRef<HL7_v2_VMR_V1::TObservation>().get()));
  incoming->Setobservations(TRef<HL7_v2_VMR_V1::ISequence_Observation_>(observations.get()));
  TRef<IGellov2Parser> parser = CreateGelloParser();
  TRef<IOCLAny> answer = parser->ExecuteGello(
      "imports HL7_v2_VMR_V1\ncontext IncomingObservation\nobservations->size()",
      TRef<IOCLAny>(incoming.get()), nullptr, gello_version_unspecified);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->GetasString(), "2");

  TRef<IRTTIClass> expression = TSnomedUtterance::RegisteredClass();
  ASSERT_TRUE(expression);
  EXPECT_EQ(expression->GetName(), "SnomedUtterance");
  auto value = MakeRef<TSnomedUtterance>();
  EXPECT_EQ(value->GetInstanceType().get(), expression.get());
}

// The program's start-up holds the models once; the framework's shut-down lets go of them, once
// however many frameworks the procedure list outlives.
TEST_F(GelloStartup, RegisterCDSHoldsTheModelsUntilTheFrameworkStops) {
  RegisterCDS();
  RegisterCDS();
  EXPECT_EQ(StandardModelsCount(), 1);
  EXPECT_TRUE(PackageRegistered("HL7_v2_VMR_V1"));
  for (int run = 0; run < 2; ++run) {
    StartTestFramework();
    StopTestFramework();
  }
  EXPECT_EQ(StandardModelsCount(), 0);
  EXPECT_FALSE(PackageRegistered("HL7_v2_VMR_V1"));
  EXPECT_TRUE(Boxes.empty());
}

}  // namespace
}  // namespace halyard
