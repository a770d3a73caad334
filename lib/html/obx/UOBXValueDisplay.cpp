// One observation as display text, the PIT report text conversion and the reference ranges.
#include "html/obx/UOBXValueDisplay.h"

#include <array>
#include <cmath>
#include <exception>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Turns one observation into the texts its table row shows, and converts PIT report text and
// reference ranges. ConnectTo binds TOBXValueDisplay to an observation; GetDisplayText then picks
// a formatter by value type, which asks the first value for the interface it needs. That value
// comes straight from the observation, while the other fields go through TOBXRowReads, which reads
// afresh or, after Keep, answers from its slots. The display text is cached under the same switch,
// so both are dropped together when the observation changes. The PIT conversion stands apart: it
// picks lines, repairs their markers and swaps them for single characters.
constexpr const char* kOBXObservationDateFormat = "d.m.yyyy hh:nn";
constexpr const char* kOBXHL7NullValueType = "\"\"";
// Stands for an open upper end: the high limit of ">a", and the number taken after "<" when that
// cannot be read.
constexpr double kReferenceRangeOpenLimit = 2147483647.0;

// The marker names the tilde repair knows, letter case kept.
constexpr std::array<std::string_view, 40> kPITMarkerNames = {
    "FG04", "FG99", "FG00", "FG01", "SBLD", "EBLD", "SUND", "EUND", "SBLK", "EBLK",
    "FG02", "FG03", "FG05", "FG06", "FG07", "FG08", "FG09", "FG10", "FG11", "FG12",
    "FG13", "FG14", "FG15", "BG00", "BG01", "BG02", "BG03", "BG04", "BG05", "BG06",
    "BG07", "BG08", "BG09", "BG10", "BG11", "BG12", "BG13", "BG14", "BG15", "BG99"};

struct TPITMarkerReplacement {
  std::string_view Marker;
  char Replacement;
};

// Applied in this order, every occurrence, letter case ignored.
constexpr std::array<TPITMarkerReplacement, 10> kPITMarkerReplacements = {{
    {"~FG04~", kRedStartMarker},
    {"~FG99~", kColourEndMarker},
    {"~FG00~", kColourEndMarker},
    {"~FG01~", kBlueStartMarker},
    {"~SBLD~", kBoldStartMarker},
    {"~EBLD~", kBoldEndMarker},
    {"~SUND~", kUnderlineStartMarker},
    {"~EUND~", kUnderlineEndMarker},
    {"~SBLK~", kBlueStartMarker},
    {"~EBLK~", kColourEndMarker},
}};

bool IsPITMarkerName(std::string_view name) {
  for (std::string_view known : kPITMarkerNames)
    if (name == known) return true;
  return false;
}

