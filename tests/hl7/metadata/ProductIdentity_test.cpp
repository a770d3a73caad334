/*
 * Pins how product names, executable paths and numeric kinds map to one another, and how the
 * configured product follows the registrar's sending application. The first two tests are plain
 * table look-ups. The last depends on call order: the answer is installed first, then the same
 * Registrar is changed step by step.
 */
#include "hl7/metadata/ProductIdentity.h"

#include <gtest/gtest.h>

#include "hl7/metadata/HL7ProductKind.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7RegistrarFake.h"

namespace halyard {
namespace {

TEST(ProductIdentity, KindsByNameAndByExecutable) {
  struct Case {
    const char* name;
    TProductKind kind;
  };
  // Letter case is ignored except in the ap prefix, which counts only in lower case: apHALYARD is
  // found, APHALYARD is not.
  const Case names[] = {
      {"HALYARD", qdApp_HALYARD}, {"halyard", qdApp_HALYARD},  {"apHALYARD", qdApp_HALYARD},
      {"APHALYARD", qdApp_Unknown}, {"ANY", qdApp_Any},        {"any", qdApp_Any},
      {"apPELLION", qdApp_PELLION}, {"TOLVANE", qdApp_TOLVANE}, {"", qdApp_Unknown},
      {"HALYARD2", qdApp_Unknown},
  };
  for (const Case& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductKindFromName(c.name), c.kind);
  }
  // Just the last path part counts, in any letter case and with .exe dropped; here the ap prefix
  // is not stripped.
  const Case paths[] = {
      {"/opt/quandrel/bin/Halyard", qdApp_HALYARD},
      {"/opt/quandrel/bin/hAlYaRd.exe", qdApp_HALYARD},
      {"/usr/bin/apHalyard", qdApp_Unknown},
      {"/home/a/build/Halyard_tests", qdApp_Unknown},
      {"Pellion", qdApp_PELLION},
  };
  for (const Case& c : paths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductKindFromExecutablePath(c.name), c.kind);
  }
  EXPECT_EQ(ProductKindFromExecutable(), qdApp_Unknown);  // hl7_tests
}

TEST(ProductIdentity, NamesOfKinds) {
  EXPECT_EQ(ProductShortName(qdApp_HALYARD), "Halyard");
  EXPECT_FALSE(ProductDisplayName(qdApp_HALYARD).empty());
  for (TProductKind kind : {3, 13, qdApp_Unknown}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ProductDisplayName(kind), "");
    EXPECT_EQ(ProductShortName(kind), "");
  }
}

TEST_F(THL7RegistrarTest, TheConfiguredProductAndTheApplicationServerAnswer) {
  InstallProductIdentityAnswer();
  EXPECT_EQ(ConfiguredProductKind(), qdApp_Unknown);  // the server names no application yet
  EXPECT_FALSE(IsApplicationServerProduct());
  Registrar->FServerSendingApplication = MakeRef<TDefaultHD>("apHALYARD", "", "");
  EXPECT_TRUE(IsConfiguredProduct(qdApp_HALYARD));
  EXPECT_FALSE(IsApplicationServerProduct());
  Registrar->FServerSendingApplication = MakeRef<TDefaultHD>("apPELLION", "1.2", "ISO");
  EXPECT_TRUE(IsApplicationServerProduct());
  // A null answer makes the result false although apPELLION is still the sending application.
  SetApplicationServerProductAnswer(nullptr);
  EXPECT_FALSE(IsApplicationServerProduct());
}

}  // namespace
}  // namespace halyard
