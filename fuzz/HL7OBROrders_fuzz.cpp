// Order details of an OBR over fuzzed OBR-39, OBR-12 and OBR-20 texts: every detail is read, one
// is written back, and the write must read back as written and leave every OBR-39 repeat whose
// text holds no colon (a line of no detail) in place.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/model/HL7OBROrders.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

namespace {

// A carriage return or line feed would end the segment early and could move the OBR away from
// index 1, so both become spaces and the length stays the same. Separators such as "|" and "~"
// pass through, so a text can still spill into later fields or repeats.
std::string OneLine(std::string text) {
  for (char& ch : text) {
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  return text;
}

// The texts of the OBR-39 repeats that hold no colon.
std::vector<std::string> FreeLines(IOBR& obr) {
  std::vector<std::string> lines;
  for (std::int32_t index = 0, count = obr.Collectors_Comment_Count(); index < count; ++index) {
    std::string text = obr.GetCollectors_Comment(index)->GetText();
    // An empty repeat holds no colon either, so it counts as a line here.
    if (text.find(':') == std::string::npos) lines.push_back(text);
  }
  // Sorted lists compare equal whatever the order of the repeats, while a lost, added or changed
  // line, or a duplicate too few, still shows.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The results are dropped, since the calls matter only for running to an end or raising. A getter
// that raises leaves those after it unread in that pass.
void ReadEverything(IOBROrders& orders, IOBR& obr, const std::string& code) {
  orders.GetCervical_Smear();
  orders.GetCervical_Smear_Site();
  orders.GetCervical_Smear_Appearance();
  orders.GetCervical_Smear_IUCD();
  orders.GetCervical_Smear_Abnormal_Bleeding();
  orders.GetCervical_Smear_Postnatal();
  orders.GetCervical_Smear_Post_Menopausal();
  orders.GetPregnant();
  orders.GetPregnant_LNMP();
  orders.GetPregnant_Gestational_Age_Weeks();
  orders.GetDanger_Codes(code);
  orders.GetFasting();
  orders.GetHormonal_Therapy();
  orders.GetRadioTherapy();
  orders.GetDanger_Code_List();
  orders.GetHeight_cm();
  orders.GetWeight_kg();
  obr.GetFiller_Field_1();
  obr.GetHL7QLDData()->GetValues();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  // 0 to 16 pick the cases of the switch below and 17 falls to its default.
  const int action = input.ConsumeIntegralInRange<int>(0, 17);
  const bool flag = input.ConsumeBool();
  const bool bracket = input.ConsumeBool();
  const std::string value = OneLine(fuzz::TakeText(input, 32));
  const std::string dangerCode = OneLine(fuzz::TakeText(input, 64));
  const std::string fillerField = OneLine(fuzz::TakeText(input, 64));
  const std::string comments = OneLine(input.ConsumeRemainingBytesAsString());

  auto message = MakeRef<THL7_Message>();
  fuzz::Guarded([&] {
    // The runs of "|" count fields on from OBR-1: 1 + 11 = 12, 12 + 8 = 20, 20 + 19 = 39. A "|"
    // inside one of the texts pushes the later ones along by a field.
    message->SetHL7MessageString("MSH|^~\\&|A\rOBR|1" + std::string(11, '|') + dangerCode +
                                 std::string(8, '|') + fillerField + std::string(19, '|') +
                                 comments + "\r");
  });
  // Without a second segment there is no OBR for index 1 to name, as when the parse raised.
  if (message->GetSegmentCount() < 2) return 0;
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7OBR", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  TRef<IOBR> obr = Supports<IOBR>(segment);
  if (!obr) __builtin_trap();
  TRef<IOBROrders> orders = obr->GetOBR_Orders();

  fuzz::Guarded([&] { ReadEverything(*orders, *obr, value); });
  // Taken before the write, as the reference for the comparison at the end.
  std::vector<std::string> before;
  fuzz::Guarded([&] { before = FreeLines(*obr); });

  // Reading a badly escaped text raises (the message's answer); the checks below need the write
  // to have run to its end.
  bool written = false;
  // Stays null for the actions that write text, a number or a code, which skips the flag's
  // read-back.
  bool (IOBROrders::*getFlag)() = nullptr;
  fuzz::Guarded([&] {
    if (bracket) orders->BeginUpdate();
    switch (action) {
      case 0: orders->SetCervical_Smear(flag); getFlag = &IOBROrders::GetCervical_Smear; break;
      case 1: orders->SetCervical_Smear_Site(value); break;
      case 2: orders->SetCervical_Smear_Appearance(value); break;
      case 3: orders->SetCervical_Smear_IUCD(flag); getFlag = &IOBROrders::GetCervical_Smear_IUCD; break;
      case 4:
        orders->SetCervical_Smear_Abnormal_Bleeding(flag);
        getFlag = &IOBROrders::GetCervical_Smear_Abnormal_Bleeding;
        break;
      case 5:
        orders->SetCervical_Smear_Postnatal(flag);
        getFlag = &IOBROrders::GetCervical_Smear_Postnatal;
        break;
      case 6:
        orders->SetCervical_Smear_Post_Menopausal(flag);
        getFlag = &IOBROrders::GetCervical_Smear_Post_Menopausal;
        break;
      case 7: orders->SetPregnant(flag); getFlag = &IOBROrders::GetPregnant; break;
      case 8: orders->SetPregnant_LNMP(value); break;
      // The length of the text serves as the number of weeks: "abc" writes 3.
      case 9: orders->SetPregnant_Gestational_Age_Weeks(static_cast<std::int32_t>(value.size())); break;
      case 10: orders->SetDanger_Codes(value, flag); break;
      case 11: orders->SetFasting(flag); getFlag = &IOBROrders::GetFasting; break;
      case 12: orders->SetHormonal_Therapy(flag); getFlag = &IOBROrders::GetHormonal_Therapy; break;
      case 13: orders->SetRadioTherapy(flag); getFlag = &IOBROrders::GetRadioTherapy; break;
      case 14: orders->SetHeight_cm(value); break;
      case 15: orders->SetWeight_kg(value); break;
      case 16: obr->SetFiller_Field_1(value); break;
      default: dynamic_cast<THL7OBR&>(*obr).QLDData().AddEntry(value, "1"); break;
    }
    if (bracket) orders->EndUpdate();
    // Reached only when the setter, and EndUpdate if bracketed, returned without raising.
    written = true;
  });

  fuzz::Guarded([&] {
    if (written && getFlag && ((*orders).*getFlag)() != flag) __builtin_trap();
    // A plain code written through the flag reads back as written.
    const bool plainCode = !value.empty() && std::all_of(value.begin(), value.end(), [](char ch) {
      return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    });
    if (written && action == 10 && plainCode && orders->GetDanger_Codes(value) != flag)
      __builtin_trap();
    // This does not ask for `written`: a write that raised part way must leave the free lines in
    // place too.
    if (FreeLines(*obr) != before) __builtin_trap();
    ReadEverything(*orders, *obr, value);
  });
  return 0;
}
