// The result-message handler.
#include "hl7client/handlers/DORXHandler.h"

#include "core/SysUtils.h"
#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Reads result messages through a cursor of patient, order and observation indexes. Loading a text
// selects its first message and refuses an empty text or a lone error reply; SetMessageIndex(),
// also reached through ORX(), then names the structure from the MSH and has the map read it. A
// getter pairs a fixed position form with the cursor, and the map answers with a segment index or
// a count. Structure names are kept per message until the message's change number moves.
constexpr const char* kORXHandlerClass = "TdmORXHandler";
constexpr const char* kNoResults = "No results";
constexpr const char* kUnreviewed = "UNREVIEWED";
constexpr const char* kNotAMessageText =
    "Cannot identify the message text: its first segment is %s, not MSH or FHS";

// The patient, order and observation groups of a result message (ORU^R01 and ORU^O01).
constexpr const char* kResultGroups = R"({
    [PID]
        [PD1]
        {[NTE]}
    [PV1]
        [PV2]
    {
        [ORC]
        OBR
            {[NTE]}
            {
                [OBX]
                {[NTE]}
            }
            {[CTI]}
    }
}
[DSC]
)";

// The structure templates of the result messages and their neighbours, in the map's library
// format: each line indented four spaces per level of nesting.
std::string ORXTemplates() {
  // kResultGroups is spliced into two templates, ORUR01 and ORUO01, so an edit to it changes both.
  // Its indentation is part of the format and starts at column 0 in either place. The names
  // REPEAT1, REPEAT2 and REPEAT3 in the list are the ones Position() writes.
  return std::string(R"($$$ORUR01
MSH
[MSA]
)") + kResultGroups + R"(// The resultant string list is a subset of this
;MSH
;MSA
;REPEAT1
;  PID
;    PD1
;    NTE
;  PV1
;    PV2
;  REPEAT2
;    ORC
;    OBR
;      NTE
;      REPEAT3
;        OBX
;        NTE
;      CTI
;DSC
;
$$$ACK
MSH
MSA
[ERR]
;
$$$ORFR02
MSH
MSA
QRD
[QRF]
{
    [PID]
        {[NTE]}
    {
        [ORC]
        OBR
            {[NTE]}
            {
                [OBX]
                {[NTE]}
            }
            {[CTI]}
    }
}
[DSC]
;
$$$TBRZ20
MSH
MSA
[QAK]
{
    [PID]
        {[NTE]}
    {
        [ORC]
        OBR
            {[NTE]}
            {[OBX]}
                {[NTE]}
        {[CTI]}
    }
}
[DSC]
;
;Now for a user defined one
$$$ZPU
MSH
{
    PID
}
;
;This is for patient updates
;This is the corresponding HL7 ADT Message
$$$ADTA28
MSH
EVN
PID
    [PD1]
    {[NK1]}
    PV1
    [PV2]
    {[DB1]}
    {[OBX]}
    {[AL1]}
    {[DG1]}
    {[DRG]}
        {
            {[PR1]}
                {[ROL]}
        }
    {[GT1]}
    [ACC]
    [UB1]
    [UB2]
;we have left out insurance for now
;
;this is for the A19 patient query
$$$QRYA19
MSH
QRD
[QRF]
;
;this is for the response to the above
;simplifed ++ for now
$$$ADRA19
MSH
MSA
[ERR]
QRD
    [QRF]
{
    [EVN]
    PID
}
[DSC]
;;end ADRA19
;
;this is for the Z01 Admin async processed file import
$$$QRYZ01
MSH
QRD
[QRF]
;
;This is basically an admin message
$$$QRYR02
MSH
QRD
[QRF]
;
$$$ORUO01
MSH
)" + kResultGroups;
}

// The library's lines, read once: every handler starts from its own copy.
const TStringList& ORXTemplateLines() {
  // A local static is initialised on the first call, and once only even when several threads
  // arrive together.
  static const TStringList lines = [] {
    TStringList read;
    read.SetText(ORXTemplates());
    return read;
  }();
  return lines;
}

// The lines starting with "//" are added to the map's list like the others; having no "=", they
// pair no names.
constexpr const char* kORXTemplateAliases[] = {
    "//The left side is the bad name, the right side is the good one",
    "ORURO1=ORUR01",
    "ORU=ORUR01",
    "ORUO01=ORUR01",
    "//This saves entering it again",
    "ORUZ03=ORUR01",
};

}  // namespace

