// Small changes made to a received message before it is written for a practice system: a file
// and batch frame, a PIT rendering, FHIR bundles dropped, the Base64 name's spelling, and an
// HTML display segment for the systems that show one.
#include <cstdint>
#include <vector>

#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ServerParameters.h"
#include "convert/AddHTMLDisplaySegment.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/style/UHTMLDisplayParams.h"
#include "images/ebHTMLModifierPostProcessing.h"
#include "pit/HL72PIT.h"
#include "routing/EMailConnections.h"

namespace halyard {

namespace {

// Written as the sending application of the file and batch headers, and also given to the PIT
// converter.
constexpr const char* kSendingApplication = "Quandrel";
constexpr const char* kFHIRBundleText = "FHIR Bundle";
constexpr const char* kAddPITSegmentLocation = "TBrannockProcess.AddPITSegment";

// A missing MSH or facility gives "", so the headers can be filled without further checks.
std::string FacilityNamespace(const TRef<IMSH>& msh) {
  if (!msh) return std::string();
  const TRef<IHL7HD> facility = msh->GetSending_Facility();
  return facility ? facility->GetNameSpaceID() : std::string();
}

}  // namespace

// Puts FHS and BHS before the messages and BTS and FTS after them. Text that already starts with
// FHS gets no second frame, so the method can be applied twice; it is still returned as the parser
// writes it, not as the original string.
std::string TBrannockProcess::AddHL7HeaderSegments(const std::string& hl7Message) {
  const TRef<IInterface> trace = Trace("AddHL7HeaderSegments");
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  // In batch view index 0 is the first segment of the whole text, which is where an FHS would
  // stand.
  translator.SetIndividualMessages(false);
  if (translator.GetCount() > 0 && translator.GetSegmentName(0) == "FHS") return combo.AsString();
  // The argument is built in full before the load replaces the content, so the combo can be
  // wrapped in its own text. Bare headers are parsed first to obtain segment objects that the
  // setters below can fill.
  combo.LoadFromString("FHS|^~\\&|\rBHS|^~\\&|\r" + combo.AsString());
  // Batch view is asked for again after the reload, because indexes 0 and 1 below must mean the
  // new FHS and BHS.
  translator.SetIndividualMessages(false);
  TRef<IFHS> fhs = Supports<IFHS>(translator.GetSegment(0));
  TRef<IBHS> bhs = Supports<IBHS>(translator.GetSegment(1));
  HALYARD_ASSERT(fhs && bhs, "Assertion failure");
  TRef<IMSH> msh;
  // The first MSH speaks for the whole batch. If there is none, msh stays null and the facility is
  // written as "".
  translator.FirstOfSegmentType<IMSH>("MSH", msh);
  const std::string facility = FacilityNamespace(msh);
  fhs->SetSending_App(kSendingApplication);
  fhs->SetSending_Facility(facility);
  // The same separators as in the header text parsed above; the two have to agree.
  fhs->SetField_Separator("|");
  fhs->SetEncoding_Char("^~\\&");
  bhs->SetSending_Facility(facility);
  bhs->SetField_Separator("|");
  bhs->SetEncoding_Char("^~\\&");
  bhs->SetSending_App(kSendingApplication);
  // The batch trailer goes before the file trailer, so that BHS to BTS nests inside FHS to FTS.
  combo.AddSegment("BTS");
  combo.AddSegment("FTS");
  return combo.AsString();
}

// Returns -1, not 0, when there is no OBX, so the result must not be added up or used as a loop
// bound without a check.
std::int32_t TBrannockProcess::CountOBXSegments(THL7ComboBase& combo) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::int32_t count = 0;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index)
    if (translator.GetSegmentName(index) == "OBX") ++count;
  return count == 0 ? -1 : count;
}

// Renders an ORU^R01 or RSD^R01 message as PIT and appends it as one FT OBX. A message whose only
// OBX is already a PIT is left alone. An Exception is logged and swallowed, so the message goes on
// without the rendering instead of failing.
void TBrannockProcess::AddPITSegment(THL7ComboBase& combo) {
  try {
    THL7MsgTranslator& translator = combo.HL7Decoder();
    std::int32_t seen = 0;
    bool isResult = false;
    TRef<IHL7HD> facility;
    const std::int32_t segments = translator.GetCount();
    for (std::int32_t index = 0; index < segments; ++index) {
      const std::string name = translator.GetSegmentName(index);
      if (name == "MSH") {
        if (TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index))) {
          const TRef<IHL7MSG> type = msh->GetMessage_Type();
          const std::string code = type->GetMessageType() + "^" + type->GetTriggerEvent();
          // Message type and trigger event must both match; any other message leaves isResult
          // false and is returned unchanged.
          isResult = code == "ORU^R01" || code == "RSD^R01";
          facility = msh->GetSending_Facility();
        }
        continue;
      }
      if (name != "OBX" || !isResult) continue;
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (!obx) continue;
      const TRef<IHL7CE> code = obx->GetObservation_Identifier();
      // Display segments are left out of the count, except that the first OBX counts whatever its
      // code, because seen is still 0.
      if (seen > 0 && IsDisplayObservationCode(code, facility)) continue;
      // Clearing isResult stops a second PIT being added to a message that consists of one. With
      // two or more OBX segments the count is not 1 and the rendering goes ahead.
      if (seen == 0 && CountOBXSegments(combo) == 1 && SameText(code->GetIdentifier(), "PIT"))
        isResult = false;
      ++seen;
    }
    if (!isResult) return;
    std::string fileName;
    // The conversion runs before any segment is added, so an exception from it leaves no
    // half-filled OBX in the message.
    const std::string pit =
        CreateHL72PITConverter(kSendingApplication, -1)
            ->ConvertHL72PIT(translator.ExtractCurrentMessage(), fileName, TRef<IHL7ToPITConfig>());
    // With two results followed by a display segment, seen is 2 and 3 is passed to AddOBX.
    TRef<IOBX> obx = combo.AddOBX(seen + 1);
    obx->SetValue_Type("FT");
    obx->GetObservation_Identifier()->SetNameOfCodingSystem("PIT");
    obx->SetObserv_Results_Status("F");
    if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
      value->SetSimpleTypeValue(pit);
  } catch (const Exception& e) {
    if (FLog) FLog->SendException(e, kAddPITSegmentLocation, false);
  }
}