// `value` as I, or EInvalidCast as an interface cast of the class library gives.
template <class I>
TRef<I> OBXValueAs(const TRef<IInterface>& value) {
  // For callers that cannot go on without the interface: another kind of value raises here, where
  // the Format methods return a text such as "Invalid CE".
  TRef<I> typed = Supports<I>(value);
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

// The coded element KeptCE gives.
class TKeptCE final : public TebInterfacedObject, public virtual IHL7CE {
 public:
  explicit TKeptCE(TRef<IHL7CE> ce) : FCE(std::move(ce)) {}

  // Each getter has its own slot number, 0 to 8; two getters sharing one would answer with each
  // other's text. A further part needs a new number and a larger FParts.
  std::string GetIdentifier() override { return Read(0, &IHL7CE::GetIdentifier); }
  std::string GetText() override { return Read(1, &IHL7CE::GetText); }
  std::string GetNameOfCodingSystem() override { return Read(2, &IHL7CE::GetNameOfCodingSystem); }
  std::string GetAlternateIdentifier() override {
    return Read(3, &IHL7CE::GetAlternateIdentifier);
  }
  std::string GetAlternateText() override { return Read(4, &IHL7CE::GetAlternateText); }
  std::string GetNameOfAlternateCodingSystem() override {
    return Read(5, &IHL7CE::GetNameOfAlternateCodingSystem);
  }
  std::string GetCodingSystemVersionID() override {
    return Read(6, &IHL7CE::GetCodingSystemVersionID);
  }
  std::string GetAlternateCodingSystemVersionID() override {
    return Read(7, &IHL7CE::GetAlternateCodingSystemVersionID);
  }
  std::string GetOriginalText() override { return Read(8, &IHL7CE::GetOriginalText); }

  void SetIdentifier(const std::string& value) override { Write(&IHL7CE::SetIdentifier, value); }
  void SetText(const std::string& value) override { Write(&IHL7CE::SetText, value); }
  void SetNameOfCodingSystem(const std::string& value) override {
    Write(&IHL7CE::SetNameOfCodingSystem, value);
  }
  void SetAlternateIdentifier(const std::string& value) override {
    Write(&IHL7CE::SetAlternateIdentifier, value);
  }
  void SetAlternateText(const std::string& value) override {
    Write(&IHL7CE::SetAlternateText, value);
  }
  void SetNameOfAlternateCodingSystem(const std::string& value) override {
    Write(&IHL7CE::SetNameOfAlternateCodingSystem, value);
  }
  void SetCodingSystemVersionID(const std::string& value) override {
    Write(&IHL7CE::SetCodingSystemVersionID, value);
  }
  void SetAlternateCodingSystemVersionID(const std::string& value) override {
    Write(&IHL7CE::SetAlternateCodingSystemVersionID, value);
  }
  void SetOriginalText(const std::string& value) override {
    Write(&IHL7CE::SetOriginalText, value);
  }

 private:
  std::string Read(std::size_t part, std::string (IHL7CE::*read)()) {
    // A filled slot means the part was read, even if it read as empty, so an empty part is not
    // asked for again.
    std::optional<std::string>& slot = FParts[part];
    if (!slot) slot = ((*FCE).*read)();
    return *slot;
  }
  void Write(void (IHL7CE::*write)(const std::string&), const std::string& value) {
    // All parts are forgotten, since the slot belonging to the setter is not known here. Dropping
    // them before the write means that a write that raises leaves no old text behind either.
    for (std::optional<std::string>& part : FParts) part.reset();
    ((*FCE).*write)(value);
  }

  TRef<IHL7CE> FCE;
  std::array<std::optional<std::string>, 9> FParts;
};

}  // namespace

// ---- TOBXRowReads -------------------------------------------------------------------------------

void TOBXRowReads::Keep() {
  *this = TOBXRowReads(std::move(FOBX), true);
}

// Not kept, the field's slot takes each new reading.
template <class TRead>
const std::string& TOBXRowReads::Read(std::optional<std::string>& slot, TRead read) {
  // The returned reference points into the slot. Without keeping, the next read of the same field
  // replaces the text under it, so copy what must last longer.
  if (!slot || !FKeep) slot = read();
  return *slot;
}

const TRef<IHL7CE>& TOBXRowReads::ReadCE(std::optional<TRef<IHL7CE>>& slot, TRef<IHL7CE> ce) {
  // A null element is stored too and the slot then counts as filled, so while reads are kept a
  // missing element is not looked up again.
  slot = FKeep && ce ? KeptCE(ce) : std::move(ce);
  return *slot;
}

const std::string& TOBXRowReads::ValueType() {
  return Read(FValueType, [&] { return FOBX->GetValue_Type(); });
}

const std::string& TOBXRowReads::ImmutableValueType() {
  return Read(FImmutableValueType, [&] { return FOBX->GetImmutable_Value_Type(); });
}

const std::string& TOBXRowReads::SubID() {
  return Read(FSubID, [&] { return FOBX->GetObservation_SubID(); });
}

const std::string& TOBXRowReads::ReferencesRange() {
  return Read(FReferencesRange, [&] { return FOBX->GetReferences_Range(); });
}

const std::string& TOBXRowReads::ResultStatus() {
  return Read(FResultStatus, [&] { return FOBX->GetObserv_Results_Status(); });
}

const std::string& TOBXRowReads::DateOfObservation() {
  return Read(FDateOfObservation, [&] { return FOBX->GetDate_Of_Observation(); });
}

