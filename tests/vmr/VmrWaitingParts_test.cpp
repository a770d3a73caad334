// A record read from a result keeps some parts waiting until they are read: the units' coded
// translation, and Strings held as their texts. Whatever reads them first, a writer or a getter,
// finds what a record with every part made holds; texts shared by the record's Strings stay the
// record's own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hl7/types/HL7TypesBase.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "XML/RegisterXML.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "json/JSONText.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClassIntf.h"
#include "support/TestHelpers.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VMRHL7V2Obx.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrObservationValues.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

// The components a coded element may send, in order (identifier, text, coding system, and the
// alternate three); `mask` says which are sent.
const char* const kCodeParts[] = {"GLU", "Glucose serum level", "LN", "ALT-7", "Glucose (alternate)", "L"};
const char* const kUnitParts[] = {"mmol/L", "millimoles per litre", "UCUM", "mg/dL", "milligrams a decilitre", "L"};

std::string Coded(const char* const (&parts)[6], unsigned mask) {
  std::string text;
  int last = -1;
  for (int k = 0; k < 6; ++k)
    if (mask & (1u << k)) last = k;
  for (int k = 0; k <= last; ++k) {
    if (k) text += '^';
    if (mask & (1u << k)) text += parts[k];
  }
  return text;
}

// Every way a result's code and its units may be sent (each component there or not), every value
// type a result may have, and results repeating one long display text.
std::string SweepMessage() {
  std::vector<std::string> lines = {
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|W1|P|2.3.1",
      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F",
      "OBR|1||F1^LAB|PANEL^Panel^L|||20250301080000|||||||||||||||||PHY"};
  int set = 0;
  const auto obx = [&](const std::string& rest) { lines.push_back("OBX|" + std::to_string(++set) + "|" + rest); };
  for (unsigned mask = 0; mask < 64; ++mask) {
    obx("NM|" + Coded(kCodeParts, mask) + "||5.5|mmol/L|3.0-7.8||||F|||20250301081500");
    obx("NM|C1^Code one^L||" + std::to_string(mask) + ".25|" + Coded(kUnitParts, mask) + "|||||F|||20250301081600");
  }
  for (const char* rest : {"NM|C2^No units^L||12||||||F|||20250301081700", "ST|C3^Note^L||a note||||||F",
                           "CE|C4^Coded^L||Y^Yes^HL70136||||||F", "SN|C5^Ratio^L||<^5||||||F",
                           "DT|C6^Date^L||20250301||||||F", "TS|C7^Time^L||20250301101500||||||F",
                           "TM|C8^Clock^L||1015||||||F", "RP|C9^Image^L||http://example/x.png||||||F",
                           "XCN|C10^Person^L||123^Smith^John^^^^^^AUSHICPR||||||F",
                           "NM|C11^A display text long enough to share^L||1|kg|||||F|||20250301081800",
                           "NM|C12^A display text long enough to share^L||2|kg|||||F|||20250301081900"})
    obx(rest);
  return VmrER7(lines);
}

TRef<ISinglePatient> Read(const std::string& er7) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("halyard_waiting_parts_" + std::to_string(::getpid()) + ".hl7")).string();
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + file);
  std::fwrite(er7.data(), 1, er7.size(), out);
  std::fclose(out);
  TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7File(file);
  std::remove(file.c_str());
  return record;
}

TRef<ISequence_Observation_> Results(const TRef<ISinglePatient>& record) {
  return record->Getobservations()->GetItemsTyped(0)->Getcomponents();
}

// Reads every part of `value` through its properties, so that nothing waits any longer.
void MakeEveryPart(const TRef<IOCLAny>& value, std::set<IOCLAny*>& seen) {
  if (!value || !seen.insert(value.get()).second) return;
  if (auto collection = Supports<IOCLCollection>(value)) {
    for (std::int32_t i = 0; i < collection->GetCount(); ++i) MakeEveryPart(collection->GetItems(i), seen);
    return;
  }
  TOCLAny* any = AsOCLAny(value.get());
  if (!any || Supports<IOCLString>(value)) return;
  for (TRef<IRTTIClass> type = any->GetInstanceType(); type; type = type->GetAncestor())
    for (int p = 0; p < type->GetPropertyCount(); ++p) {
      TRef<IRTTIProperty> prop = type->GetProperties(p);
      if (prop) MakeEveryPart(Supports<IOCLAny>(any->GetProperty(prop)), seen);
    }
}