// Searches whatever view the translator is in and does not change it: in batch view one matching
// MSH among several is enough. The name is compared case-sensitively.
bool TBrannockProcess::IsMEDREFERMessage(THL7MsgTranslator& translator) {
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    if (translator.GetSegmentName(index) != "MSH") continue;
    TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index));
    if (msh && msh->GetSending_Application()->GetNameSpaceID() == "MEDREFER") return true;
  }
  return false;
}

// Removes an OBX only when its text is exactly the bundle text and the nearest MSH before it names
// MEDREFER, so a like-named OBX from another sender in the same batch stays.
std::string TBrannockProcess::StripMEDreferFHIRSegments(const std::string& hl7Message) {
  const TRef<IInterface> trace = Trace("StripMEDreferFHIRSegments");
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  // Found message by message in one pass over the batch, deleted from the last: a deletion
  // re-reads the batch's message map.
  translator.SetIndividualMessages(false);
  std::vector<std::int32_t> bundles;
  bool fromMEDREFER = false;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index));
      // Set anew at each MSH, and to false when the segment cannot be read as one, so the answer
      // for one message does not leak into the next.
      fromMEDREFER = msh && msh->GetSending_Application()->GetNameSpaceID() == "MEDREFER";
      continue;
    }
    if (name != "OBX" || !fromMEDREFER) continue;
    TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (obx && obx->GetObservation_Identifier()->GetText() == kFHIRBundleText)
      bundles.push_back(index);
  }
  // Going backwards keeps the remaining indexes valid. For bundles at 4 and 9, deleting 9 leaves 4
  // in place; deleting 4 first would move the other to 8.
  for (auto index = bundles.rbegin(); index != bundles.rend(); ++index)
    translator.DeleteSegment(*index);
  return combo.AsString();
}

// Rewrites the encoding name in the first value of each Base64 ED; the data itself is not touched.
std::string TBrannockProcess::Base64Tobase64(const std::string& hl7Message) {
  const TRef<IInterface> trace = Trace("Base64Tobase64");
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  translator.SetIndividualMessages(false);
  // Records that a Base64 ED was met, not that its spelling differed, since the old name is not
  // compared.
  bool changed = false;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx || obx->GetValue_Type() != "ED" || obx->GetObservation_Value_Count() == 0) continue;
    TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
    if (!ed || ed->GetEncodingType() != THL7ED_Encoding::enBase64) continue;
    ed->SetEncoding("base64");
    changed = true;
  }
  // Returns the caller's own string, so a message without Base64 data is not re-serialised and
  // keeps its exact text.
  if (!changed) return hl7Message;
  std::string result = combo.AsString();
  if (FLog) FLog->SendString(4, Format(kBrannockBase64Changed, {"TBrannockProcess"}), result);
  return result;
}

// Acts for three practice systems only and leaves the message as it is for any other. The display
// settings are gathered first, then segments are added, then the displays are post-processed.
void TBrannockProcess::AddXHTMLDisplaySegment(THL7ComboBase& combo) {
  const TpmsApplication application = MessageModifierFactory()->ConfiguredApplication();
  if (application != TpmsApplication::pmsMD && application != TpmsApplication::pmsBP &&
      application != TpmsApplication::pmsPractix) {
    return;
  }
  const TRef<IServerParameters> server = FrameworkConfig()->ServerParameters();
  const THL7ED_Encoding encoding = server->GetXHTMLDisplayEncoding();
  TRef<THtmlDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetDisplaySendingImageBanner(server->GetXHTMLDisplaySendingImageBanner());
  params->SetDisplayReceivingApplication(server->GetXHTMLDisplayReceivingApplication());
  params->SetForBestPracticeSummit(FrameworkConfig()->GeneralConfig()->GetRPLinksForBPSummit());
  params->SetForTxTextControl(true);
  // The early return leaves three possible applications, so exactly one of this flag and the next
  // two is true.
  params->SetForPractix(application == TpmsApplication::pmsPractix);
  params->SetForBestPractice(application == TpmsApplication::pmsBP);
  params->SetForMedicalDirector(application == TpmsApplication::pmsMD);
  params->SetAllowInsecureRP_URI_Links(true);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  AddHTMLDisplaySegments(translator, encoding, params,
                         TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent);
  // Post-processing follows the adding, so a display made just above goes through it as well.
  TRef<THTMLModifierPostProcessing> post = MakeRef<THTMLModifierPostProcessing>();
  post->Init();
  post->PostProcessHTMLDisplayAgainstModifiers(translator, true);
}

}  // namespace halyard