std::int32_t TOBXRowReads::AbnormalFlagCount() {
  if (!FKeep) return FOBX->GetAbnormal_Flags_Count();
  if (!FAbnormalFlagCount) FAbnormalFlagCount = FOBX->GetAbnormal_Flags_Count();
  return *FAbnormalFlagCount;
}

const std::string& TOBXRowReads::AbnormalFlag(std::int32_t index) {
  // A negative index has no slot in the vector, so the observation answers it on every call, kept
  // or not; FRead holds the text that the returned reference needs.
  if (index < 0) return FRead = FOBX->GetAbnormal_Flags(index);
  const auto at = static_cast<std::size_t>(index);
  // Growing the vector can move its strings, so do not hold a reference from an earlier call while
  // asking for a higher index. Index 2 on an empty vector makes three slots, the first two still
  // unread.
  if (FAbnormalFlags.size() <= at) FAbnormalFlags.resize(at + 1);
  return Read(FAbnormalFlags[at], [&] { return FOBX->GetAbnormal_Flags(index); });
}

const TRef<IHL7CE>& TOBXRowReads::Identifier() {
  // Tested here and not in ReadCE, because the argument below is evaluated before that call and
  // would read the observation even with the slot filled.
  if (FKeep && FIdentifier) return *FIdentifier;
  return ReadCE(FIdentifier, FOBX->GetObservation_Identifier());
}

const TRef<IHL7CE>& TOBXRowReads::Units() {
  if (FKeep && FUnits) return *FUnits;
  return ReadCE(FUnits, FOBX->GetUnits());
}

TRef<IHL7CE> KeptCE(const TRef<IHL7CE>& ce) { return MakeRef<TKeptCE>(ce); }

// ---- TOBXValueDisplay ---------------------------------------------------------------------------

TOBXValueDisplay& TOBXValueDisplay::ConnectTo(const TRef<IOBX>& obx) {
  // Each connect returns to the defaults: wrapping on and reads not kept, even if they were kept
  // for the previous observation. Whoever wants them kept calls Keep again afterwards.
  FWordwrapText = true;
  FOBX = obx;
  FReads = TOBXRowReads(obx);
  FDisplayText.reset();
  return *this;
}

void TOBXValueDisplay::AdoptReads(TOBXRowReads&& reads) {
  FReads = std::move(reads);
  // Keep forgets what was read, so calling it on reads already kept would throw away the very
  // readings being adopted. FOBX is not changed here, so the reads must be of the same
  // observation; otherwise value and fields would come from different ones.
  if (!FReads.Keeps()) FReads.Keep();
  FDisplayText.reset();
}

TRef<IInterface> TOBXValueDisplay::FirstValue() { return FOBX->GetObservation_Value(0); }

std::string TOBXValueDisplay::GetDisplayText() {
  if (!FReads.Keeps()) return DisplayTextOfType();
  // The wrap setting goes into the text of simple types, so a text made with the other setting is
  // made again; SetWordwrapText itself need not reset anything.
  if (!FDisplayText || FDisplayTextWrapped != FWordwrapText) {
    FDisplayText = DisplayTextOfType();
    FDisplayTextWrapped = FWordwrapText;
  }
  return *FDisplayText;
}

std::string TOBXValueDisplay::DisplayTextOfType() {
  // A copy, because `type` looks into this string and FormatSimpleText may read the value type
  // again, which replaces the slot when reads are not kept.
  const std::string typeText = FReads.ValueType();
  const std::string_view type = typeText;
  if (type == "SN") return FormatSN();
  if (type == "ST") return FormatSimpleText();
  if (type == "DT") return FormatDT();
  if (type == "DR") return FormatDR();
  if (type == "TS") return FormatTS();
  if (type == "TM") return FormatTM();
  if (type.empty()) return "X";
  if (type == "FT") return FormatSimpleText();
  if (IsCodedDataType(typeText)) return FormatCE();
  if (type == "XCN") return FormatXCN();
  if (type == "XPN") return FormatXPN();
  if (type == "XAD") return FormatXAD();
  if (type == "EI") return FormatEI();
  if (type == "XTN") return FormatXTN();
  if (type == kOBXHL7NullValueType) return "";
  if (type == "RP") return FormatRP();
  return FormatSimpleText();
}