std::string Json(const TRef<IOCLAny>& value) {
  return MakeRef<TJSONText>(TRef<IJSONValue>(value->GetasJSON().get()))->GetcompactText();
}
std::string Json(const TRef<IObservation>& o) { return Json(Supports<IOCLAny>(o)); }
std::string Xml(const TRef<IObservation>& o) { return Supports<IOCLAny>(o)->asXML("observation"); }
// The observation written back as OBX segments.
std::string HL7(const TRef<IObservation>& o) {
  THL7ComboBase combo;
  combo.LoadFromString("MSH|^~\\&|LAB|FAC|CLIENT|DEST|20240301120000||ORU^R01|C1|P|2.3.1\r"
                       "PID|1||PT2002^^^HALYARD^MR||Other^Olive\r");
  TISO_HL7_OBX_Conversions::Observation_to_OBX(o, combo.HL7Decoder(), "");
  std::string lines;
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  for (std::int32_t i = 0; i < decoder.GetCount(); ++i)
    if (decoder.GetSegmentName(i) == "OBX") lines += THL7ComboBase::SegmentString("OBX", decoder.GetSegment(i)) + "\n";
  return lines;
}

// A record's waiting parts read first by the JSON and XML writers and by the HL7 writer give what
// they give once every part is made; the units' translation made is the one the units as sent
// give, and the parts wait only where the units send nothing a making could refuse.
TEST_F(VmrConversionTest, WaitingPartsReadAsTheMadeOnes) {
  RegisterXML();
  const std::string er7 = SweepMessage();
  TRef<ISinglePatient> made = Read(er7);
  std::set<IOCLAny*> seen;
  MakeEveryPart(Supports<IOCLAny>(made), seen);
  TRef<ISinglePatient> forJson = Read(er7), forXml = Read(er7), forHL7 = Read(er7);
  TRef<ISequence_Observation_> results = Results(made);
  ASSERT_EQ(results->GetCount(), 128 + 11);
  int waited = 0;
  for (std::int32_t i = 0; i < results->GetCount(); ++i) {
    SCOPED_TRACE(i);
    TRef<IObservation> o = results->GetItemsTyped(i);
    EXPECT_EQ(Json(Results(forJson)->GetItemsTyped(i)), Json(o));
    EXPECT_EQ(Xml(Results(forXml)->GetItemsTyped(i)), Xml(o));
    try {
      EXPECT_EQ(HL7(Results(forHL7)->GetItemsTyped(i)), HL7(o));
    } catch (const std::exception& e) {  // a value the writer refuses, refused alike
      EXPECT_THROW(HL7(Results(forHL7)->GetItemsTyped(i)), std::exception) << e.what();
    }
    if (i >= 128 || i % 2 == 0) continue;
    // The units of row i: mask i / 2, the code's translation made as the units as sent give it.
    const unsigned mask = static_cast<unsigned>(i / 2);
    TRef<IHL7CE> units(MakeRef<TDefaultCE>().get());
    const std::string sent = Coded(kUnitParts, mask);
    units->SetIdentifier(mask & 1 ? kUnitParts[0] : "");
    units->SetText(mask & 2 ? kUnitParts[1] : "");
    units->SetNameOfCodingSystem(mask & 4 ? kUnitParts[2] : "");
    units->SetAlternateIdentifier(mask & 8 ? kUnitParts[3] : "");
    units->SetAlternateText(mask & 16 ? kUnitParts[4] : "");
    units->SetNameOfAlternateCodingSystem(mask & 32 ? kUnitParts[5] : "");
    TRef<IPQ> pq = Supports<IPQ>(o->Getvalue());
    if (!(mask & 1)) {
      EXPECT_FALSE(pq) << sent;  // no units: a REAL
      continue;
    }
    ASSERT_TRUE(pq) << sent;
    auto translation = MakeRef<TPQR>();
    CopyCD(TRef<ICD>(HL7_CE_To_ISO_CD(units).get()), TRef<ICD>(translation.get()));
    translation->Setvalue(pq->Getvalue());
    ASSERT_TRUE(pq->Gettranslation()) << sent;
    ASSERT_EQ(pq->Gettranslation()->GetCount(), 1) << sent;
    EXPECT_EQ(Json(Supports<IOCLAny>(pq->Gettranslation()->GetItemsTyped(0))),
              Json(TRef<IOCLAny>(translation.get())))
        << sent;
    TRef<IPQ> fresh = Supports<IPQ>(Results(Read(er7))->GetItemsTyped(i)->Getvalue());
    const bool waits = dynamic_cast<TPQ&>(*fresh).TranslationPending();
    EXPECT_EQ(waits, (mask & ~3u) == 0) << sent;
    waited += waits;
  }
  EXPECT_EQ(waited, 2);
}

// A String made from a waiting text shares the record's block of that text with the others of the
// same text; setting one changes no other.
TEST_F(VmrConversionTest, SharedTextsStayEachHoldersOwn) {
  const std::string er7 = SweepMessage();
  {
    TRef<ISinglePatient> record = Read(er7);
    TRef<ISequence_Observation_> results = Results(record);
    const std::int32_t last = results->GetCount() - 1;
    const auto display = [&](std::int32_t i) {
      return results->GetItemsTyped(i)->GetobservationCode()->GetdisplayName()->Getvalue();
    };
    TRef<IOCLString> first = display(last - 1), second = display(last);
    ASSERT_NE(first.get(), second.get());
    EXPECT_TRUE(dynamic_cast<TOCLString&>(*first).SharesTextWith(dynamic_cast<TOCLString&>(*second)));
    first->SetasString("changed");
    EXPECT_EQ(display(last - 1)->GetasString(), "changed");
    EXPECT_EQ(display(last)->GetasString(), "A display text long enough to share");
    EXPECT_EQ(results->GetItemsTyped(last - 2)->GetobservationCode()->GetdisplayName()->Getvalue()->GetasString(),
              "Person");
  }
}

