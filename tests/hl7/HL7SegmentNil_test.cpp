// Setting a composite property of a segment to null: per data type, what its copy routine makes
// of a null source in the segment's field (emptied components, or the field left as it was),
// and that nothing is emptied while the message is not rewritable. One row per type and segment;
// segments of later tables add their rows here.
#include <gtest/gtest.h>

#include <functional>

#include "HL7SegmentFixtures.h"
#include "hl7/THL7MRGGen.h"
#include "hl7/THL7NPUGen.h"
#include "hl7/THL7PD1Gen.h"
#include "hl7/THL7PIDGen.h"

namespace halyard {
namespace {

struct NilCase {
  const char* Name;
  const char* Segment;  // the segment as written, after the message header
  std::function<void(IInterface&)> SetNil;
  const char* Rewritable;     // the segment after the null write in a rewritable message
  const char* NotRewritable;  // ... and in a message that is not rewritable
};

template <class I>
std::function<void(IInterface&)> On(std::function<void(I&)> call) {
  return [call](IInterface& segment) { call(dynamic_cast<I&>(segment)); };
}

const NilCase kNilCases[] = {
    // CE: all nine components emptied. (A repeat emptied at the end of its field is dropped when
    // the text is built.)
    {"PID Marital_Status (CE)", "PID|1|||||||F||||||||M^Married^HL70002^^^^2.3|R",
     On<IPID>([](IPID& p) { p.SetMarital_Status(TRef<IHL7CE>()); }), "PID|1|||||||F|||||||||R",
     "PID|1|||||||F||||||||M^Married^HL70002^^^^2.3|R"},
    {"PID Race[1] (CE)", "PID|1|||||||||2106-3^White~2131-1^Other|X",
     On<IPID>([](IPID& p) { p.SetRace(1, TRef<IHL7CE>()); }), "PID|1|||||||||2106-3^White|X",
     "PID|1|||||||||2106-3^White~2131-1^Other|X"},
    {"PD1 Publicity_Indicator (CE)", "PD1|S||||||||||Y^Yes^HL70215|N",
     On<IPD1>([](IPD1& p) { p.SetPublicity_Indicator(TRef<IHL7CE>()); }), "PD1|S|||||||||||N",
     "PD1|S||||||||||Y^Yes^HL70215|N"},
    // XTN: a null source leaves the telecom number as it was.
    {"PID Phone_Number_Home[0] (XTN)", "PID|1||||||||||||^PRN^PH^^^02^99990000|X",
     On<IPID>([](IPID& p) { p.SetPhone_Number_Home(0, TRef<IHL7XTN>()); }),
     "PID|1||||||||||||^PRN^PH^^^02^99990000|X", "PID|1||||||||||||^PRN^PH^^^02^99990000|X"},
    // DLN: left as it was.
    {"PID Drivers_License_Number (DLN)", "PID|1|||||||||||||||||||L123^NSW^20301231|X",
     On<IPID>([](IPID& p) { p.SetDrivers_License_Number(TRef<IHL7DLN>()); }),
     "PID|1|||||||||||||||||||L123^NSW^20301231|X", "PID|1|||||||||||||||||||L123^NSW^20301231|X"},
    // CX: emptied.
    {"PID External_PID (CX)", "PID|1|E1^5^M11^AUSHIC&1.2&ISO^MC^FAC|X",
     On<IPID>([](IPID& p) { p.SetExternal_PID(TRef<IHL7CX>()); }), "PID|1||X",
     "PID|1|E1^5^M11^AUSHIC&1.2&ISO^MC^FAC|X"},
    {"MRG Prior_Patient_ID[0] (CX)", "MRG|P1^^^AUSHIC^MC~P2|A1",
     On<IMRG>([](IMRG& m) { m.SetPrior_Patient_ID(0, TRef<IHL7CX>()); }), "MRG|~P2|A1",
     "MRG|P1^^^AUSHIC^MC~P2|A1"},
    // XPN: the name's components emptied.
    {"PID Mothers_Maiden_Name (XPN)", "PID|1||||N|BLOGGS^ANNE^^^MS^^M|X",
     On<IPID>([](IPID& p) { p.SetMothers_Maiden_Name(TRef<IHL7XPN>()); }), "PID|1||||N||X",
     "PID|1||||N|BLOGGS^ANNE^^^MS^^M|X"},
    // XAD: emptied.
    {"PID Patient_Address[0] (XAD)", "PID|1||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X",
     On<IPID>([](IPID& p) { p.SetPatient_Address(0, TRef<IHL7XAD>()); }), "PID|1|||||||||||X",
     "PID|1||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X"},
    // HD: all three parts emptied.
    {"PID Last_Update_Facility (HD)",
     "PID|1|||||||||||||||||||||||||||||||||HOSP^1.2.36.1^ISO|X",
     On<IPID>([](IPID& p) { p.SetLast_Update_Facility(TRef<IHL7HD>()); }),
     "PID|1||||||||||||||||||||||||||||||||||X",
     "PID|1|||||||||||||||||||||||||||||||||HOSP^1.2.36.1^ISO|X"},
    // XON: emptied.
    {"PD1 Patient_Primary_Facility[0] (XON)", "PD1|S||Clinic^^77^^^AUSHIC|X",
     On<IPD1>([](IPD1& p) { p.SetPatient_Primary_Facility(0, TRef<IHL7XON>()); }),
     "PD1|S|||X", "PD1|S||Clinic^^77^^^AUSHIC|X"},
    // XCN: emptied.
    {"PD1 Primary_Care_Provider_ID[0] (XCN)", "PD1|S|||0471234A^DOCTOR^JOHN^^^DR|X",
     On<IPD1>([](IPD1& p) { p.SetPrimary_Care_Provider_ID(0, TRef<IHL7XCN>()); }),
     "PD1|S||||X", "PD1|S|||0471234A^DOCTOR^JOHN^^^DR|X"},
    // PL: emptied.
    {"NPU Bed_Location (PL)", "NPU|W4^R12^B2^RPA&1.2&ISO|U",
     On<INPU>([](INPU& n) { n.SetBed_Location(TRef<IHL7PL>()); }), "NPU||U",
     "NPU|W4^R12^B2^RPA&1.2&ISO|U"},
};

TEST(HL7SegmentNilTest, NullCompositesFollowTheirTypesCopyRoutine) {
  for (const NilCase& c : kNilCases) {
    for (bool rewritable : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (rewritable ? "" : ", not rewritable"));
      const std::string segmentID = std::string(c.Segment).substr(0, 3);
      auto message = ParsedMessage(std::string("MSH|^~\\&|A\r") + c.Segment + "\r");
      message->SetRewritable(rewritable);
      auto segment = LibrarySegment<IInterface>(message, segmentID, 1);
      ASSERT_TRUE(segment);
      c.SetNil(*segment);
      EXPECT_EQ(message->GetHL7SegmentString(1), rewritable ? c.Rewritable : c.NotRewritable);
    }
  }
}

}  // namespace
}  // namespace halyard
