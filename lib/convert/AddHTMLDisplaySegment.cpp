// The HTML display segment and the rules the display segments share.
#include "convert/AddHTMLDisplaySegment.h"

#include <utility>
#include <vector>

#include "convert/ConvertExceptions.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebhtmlORX.h"
#include "html/generators/ebhtmlREF.h"
#include "html/style/UHTMLDisplayParams.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Coding system of the display codes in OBX-3. The search and AppendDisplayOBX share it, so an
// appended HTML display is recognised afterwards.
constexpr const char* kAUSPDI = "AUSPDI";

struct TCharsetName {
  const char* Charset;
  const char* Encoding;
};

// Names as they stand in the message's character set field, against the usual encoding names. New
// keys must be in upper case without outer spaces, because HL7CharsetToEncodingName normalises
// only its argument.
constexpr TCharsetName kCharsetNames[] = {
    {"", "US-ASCII"},
    {"ASCII", "US-ASCII"},
    {"UNICODE UTF-8", "UTF-8"},
    {"UNICODE UTF-16", "UTF-16"},
    {"UNICODE UTF-32", "UTF-32"},
    {"8859/1", "ISO-8859-1"},
    {"8859/2", "ISO-8859-2"},
    {"8859/3", "ISO-8859-3"},
    {"8859/4", "ISO-8859-4"},
    {"8859/5", "ISO-8859-5"},
    {"8859/6", "ISO-8859-6"},
    {"8859/7", "ISO-8859-7"},
    {"8859/8", "ISO-8859-8"},
    {"8859/9", "ISO-8859-9"},
    {"8859/15", "ISO-8859-15"},
    {"WINDOWS-1250", "WINDOWS-1250"},
    {"WINDOWS-1251", "WINDOWS-1251"},
    {"WINDOWS-1252", "WINDOWS-1252"},
    {"WINDOWS-1253", "WINDOWS-1253"},
    {"WINDOWS-1254", "WINDOWS-1254"},
    {"WINDOWS-1255", "WINDOWS-1255"},
    {"WINDOWS-1256", "WINDOWS-1256"},
    {"WINDOWS-1257", "WINDOWS-1257"},
    {"WINDOWS-1258", "WINDOWS-1258"},
};

// Field numbers as HL7 counts them, from 1: the first four belong to OBX, the last to OBR.
constexpr std::int32_t kOBXSetIDField = 1;
constexpr std::int32_t kOBXValueTypeField = 2;
constexpr std::int32_t kOBXIdentifierField = 3;
constexpr std::int32_t kOBXStatusField = 11;
constexpr std::int32_t kOBRStatusField = 25;

// The OBX segments of the current message, in order.
std::vector<TRef<IOBX>> CurrentOBXs(THL7MsgTranslator& translator) {
  std::vector<TRef<IOBX>> result;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    // A segment that does not offer IOBX is left out, so callers need no null check.
    if (TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index))) result.push_back(obx);
  }
  return result;
}

// The indexes of the current message's OBX segments, in order. The searches below read their
// few fields straight from the message, as the segment objects would read them, instead of
// making an object of every OBX.
std::vector<std::int32_t> CurrentOBXIndexes(THL7MsgTranslator& translator) {
  // The indexes hold only until a segment is added or moved.
  std::vector<std::int32_t> result;
  std::int32_t count = 0;
  const std::string* names = translator.SegmentNames(count);
  for (std::int32_t index = 0; index < count; ++index)
    if (names[index] == "OBX") result.push_back(index);
  return result;
}

// OBX-3 matches the HTML display's code, HTML^^AUSPDI, as CECodesMatch compares them: by its
// code or by its alternate code.
bool IsHTMLDisplayCodeAt(THL7MsgTranslator& translator, std::int32_t index) {
  // Components 1 and 3 are the code and its system, 4 and 6 the alternate pair. HTML^^AUSPDI
  // matches, and so does 123^Report^L^HTML^^AUSPDI; HTML^^L does not. Case counts.
  if (translator.FieldText(index, kOBXIdentifierField, 1, 0) == "HTML" &&
      translator.FieldText(index, kOBXIdentifierField, 3, 0) == kAUSPDI)
    return true;
  return translator.FieldText(index, kOBXIdentifierField, 4, 0) == "HTML" &&
         translator.FieldText(index, kOBXIdentifierField, 6, 0) == kAUSPDI;
}

