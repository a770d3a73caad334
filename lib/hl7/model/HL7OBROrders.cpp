// Pathology order details kept as key-and-value lines in OBR-39 and danger codes in OBR-12.
#include "hl7/model/HL7OBROrders.h"

#include <cstdint>

#include "core/SysUtils.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

constexpr const char* kTrueText = "True";
constexpr const char* kFalseText = "False";

// The tag is the repeat's index plus one, so repeat 0 gets tag 1 and a zero tag is left to mean a
// line that came from no repeat, as the lines SetLine appends do. It is a number carried in the
// object slot and must never be dereferenced.
void* RepeatTag(std::size_t repeatIndex) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(repeatIndex + 1));
}

std::size_t RepeatOfTag(void* tag) { return reinterpret_cast<std::uintptr_t>(tag); }

}  // namespace

// Lines have the form key:value, so the separator set here must match the ":" that SetLine writes.
// Keys and danger codes are looked up without regard to case.
TOBROrders::TOBROrders(IOBR* obr) : FOBR(obr) {
  FComments.SetNameValueSeparator(':');
  FComments.SetCaseSensitive(false);
  FDangerCodes.SetCaseSensitive(false);
}

TOBROrders* TOBROrders::CreateForOBR(IOBR* obr) {
  return TebInterfacedObject::CreateContained<TOBROrders>(obr, obr);
}

// ---------------------------------------------------------------------------------------------
// OBR-39 lines

void TOBROrders::Reload() {
  // While an update is open the lines hold changes not yet written, and reading OBR-39 again would
  // drop them. Outside one, each getter and setter starts from the segment's current repeats.
  if (FUpdateCount != 0) return;
  FComments.Clear();
  FRepeatTexts.clear();
  const std::int32_t count = FOBR->Collectors_Comment_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    // The text is kept apart from the line so that WriteToSegment can tell both whether the
    // segment changed since this read and whether the line did.
    FRepeatTexts.push_back(FOBR->GetCollectors_Comment(index)->GetText());
    FComments.AddObject(FRepeatTexts.back(), RepeatTag(FRepeatTexts.size() - 1));
  }
}

// Compares count first, then each text in order, so a repeat added, removed, edited or moved since
// Reload gives false. WriteToSegment trusts the line tags only when this is true.
bool TOBROrders::RepeatsAsRead() {
  const std::size_t count = static_cast<std::size_t>(FOBR->Collectors_Comment_Count());
  if (count != FRepeatTexts.size()) return false;
  for (std::size_t index = 0; index < count; ++index) {
    if (FOBR->GetCollectors_Comment(static_cast<std::int32_t>(index))->GetText() !=
        FRepeatTexts[index])
      return false;
  }
  return true;
}

void TOBROrders::WriteToSegment() {
  // Inside an update the changes stay in FComments; the outermost EndUpdate writes them in one go.
  if (FUpdateCount != 0) return;
  TRef<IHL7CEList> list = FOBR->GetCollectors_Comment_List();
  if (!RepeatsAsRead()) {
    // OBR-39 changed behind the lines' back: the lines replace it.
    for (std::int32_t index = list->GetCount() - 1; index >= 0; --index) list->Delete(index);
    for (int index = 0; index < FComments.Count(); ++index)
      FOBR->GetCollectors_Comment(index)->SetText(FComments[index]);
    return;
  }
  // Lines are only changed in place, removed or appended, so the lines read from repeats come
  // first and in the repeats' order: removing the repeats of removed lines lines them up.
  std::vector<bool> kept(FRepeatTexts.size(), false);
  // Example: repeats A, B, C with B's line removed and D appended leave tags 1, 3, 0. Only repeat
  // 1 is unmarked and deleted, so A, C, D then belong at repeats 0, 1, 2. A and C match their
  // texts as read and are skipped, and D is written at 2.
  for (int index = 0; index < FComments.Count(); ++index) {
    const std::size_t origin = RepeatOfTag(FComments.Objects(index));
    if (origin != 0) kept[origin - 1] = true;
  }
  // Runs from the last repeat down, so a deletion does not shift the indexes still to be visited.
  for (std::size_t index = kept.size(); index-- > 0;)
    if (!kept[index]) list->Delete(static_cast<std::int32_t>(index));
  for (int index = 0; index < FComments.Count(); ++index) {
    const std::size_t origin = RepeatOfTag(FComments.Objects(index));
    // A repeat whose line is unchanged is left as it stands, codes and all.
    if (origin != 0 && FComments[index] == FRepeatTexts[origin - 1]) continue;
    FOBR->GetCollectors_Comment(index)->SetText(FComments[index]);
  }
}