TdmORXHandler::TdmORXHandler()
    : FHL7Message(std::make_unique<THL7Message>()),
      FHL7MsgTranslator(std::make_unique<THL7MsgTranslator>()),
      FHL7Map(std::make_unique<THL7Map>()) {
  FHL7Message->SetName("HL7Message");
  FHL7MsgTranslator->SetName("HL7MsgTranslator");
  FHL7Map->SetName("HL7Map");
  // A plain pointer: the handler keeps ownership of the message, which is why the destructor drops
  // the translator first.
  FHL7MsgTranslator->SetMessageComponent(FHL7Message.get());
  FHL7Map->AllTemplates() = ORXTemplateLines();
  for (const char* alias : kORXTemplateAliases) FHL7Map->TemplateMaps().Add(alias);
  SetHandlerDelimiters(*FHL7Message);
}

TdmORXHandler::~TdmORXHandler() {
  // The translator reads the message: it goes first.
  FHL7MsgTranslator.reset();
}

// Writes the segments of the decoder's current view into a new handler's own message, so the
// decoder's selection decides what is taken and is not changed here.
TRef<IMESSAGE_ORX> TdmORXHandler::SingleMessageAsORX(THL7Translator& decoder) {
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  THL7MsgTranslator& translator = *handler->FHL7MsgTranslator;
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    translator.WriteSegment(decoder.GetSegmentName(index), decoder.GetSegment(index), false,
                            THL7Version::hl7v2_3_1);
  // The view is narrowed only after the last segment is written; the validity check then walks
  // message 0.
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(0);
  handler->CheckMessageIsValid();
  // The interface returned holds a reference to the handler, which keeps it alive after the local
  // one goes.
  return handler->ORX(0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Loading and selection

void TdmORXHandler::ProcessMessage(const std::string& hl7Message) {
  // A handler given a second text reads it as a new handler would: it forgets the structure of
  // the first, so that selecting the same message number reads the new text's structure, and
  // its cursor is unset again.
  FMessageIndex = -1;
  FMessageType.clear();
  FPIDIndex = TCursorIndex();
  FOBRIndex = TCursorIndex();
  FOBXIndex = TCursorIndex();
  FHL7Message->SetHL7MessageString(hl7Message);
  // The text has been replaced beneath the translator, so it reads the new one before any message
  // is selected.
  FHL7MsgTranslator->ReadData(THL7ChangeType::hl7NewMessage);
  FHL7MsgTranslator->SetIndividualMessages(true);
  // Only the translator is moved here. FMessageIndex stays -1, so a later SetMessageIndex(0) is
  // not skipped as unchanged and does read the structure.
  FHL7MsgTranslator->SetMessageIndex(0);
  CheckMessageIsValid();
}

void TdmORXHandler::CheckMessageIsValid() {
  const std::int32_t count = MessageCount();
  if (count == 0) throw EHL7ResponseException(kNoResults);
  // With two or more messages nothing is walked: an ERR in a batch does not raise here, and
  // FMessageType keeps its value, which is empty after ProcessMessage().
  if (count == 1) CheckForErrorReply(*FHL7MsgTranslator, FMessageType);
}

std::int32_t TdmORXHandler::MessageCount() {
  return FHL7MsgTranslator->MessageCount();
}

void TdmORXHandler::SetMessageIndex(std::int32_t value) {
  // Selecting the current message again costs nothing, so ORX() can be called for order after
  // order without the structure being read each time.
  if (value == FMessageIndex) return;
  FHL7MsgTranslator->SetIndividualMessages(true);
  FHL7MsgTranslator->SetMessageIndex(value);
  // Set before the structure is read, because StructureName() picks its cache slot by this index.
  // It is set after the translator's own selection, so an index the translator throws on is not
  // recorded.
  FMessageIndex = value;
  FHL7Map->ReadMessage(StructureName(), *FHL7MsgTranslator);
}

// MSH-9.1 + MSH-9.2 + "_v" + MSH-12.1 of the selected message. An MSH is read straight from the
// message (field 1 holds the encoding characters, so MSH-9 is field 8 and MSH-12 field 11), as
// its segment object reads it; another first segment goes through the object.
void TdmORXHandler::ReadStructureName(std::string& name) {
  THL7MsgTranslator& translator = *FHL7MsgTranslator;
  std::int32_t count = 0;
  const std::string* names = translator.SegmentNames(count);
  // The count is tested before the first name is touched, as an empty view has none.
  if (count > 0 && names[0] == "MSH") {
    // With MSH-9 "ORU^R01" and MSH-12 "2.3.1" the pieces join to "ORUR01_v2.3.1". The path through
    // the segment object below has to build the same form, since both feed the same cache and
    // template lookup.
    name.assign(translator.FieldText(0, 8, 1, 0));
    name.append(translator.FieldText(0, 8, 2, 0)).append("_v");
    name.append(translator.FieldText(0, 11, 1, 1));
    return;
  }
  TRef<IMSH> msh = HandlerSegment<IMSH>(translator, 0);
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  name = type->GetMessageType() + type->GetTriggerEvent() + "_v" +
         msh->GetVersionID()->GetVersionID();
}

const std::string& TdmORXHandler::StructureName() {
  if (FMessageIndex < 0) {  // no message selected: read each time
    // Kept in a member because the name is returned by reference.
    ReadStructureName(FUnindexedStructureName);
    return FUnindexedStructureName;
  }
  const std::uint64_t changes = FHL7Message->ObjectMessage().ChangeNumber();
  // An edit may have touched any MSH, so a new change number drops all the names and not just the
  // current one.
  if (changes != FStructureNamesChange) {
    FStructureNames.clear();
    FStructureNamesChange = changes;
  }
  const auto index = static_cast<std::size_t>(FMessageIndex);
  // Slots are made up to the message asked for: message 3 asked for first gives four slots, three
  // of them empty.
  if (index >= FStructureNames.size()) FStructureNames.resize(index + 1);
  std::string& name = FStructureNames[index];
  // Empty means not read yet. A name that has been read holds at least "_v", so it cannot be
  // mistaken for an unread one. The reference returned is good until a later call clears or grows
  // the list.
  if (name.empty()) ReadStructureName(name);
  return name;
}

TRef<IMESSAGE_ORX> TdmORXHandler::ORX(std::int32_t msgIndex, std::int32_t wantedPIDIndex,
                                      std::int32_t wantedOBRIndex) {
  // The message is selected first, which reads the structure the cursor moves in. No observation
  // index is passed in or set here, so a caller sets it before reading an OBX.
  SetMessageIndex(msgIndex);
  SetOBRIndex(wantedOBRIndex);
  SetPIDIndex(wantedPIDIndex);
  return TRef<IMESSAGE_ORX>(this);
}

THL7Translator& TdmORXHandler::GetHL7Decoder() {
  return *FHL7MsgTranslator;
}

// ---------------------------------------------------------------------------------------------
// The cursor

// The cursor's groups, outermost first.
enum class TORXCursorLevel { Root, Patient, Order, Observation };

// A position is the cursor's prefix down to Level, then Tail, then a number if Indexed. Levels are
// compared with >=, so the order of the TORXCursorLevel values matters: a new level has to go in
// at its nesting depth.
struct TORXPositionForm {
  std::int32_t Id;  // the form's part of its positions' keys
  TORXCursorLevel Level;
  const char* Tail;
  bool Indexed;
};

namespace {

// Reads of one segment.
constexpr TORXPositionForm kORXPIDAt{0, TORXCursorLevel::Patient, ",PID=0", false};
// Each form needs an Id of its own. The PV1 and PV2 reads take the same cursor index, so only Id 6
// against 7 keeps their keys apart.
constexpr TORXPositionForm kORXOBRAt{1, TORXCursorLevel::Order, ",OBR", false};
constexpr TORXPositionForm kORXOBXAt{2, TORXCursorLevel::Observation, ",OBX=0", false};
constexpr TORXPositionForm kORXOBR_NTEAt{3, TORXCursorLevel::Order, ",OBR=0,NTE=", true};
// In the result templates the notes stand beside the OBX within REPEAT3, not under it, so this
// tail follows the group directly.
constexpr TORXPositionForm kORXOBX_NTEAt{4, TORXCursorLevel::Observation, ",NTE=", true};
constexpr TORXPositionForm kORXORCAt{5, TORXCursorLevel::Order, ",ORC", false};
constexpr TORXPositionForm kORXPV1At{6, TORXCursorLevel::Patient, ",PV1", false};
constexpr TORXPositionForm kORXPV2At{7, TORXCursorLevel::Patient, ",PV1,PV2", false};
// Counts.
constexpr TORXPositionForm kORXPIDGroups{8, TORXCursorLevel::Root, "REPEAT1", false};
// A group is counted by leaving its number off: for patient 1 this becomes "REPEAT1=1,REPEAT2".
constexpr TORXPositionForm kORXOBRGroups{9, TORXCursorLevel::Patient, ",REPEAT2", false};
// The OBX is optional in its group, so this is a number of groups and not strictly of OBX
// segments.
constexpr TORXPositionForm kORXOBXGroups{10, TORXCursorLevel::Order, ",OBR=0,REPEAT3", false};
constexpr TORXPositionForm kORXOBR_NTEs{11, TORXCursorLevel::Order, ",OBR=0,NTE", false};
constexpr TORXPositionForm kORXOBX_NTEs{12, TORXCursorLevel::Observation, ",NTE", false};
constexpr TORXPositionForm kORXORCs{13, TORXCursorLevel::Order, ",ORC", false};
constexpr TORXPositionForm kORXPV1s{14, TORXCursorLevel::Patient, ",PV1", false};
constexpr TORXPositionForm kORXPV2s{15, TORXCursorLevel::Patient, ",PV1,PV2", false};

}  // namespace

// Positions are built in one buffer the handler keeps.
const std::string& TdmORXHandler::Position(const TORXPositionForm& form, std::int32_t index) {
  // For patient 0, order 1, observation 2 and note 3, kORXOBX_NTEAt gives
  // "REPEAT1=0,REPEAT2=1,OBR=0,REPEAT3=2,NTE=3". The next call overwrites the buffer, so the
  // reference returned must be used before then.
  FPosition.clear();
  if (form.Level >= TORXCursorLevel::Patient) FPosition.append("REPEAT1=").append(FPIDIndex.Text());
  if (form.Level >= TORXCursorLevel::Order) FPosition.append(",REPEAT2=").append(FOBRIndex.Text());
  if (form.Level >= TORXCursorLevel::Observation)
    FPosition.append(",OBR=0,REPEAT3=").append(FOBXIndex.Text());
  FPosition.append(form.Tail);
  if (form.Indexed) FPosition.append(IntToStr(index));
  return FPosition;
}

// The cursor's indexes the form's text holds, each as its text reads (an index never set has
// a key of its own), and the read's index.
THL7PositionKey TdmORXHandler::PositionKey(const TORXPositionForm& form,
                                           std::int32_t index) const {
  THL7PositionKey key;
  // The same note read has the key Form 4 with Indexes 0, 1, 2, 3. The tests below have to match
  // those in Position(): an index that entered the text but not the key would let two positions
  // share one key.
  key.Form = form.Id;
  if (form.Level >= TORXCursorLevel::Patient) key.Indexes[0] = FPIDIndex.Key();
  if (form.Level >= TORXCursorLevel::Order) key.Indexes[1] = FOBRIndex.Key();
  if (form.Level >= TORXCursorLevel::Observation) key.Indexes[2] = FOBXIndex.Key();
  if (form.Indexed) key.Indexes[3] = index;
  return key;
}

std::int32_t TdmORXHandler::IndexAt(const TORXPositionForm& form, std::int32_t index) {
  // The key goes along at once, while the text is built only if the map calls the lambda.
  return FHL7Map->HL7SegmentIndex(PositionKey(form, index), [&]() -> const std::string& {
    return Position(form, index);
  });
}

std::int32_t TdmORXHandler::CountAt(const TORXPositionForm& form) {
  // None of the count forms is Indexed, so the 0 reaches neither the key nor the text.
  return FHL7Map->HL7SegmentCount(PositionKey(form, 0), [&]() -> const std::string& {
    return Position(form, 0);
  });
}

template <class I>
TRef<I> TdmORXHandler::ReadAt(const TORXPositionForm& form, std::int32_t index) {
  // For segments a caller expects to be there: an index of -1 raises instead of giving null.
  return HandlerSegment<I>(*FHL7MsgTranslator, IndexAt(form, index));
}

template <class I>
TRef<I> TdmORXHandler::ReadAtOrNull(const TORXPositionForm& form) {
  // For ORC, PV1 and PV2, which the templates mark optional: -1 from the map becomes null, so
  // callers test the result before using it.
  return HandlerSegmentOrNull<I>(*FHL7MsgTranslator, IndexAt(form));
}

// ---------------------------------------------------------------------------------------------
// Reads

TRef<IMSH> TdmORXHandler::GetMSH() {
  // Segment 0 is the MSH of the selected message because loading and selecting both turn the
  // one-message view on.
  return HandlerSegment<IMSH>(*FHL7MsgTranslator, 0);
}

TRef<IPID> TdmORXHandler::GetPID() {
  return ReadAt<IPID>(kORXPIDAt);
}

std::int32_t TdmORXHandler::GetPIDCount() {
  return CountAt(kORXPIDGroups);
}

TRef<IOBR> TdmORXHandler::GetOBR() {
  return ReadAt<IOBR>(kORXOBRAt);
}

std::int32_t TdmORXHandler::GetOBRCount() {
  return CountAt(kORXOBRGroups);
}

TRef<IOBX> TdmORXHandler::GetOBX() {
  return ReadAt<IOBX>(kORXOBXAt);
}

std::int32_t TdmORXHandler::GetOBXCount() {
  return CountAt(kORXOBXGroups);
}

TRef<INTE> TdmORXHandler::GetOBR_NTE(std::int32_t index) {
  return ReadAt<INTE>(kORXOBR_NTEAt, index);
}

std::int32_t TdmORXHandler::GetOBR_NTECount() {
  return CountAt(kORXOBR_NTEs);
}

TRef<INTE> TdmORXHandler::GetOBX_NTE(std::int32_t index) {
  return ReadAt<INTE>(kORXOBX_NTEAt, index);
}

std::int32_t TdmORXHandler::GetOBX_NTECount() {
  return CountAt(kORXOBX_NTEs);
}

TRef<IORC> TdmORXHandler::GetORC() {
  return ReadAtOrNull<IORC>(kORXORCAt);
}

// A query reply (ORF) has no orders or visits of its own to count.
std::int32_t TdmORXHandler::GetORCCount() {
  // Only the count is forced to 0, without asking the map; GetORC() makes no such test and still
  // looks for a segment.
  return IsORF() ? 0 : CountAt(kORXORCs);
}

TRef<IPV1> TdmORXHandler::GetPV1() {
  return ReadAtOrNull<IPV1>(kORXPV1At);
}

std::int32_t TdmORXHandler::GetPV1Count() {
  return IsORF() ? 0 : CountAt(kORXPV1s);
}

TRef<IPV2> TdmORXHandler::GetPV2() {
  return ReadAtOrNull<IPV2>(kORXPV2At);
}

std::int32_t TdmORXHandler::GetPV2Count() {
  return IsORF() ? 0 : CountAt(kORXPV2s);
}

TRef<IInterface> TdmORXHandler::GetData() {
  // This is the handler itself and not a snapshot, so later cursor moves show through it.
  return TRef<IInterface>(static_cast<IORXAccess*>(this));
}

bool TdmORXHandler::GetReviewed() {
  // The state lives in the OBR under the cursor, so it is kept per order and travels with the
  // message text. An empty field means reviewed; any text at all, not just kUnreviewed, means not
  // reviewed.
  return GetOBR()->GetPlacer_Field_2().empty();
}

void TdmORXHandler::SetReviewed(bool value) {
  GetOBR()->SetPlacer_Field_2(value ? "" : kUnreviewed);
}

// ---------------------------------------------------------------------------------------------
// The whole text

TRef<IFHS> TdmORXHandler::FHS() {
  return FileHeaderCopy(*FHL7MsgTranslator);
}

std::string TdmORXHandler::GetMessageID() {
  // Puts the caller's view back on each way out, the throw below included.
  TTranslatorSelection selection(*FHL7MsgTranslator);
  FHL7MsgTranslator->SetIndividualMessages(false);
  // An empty text has no identifier, and asking for its first segment would be an index error.
  if (FHL7MsgTranslator->GetCount() == 0) return "";
  const std::string first = FHL7MsgTranslator->GetSegmentName(0);
  // In the whole-text view a single message starts with its MSH and a batch with its FHS, so a
  // batch is identified by its file header and not by its first message.
  if (first == "MSH") return HandlerSegment<IMSH>(*FHL7MsgTranslator, 0)->GetMessage_Control_ID();
  if (first != "FHS") throw EHL7ParameterError(kNotAMessageText, {first});
  return FHL7MsgTranslator->FHS()->GetName_ID();
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterORXAccess() {
  // The class becomes creatable before the registrar entry names it, so the entry does not point
  // at a class that cannot be made yet.
  RegisterCreatableObject<TdmORXHandler>(kORXHandlerClass);
  Registrar().RegisterObject(kORXAccessInterface, kORXHandlerClass, "ANY", TBaseClass::bcebObject);
}

void UnregisterORXAccess() {
  // The reverse of the registration order: the entry goes first, then the class it names. Its
  // arguments repeat those given to RegisterObject().
  Registrar().UnRegisterObject(kORXAccessInterface, kORXHandlerClass, "ANY",
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kORXHandlerClass);
}

}  // namespace halyard