// The result access the pages of this thread read their messages through. A result text is
// loaded into the access the last page used when nobody else holds it and the installed access
// is still of its class: the access then finds the structure it read for the last message of
// the same segments instead of reading it again (a batch holds few shapes of message). A text
// the access refuses leaves no access kept.
class TPageORXAccess {
 public:
  TRef<IORXAccess> Load(const std::string& messageText) {
    // Asked on each load, so that a different class registered since the last page is noticed and
    // the kept access is not used in its place.
    std::vector<std::string> classes = Registrar().ClassesFor(kORXAccessInterface, "ANY");
    if (FAccess && !classes.empty() && classes.front() == FClassName && Unshared()) {
      try {
        FAccess->ProcessMessage(messageText);
      } catch (...) {
        Forget();
        throw;
      }
      return FAccess;
    }
    // Dropped before the new access is made: if CreateORXAccess throws, nothing old stays behind.
    Forget();
    TRef<IORXAccess> access = CreateORXAccess(messageText);
    // With no registered class there is no name to compare next time, so the access is returned
    // but not kept.
    if (!classes.empty()) {
      FAccess = access;
      FClassName = std::move(classes.front());
    }
    return access;
  }

 private:
  // Only the kept reference: no page, segment or caller still reads the access.
  bool Unshared() const {
    // The caller's reference counts too: while an earlier result of Load is held the count is at
    // least 2 and the next Load makes a new access. An object whose count cannot be read is
    // treated as shared.
    const auto* object = dynamic_cast<const TebInterfacedObject*>(FAccess.get());
    return object && object->Refcount() == 1;
  }
  void Forget() {
    FAccess = nullptr;
    FClassName.clear();
  }

  TRef<IORXAccess> FAccess;
  std::string FClassName;
};

}  // namespace

// The searches below work on segment indexes of the current message, so each states this
// precondition itself before it reads anything.
void RequireIndividualMessages(THL7MsgTranslator& translator) {
  HALYARD_ASSERT(translator.IndividualMessages(), kIndividualMessageModeMustBeOn);
}

// A message without an MSH gives an empty code, not an exception; MakeHTMLDisplayOBX then rejects
// it as an unsupported type. For ORU^R01 the code is ORU.
std::string CurrentMessageCode(THL7MsgTranslator& translator) {
  TRef<IMSH> msh;
  if (!translator.FirstOfSegmentType<IMSH>("MSH", msh) || !msh) return {};
  return msh->GetMessage_Type()->GetMessageType();
}

std::string RenderDisplayPage(const std::string& messageCode, const std::string& messageText,
                              const TRef<IHTMLDisplayParams>& displayParams) {
  if (messageCode == "REF") {
    TRef<IREFAccess> access = CreateREFAccess(messageText);
    // The text holds a single message, and it has to be chosen before GetREF is asked for it.
    access->SetMessageIndex(0);
    TRef<TebREFhtmlGeneration> page = MakeRef<TebREFhtmlGeneration>();
    page->SetREF(access->GetREF());
    return page->RenderHTML(displayParams);
  }
  if (messageCode == "ORU") {
    // One per thread, so the kept access needs no lock. The local references to access and page
    // end with this call, which lets the next page on the thread find the access unshared.
    thread_local TPageORXAccess pageAccess;
    TRef<IORXAccess> access = pageAccess.Load(messageText);
    // The flag tested first wins when both are set. Without parameters, or with neither flag, the
    // kind stays pmsUnknown.
    TpmsApplication kind = TpmsApplication::pmsUnknown;
    if (displayParams && displayParams->GetForBestPractice())
      kind = TpmsApplication::pmsBP;
    else if (displayParams && displayParams->GetForMedicalDirector())
      kind = TpmsApplication::pmsMD;
    TRef<IHTMLforORX> page = CreateORXHTMLGenerator(kind);
    page->SetORX(access->ORX(0, 0, 0));
    return page->RenderHTML(displayParams);
  }
  throw EQDException(kHTMLDisplayUnsupportedType, {messageCode});
}

bool HasHTMLDisplaySegment(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  for (const std::int32_t index : CurrentOBXIndexes(translator))
    if (IsHTMLDisplayCodeAt(translator, index)) return true;
  return false;
}

// Needs the segment objects, since the test looks inside the RP data type. Only the first value of
// each OBX is read, and its count is checked beforehand.
bool HasOBXRPURI(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  for (const TRef<IOBX>& obx : CurrentOBXs(translator)) {
    if (obx->GetValue_Type() != "RP" || obx->GetObservation_Value_Count() == 0) continue;
    TRef<IHL7RP> rp = Supports<IHL7RP>(obx->GetObservation_Value(0));
    if (rp && rp->GetApplicationID()->GetUniversalIDType() == "URI") return true;
  }
  return false;
}

// Counts on from the highest number, not from the number of segments: set IDs 1, 2 and 7 give 8. A
// blank or non-numeric ID counts as 0, so a message without usable IDs starts at 1.
std::int32_t NextOBXSetID(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  std::int32_t highest = 0;
  for (const std::int32_t index : CurrentOBXIndexes(translator)) {
    const std::int32_t setID =
        StrToIntDef(translator.FieldText(index, kOBXSetIDField, 0, 0), 0);
    if (setID > highest) highest = setID;
  }
  return highest + 1;
}