// The texts a record's Strings share go with the record: a record of results each with a date
// and a display text of its own, read and let go, gives back what it took but for what the
// log and the caches keep (well under the texts' own bytes).
TEST_F(VmrConversionTest, TheRecordsSharedTextsGoWithIt) {
  if (SanitizedBuild()) GTEST_SKIP() << "a sanitizer's heap is not the one mallinfo2 counts";
  constexpr int kResults = 2000;
  // Results `from` to `from` + kResults - 1, each date and text its own.
  const auto message = [](int from) {
    std::vector<std::string> lines = {"MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|W2|P|2.3.1",
                                      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F",
                                      "OBR|1||F1^LAB|PANEL^Panel^L|||20250301080000|||||||||||||||||PHY"};
    for (int i = from; i < from + kResults; ++i) {
      char date[32];
      std::snprintf(date, sizeof date, "2025%02d%02d%02d%02d", 1 + i / 1440 / 28 % 12, 1 + i / 1440 % 28, i / 60 % 24, i % 60);
      lines.push_back("OBX|" + std::to_string(i + 1) + "|NM|C" + std::to_string(i) + "^Result number " +
                      std::to_string(i) + "^L||" + std::to_string(i) + ".5|kg|||||F|||" + date);
    }
    return VmrER7(lines);
  };
  const auto readAndRead = [&](const std::string& er7) {
    TRef<ISinglePatient> record = Read(er7);
    std::set<IOCLAny*> seen;
    MakeEveryPart(Supports<IOCLAny>(record), seen);
    return record;
  };
  // The caches warmed by records of other texts than the one measured.
  for (int warm = 0; warm < 3; ++warm) readAndRead(message(kResults * (warm + 1)));
  const std::string er7 = message(0);
  const std::size_t before = mallinfo2().uordblks;
  std::size_t held = 0;
  {
    TRef<ISinglePatient> record = readAndRead(er7);
    held = mallinfo2().uordblks - before;
  }
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_GT(held, kResults * 1000u);
  // Two texts of 14 and 16 or more bytes a result: 2 x 32 bytes each if they stayed.
  EXPECT_LT(after > before ? after - before : 0, kResults * 8u);
}

// A waiting String is made once, whoever reads it first: the field lender the machine's fast reads
// use and the getter, from several threads at once, all find one String of the text.
TEST_F(VmrConversionTest, AWaitingStringIsMadeOnceForEveryReader) {
  TRef<ISinglePatient> record = Read(SweepMessage());
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  TRef<ISequence_Observation_> results = Results(record);
  TRef<IRTTIProperty> code = TCD::RegisteredClass()->GetPropertyByName("code");
  TRef<IRTTIProperty> value = TTS::RegisteredClass()->GetPropertyByName("value");
  ASSERT_TRUE(code && value);
  std::vector<TRef<ICD>> codes;
  std::vector<TRef<ITS>> dates;
  for (std::int32_t i = 0; i < results->GetCount(); ++i) {
    codes.push_back(results->GetItemsTyped(i)->GetobservationCode());
    dates.push_back(results->GetItemsTyped(i)->GetdateTime());
  }
  constexpr int kReaders = 6;
  std::vector<std::vector<IOCLAny*>> seen(kReaders);
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&, r] {
      for (std::size_t i = 0; i < codes.size(); ++i) {
        TOCLAny& cd = *AsOCLAny(codes[i].get());
        TOCLAny& ts = *AsOCLAny(dates[i].get());
        TOCLAny::TFieldLender lendCode = cd.FieldLenderFor(*code);
        TOCLAny::TFieldLender lendValue = ts.FieldLenderFor(*value);
        seen[r].push_back(r % 2 && lendCode ? lendCode(cd) : codes[i]->Getcode().get());
        seen[r].push_back(r % 2 && lendValue ? lendValue(ts) : dates[i]->Getvalue().get());
      }
    });
  for (std::thread& reader : readers) reader.join();
  for (int r = 1; r < kReaders; ++r) EXPECT_EQ(seen[r], seen[0]);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    TOCLAny& cd = *AsOCLAny(codes[i].get());
    ASSERT_TRUE(cd.FieldLenderFor(*code));
    EXPECT_EQ(seen[0][2 * i], cd.FieldLenderFor(*code)(cd));
    EXPECT_EQ(seen[0][2 * i], codes[i]->Getcode().get());
    EXPECT_EQ(seen[0][2 * i + 1], dates[i]->Getvalue().get());
  }
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