// A missing key reads as an empty string, the same as a key with nothing after the separator.
// During an update this sees the pending lines.
std::string TOBROrders::Value(const char* key) {
  Reload();
  const int index = FComments.IndexOfName(key);
  return index < 0 ? std::string() : FComments.ValueFromIndex(index);
}

bool TOBROrders::Flag(const char* key) { return HL7BooleanValue(Value(key)); }

// Changes FComments only, so callers run Reload before it and WriteToSegment after it. An empty
// value removes the key, and an existing key is rewritten at its place, which keeps the order
// WriteToSegment depends on.
void TOBROrders::SetLine(const char* key, const std::string& value) {
  if (value.empty()) {
    RemoveLine(key);
    return;
  }
  const int index = FComments.IndexOfName(key);
  if (index >= 0)
    FComments.Put(index, std::string(key) + ":" + value);
  else
    FComments.Add(std::string(key) + ":" + value);
}

void TOBROrders::RemoveLine(const char* key) {
  // Every line of the name goes, or a second one would be read in its place.
  for (int index = FComments.IndexOfName(key); index >= 0; index = FComments.IndexOfName(key))
    FComments.Delete(index);
}

void TOBROrders::SetString(const char* key, const std::string& value) {
  Reload();
  SetLine(key, value);
  WriteToSegment();
}

void TOBROrders::SetFlag(const char* key, bool value) {
  SetString(key, value ? kTrueText : kFalseText);
}

// Smear details read as empty unless the smear flag is on, even when their lines are present.
std::string TOBROrders::SmearValue(const char* key) {
  return GetCervical_Smear() ? Value(key) : std::string();
}