// One corrected OBR or OBX makes the whole result corrected: statuses F, P and C give C, while F
// and P give F. A message with neither segment also gives F.
std::string OverallResultStatus(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  // The status fields, found before any is read: the names are the translator's own.
  std::vector<std::pair<std::int32_t, std::int32_t>> statuses;
  std::int32_t count = 0;
  const std::string* names = translator.SegmentNames(count);
  for (std::int32_t index = 0; index < count; ++index) {
    if (names[index] == "OBR") {
      statuses.emplace_back(index, kOBRStatusField);
    } else if (names[index] == "OBX") {
      statuses.emplace_back(index, kOBXStatusField);
    }
  }
  for (const auto& [index, field] : statuses)
    if (Trim(translator.FieldText(index, field, 0, 0)) == "C") return "C";
  return "F";
}

std::string CurrentMessageCharacterEncoding(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  TRef<IMSH> msh;
  if (!translator.FirstOfSegmentType<IMSH>("MSH", msh) || !msh)
    throw EHL7Exception(kCharacterEncodingNoMSH);
  // Only the first repetition counts, and it is read only if there is one. A missing or blank
  // value means ASCII.
  const std::string charset = msh->Character_Set_count() > 0 ? msh->GetCharacter_Set(0) : "";
  return charset.empty() ? std::string("ASCII") : charset;
}

// Outer spaces and case are ignored: " unicode utf-8 " gives UTF-8. An unknown name gives no
// value, which MakeHTMLDisplayOBX answers with Base64.
std::optional<std::string> HL7CharsetToEncodingName(const std::string& charset) {
  const std::string key = UpperCase(Trim(charset));
  for (const TCharsetName& entry : kCharsetNames)
    if (key == entry.Charset) return std::string(entry.Encoding);
  return std::nullopt;
}

// One match in either the code or its system is enough to make the segment a display, whatever the
// other holds. The alternate code is not looked at.
bool IsNonDisplayObservation(const TRef<IOBX>& obx) {
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  const std::string system = code->GetNameOfCodingSystem();
  const std::string identifier = code->GetIdentifier();
  for (const char* word : {"PIT", "RTF", "HTML"})
    if (system == word || identifier == word) return false;
  return true;
}

// Puts the parts common to display segments at the end of the message: set ID, type, code and
// source application. The caller still has to add the data and the result status.
TRef<IOBX> AppendDisplayOBX(THL7MsgTranslator& translator, const std::string& identifier,
                            const std::string& text, std::int32_t setID) {
  TRef<IOBX> obx;
  if (!translator.AddNewSegment<IOBX>("OBX", obx))
    throw EAssertionFailed("The message does not make OBX segments");
  obx->SetSet_ID(IntToStr(setID));
  // OBX-2 decides the data type of OBX-5, so it is set before the value is taken as ED below.
  obx->SetValue_Type("ED");
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(identifier);
  code->SetText(text);
  code->SetNameOfCodingSystem(kAUSPDI);
  Supports<IHL7ED>(obx->GetObservation_Value(0))
      ->SetSourceApplication(HL7RegistrarServices()->MySendingApplication());
  return obx;
}

namespace {

// The display of the current message, made ready to append.
THTMLDisplayOBX MakeHTMLDisplayOBX(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                                   const TRef<IHTMLDisplayParams>& displayParams,
                                   const TDisplayPageRenderer& renderer) {
  RequireIndividualMessages(translator);
  // Read first, so that a message without an MSH fails before any of its text has been changed.
  const std::string charset = CurrentMessageCharacterEncoding(translator);
  for (const std::int32_t index : CurrentOBXIndexes(translator)) {
    // Formatted text reads "FT" or "TX" in OBX-2; only those need the segment object.
    const std::string valueType = translator.FieldText(index, kOBXValueTypeField, 0, 0);
    if (valueType != "FT" && valueType != "TX") continue;
    const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx || obx->GetValue_Type() != "FT" || !IsNonDisplayObservation(obx) ||
        obx->GetObservation_Value_Count() == 0)
      continue;
    TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
    // Changes the message itself, before its text is extracted, so the page and the message carry
    // the same balanced text.
    if (value) value->SetSimpleTypeValue(BalanceBoldCodes(value->GetSimpleTypeValue(false)));
  }
  THTMLDisplayOBX display;
  display.MessageCode = CurrentMessageCode(translator);
  // Checked here as well as in RenderDisplayPage because the renderer is the caller's: an
  // unsupported type fails the same way with any renderer.
  if (display.MessageCode != "REF" && display.MessageCode != "ORU")
    throw EQDException(kHTMLDisplayUnsupportedType, {display.MessageCode});
  // Rendered before the display is appended, so the page never contains itself.
  display.Page = renderer(display.MessageCode, translator.ExtractCurrentMessage(), displayParams);