std::string TOBXValueDisplay::FormatSN() {
  TRef<IHL7SN> sn = Supports<IHL7SN>(FirstValue());
  if (!sn) return "";
  std::string result;
  for (const std::string& part :
       {sn->GetComparator(), sn->GetNum1(), sn->GetSeparator(), sn->GetNum2()})
    AppendWithSeparator(result, part, " ");
  return result;
}

std::string TOBXValueDisplay::FormatSimpleText() {
  TRef<IHL7SimpleTypes> simple;
  try {
    simple = Supports<IHL7SimpleTypes>(FirstValue());
  } catch (const Exception&) {
    // A value type the segment does not know has no value to read; shown as unsupported.
  }
  if (!simple) return "Unsupported Datatype in Message \"" + FReads.ValueType() + "\"";
  try {
    return simple->GetSimpleTypeValue(FWordwrapText);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // The value was found but could not be turned into text. The text from IOBXHack stands in,
    // with the HL7 line break escape made a CR LF; without that interface the result is empty.
    TRef<IOBXHack> hack = Supports<IOBXHack>(FOBX);
    if (!hack) return "";
    return ReplaceAll(hack->HackedSimpleText(), "\\.br\\", "\r\n");
  }
}

std::string TOBXValueDisplay::FormatDT() {
  return FormatHL7Date(FormatSimpleText(), HTMLDateFormat());
}

std::string TOBXValueDisplay::FormatTS() {
  return FormatHL7TSSafe(FormatSimpleText(), HTMLDateFormatWithTime());
}

std::string TOBXValueDisplay::FormatTM() { return HL7TMToDurationText(FormatSimpleText()); }

std::string TOBXValueDisplay::FormatCE() {
  TRef<IHL7CE> ce = Supports<IHL7CE>(FirstValue());
  return ce ? CEToDisplayText(ce, false, false) : "Invalid CE";
}

std::string TOBXValueDisplay::FormatDR() {
  TRef<IHL7DR> dr = Supports<IHL7DR>(FirstValue());
  return dr ? DRToDisplayText(dr) : "Invalid DR";
}

std::string TOBXValueDisplay::FormatEI() {
  // Read once and asked for two interfaces: as IHL7EI it gives the identifier before the "@", as
  // IHL7HD what follows it.
  const TRef<IInterface> value = FirstValue();
  TRef<IHL7EI> ei = Supports<IHL7EI>(value);
  if (!ei) return "Invalid EI";
  return ei->GetEntityIdentifier() + "@" + HDToDisplayText(Supports<IHL7HD>(value));
}

std::string TOBXValueDisplay::FormatRP() {
  TRef<IHL7RP> rp = Supports<IHL7RP>(FirstValue());
  if (!rp) return "Invalid RP";
  TRef<IHL7HD> application = rp->GetApplicationID();
  return rp->GetPointer() + "@" + (application ? application->GetNameSpaceID() : "");
}

std::string TOBXValueDisplay::FormatXCN() {
  TRef<IHL7XCN> xcn = Supports<IHL7XCN>(FirstValue());
  return xcn ? XCNToDisplayText(xcn, false, true, false, false, false) : "Invalid XCN";
}

std::string TOBXValueDisplay::FormatXAD() {
  TRef<IHL7XAD> xad = Supports<IHL7XAD>(FirstValue());
  return xad ? XADToDisplayText(xad, false) : "Invalid XAD";
}

std::string TOBXValueDisplay::FormatXTN() {
  TRef<IHL7XTN> xtn = Supports<IHL7XTN>(FirstValue());
  return xtn ? XTNToDisplayText(xtn) : "Invalid XTN";
}

std::string TOBXValueDisplay::FormatXPN() {
  TRef<IHL7XPN> xpn = Supports<IHL7XPN>(FirstValue());
  return xpn ? XPNToDisplayText(xpn) : "Invalid XPN";
}

