// Setting a composite property of a segment to null: per data type, what its copy routine makes
// of a null source in the segment's field (emptied components, or the field left as it was),
// and that nothing is emptied while the message is not rewritable. One row per type and segment;
// segments of later tables add their rows here.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/THL7IN1Gen.h"
#include "hl7/THL7IN2Gen.h"
#include "hl7/THL7IN3Gen.h"
#include "hl7/THL7AL1Gen.h"
#include "hl7/THL7BLGGen.h"
#include "hl7/THL7CTDGen.h"
#include "hl7/THL7CTIGen.h"
#include "hl7/THL7DB1Gen.h"
#include "hl7/THL7DG1Gen.h"
#include "hl7/THL7FT1Gen.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/segments/HL7ORCMessageObjects.h"
#include "hl7/segments/HL7RXMessageObjects.h"
#include "hl7/segments/HL7PatientCareMessageObjects.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/THL7ZDLGen.h"
#include "hl7/THL7MRGGen.h"
#include "hl7/THL7NK1Gen.h"
#include "hl7/THL7NPUGen.h"
#include "hl7/THL7PD1Gen.h"
#include "hl7/THL7PIDGen.h"
#include "hl7/THL7PV1Gen.h"
#include "hl7/THL7PV2Gen.h"

namespace halyard {
namespace {

// One table row: a segment text, one setter call that hands the segment a null, and the text
// expected afterwards in each of the two message modes. It is a plain aggregate, so rows fill the
// members by position, and reordering or inserting a member means touching the rows too. Adjacent
// string literals join in C++: dropping the comma between the last two texts of a row would glue
// them into one and leave NotRewritable null, which still compiles. ExpectNilCase is the one
// reader of a row and changes nothing in it.
struct NilCase {
  // Used only for the trace text, so it has no effect on what runs. The form is segment, property
  // and data type, as in "PID Race[1] (CE)". The number in brackets is the zero-based repeat named
  // in the setter call: [1] there means the second race, "2131-1^Other". A name without brackets
  // belongs to a setter that takes no index. Keep it distinct and in step with the lambda, because
  // many rows run inside one test body and this text is what tells a failing row from its
  // neighbours.
  const char* Name;
  // Starts with the three-character segment ID, which ExpectNilCase cuts off to find the segment,
  // and carries no carriage return, which is added there. The number of bars decides which field
  // is hit: field n follows the nth bar. In "PID|1|E1^5^M11^AUSHIC&1.2&ISO^MC^FAC|X" the external
  // ID follows the second bar and is field 2, and X is field 3. A filled field behind the target,
  // such as that X, shows that the null write neither moved nor cleared its neighbour. One bar too
  // many or too few would put the sample data in a field the setter does not address.
  const char* Segment;  // the segment as written, after the message header
  // Makes the one setter call under test. The parameter is the common IInterface, so that rows for
  // unrelated segment interfaces fit into one array; On supplies the cast to the interface that
  // has the setter. The null is a default-built TRef of the property's data type. List setters
  // take the zero-based repeat first, so SetRace(1, ...) aims at the second race. The lambdas
  // check nothing themselves: success or failure shows only in the segment text compared
  // afterwards. The member must hold a callable, since invoking an empty std::function throws.
  std::function<void(IInterface&)> SetNil;
  // For an emptied type the field's content goes but its bar stays:
  // "PID|1|E1^5^M11^AUSHIC&1.2&ISO^MC^FAC|X" becomes "PID|1||X", with no component separators left
  // over. An emptied repeat with another behind it keeps its tilde, so "P1^^^AUSHIC^MC~P2" becomes
  // "~P2" and P2 is still the second repeat. For a type that is left alone, this text equals
  // Segment. Such a row shows that null changes nothing, but it cannot show whether the rewritable
  // flag was honoured, because both modes expect the same text.
  const char* Rewritable;     // the segment after the null write in a rewritable message
  // Repeats Segment, because a message that is not rewritable has to come out of the null write
  // unchanged. For an emptied type this is the half of the row that proves the flag is obeyed:
  // "PV2||X" is expected in one mode and "PV2|W2^3^A^HOSP|X" in the other. When the sample data in
  // Segment is edited, this text has to be edited with it, or the second pass fails although the
  // setter behaves as before.
  const char* NotRewritable;  // ... and in a message that is not rewritable
};

template <class I>
std::function<void(IInterface&)> On(std::function<void(I&)> call) {
  return [call](IInterface& segment) { call(dynamic_cast<I&>(segment)); };
}

// The outcome goes with the data type and not with the segment: CE is emptied in PID, OBR and AIS
// alike, and XTN is left alone in PID, NK1 and STF alike. A row for a type already listed should
// expect the same. SCD lies in between: its first eight components go and the ninth to eleventh
// stay, hence "^^^^^^^^cert.pem^Y^N", with eight separators before the certificate. The array
// takes its size from its rows, so adding one needs no count changed. The lambdas are only stored
// here and run when ExpectNilCase calls SetNil.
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
    {"PID Last_Update_Facility (HD)", "PID|1|||||||||||||||||||||||||||||||||HOSP^1.2.36.1^ISO|X",
     On<IPID>([](IPID& p) { p.SetLast_Update_Facility(TRef<IHL7HD>()); }),
     "PID|1||||||||||||||||||||||||||||||||||X",
     "PID|1|||||||||||||||||||||||||||||||||HOSP^1.2.36.1^ISO|X"},
    // XON: emptied.
    {"PD1 Patient_Primary_Facility[0] (XON)", "PD1|S||Clinic^^77^^^AUSHIC|X",
     On<IPD1>([](IPD1& p) { p.SetPatient_Primary_Facility(0, TRef<IHL7XON>()); }), "PD1|S|||X",
     "PD1|S||Clinic^^77^^^AUSHIC|X"},
    // XCN: emptied.
    {"PD1 Primary_Care_Provider_ID[0] (XCN)", "PD1|S|||0471234A^DOCTOR^JOHN^^^DR|X",
     On<IPD1>([](IPD1& p) { p.SetPrimary_Care_Provider_ID(0, TRef<IHL7XCN>()); }), "PD1|S||||X",
     "PD1|S|||0471234A^DOCTOR^JOHN^^^DR|X"},
    // PL: emptied.
    {"NPU Bed_Location (PL)", "NPU|W4^R12^B2^RPA&1.2&ISO|U",
     On<INPU>([](INPU& n) { n.SetBed_Location(TRef<IHL7PL>()); }), "NPU||U",
     "NPU|W4^R12^B2^RPA&1.2&ISO|U"},
    // PV1 and PV2. PL: emptied, its facility's sub-components too.
    {"PV1 Assigned_Patient_Location (PL)", "PV1|1|I|W4^12^B^HOSP&1.2.36&ISO|E",
     On<IPV1>([](IPV1& p) { p.SetAssigned_Patient_Location(TRef<IHL7PL>()); }), "PV1|1|I||E",
     "PV1|1|I|W4^12^B^HOSP&1.2.36&ISO|E"},
    {"PV2 Prior_Pending_Location (PL)", "PV2|W2^3^A^HOSP|X",
     On<IPV2>([](IPV2& p) { p.SetPrior_Pending_Location(TRef<IHL7PL>()); }), "PV2||X",
     "PV2|W2^3^A^HOSP|X"},
    // CX: emptied.
    {"PV1 Preadmit_Number (CX)", "PV1|1||||PRE77^^^HOSP^VN|X",
     On<IPV1>([](IPV1& p) { p.SetPreadmit_Number(TRef<IHL7CX>()); }), "PV1|1|||||X",
     "PV1|1||||PRE77^^^HOSP^VN|X"},
    // XCN: the one repeat emptied; a single-valued field empties its first repeat only.
    {"PV1 Attending_Doctor[0] (XCN)", "PV1|1||||||2045311K^Carter~3115721B^Nguyen|4072881H",
     On<IPV1>([](IPV1& p) { p.SetAttending_Doctor(0, TRef<IHL7XCN>()); }),
     "PV1|1||||||~3115721B^Nguyen|4072881H", "PV1|1||||||2045311K^Carter~3115721B^Nguyen|4072881H"},
    {"PV2 Referral_Source_Code (XCN)", "PV2|||||||||||||2045311K^Carter~3115721B^Nguyen|X",
     On<IPV2>([](IPV2& p) { p.SetReferral_Source_Code(TRef<IHL7XCN>()); }),
     "PV2|||||||||||||~3115721B^Nguyen|X", "PV2|||||||||||||2045311K^Carter~3115721B^Nguyen|X"},
    // FC and the discharge location of PV1-37: left as they were.
    {"PV1 Financial_Class[0] (FC)", "PV1|1|||||||||||||||||||DVA^20240101~PRIV|X",
     On<IPV1>([](IPV1& p) { p.SetFinancial_Class(0, TRef<IHL7FC>()); }),
     "PV1|1|||||||||||||||||||DVA^20240101~PRIV|X", "PV1|1|||||||||||||||||||DVA^20240101~PRIV|X"},
    {"PV1 Discharge_To_Location (CM_PV137)",
     "PV1|1||||||||||||||||||||||||||||||||||||HOME^20240310|X",
     On<IPV1>([](IPV1& p) { p.SetDischarge_To_Location(TRef<IHL7CM_PV137>()); }),
     "PV1|1||||||||||||||||||||||||||||||||||||HOME^20240310|X",
     "PV1|1||||||||||||||||||||||||||||||||||||HOME^20240310|X"},
    // CE: emptied; one repeat of a list field alone (dropped when it ends the field).
    {"PV2 Admit_Reason (CE)", "PV2|||CHEST^Chest pain^L|X",
     On<IPV2>([](IPV2& p) { p.SetAdmit_Reason(TRef<IHL7CE>()); }), "PV2||||X",
     "PV2|||CHEST^Chest pain^L|X"},
    {"PV2 Precaution_Code[1] (CE)",
     "PV2|||||||||||||||||||||||||||||||||||||||||FALL^Falls~LATEX^Latex|X",
     On<IPV2>([](IPV2& p) { p.SetPrecaution_Code(1, TRef<IHL7CE>()); }),
     "PV2|||||||||||||||||||||||||||||||||||||||||FALL^Falls|X",
     "PV2|||||||||||||||||||||||||||||||||||||||||FALL^Falls~LATEX^Latex|X"},
    // XON: the one repeat emptied.
    {"PV2 Clinic_Organization_Name[1] (XON)",
     "PV2|||||||||||||||||||||||Sydney Clinic^L^77~North Clinic^L^78|X",
     On<IPV2>([](IPV2& p) { p.SetClinic_Organization_Name(1, TRef<IHL7XON>()); }),
     "PV2|||||||||||||||||||||||Sydney Clinic^L^77|X",
     "PV2|||||||||||||||||||||||Sydney Clinic^L^77~North Clinic^L^78|X"},
    // IN1, IN2 and IN3. CE, CX, XON, XPN, XAD, XCN and JCC: emptied; XTN, CM and CP: left.
    {"IN1 Insurance_Plan_ID (CE)", "IN1|1|MBS^Medicare Benefits Schedule^L|X",
     On<IIN1>([](IIN1& s) { s.setInsurance_Plan_ID(TRef<IHL7CE>()); }), "IN1|1||X",
     "IN1|1|MBS^Medicare Benefits Schedule^L|X"},
    {"IN1 Insurance_Company_ID[0] (CX)", "IN1|1||AUSHIC^^^AUSHIC^NII~FUND77^^^FUNDX|X",
     On<IIN1>([](IIN1& s) { s.setInsurance_Company_ID(0, TRef<IHL7CX>()); }),
     "IN1|1||~FUND77^^^FUNDX|X", "IN1|1||AUSHIC^^^AUSHIC^NII~FUND77^^^FUNDX|X"},
    {"IN1 Insureds_Group_Emp_ID[0] (XON)", "IN1|1|||||||||EMP55|Acme Pty Ltd^L^77|X",
     On<IIN1>([](IIN1& s) { s.setInsureds_Group_Emp_ID(0, TRef<IHL7XON>()); }),
     "IN1|1|||||||||EMP55||X", "IN1|1|||||||||EMP55|Acme Pty Ltd^L^77|X"},
    {"IN1 Name_of_Insured[0] (XPN)", "IN1|1|||||||||||||||SMITH^JANE^^^MS^^L|X",
     On<IIN1>([](IIN1& s) { s.setName_of_Insured(0, TRef<IHL7XPN>()); }), "IN1|1||||||||||||||||X",
     "IN1|1|||||||||||||||SMITH^JANE^^^MS^^L|X"},
    {"IN1 Insureds_Address[0] (XAD)",
     "IN1|1||||||||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X",
     On<IIN1>([](IIN1& s) { s.setInsureds_Address(0, TRef<IHL7XAD>()); }),
     "IN1|1|||||||||||||||||||X", "IN1|1||||||||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X"},
    {"IN1 Verification_By[0] (XCN)", "IN1|1|||||||||||||||||||||||||||||2045311K^Carter^Ann^^^Dr|X",
     On<IIN1>([](IIN1& s) { s.setVerification_By(0, TRef<IHL7XCN>()); }),
     "IN1|1||||||||||||||||||||||||||||||X",
     "IN1|1|||||||||||||||||||||||||||||2045311K^Carter^Ann^^^Dr|X"},
    {"IN1 Insurance_Co_Phone_Number[0] (XTN)", "IN1|1||||||^WPN^PH^^61^2^62620000|X",
     On<IIN1>([](IIN1& s) { s.setInsurance_Co_Phone_Number(0, TRef<IHL7XTN>()); }),
     "IN1|1||||||^WPN^PH^^61^2^62620000|X", "IN1|1||||||^WPN^PH^^61^2^62620000|X"},
    {"IN1 Authorization_Information (CM)", "IN1|1|||||||||||||AUTH9^20240115^FUND|X",
     On<IIN1>([](IIN1& s) { s.setAuthorization_Information(TRef<IHL7CM>()); }),
     "IN1|1|||||||||||||AUTH9^20240115^FUND|X", "IN1|1|||||||||||||AUTH9^20240115^FUND|X"},
    {"IN1 Policy_Deductible (CP)", "IN1|1||||||||||||||||||||||||||||||||||||100.00&AUD^UP|X",
     On<IIN1>([](IIN1& s) { s.setPolicy_Deductible(TRef<IHl7CP>()); }),
     "IN1|1||||||||||||||||||||||||||||||||||||100.00&AUD^UP|X",
     "IN1|1||||||||||||||||||||||||||||||||||||100.00&AUD^UP|X"},
    {"IN2 Dependent_of_Miltary_Recipient (CE)", "IN2|E1||||||||||Y^Yes^HL70136|X",
     On<IIN2>([](IIN2& s) { s.setDependent_of_Miltary_Recipient(TRef<IHL7CE>()); }),
     "IN2|E1|||||||||||X", "IN2|E1||||||||||Y^Yes^HL70136|X"},
    {"IN2 Job_Code_Class (JCC)", "IN2|E1||||||||||||||||||||||||||||||||||||||||||||||NURSE^FT|X",
     On<IIN2>([](IIN2& s) { s.setJob_Code_Class(TRef<IHL7JCC>()); }),
     "IN2|E1|||||||||||||||||||||||||||||||||||||||||||||||X",
     "IN2|E1||||||||||||||||||||||||||||||||||||||||||||||NURSE^FT|X"},
    {"IN2 Insured_Organization_Name_And_ID[1] (XON)",
     "IN2|E1||||||||||||||||||||||||||||||||||"
     "||||||||||||||||||||||||||||||||||Org One^L^1~Org Two^L^2|X",
     On<IIN2>([](IIN2& s) { s.setInsured_Organization_Name_And_ID(1, TRef<IHL7XON>()); }),
     "IN2|E1||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||Org One^L^1|X",
     "IN2|E1||||||||||||||||||||||||||||||||||"
     "||||||||||||||||||||||||||||||||||Org One^L^1~Org Two^L^2|X"},
    {"IN2 Room_Coverage_Type_Amount[0] (CM)",
     "IN2|E1|||||||||||||||||||||||||||PRI^120.00~SEMI^80.00|X",
     On<IIN2>([](IIN2& s) { s.setRoom_Coverage_Type_Amount(0, TRef<IHL7CM>()); }),
     "IN2|E1|||||||||||||||||||||||||||PRI^120.00~SEMI^80.00|X",
     "IN2|E1|||||||||||||||||||||||||||PRI^120.00~SEMI^80.00|X"},
    {"IN2 Insurance_Co_Contact_Phone_Number (XTN)",
     "IN2|E1|||||||||||||||||||||||||||||||||||||||||||||||||||||||||^WPN^PH^^61^2^90000000|X",
     On<IIN2>([](IIN2& s) { s.setInsurance_Co_Contact_Phone_Number(TRef<IHL7XTN>()); }),
     "IN2|E1|||||||||||||||||||||||||||||||||||||||||||||||||||||||||^WPN^PH^^61^2^90000000|X",
     "IN2|E1|||||||||||||||||||||||||||||||||||||||||||||||||||||||||^WPN^PH^^61^2^90000000|X"},
    {"IN3 Certification_Number (CX)", "IN3|1|CERT42^^^FUND^AN|X",
     On<IIN3>([](IIN3& s) { s.setCertification_Number(TRef<IHL7CX>()); }), "IN3|1||X",
     "IN3|1|CERT42^^^FUND^AN|X"},
    {"IN3 Second_Opinion_Physician[0] (XCN)",
     "IN3|1||||||||||||||||||||||||0526111F^Patel~3115721B^Nguyen|X",
     On<IIN3>([](IIN3& s) { s.setSecond_Opinion_Physician(0, TRef<IHL7XCN>()); }),
     "IN3|1||||||||||||||||||||||||~3115721B^Nguyen|X",
     "IN3|1||||||||||||||||||||||||0526111F^Patel~3115721B^Nguyen|X"},
    {"IN3 Penalty (CM)", "IN3|1||||PEN^10|X",
     On<IIN3>([](IIN3& s) { s.setPenalty(TRef<IHL7CM>()); }), "IN3|1||||PEN^10|X",
     "IN3|1||||PEN^10|X"},
    {"IN3 Certification_Contact_Phone_Number[0] (XTN)",
     "IN3|1|||||||||||||||^WPN^PH^^61^2^62620000|X",
     On<IIN3>([](IIN3& s) { s.setCertification_Contact_Phone_Number(0, TRef<IHL7XTN>()); }),
     "IN3|1|||||||||||||||^WPN^PH^^61^2^62620000|X",
     "IN3|1|||||||||||||||^WPN^PH^^61^2^62620000|X"},
    // NK1, DB1, AL1, DG1, FT1, CTD and CTI. CE, XPN, XAD, JCC, CX, XON, XCN, PL and EI:
    // emptied.
    {"NK1 Relationship (CE)", "NK1|1||SPO^Spouse^HL70063|X",
     On<INK1>([](INK1& n) { n.setRelationship(TRef<IHL7CE>()); }), "NK1|1|||X",
     "NK1|1||SPO^Spouse^HL70063|X"},
    {"NK1 Name[0] (XPN)", "NK1|1|CITIZEN^JANE^^^MRS|X",
     On<INK1>([](INK1& n) { n.setName(0, TRef<IHL7XPN>()); }), "NK1|1||X",
     "NK1|1|CITIZEN^JANE^^^MRS|X"},
    {"NK1 Contact_Persons_Address[0] (XAD)",
     "NK1|1|||||||||||||||||||||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X",
     On<INK1>([](INK1& n) { n.setContact_Persons_Address(0, TRef<IHL7XAD>()); }),
     "NK1|1||||||||||||||||||||||||||||||||X",
     "NK1|1|||||||||||||||||||||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X"},
    {"NK1 Next_of_Kin_Job_Associated_Parties_Code_Class (JCC)", "NK1|1||||||||||RN^FT|X",
     On<INK1>([](INK1& n) { n.setNext_of_Kin_Job_Associated_Parties_Code_Class(TRef<IHL7JCC>()); }),
     "NK1|1|||||||||||X", "NK1|1||||||||||RN^FT|X"},
    {"NK1 Next_of_Kin_Associated_Parties_Employee_Number (CX)", "NK1|1|||||||||||E77^^^HOSP^EI|X",
     On<INK1>([](INK1& n) { n.setNext_of_Kin_Associated_Parties_Employee_Number(TRef<IHL7CX>()); }),
     "NK1|1||||||||||||X", "NK1|1|||||||||||E77^^^HOSP^EI|X"},
    {"NK1 Organization_Name[0] (XON)", "NK1|1||||||||||||North Clinic^L^77|M",
     On<INK1>([](INK1& n) { n.setOrganization_Name(0, TRef<IHL7XON>()); }), "NK1|1|||||||||||||M",
     "NK1|1||||||||||||North Clinic^L^77|M"},
    {"DB1 Disabled_Person_Identifier[0] (CX)", "DB1|1|PT|A1^^^HOSP^MR|Y",
     On<IDB1>([](IDB1& d) { d.SetDisabled_Person_Identifier(0, TRef<IHL7CX>()); }), "DB1|1|PT||Y",
     "DB1|1|PT|A1^^^HOSP^MR|Y"},
    {"AL1 Allergy_Type (CE)", "AL1|1|DA^Drug allergy^HL70127|X",
     On<IAL1>([](IAL1& a) { a.SetAllergy_Type(TRef<IHL7CE>()); }), "AL1|1||X",
     "AL1|1|DA^Drug allergy^HL70127|X"},
    {"DG1 Diagnosing_Clinician[0] (XCN)", "DG1|1|||||||||||||||2045311K^CARTER^ANNE|A",
     On<IDG1>([](IDG1& d) { d.setDiagnosing_Clinician(0, TRef<IHL7XCN>()); }),
     "DG1|1||||||||||||||||A", "DG1|1|||||||||||||||2045311K^CARTER^ANNE|A"},
    {"FT1 Assigned_Patient_Location (PL)", "FT1|1|||||||||||||||W4^12^B^HOSP&1.2.36&ISO|X",
     On<IFT1>([](IFT1& f) { f.setAssigned_Patient_Location(TRef<IHL7PL>()); }),
     "FT1|1||||||||||||||||X", "FT1|1|||||||||||||||W4^12^B^HOSP&1.2.36&ISO|X"},
    {"FT1 Filler_Order_Number (EI)", "FT1|1||||||||||||||||||||||F77^LAB^1.2.36.9^ISO|X",
     On<IFT1>([](IFT1& f) { f.setFiller_Order_Number(TRef<IHL7EI>()); }),
     "FT1|1|||||||||||||||||||||||X", "FT1|1||||||||||||||||||||||F77^LAB^1.2.36.9^ISO|X"},
    {"CTD Contact_Location (PL)", "CTD|EP|||W4^12^B|X",
     On<ICTD>([](ICTD& c) { c.setContact_Location(TRef<IHL7PL>()); }), "CTD|EP||||X",
     "CTD|EP|||W4^12^B|X"},
    {"CTI Sponsor_Study_Identifier (EI)", "CTI|TRIAL-7^SPONSOR^1.2.36.9^ISO|P3",
     On<ICTI>([](ICTI& c) { c.setSponsor_Study_Identifier(TRef<IHL7EI>()); }), "CTI||P3",
     "CTI|TRIAL-7^SPONSOR^1.2.36.9^ISO|P3"},
    {"CTI Study_Phase_Identifier (CE)", "CTI|TRIAL-7|P3^Phase III^L|V2",
     On<ICTI>([](ICTI& c) { c.setStudy_Phase_Identifier(TRef<IHL7CE>()); }), "CTI|TRIAL-7||V2",
     "CTI|TRIAL-7|P3^Phase III^L|V2"},
    // XTN, CP, BLG's when to charge (CM_BLG1), CK and the generic CM: left as they were.
    {"NK1 Phone_Number[0] (XTN)", "NK1|1||||^PRN^PH^^^02^99990000|X",
     On<INK1>([](INK1& n) { n.setPhone_Number(0, TRef<IHL7XTN>()); }),
     "NK1|1||||^PRN^PH^^^02^99990000|X", "NK1|1||||^PRN^PH^^^02^99990000|X"},
    {"DG1 Outlier_Cost (CP)", "DG1|1||||||||||||150.00&AUD^UP|X",
     On<IDG1>([](IDG1& d) { d.setOutlier_Cost(TRef<IHl7CP>()); }),
     "DG1|1||||||||||||150.00&AUD^UP|X", "DG1|1||||||||||||150.00&AUD^UP|X"},
    {"FT1 Transaction_Amount_Extended (CP)", "FT1|1||||||||||75.50&AUD|X",
     On<IFT1>([](IFT1& f) { f.setTransaction_Amount_Extended(TRef<IHl7CP>()); }),
     "FT1|1||||||||||75.50&AUD|X", "FT1|1||||||||||75.50&AUD|X"},
    {"BLG When_To_Change (CM_BLG1)", "BLG|D^20240301|CH",
     On<IBLG>([](IBLG& b) { b.SetWhen_To_Change(TRef<IHL7CM_BLG1>()); }), "BLG|D^20240301|CH",
     "BLG|D^20240301|CH"},
    {"BLG Account_Type (CK)", "BLG|D|CH|ACC77^3^M10^HOSP",
     On<IBLG>([](IBLG& b) { b.SetAccount_Type(TRef<IHL7CK>()); }), "BLG|D|CH|ACC77^3^M10^HOSP",
     "BLG|D|CH|ACC77^3^M10^HOSP"},
    {"CTD Contact_Identifiers[0] (CM)", "CTD|EP||||||A77^HOSP^MR",
     On<ICTD>([](ICTD& c) { c.setContact_Identifiers(0, TRef<IHL7CM>()); }),
     "CTD|EP||||||A77^HOSP^MR", "CTD|EP||||||A77^HOSP^MR"},
    {"CTD Contact_Communication_Information[0] (XTN)", "CTD|EP||||^PRN^PH^^^02^99990000|PH",
     On<ICTD>([](ICTD& c) { c.setContact_Communication_Information(0, TRef<IHL7XTN>()); }),
     "CTD|EP||||^PRN^PH^^^02^99990000|PH", "CTD|EP||||^PRN^PH^^^02^99990000|PH"},
    // OBR, ORC and RXO. CE, EI, PL and CWE: emptied.
    {"OBR Universal_Service_ID (CE)", "OBR|1|||GLU^Glucose^LN|R",
     On<IOBR>([](IOBR& o) { o.SetUniversal_Service_ID(TRef<IHL7CE>()); }), "OBR|1||||R",
     "OBR|1|||GLU^Glucose^LN|R"},
    {"OBR Placer_Order_No (EI)", "OBR|1|P1^LAB^1.2^ISO|F1",
     On<IOBR>([](IOBR& o) { o.SetPlacer_Order_No(TRef<IHL7EI>()); }), "OBR|1||F1",
     "OBR|1|P1^LAB^1.2^ISO|F1"},
    {"ORC Enterers_Location (PL)", "ORC|NW||||||||||||W4^12^B|X",
     On<IORC>([](IORC& o) { o.setEnterers_Location(TRef<IHL7PL>()); }),
     "ORC|NW|||||||||||||X", "ORC|NW||||||||||||W4^12^B|X"},
    {"ORC Order_Status_Modifier (CWE)", "ORC|NW||||||||||||||||||||||||M^Modified|X",
     On<IORC>([](IORC& o) { o.SetOrder_Status_Modifier(TRef<IHL7CWE>()); }),
     "ORC|NW|||||||||||||||||||||||||X", "ORC|NW||||||||||||||||||||||||M^Modified|X"},
    {"RXO Requested_Give_Code (CE)", "RXO|AMOX^Amoxicillin|250",
     On<IRXO>([](IRXO& r) { r.SetRequested_Give_Code(TRef<IHL7CE>()); }), "RXO||250",
     "RXO|AMOX^Amoxicillin|250"},
    // CQ, the OBR-15 specimen source and the parent order numbers: left as they were.
    {"OBR Collection_Volume (CQ)", "OBR|1||||||||5^mL|X",
     On<IOBR>([](IOBR& o) { o.SetCollection_Volume(TRef<IHL7CQ>()); }), "OBR|1||||||||5^mL|X",
     "OBR|1||||||||5^mL|X"},
    {"OBR Specimen_Source (CM_OBR15)", "OBR|1||||||||||||||BLD&Blood^^free|X",
     On<IOBR>([](IOBR& o) { o.SetSpecimen_Source(TRef<IHL7CM_OBR15>()); }),
     "OBR|1||||||||||||||BLD&Blood^^free|X", "OBR|1||||||||||||||BLD&Blood^^free|X"},
    {"OBR Parent (CM_OBR29)", "OBR|1||||||||||||||||||||||||||||P1&LAB^F1|X",
     On<IOBR>([](IOBR& o) { o.SetParent(TRef<IHL7CM_ORC8_OBR29>()); }),
     "OBR|1||||||||||||||||||||||||||||P1&LAB^F1|X",
     "OBR|1||||||||||||||||||||||||||||P1&LAB^F1|X"},
    {"ORC Parent_Result (CM_ORC8)", "ORC|NW|||||||P1^F1|X",
     On<IORC>([](IORC& o) { o.setParent_Result(TRef<IHL7CM_ORC8>()); }), "ORC|NW|||||||P1^F1|X",
     "ORC|NW|||||||P1^F1|X"},
    {"RXO Total_Daily_Dose (CQ)", "RXO|||||||||||||||||||||||10^mg|X",
     On<IRXO>([](IRXO& r) { r.SetTotal_Daily_Dose(TRef<IHL7CQ>()); }),
     "RXO|||||||||||||||||||||||10^mg|X", "RXO|||||||||||||||||||||||10^mg|X"},
    // XTN: left.
    {"OBR Order_Callback_Phone_No[0] (XTN)", "OBR|1||||||||||||||||^WPN^PH^^^02^99990000|X",
     On<IOBR>([](IOBR& o) { o.SetOrder_Callback_Phone_No(0, TRef<IHL7XTN>()); }),
     "OBR|1||||||||||||||||^WPN^PH^^^02^99990000|X",
     "OBR|1||||||||||||||||^WPN^PH^^^02^99990000|X"},
    // Scheduling segments. EI, XCN, XAD, PL and CE: emptied; XTN, DR, RI and SCV: left.
    {"SCH Placer_Appointment_ID (EI)", "SCH|P77^LAB^1.2.36^ISO|F1",
     On<ISCH>([](ISCH& s) { s.SetPlacer_Appointment_ID(TRef<IHL7EI>()); }),
     "SCH||F1", "SCH|P77^LAB^1.2.36^ISO|F1"},
    {"SCH Filler_Contact_Person[1] (XCN)", "SCH|P1|||||||||||||||2045311K^Carter~3115721B^Nguyen|X",
     On<ISCH>([](ISCH& s) { s.setFiller_Contact_Person(1, TRef<IHL7XCN>()); }),
     "SCH|P1|||||||||||||||2045311K^Carter|X",
     "SCH|P1|||||||||||||||2045311K^Carter~3115721B^Nguyen|X"},
    {"SCH Placer_Contact_Address (XAD)",
     "SCH|P1|||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X",
     On<ISCH>([](ISCH& s) { s.SetPlacer_Contact_Address(TRef<IHL7XAD>()); }),
     "SCH|P1||||||||||||||X", "SCH|P1|||||||||||||1 TEST STREET^^SYDNEY^NSW^2000^AUS^H|X"},
    {"SCH Entered_by_Location (PL)", "SCH|P1|||||||||||||||||||||W4^12^B^HOSP&1.2.36&ISO|X",
     On<ISCH>([](ISCH& s) { s.SetEntered_by_Location(TRef<IHL7PL>()); }),
     "SCH|P1||||||||||||||||||||||X", "SCH|P1|||||||||||||||||||||W4^12^B^HOSP&1.2.36&ISO|X"},
    {"SCH Schedule_ID (CE)", "SCH|P1||||CLINIC^Clinic list^L|X",
     On<ISCH>([](ISCH& s) { s.SetSchedule_ID(TRef<IHL7CE>()); }),
     "SCH|P1|||||X", "SCH|P1||||CLINIC^Clinic list^L|X"},
    {"SCH Placer_Contact_Phone_Number (XTN)", "SCH|P1||||||||||||^WPN^PH^^61^2^62620000|X",
     On<ISCH>([](ISCH& s) { s.SetPlacer_Contact_Phone_Number(TRef<IHL7XTN>()); }),
     "SCH|P1||||||||||||^WPN^PH^^61^2^62620000|X", "SCH|P1||||||||||||^WPN^PH^^61^2^62620000|X"},
    {"ARQ Requested_Start_Date_Time_Range[0] (DR)", "ARQ|P1||||||||||20240301^20240331|X",
     On<IARQ>([](IARQ& a) { a.setRequested_Start_Date_Time_Range(0, TRef<IHL7DR>()); }),
     "ARQ|P1||||||||||20240301^20240331|X", "ARQ|P1||||||||||20240301^20240331|X"},
    {"ARQ Repeating_Interval (RI)", "ARQ|P1||||||||||||Q1W^0900|X",
     On<IARQ>([](IARQ& a) { a.SetRepeating_Interval(TRef<IHL7RI>()); }),
     "ARQ|P1||||||||||||Q1W^0900|X", "ARQ|P1||||||||||||Q1W^0900|X"},
    {"ARQ Entered_By_Person (XCN)", "ARQ|P1||||||||||||||||||2045311K^Carter^Ann|X",
     On<IARQ>([](IARQ& a) { a.SetEntered_By_Person(TRef<IHL7XCN>()); }),
     "ARQ|P1|||||||||||||||||||X", "ARQ|P1||||||||||||||||||2045311K^Carter^Ann|X"},
    {"ARQ Placer_Contact_Phone_Number[0] (XTN)", "ARQ|P1|||||||||||||||^WPN^PH^^61^2^62620000|X",
     On<IARQ>([](IARQ& a) { a.setPlacer_Contact_Phone_Number(0, TRef<IHL7XTN>()); }),
     "ARQ|P1|||||||||||||||^WPN^PH^^61^2^62620000|X",
     "ARQ|P1|||||||||||||||^WPN^PH^^61^2^62620000|X"},
    {"APR Time_Selection_Criteria[0] (SCV)", "APR|PREFSTART^0900|X",
     On<IAPR>([](IAPR& a) { a.setTime_Selection_Criteria(0, TRef<IHL7SCV>()); }),
     "APR|PREFSTART^0900|X", "APR|PREFSTART^0900|X"},
    {"RGS Resource_Group_ID (CE)", "RGS|1|A|G1^Group one^L|X",
     On<IRGS>([](IRGS& r) { r.SetResource_Group_ID(TRef<IHL7CE>()); }),
     "RGS|1|A||X", "RGS|1|A|G1^Group one^L|X"},
    {"AIS Universal_Service_Identifier (CE)", "AIS|1||CONS^Consult^L|X",
     On<IAIS>([](IAIS& a) { a.SetUniversal_Service_Identifier(TRef<IHL7CE>()); }),
     "AIS|1|||X", "AIS|1||CONS^Consult^L|X"},
    {"AIG Resource_Group[1] (CE)", "AIG|1||||G1^One^L~G2^Two^L|X",
     On<IAIG>([](IAIG& a) { a.setResource_Group(1, TRef<IHL7CE>()); }),
     "AIG|1||||G1^One^L|X", "AIG|1||||G1^One^L~G2^Two^L|X"},
    {"AIL Location_Resource_ID (PL)", "AIL|1||Room1^^^HOSP&1.2.36&ISO|X",
     On<IAIL>([](IAIL& a) { a.SetLocation_Resource_ID(TRef<IHL7PL>()); }),
     "AIL|1|||X", "AIL|1||Room1^^^HOSP&1.2.36&ISO|X"},
    {"AIP Personnel_Resource_ID (XCN)", "AIP|1||0471234A^Smith^Jan|X",
     On<IAIP>([](IAIP& a) { a.SetPersonnel_Resource_ID(TRef<IHL7XCN>()); }),
     "AIP|1|||X", "AIP|1||0471234A^Smith^Jan|X"},
    // Patient-care segments. EI, XPN, CE and XCN: emptied.
    {"GOL Goal_Instance_ID (EI)", "GOL|AD|||G77^CLINIC^1.2.36^ISO|X",
     On<IGOL>([](IGOL& g) { g.SetGoal_Instance_ID(TRef<IHL7EI>()); }),
     "GOL|AD||||X", "GOL|AD|||G77^CLINIC^1.2.36^ISO|X"},
    {"GOL Goal_Target_Name[0] (XPN)", "GOL|AD||||||||||||||||||||CITIZEN^JANE~CITIZEN^JOHN",
     On<IGOL>([](IGOL& g) { g.setGoal_Target_Name(0, TRef<IHL7XPN>()); }),
     "GOL|AD||||||||||||||||||||~CITIZEN^JOHN",
     "GOL|AD||||||||||||||||||||CITIZEN^JANE~CITIZEN^JOHN"},
    {"PRB Problem_Management_Discipline[1] (CE)",
     "PRB|AD||||||||||GP^General practice^L~PT^Physiotherapy^L|X",
     On<IPRB>([](IPRB& p) { p.setProblem_Management_Discipline(1, TRef<IHL7CE>()); }),
     "PRB|AD||||||||||GP^General practice^L|X",
     "PRB|AD||||||||||GP^General practice^L~PT^Physiotherapy^L|X"},
    {"PTH Pathway_ID (CE)", "PTH|AD|DM2^Diabetes pathway^L|X",
     On<IPTH>([](IPTH& p) { p.SetPathway_ID(TRef<IHL7CE>()); }),
     "PTH|AD||X", "PTH|AD|DM2^Diabetes pathway^L|X"},
    {"ROL Role_Person (XCN)", "ROL|R1|AD|PP^Primary provider^HL70443|2045311K^Carter^Ann|X",
     On<IROL>([](IROL& r) { r.SetRole_Person(TRef<IHL7XCN>()); }),
     "ROL|R1|AD|PP^Primary provider^HL70443||X",
     "ROL|R1|AD|PP^Primary provider^HL70443|2045311K^Carter^Ann|X"},
    {"VAR Variance_Originator (XCN)", "VAR|V1|||2045311K^Carter^Ann|X",
     On<IVAR>([](IVAR& v) { v.SetVariance_Originator(TRef<IHL7XCN>()); }),
     "VAR|V1||||X", "VAR|V1|||2045311K^Carter^Ann|X"},
    // STF. CX, XPN, JCC and CWE: emptied; XTN, CM_STF and DLN: left.
    {"STF Staff_ID_Code[0] (CX)", "STF|S1|2045311K^^^AUSHICPR~S77^^^HOSP|X",
     On<ISTF>([](ISTF& s) { s.setStaff_ID_Code(0, TRef<IHL7CX>()); }),
     "STF|S1|~S77^^^HOSP|X", "STF|S1|2045311K^^^AUSHICPR~S77^^^HOSP|X"},
    {"STF Staff_Name (XPN)", "STF|S1||CARTER^ANN^^^DR|X",
     On<ISTF>([](ISTF& s) { s.SetStaff_Name(TRef<IHL7XPN>()); }),
     "STF|S1|||X", "STF|S1||CARTER^ANN^^^DR|X"},
    {"STF Job_Code_Class (JCC)", "STF|S1||||||||||||||||||RN^FT|X",
     On<ISTF>([](ISTF& s) { s.SetJob_Code_Class(TRef<IHL7JCC>()); }),
     "STF|S1|||||||||||||||||||X", "STF|S1||||||||||||||||||RN^FT|X"},
    {"STF Race (CWE)", "STF|S1||||||||||||||||||||||||||2106-3^White^HL70005|X",
     On<ISTF>([](ISTF& s) { s.SetRace(TRef<IHL7CWE>()); }),
     "STF|S1|||||||||||||||||||||||||||X",
     "STF|S1||||||||||||||||||||||||||2106-3^White^HL70005|X"},
    {"STF Phone[0] (XTN)", "STF|S1|||||||||^WPN^PH^^61^2^62620000|X",
     On<ISTF>([](ISTF& s) { s.setPhone(0, TRef<IHL7XTN>()); }),
     "STF|S1|||||||||^WPN^PH^^61^2^62620000|X", "STF|S1|||||||||^WPN^PH^^61^2^62620000|X"},
    {"STF Activation_Date[0] (CM_STF)", "STF|S1|||||||||||20240101^GP|X",
     On<ISTF>([](ISTF& s) { s.setActivation_Date(0, TRef<IHL7CM_STF>()); }),
     "STF|S1|||||||||||20240101^GP|X", "STF|S1|||||||||||20240101^GP|X"},
    {"STF Drivers_License_Staff (DLN)", "STF|S1|||||||||||||||||||||L123^NSW^20301231|X",
     On<ISTF>([](ISTF& s) { s.SetDrivers_License_Staff(TRef<IHL7DLN>()); }),
     "STF|S1|||||||||||||||||||||L123^NSW^20301231|X",
     "STF|S1|||||||||||||||||||||L123^NSW^20301231|X"},
    // ZDL. HD, EMD, ED and EI: emptied; a server configuration loses its link but keeps its
    // certificate settings.
    {"ZDL Practice_ID (HD)", "ZDL|Site|PRAC1^1.2.36.1^ISO|X",
     On<IZDL>([](IZDL& z) { z.SetPractice_ID(TRef<IHL7HD>()); }),
     "ZDL|Site||X", "ZDL|Site|PRAC1^1.2.36.1^ISO|X"},
    {"ZDL Server_Config[0] (SCD)",
     "ZDL|Site||||||||||||Main^TCP^Server^host.example^/in^5000^1^HTTPS^cert.pem^Y^N~Backup^TCP|X",
     On<IZDL>([](IZDL& z) { z.SetServer_Config(0, TRef<IHL7SCD>()); }),
     "ZDL|Site||||||||||||^^^^^^^^cert.pem^Y^N~Backup^TCP|X",
     "ZDL|Site||||||||||||Main^TCP^Server^host.example^/in^5000^1^HTTPS^cert.pem^Y^N~Backup^TCP|X"},
    {"ZDL Email_Config (EMD)", "ZDL|Site|||||||||||||in@example.org^KEY1^Y^N^SMIME|X",
     On<IZDL>([](IZDL& z) { z.SetEmail_Config(TRef<IHL7EMD>()); }),
     "ZDL|Site||||||||||||||X", "ZDL|Site|||||||||||||in@example.org^KEY1^Y^N^SMIME|X"},
    {"ZDL HTML_Logo[0] (ED)",
     "ZDL|Site|||||||||||||||||||||||||||||||||||||||||||||||LAB^IM^PNG^Base64^QUJD|X",
     On<IZDL>([](IZDL& z) { z.SetHTML_Logo(0, TRef<IHL7ED>()); }),
     "ZDL|Site||||||||||||||||||||||||||||||||||||||||||||||||X",
     "ZDL|Site|||||||||||||||||||||||||||||||||||||||||||||||LAB^IM^PNG^Base64^QUJD|X"},
    {"ZDL Current_Billing_Account_Number (EI)",
     "ZDL|Site|||||||||||||||||||||||||||||||||ACC9^BILL^1.2.36^ISO|X",
     On<IZDL>([](IZDL& z) { z.SetCurrent_Billing_Account_Number(TRef<IHL7EI>()); }),
     "ZDL|Site||||||||||||||||||||||||||||||||||X",
     "ZDL|Site|||||||||||||||||||||||||||||||||ACC9^BILL^1.2.36^ISO|X"},
};

// Writes the case's null into its segment and checks the segment's text afterwards.
void ExpectNilCase(const NilCase& c, bool rewritable) {
  // Each call stands alone: it parses a new message, sets the mode, makes the one setter call and
  // compares text, so rows and modes cannot influence each other. The trace attaches the row's
  // name to failures reported until this function returns, including an ASSERT that leaves early.
  // The suffix separates the two passes: "PID External_PID (CX)" alone is the rewritable pass, and
  // with ", not rewritable" it is the other one. Without the trace a failure would show two texts
  // but not the row they came from.
  SCOPED_TRACE(std::string(c.Name) + (rewritable ? "" : ", not rewritable"));
  // HL7 segment IDs are three characters long, so "PID|1|E1..." gives "PID", and "ZDL|Site..."
  // gives "ZDL" in the same way. Taking the ID from the text saves a member in NilCase and keeps
  // the two from drifting apart, but it requires that Segment begin with the ID, with no blank or
  // separator in front of it.
  const std::string segmentID = std::string(c.Segment).substr(0, 3);
  // Parsed afresh on each call because the null write alters the message: with a shared one, the
  // second pass of an emptied type would start from a field that is already empty. The header
  // declares the separators the rows are written with: bar for fields, then ^ for components, ~
  // for repeats, backslash for escapes and & for sub-components. The backslash is doubled only for
  // the C++ literal. Each segment ends in a carriage return, the HL7 segment terminator, so the
  // message holds exactly two segments, header first.
  auto message = ParsedMessage(std::string("MSH|^~\\&|A\r") + c.Segment + "\r");
  // Set explicitly in both passes, so the result does not rest on the mode a newly parsed message
  // happens to have. It has to come before SetNil, since the mode in force during the write
  // decides whether an emptied type loses its content. Parsing is already finished here, so the
  // sample data is in the message in either mode.
  message->SetRewritable(rewritable);
  // Asks for the plain IInterface because this one function serves all the segment types in the
  // tables; the narrowing to IPID, IOBR and the like is left to the function that On built. The
  // segment is obtained from the same message whose text is read at the end, which is what lets a
  // write through the interface show up there.
  auto segment = LibrarySegment<IInterface>(message, segmentID, 1);
  // Needed before the dereference in the next statement: a segment that was not found would
  // otherwise be used through a null reference. ASSERT_TRUE returns from this function only, not
  // from the test that called it, so the loop goes on with the next pass or row. The macro returns
  // without a value, which is why this function has to stay void.
  ASSERT_TRUE(segment);
  // The single write of the pass. An exception thrown here, for example by the cast inside On, is
  // not caught in this function: it leaves the caller's loop as well, GoogleTest reports it as a
  // failure of the whole test, and the rows that follow are not run.
  c.SetNil(*segment);
  // Compares the rebuilt text of the whole segment and not just the target field, so damage to a
  // neighbouring field or repeat fails the row too. Position 1 is the segment after the header,
  // counting from zero. EXPECT_EQ does not stop the run, so one test run can list several
  // deviating rows. Take "PV1 Preadmit_Number (CX)": the rewritable pass expects "PV1|1|||||X",
  // while the other pass still expects "PRE77^^^HOSP^VN" in front of X.
  EXPECT_EQ(message->GetHL7SegmentString(1), rewritable ? c.Rewritable : c.NotRewritable);
}

// Runs the whole shared table as a single GoogleTest case, so a filter can select all its rows or
// none, and the trace set in ExpectNilCase is what points to a row. A row added to kNilCases is
// picked up without any change here. What is checked is the property setter together with the copy
// routine behind it, seen through the message text.
TEST(HL7SegmentNilTest, NullCompositesFollowTheirTypesCopyRoutine) {
  // Takes the rows by reference, which avoids copying a std::function per row. The inner loop
  // gives each row two passes, rewritable first. The order has no influence on the result, since
  // each pass parses its own message; the false pass starts from the full sample data even though
  // the true pass may just have emptied the same field.
  for (const NilCase& c : kNilCases)
    for (bool rewritable : {true, false}) ExpectNilCase(c, rewritable);
}

// TQ: a null timing empties every part of the field, its quantity and interval included. Disabled:
// the TQ copy routine hands a null quantity and interval on to the CQ and RI copies, which leave
// a null source's destination as it was, so "1^Q4H" stays.
TEST(HL7SegmentNilTest, NullTimingQuantityEmptiesEveryPart) {
  // Uses the same row type and the same checking function as the shared table, but is local, so
  // the loop over kNilCases does not visit these rows. The two rows cover the two kinds of setter:
  // the appointment timing takes a repeat index and has a second repeat, "2^BID", behind the one
  // addressed, while the goal's review interval takes no index. In the second row the quantity
  // "1&ea" carries a sub-component as well, so the sample has content at both levels below the
  // field.
  const NilCase cases[] = {
    {"SCH Appointment_Timing_Quantity[0] (TQ)",
     "SCH|P1||||||||||1^Q4H^^20240301^20240302^R~2^BID|X",
     On<ISCH>([](ISCH& s) { s.setAppointment_Timing_Quantity(0, TRef<IHL7TQ>()); }),
     "SCH|P1||||||||||~2^BID|X", "SCH|P1||||||||||1^Q4H^^20240301^20240302^R~2^BID|X"},
    {"GOL Goal_Review_Interval (TQ)", "GOL|AD||||||||||||||1&ea^Q4W^^20240101^20241231^R|X",
     On<IGOL>([](IGOL& g) { g.SetGoal_Review_Interval(TRef<IHL7TQ>()); }),
     "GOL|AD|||||||||||||||X", "GOL|AD||||||||||||||1&ea^Q4W^^20240101^20241231^R|X"},
  };
  // The same two passes per row as for the shared table, each with its own message. ExpectNilCase
  // has finished with a row when it returns and keeps no reference to it, so a table that lives
  // only as long as this test body is enough.
  for (const NilCase& c : cases)
    for (bool rewritable : {true, false}) ExpectNilCase(c, rewritable);
}

}  // namespace
}  // namespace halyard