// Setting a detail also turns the smear on, even if the value is empty and merely removes the
// detail's line. The update makes both changes reach OBR-39 in a single write.
void TOBROrders::SetSmearDetail(const char* key, const std::string& value) {
  BeginUpdate();
  SetCervical_Smear(true);
  SetString(key, value);
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Details

bool TOBROrders::GetCervical_Smear() { return Flag(kOrderCervicalSmear); }

void TOBROrders::SetCervical_Smear(bool value) {
  Reload();
  const int index = FComments.IndexOfName(kOrderCervicalSmear);
  // The present value is parsed rather than compared with "True", so a flag already on in another
  // accepted spelling keeps its text.
  const bool on = index >= 0 && HL7BooleanValue(FComments.ValueFromIndex(index));
  if (value && !on) {
    SetLine(kOrderCervicalSmear, kTrueText);
  } else if (!value && on) {
    // The abnormal-bleeding line stays; it reads false while the smear is off.
    for (const char* key : {kOrderCervicalSmear, kOrderAbnormalSmear, kOrderIUCD,
                            kOrderSmearAppearance, kOrderPostMenopausal, kOrderPostNatal,
                            kOrderSmearSite})
      RemoveLine(key);
  }
  WriteToSegment();
}

std::string TOBROrders::GetCervical_Smear_Site() { return SmearValue(kOrderSmearSite); }
void TOBROrders::SetCervical_Smear_Site(const std::string& value) {
  SetSmearDetail(kOrderSmearSite, value);
}

std::string TOBROrders::GetCervical_Smear_Appearance() { return SmearValue(kOrderSmearAppearance); }
void TOBROrders::SetCervical_Smear_Appearance(const std::string& value) {
  SetSmearDetail(kOrderSmearAppearance, value);
}

bool TOBROrders::GetCervical_Smear_IUCD() { return HL7BooleanValue(SmearValue(kOrderIUCD)); }
void TOBROrders::SetCervical_Smear_IUCD(bool value) {
  SetSmearDetail(kOrderIUCD, value ? kTrueText : kFalseText);
}

bool TOBROrders::GetCervical_Smear_Abnormal_Bleeding() {
  return HL7BooleanValue(SmearValue(kOrderAbnormalBleeding));
}
void TOBROrders::SetCervical_Smear_Abnormal_Bleeding(bool value) {
  SetSmearDetail(kOrderAbnormalBleeding, value ? kTrueText : kFalseText);
}

bool TOBROrders::GetCervical_Smear_Postnatal() {
  return HL7BooleanValue(SmearValue(kOrderPostNatal));
}
void TOBROrders::SetCervical_Smear_Postnatal(bool value) {
  SetSmearDetail(kOrderPostNatal, value ? kTrueText : kFalseText);
}

bool TOBROrders::GetCervical_Smear_Post_Menopausal() {
  return HL7BooleanValue(SmearValue(kOrderPostMenopausal));
}
void TOBROrders::SetCervical_Smear_Post_Menopausal(bool value) {
  SetSmearDetail(kOrderPostMenopausal, value ? kTrueText : kFalseText);
}

bool TOBROrders::GetPregnant() { return Flag(kOrderPregnant); }

// Unlike the smear flag, switching this off leaves an explicit false line, and the two details
// that depend on pregnancy are removed with it.
void TOBROrders::SetPregnant(bool value) {
  Reload();
  SetLine(kOrderPregnant, value ? kTrueText : kFalseText);
  if (!value) {
    RemoveLine(kOrderLNMP);
    RemoveLine(kOrderGestationalAge);
  }
  WriteToSegment();
}

// Read without checking the pregnant flag, so a date present beside a false flag is still
// returned.
std::string TOBROrders::GetPregnant_LNMP() { return Value(kOrderLNMP); }

void TOBROrders::SetPregnant_LNMP(const std::string& value) {
  BeginUpdate();
  SetPregnant(true);
  SetString(kOrderLNMP, value);
  EndUpdate();
}

// Gives 0 when the line is missing or is not a whole number, so 0 does not show that an age was
// recorded.
std::int32_t TOBROrders::GetPregnant_Gestational_Age_Weeks() {
  return StrToIntDef(Value(kOrderGestationalAge), 0);
}

// Zero is stored as the text "0"; it does not remove the line, since only an empty value does.
void TOBROrders::SetPregnant_Gestational_Age_Weeks(std::int32_t value) {
  BeginUpdate();
  SetPregnant(true);
  SetString(kOrderGestationalAge, IntToStr(value));
  EndUpdate();
}

bool TOBROrders::GetFasting() { return Flag(kOrderFasting); }
void TOBROrders::SetFasting(bool value) { SetFlag(kOrderFasting, value); }

bool TOBROrders::GetHormonal_Therapy() { return Flag(kOrderHormonalTherapy); }
void TOBROrders::SetHormonal_Therapy(bool value) { SetFlag(kOrderHormonalTherapy, value); }

bool TOBROrders::GetRadioTherapy() { return Flag(kOrderRadiotherapy); }
void TOBROrders::SetRadioTherapy(bool value) { SetFlag(kOrderRadiotherapy, value); }

std::string TOBROrders::GetHeight_cm() { return Value(kOrderHeight); }
// The text is stored as given, with no numeric check or unit conversion; an empty string removes
// the line.
void TOBROrders::SetHeight_cm(const std::string& value) { SetString(kOrderHeight, value); }

std::string TOBROrders::GetWeight_kg() { return Value(kOrderWeight); }
void TOBROrders::SetWeight_kg(const std::string& value) { SetString(kOrderWeight, value); }

void TOBROrders::BeginUpdate() {
  // Must come before the counter is raised, because Reload does nothing once it is above zero.
  // Nested calls keep the lines already being changed.
  if (FUpdateCount == 0) Reload();
  ++FUpdateCount;
}

void TOBROrders::EndUpdate() {
  // The counter drops first, since WriteToSegment returns early while it is non-zero. With two
  // nested updates the inner call goes from 2 to 1 and writes nothing; the outer goes from 1 to 0
  // and writes.
  const std::int32_t was = FUpdateCount--;
  if (was == 1) WriteToSegment();
}

// ---------------------------------------------------------------------------------------------
// Danger codes (OBR-12)

void TOBROrders::ReadDangerCodes() {
  // Replaces the whole list from the comma-separated text of OBR-12. The danger codes ignore the
  // update counter, so they are read and written at once even between BeginUpdate and EndUpdate.
  FDangerCodes.SetCommaText(FOBR->GetDanger_Code()->GetText());
}

void TOBROrders::WriteDangerCodes() { FOBR->GetDanger_Code()->SetText(FDangerCodes.CommaText()); }

bool TOBROrders::GetDanger_Codes(const std::string& index) {
  ReadDangerCodes();
  return FDangerCodes.IndexOf(index) >= 0;
}

// OBR-12 is rewritten only when membership changes; setting a code already present, or clearing an
// absent one, leaves its text untouched.
void TOBROrders::SetDanger_Codes(const std::string& index, bool value) {
  ReadDangerCodes();
  const int found = FDangerCodes.IndexOf(index);
  if (value && found < 0) {
    FDangerCodes.Add(index);
    WriteDangerCodes();
  } else if (!value && found >= 0) {
    // Every entry goes: a code listed twice would still read as set.
    for (int entry = found; entry >= 0; entry = FDangerCodes.IndexOf(index))
      FDangerCodes.Delete(entry);
    WriteDangerCodes();
  }
}

// The caller gets its own copy, so editing it does not change OBR-12; SetDanger_Codes does that.
TStringList TOBROrders::GetDanger_Code_List() {
  ReadDangerCodes();
  return FDangerCodes;
}

}  // namespace halyard