bool TOBXValueDisplay::LabelSuppressed() {
  const TRef<IHL7CE>& identifier = FReads.Identifier();
  if (!identifier) return false;
  const std::string text = identifier->GetText();
  return SameText(text, "Interpretation") || SameText(text, "Report") ||
         IsLOINCIndexCode(identifier->GetIdentifier());
}

std::string TOBXValueDisplay::DisplayLabelRaw() {
  if (LabelSuppressed()) return "";
  const TRef<IHL7CE>& identifier = FReads.Identifier();
  return identifier ? identifier->GetText() : "";
}

std::string TOBXValueDisplay::DisplayLabel(bool firstInGroup) {
  // Asked before the group position, so a suppressed label stays empty on later rows too, where
  // others get a non-breaking blank.
  if (LabelSuppressed()) return "";
  if (!firstInGroup) return "&nbsp;";
  // DisplayLabelRaw, the suppression already asked.
  const TRef<IHL7CE>& identifier = FReads.Identifier();
  return WellFormedTextToHTML(identifier ? identifier->GetText() : "", false, true);
}

std::string TOBXValueDisplay::DataClass() {
  const TRef<IHL7CE> identifier = FReads.Identifier();
  // The first match wins: the identifier tests come before the value type, so a coded value gets a
  // Snomed class only when none of them applied.
  if (IsArchetypeIdentifier(identifier)) return " class=\"dataheading\"";
  const std::string alternate = identifier ? identifier->GetAlternateIdentifier() : "";
  if (alternate == "CLUSTER") return " class=\"cluster\"";
  if (alternate == "ITEM_TREE") return " class=\"dataheading\"";
  if (identifier && identifier->GetIdentifier() == "116680003") {
    const bool hasText = !OBXValueAs<IHL7CE>(FirstValue())->GetText().empty();
    return hasText ? " class=\"dataheading\"" : "";
  }
  // The length of the sub-ID decides, not its points: "1" gives Snomed, "1.1" and "10" give
  // Snomed1.
  if (IsCodedDataType(FReads.ValueType()))
    return FReads.SubID().size() > 1 ? " class=\"Snomed1\"" : " class=\"Snomed\"";
  return "";
}

std::string TOBXValueDisplay::SubIDText() {
  const std::string& subID = FReads.SubID();
  if (subID.empty()) return "";
  // Only the first character counts: "2.1" and "25" both take the double dagger. A character that
  // is no digit is treated as 0 and gets no marker.
  const char first = subID.front();
  const int number = first >= '0' && first <= '9' ? first - '0' : 0;
  switch (number) {
    case 0:
      return "";
    case 1:
      return "<span class=\"SUBID1\"><font color=\"white\">&dagger;</font></span>&nbsp;";
    case 2:
      return "<span class=\"SUBID2\"><font color=\"white\">&Dagger;</font></span>&nbsp;";
    case 3:
      return "<span class=\"SUBID3\"><font color=\"white\">&sect;</font></span>&nbsp;";
    default:
      // First digits 4 to 9 share one style and show the digit itself, so "5.1" gives a section
      // sign and 5. The std::string is needed: adding a char to a plain literal would move a
      // pointer instead of appending.
      return std::string("<span class=\"SUBID4\"><font color=\"purple\">&sect;") + first +
             "</font></span>&nbsp;";
  }
}

bool TOBXValueDisplay::GetIsAbnormal() {
  if (FReads.AbnormalFlagCount() == 0) return false;
  // Only the first flag decides: "N" followed by "H" leaves the observation normal.
  const std::string flag = Trim(FReads.AbnormalFlag(0));
  return !flag.empty() && flag != "N" && flag != "S";
}

std::string TOBXValueDisplay::GetAbnormalFlagText() {
  std::string result;
  const std::int32_t count = FReads.AbnormalFlagCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (index > 0) result += ',';
    result += FReads.AbnormalFlag(index);
  }
  return result;
}

double TOBXValueDisplay::GetValue() { return StrToFloatDef(GetDisplayText(), 0); }

