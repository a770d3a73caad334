// The patient finder end to end: the real request thread and the installed look-up producer
// send QRY^A19 to the fake server on 127.0.0.1, and the patient of the reply reaches the
// finder's receiver on the test's main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/IPIDGen.h"
#include "hl7client/RequestThreadLoopbackFixture.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/lookups/HL7InThread.h"
#include "hl7client/lookups/HL7LookupProducers.h"

namespace halyard {
namespace {

class HL7FindersLoopbackTest : public TRequestThreadLoopbackTest {
 protected:
  void SetUp() override {
    TRequestThreadLoopbackTest::SetUp();
    RegisterHL7RequestThread();
    RegisterHL7RequestProducers();
    ReleaseThreadedLookup();
  }
  void TearDown() override {
    ReleaseThreadedLookup();
    SetHL7RequestThreadFactory(nullptr);
    SetHL7RequestProducers(nullptr);
    TRequestThreadLoopbackTest::TearDown();
  }
};

TEST_F(HL7FindersLoopbackTest, APatientLookupGoesOverTheWireAndItsPatientComesBack) {
  Script("QRY", "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA\r"
                "PID|1||42||Smith^Jo\r");
  THL7PatientFinder finder;
  std::vector<std::string> found;
  finder.OnHaveFoundPatient = [&](TObject*, const TRef<IPID>& pid) {
    found.push_back(pid->GetPatient_Name(0)->GetGivenName());
  };
  finder.SetServerConnection(GetConnectionManager()->ServerConnection("DEFAULT"));
  finder.FindPatient("Smith", "Jo", "19700101");
  ASSERT_TRUE(FMainThread.PumpUntil([&] { return found.size() == 1; }));
  EXPECT_EQ(found, (std::vector<std::string>{"Jo"}));
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string sent = Bodies()[0];
  EXPECT_NE(sent.find("|QRY^A19|"), std::string::npos) << sent;
  EXPECT_NE(sent.find("^Smith^Jo"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\rQRF|Everywhere|||EXACT~19700101~~true~true"), std::string::npos)
      << sent;
  finder.SetServerConnection(nullptr);
}

}  // namespace
}  // namespace halyard
