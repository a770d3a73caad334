// Fuzzed patient names, addresses and home and business numbers (PID-5, 11, 13 and 14 as ER7)
// through the PID cleaner, and the fuzzy score of fuzzed pairs. The first address always stays,
// the digits of the first number always stay in a number that is kept, and a second clean
// changes nothing more.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "XML/XMLLite.h"
#include "core/SysUtils.h"
#include "convert/ebPIDCleaner.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "util/LevenshteinDistance.h"

using namespace halyard;

namespace {

// One field of ER7 text: no segment break, so the PID stays one segment.
std::string FieldText(FuzzedDataProvider& input) {
  std::string text = fuzz::TakeText(input, 300);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

struct TFuzzPID {
  TRef<THL7_Message> Message;
  TRef<IPID> PID;

  std::string Text() const { return Message->GetHL7MessageString(); }
};

TFuzzPID MakeFuzzPID(const std::string& names, const std::string& addresses,
                     const std::string& home, const std::string& work) {
  TFuzzPID made;
  made.Message = MakeRef<THL7_Message>();
  made.Message->SetHL7MessageString("MSH|^~\\&|A\rPID|1||||" + names + "||||||" + addresses +
                                    "||" + home + "|" + work + "\r");
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7PID", TRef<IHL7Message>(made.Message));
  segment->SetSegmentIndex(1);
  made.PID = Supports<IPID>(segment);
  return made;
}

// Every key of the numbers in the list.
std::vector<std::string> NumberKeys(const TRef<IHL7XTNList>& list) {
  std::vector<std::string> keys;
  for (int index = 0; index < list->GetCount(); ++index)
    keys.push_back(TCleanPhonePID::PhoneKey(list->GetItem(index)));
  return keys;
}

// The first number's key, when it has digits, is still found within a number that stays.
void CheckFirstNumberKept(const std::string& firstKey, const TRef<IHL7XTNList>& list) {
  if (firstKey.find_first_of("0123456789") == std::string::npos) return;
  for (const std::string& key : NumberKeys(list))
    if (key.find(firstKey) != std::string::npos) return;
  __builtin_trap();
}

void CheckScores(const std::string& first, const std::string& second) {
  const int score = TFuzzyWordMatch::EvaluateScore(first, second);
  if (score < 0 || TFuzzyWordMatch::EvaluateScore(first, first) != 0) __builtin_trap();
  const TMatchType match = TFuzzyWordMatch::EvaluateAddress(first, second);
  if ((match == TMatchType::mtExact) != (score == 0)) __builtin_trap();
  TStringList texts;
  texts.Add(first);
  texts.Add(second);
  texts.Add(first + second);
  TRef<TListMatcher> matcher = MakeRef<TListMatcher>(texts);
  for (int group = 0; group <= matcher->GetGroupedList()->Count(); ++group)
    matcher->GetSimilarList(group);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::uint8_t options = input.ConsumeIntegral<std::uint8_t>();
  const std::string names = FieldText(input);
  const std::string addresses = FieldText(input);
  const std::string home = FieldText(input);
  const std::string work = FieldText(input);

  fuzz::Guarded([&] {
    TFuzzPID required = MakeFuzzPID(names, addresses, home, work);
    TXMLNode record(kCleanRootName);
    CreatePIDCleaner()->CleanRequired(required.PID, (options & 1) ? &record : nullptr);
  });

  fuzz::Guarded([&] {
    TFuzzPID pid = MakeFuzzPID(names, addresses, home, work);
    const int addressCount = pid.PID->GetPatient_Address_List()->GetCount();
    // The first number counts when it holds a number (an entry of an area code alone is empty).
    TRef<IHL7XTNList> homeList = pid.PID->GetPhone_Number_Home_List();
    std::string firstKey;
    if (homeList->GetCount() > 0 && (!Trim(homeList->GetItem(0)->GetPhoneNumber()).empty() ||
                                     !Trim(homeList->GetItem(0)->GetFullNumber()).empty()))
      firstKey = TCleanPhonePID::PhoneKey(homeList->GetItem(0));
    TXMLNode record(kCleanRootName);
    CreatePIDCleaner()->CleanPID(pid.PID, (options & 2) ? &record : nullptr);
    if (addressCount > 0 && pid.PID->GetPatient_Address_List()->GetCount() == 0) __builtin_trap();
    CheckFirstNumberKept(firstKey, pid.PID->GetPhone_Number_Home_List());
    const std::string once = pid.Text();
    CreatePIDCleaner()->CleanPID(pid.PID, nullptr);
    if (pid.Text() != once) __builtin_trap();
  });

  fuzz::Guarded([&] { CheckScores(addresses, home); });
  return 0;
}