bool TOBXValueDisplay::GetAlteredValue() { return SameText(FReads.ResultStatus(), "C"); }

std::string TOBXValueDisplay::GetDateofObservation() {
  return FormatHL7TSSafe(FReads.DateOfObservation(), kOBXObservationDateFormat);
}

std::string TOBXValueDisplay::GetHint() {
  if (FReads.ValueType() != "CE") return "";
  TRef<IHL7CE> ce = OBXValueAs<IHL7CE>(FirstValue());
  return "(" + ce->GetIdentifier() + ":" + ce->GetNameOfCodingSystem() + ")";
}

// Remembers the last tilde and decides five characters after it, where the closing one belongs.
// "~FG04SBLDtext" becomes "~FG04~~SBLD~~text": of the first inserted pair, one tilde closes FG04
// and the other opens SBLD. A name that ends the line has no character after it and stays as it
// is.
std::string RepairPITMarkers(std::string_view line) {
  constexpr std::size_t kNoTilde = std::string_view::npos;
  std::string output;
  output.reserve(line.size() + 8);
  std::size_t lastTilde = kNoTilde;
  for (std::size_t index = 0; index < line.size(); ++index) {
    const char ch = line[index];
    if (lastTilde != kNoTilde && index == lastTilde + 5) {
      if (ch == '~') {
        // The marker is closed. Its closing tilde may also open the next one, so the last test of
        // the loop remembers this position again at once.
        lastTilde = kNoTilde;
      } else if (IsPITMarkerName(line.substr(lastTilde + 1, 4))) {
        output += "~~";
        // As if a tilde stood just before this character.
        lastTilde = index - 1;
      } else {
        lastTilde = kNoTilde;
      }
    }
    output += ch;
    if (ch == '~') lastTilde = index;
  }
  return output;
}

std::string PITTextToDisplayText(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 16);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // CR LF, LF or CR ends the line.
    start = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;

    const int code = StrToIntDef(line.substr(0, 3), 0);
    // Five characters are the code, the blank and at least one of text: "301 A" keeps "A", "301 "
    // becomes a blank line, and a 311 line that short is dropped.
    if (line.size() < 5 || (code != 301 && code != 311)) {
      if (code == 309 || code == 301) result += "\r\n";
      continue;
    }
    // The repair comes first because the replacements look for names with a tilde on both sides. A
    // line without any tilde holds no marker, so the ten searches are skipped.
    std::string repaired = RepairPITMarkers(line.substr(4));
    if (repaired.find('~') != std::string::npos)
      for (const TPITMarkerReplacement& marker : kPITMarkerReplacements)
        repaired = StringReplace(repaired, marker.Marker, std::string_view(&marker.Replacement, 1),
                                 rfReplaceAll | rfIgnoreCase);
    result += repaired;
    result += "\r\n";
  }
  return result;
}

// The tests run in this order, so a dash decides before ">" or "<". With a delta of 0.1, ">5"
// gives 5.1 up to the open limit and "<5" gives 0 to 4.9.
bool ParseReferenceRange(std::string_view s, double& low, double& high, double delta) {
  if (Trim(s) == "%") {
    low = 0;
    high = 100;
  } else if (const std::size_t dash = s.find('-'); dash != std::string_view::npos) {
    low = StrToFloatDef(s.substr(0, dash), 0);
    high = StrToFloatDef(s.substr(dash + 1), 0);
  } else if (const std::size_t greater = s.find('>'); greater != std::string_view::npos) {
    low = StrToFloatDef(s.substr(greater + 1), 0) + delta;
    high = kReferenceRangeOpenLimit;
  } else if (const std::size_t less = s.find('<'); less != std::string_view::npos) {
    low = 0;
    high = StrToFloatDef(s.substr(less + 1), kReferenceRangeOpenLimit) - delta;
  }
  // Text that matched nothing arrives here with the caller's own numbers, so both must be set
  // before the call. Limits no more than 1e-12 apart count as equal.
  return std::fabs(high - low) > 1e-12;
}

}  // namespace halyard