  // Plain text is kept only if the page is written in the message's own character set. A message
  // in 8859/1 needs a page in ISO-8859-1; with a UTF-8 page, or without parameters, the display
  // becomes Base64. An unknown character set forces Base64 whatever the caller asked for, and
  // otherwise a request other than enASCII stands.
  const std::optional<std::string> encodingName = HL7CharsetToEncodingName(charset);
  if (!encodingName) {
    encoding = THL7ED_Encoding::enBase64;
  } else if (encoding == THL7ED_Encoding::enASCII &&
             (!displayParams || !SameText(displayParams->GetEncodingString(), *encodingName))) {
    encoding = THL7ED_Encoding::enBase64;
  }
  display.Encoding = encoding;
  display.SetID = NextOBXSetID(translator);
  // The display's own status is empty, so it would not change the overall one.
  display.ResultStatus = OverallResultStatus(translator);
  return display;
}

// Whether the mode gives the current message a display.
bool TakesHTMLDisplay(THL7MsgTranslator& translator, TAddHTMLDisplaySegmentMode mode) {
  switch (mode) {
    case TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent:
      return !HasHTMLDisplaySegment(translator);
    case TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent:
      // The display test comes first because it reads fields only; segment objects are made just
      // for messages that have no display yet.
      return !HasHTMLDisplaySegment(translator) && HasOBXRPURI(translator);
  }
  // Reached only by a value outside the enumeration, for instance one cast from a number.
  throw EAddHTMLDisplaySegments_InvalidMode(kHTMLDisplayInvalidMode);
}

}  // namespace

// The set ID and status in display were worked out from the message as it stood, so it should be
// appended to that same message before other OBX segments are added.
TRef<IOBX> AppendHTMLDisplayOBX(THL7MsgTranslator& translator, const THTMLDisplayOBX& display) {
  TRef<IOBX> obx = AppendDisplayOBX(translator, "HTML", "Display format in HTML", display.SetID);
  Supports<IHL7ED>(obx->GetObservation_Value(0))
      ->AddString(display.Page, THL7ED_Type::edMimeText, THL7ED_SubType::stHTML, display.Encoding);
  obx->SetObserv_Results_Status(display.ResultStatus);
  return obx;
}

// Adds a display without looking for an existing one, so a second call adds a second display;
// AddHTMLDisplaySegments makes that check.
void AddHTMLDisplayOBX(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                       const TRef<IHTMLDisplayParams>& displayParams,
                       const TDisplayPageRenderer& renderer) {
  // Everything that can fail in rendering happens here, before a segment is added, so a failed
  // page leaves no half-filled OBX.
  const THTMLDisplayOBX display = MakeHTMLDisplayOBX(translator, encoding, displayParams, renderer);
  const std::int32_t firstPV1 = translator.IndexOfFirst("PV1");
  AppendHTMLDisplayOBX(translator, display);
  const std::int32_t displayIndex = translator.GetCount() - 1;
  // In a REF the display goes to the place of the first PV1; in an ORU it stays last. With 6
  // segments and PV1 at index 3, the display is appended at 6 and moved to 3. Without a PV1 it
  // stays at the end.
  if (display.MessageCode == "REF" && firstPV1 >= 0 && firstPV1 < displayIndex)
    translator.MoveSegment(displayIndex, firstPV1);
}

// Takes the same decision as AddHTMLDisplaySegments but leaves the appending to the caller, so the
// display can be made and added in separate steps. The message is still changed, as its bold codes
// are balanced. AppendHTMLDisplayOBX alone does not move a REF display to the PV1.
std::optional<THTMLDisplayOBX> MakeHTMLDisplaySegment(THL7MsgTranslator& translator,
                                                      THL7ED_Encoding encoding,
                                                      const TRef<IHTMLDisplayParams>& displayParams,
                                                      TAddHTMLDisplaySegmentMode mode,
                                                      const TDisplayPageRenderer& renderer) {
  RequireIndividualMessages(translator);
  if (!TakesHTMLDisplay(translator, mode)) return std::nullopt;
  return MakeHTMLDisplayOBX(translator, encoding, displayParams, renderer);
}

// Handles the current message only; going through several messages is the caller's loop. Repeating
// the call adds nothing, as both modes decline a message that already has an HTML display.
void AddHTMLDisplaySegments(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                            const TRef<IHTMLDisplayParams>& displayParams,
                            TAddHTMLDisplaySegmentMode mode, const TDisplayPageRenderer& renderer) {
  RequireIndividualMessages(translator);
  if (TakesHTMLDisplay(translator, mode))
    AddHTMLDisplayOBX(translator, encoding, displayParams, renderer);
}

}  // namespace halyard
