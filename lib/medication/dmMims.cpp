// The reply reader.
#include "medication/dmMims.h"

#include <array>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "hl7/structures/HL7Map.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "medication/dmMimsIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Has to match the "$$$MIMS" line in the layouts below, because SetMessageIndex asks the map for
// its layout by this name.
constexpr const char* kMimsMapName = "MIMS";
constexpr const char* kColumnTooLarge = "A column of more than 64 MB is refused";

// The reply layouts, as the structure map reads them: "$$$" names a map, ";" starts a comment,
// four blanks nest a row kind under the one above. The streamlined-authority line keeps the two
// trailing blanks it has always had.
constexpr std::array<const char*, 52> kMimsMapLines = {
    "$$$TBR_Q01",
    "MSH",
    "MSA",
    "QAK",
    "{[RDT]}",
    ";",
    ";Custom Map",
    "$$$MIMS",
    "MSH",
    "MSA",
    "QAK",
    "[MIMS]",
    "{[MANXXDAT]}",
    "    {[GENMAN]}",
    "    [CMPMAN]",
    "    [SUBMAN]",
    "    [SECTMAN]",
    "    {[MANIDDAT]}",
    "    {[DRIM]}",
    "    {[MANBMDAT]}",
    "    {[AIMAN]}",
    "    {[DR]}",
    "{[SECTMAN]}",
    "    {[SUBMAN]}",
    "{[DR]}",
    "{[DRIM]}",
    "{[MANIDDAT]}",
    "{[PRODDAT]}",
    "    {[SUPPLEMENTARYFLAG]}",
    "    {[CMPDAT]}",
    "    {[FORMDAT]}",
    "        {[SUPPLEMENTARYFLAG]}",
    "        {[FOODDAT]}",
    "        {[GENDAT]}",
    "            {[SUPPLEMENTARYFLAG]}",
    "        {[GENPREG]}",
    "        {[PACKDAT]}",
    "            {[SUPPLEMENTARYFLAG]}",
    "            [PPSDAT]",
    "            {[EQUIVDAT]}",
    "            [TGPDAT]",
    "            {[INDDAT]}",
    "            {[INKSTREAMLINEDAUTHORITY]}  ",
    "            {[ACTIVECOMPOSITION]}",
    "                {[SUPPLEMENTARYFLAG]}",
    "    {[SPORTDAT]}",
    "    {[DR]}",
    "{[MIMS_SEVERITY_LIST]}",
    "{[CMI_LIST]}",
    "{[CMI_LINK]}",
    "{[CMI]}",
    "{[MIMSIMG]}",
};

// Makes one step of a map position, such as "DR=2" for an index of 2. Steps joined by commas walk
// down the nesting of the layouts.
std::string Step(const char* kind, const TMimsIndex& index) {
  return std::string(kind) + "=" + index.Text();
}

// The bytes of a Base64 column; one that would decode to more than the largest image is refused
// before it is decoded.
std::vector<std::uint8_t> DecodeColumn(const std::string& text) {
  // The size is worked out from the text, so an oversized column costs no decoding buffer. A
  // column of exactly kMaxImageBytes is still accepted. Text whose length can't be told goes on to
  // the decoder.
  std::int64_t length = 0;
  if (TryBase64DecodedLength(text, length) && length > static_cast<std::int64_t>(kMaxImageBytes))
    throw EHL7Exception(kColumnTooLarge);
  return Base64DecodeToBytes(text);
}

// UTF-8 is the one encoding chosen by name, in either spelling and any case. An unknown name gives
// the same result as an empty one: no encoding is passed on and nothing is raised here.
THL7Encoding EncodingNamed(const std::string& encoding) {
  if (encoding.empty()) return std::nullopt;
  if (SameText(encoding, kEncodingUTF8) || SameText(encoding, "UTF8")) return teUTF8;
  return std::nullopt;
}

// The noreturn mark is a promise to the compiler, so the factory's RaiseException must not come
// back; returning from here would be undefined behaviour.
[[noreturn]] void RaiseResponse(TdmMimsHandler* sender, const std::string& message) {
  ExceptionFactory().RaiseException(sender, ExceptionClass<EHL7ResponseException>(), message);
}

// The response error the factory makes for `sender`, with its own class kept, for raising in
// place of a failure of the rows.
EHL7ResponseException ResponseError(TdmMimsHandler* sender, const std::string& message) {
  // Made without being thrown, because the callers are already inside a catch block and pass it to
  // RaiseInPlaceOf. The factory's object is freed on return, hence the copy. The reference cast
  // throws std::bad_cast if the factory makes another class.
  const std::unique_ptr<EHL7Exception> made =
      ExceptionFactory().CreateException(sender, ExceptionClass<EHL7ResponseException>(), message);
  return dynamic_cast<const EHL7ResponseException&>(*made);
}

}  // namespace

const TStringList& MimsMapTemplates() {
  // Built on the first call and then shared by all handlers. The language runs this initialiser
  // once even when several threads arrive together.
  static const TStringList templates = [] {
    TStringList lines;
    // The size given to kMimsMapLines must equal its number of entries: a spare slot would hold a
    // null pointer and reach this Add, and one entry too many does not compile.
    for (const char* line : kMimsMapLines) lines.Add(line);
    return lines;
  }();
  return templates;
}

// ---------------------------------------------------------------------------------------------
// Indices

TMimsIndex::TMimsIndex(std::optional<std::int32_t> start) {
  // With no start value the text is left alone; empty text is what stands for an index not yet
  // set.
  if (start) FText = std::to_string(*start);
}

// There is no default here for an index not yet set, so Set has to come first; Address is the
// reading that turns empty text into 0.
std::int32_t TMimsIndex::Get() const {
  return StrToInt(FText);
}

void TMimsIndex::Set(std::int32_t value) {
  FText = std::to_string(value);
}

std::int32_t TMimsIndex::Address() const {
  return FText.empty() ? 0 : StrToInt(FText);
}

// ---------------------------------------------------------------------------------------------
// Views

TMimsMessage::TMimsMessage(IMimsHandler* controller) : TAggregatedObject(controller) {}

TdmMimsHandler& TMimsMessage::Handler() const {
  // The constructor takes an IMimsHandler, so the cast back finds it. The views keep no rows
  // themselves: their reads go through here to the handler, and so follow whichever message it has
  // selected.
  return *dynamic_cast<IMimsHandler*>(Controller())->GetObject();
}

TRef<IMims_DrugImage> TMimsMsg_DrugImage::GetDrug_Image() {
  return Handler().Record<IMims_DrugImage>(Step("DRIM", FImageIndex));
}

std::int32_t TMimsMsg_DrugImage::GetDrug_Image_Count() {
  return Handler().Count("DRIM");
}

TRef<IMims_MANIDDAT> TMimsMsg_MANIDDAT_List::GetMANIDDAT() {
  return Handler().Record<IMims_MANIDDAT>(Step("MANIDDAT", FMANIDDATIndex));
}

std::int32_t TMimsMsg_MANIDDAT_List::GetMANIDDAT_Count() {
  return Handler().Count("MANIDDAT");
}

std::string TMims_Msg_FullProduct::Product() const {
  // Prefix of the nested positions in this view, so changing FMANXXDAT_Index moves the nested
  // reads and counts to another product together.
  return Step("MANXXDAT", FMANXXDAT_Index);
}

TRef<IMims_CMPMAN> TMims_Msg_FullProduct::GetCMPMAN() {
  // CMPMAN, SECTMAN and SUBMAN take no index because the layout has them in square brackets alone,
  // at most one under a MANXXDAT. Kinds in braces, such as GENMAN, repeat and need one.
  return Handler().Record<IMims_CMPMAN>(Product() + ",CMPMAN");
}
TRef<IMims_Product_Lookup_Results> TMims_Msg_FullProduct::GetAbbrevDrug() {
  return Handler().Record<IMims_Product_Lookup_Results>(Product() + "," +
                                                        Step("DR", FAbbrevDrug_Index));
}
std::int32_t TMims_Msg_FullProduct::GetAbbrevDrug_Count() {
  // A count names the parent row by index and leaves the last step without one: "MANXXDAT=0,DR"
  // asks for the DR rows under that one product.
  return Handler().Count(Product() + ",DR");
}
std::int32_t TMims_Msg_FullProduct::GetCMPMAN_Count() {
  return Handler().Count(Product() + ",CMPMAN");
}
TRef<IMims_DrugImage> TMims_Msg_FullProduct::GetDrug_Image() {
  return Handler().Record<IMims_DrugImage>(Product() + "," + Step("DRIM", FDrug_Image_Index));
}
std::int32_t TMims_Msg_FullProduct::GetDrug_Image_Count() {
  return Handler().Count(Product() + ",DRIM");
}
TRef<IMims_GENMAN> TMims_Msg_FullProduct::GetGENMAN() {
  return Handler().Record<IMims_GENMAN>(Product() + "," + Step("GENMAN", FGENMAN_INDEX));
}
std::int32_t TMims_Msg_FullProduct::GetGENMAN_Count() {
  return Handler().Count(Product() + ",GENMAN");
}
TRef<IMims_MANBMDAT> TMims_Msg_FullProduct::GetMANBMDAT() {
  return Handler().Record<IMims_MANBMDAT>(Product() + "," + Step("MANBMDAT", FMANBMDAT_Index));
}
std::int32_t TMims_Msg_FullProduct::GetMANBMDAT_Count() {
  return Handler().Count(Product() + ",MANBMDAT");
}
TRef<IMims_MANIDDAT> TMims_Msg_FullProduct::GetMANIDDAT() {
  return Handler().Record<IMims_MANIDDAT>(Product() + "," + Step("MANIDDAT", FMANIDDAT_Index));
}
std::int32_t TMims_Msg_FullProduct::GetMANIDDAT_Count() {
  return Handler().Count(Product() + ",MANIDDAT");
}
TRef<IMims_MANXXDAT> TMims_Msg_FullProduct::GetMANXXDAT() {
  return Handler().Record<IMims_MANXXDAT>(Product());
}
std::int32_t TMims_Msg_FullProduct::GetMANXXDAT_Count() {
  // Counts products in the whole message, so it leaves out the Product() prefix that the other
  // counts of this view carry.
  return Handler().Count("MANXXDAT");
}
TRef<IMims_SECTMAN> TMims_Msg_FullProduct::GetSECTMAN() {
  return Handler().Record<IMims_SECTMAN>(Product() + ",SECTMAN");
}
std::int32_t TMims_Msg_FullProduct::GetSECTMAN_Count() {
  return Handler().Count(Product() + ",SECTMAN");
}
TRef<IMims_SUBMAN> TMims_Msg_FullProduct::GetSUBMAN() {
  return Handler().Record<IMims_SUBMAN>(Product() + ",SUBMAN");
}
std::int32_t TMims_Msg_FullProduct::GetSUBMAN_Count() {
  return Handler().Count(Product() + ",SUBMAN");
}

std::string TMims_Msg_AbbrevProduct::Product() const {
  return Step("PRODDAT", FPRODDAT_Index);
}
std::string TMims_Msg_AbbrevProduct::Form() const {
  return Product() + "," + Step("FORMDAT", FFORMDAT_Index);
}
std::string TMims_Msg_AbbrevProduct::Pack() const {
  // Each level extends the one above, as in the layout. Indexes 0, 1 and 2 give
  // "PRODDAT=0,FORMDAT=1,PACKDAT=2", so all three have to point at the wanted rows before a
  // pack-level read.
  return Form() + "," + Step("PACKDAT", FPACKDAT_Index);
}

TRef<IMims_AB_CMPDAT> TMims_Msg_AbbrevProduct::GetCMPDAT() {
  return Handler().Record<IMims_AB_CMPDAT>(Product() + ",CMPDAT");
}
TRef<IMims_Product_Lookup_Results> TMims_Msg_AbbrevProduct::GetAbbrevDrug() {
  return Handler().Record<IMims_Product_Lookup_Results>(Product() + "," +
                                                        Step("DR", FAbbrevDrug_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetAbbrevDrug_Count() {
  return Handler().Count(Product() + ",DR");
}
TRef<IMims_AB_ACTIVECOMPOSITION> TMims_Msg_AbbrevProduct::GetACTIVECOMPOSITION() {
  return Handler().Record<IMims_AB_ACTIVECOMPOSITION>(
      Pack() + "," + Step("ACTIVECOMPOSITION", FACTIVECOMPOSITION_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetACTIVECOMPOSITION_Count() {
  return Handler().Count(Pack() + ",ACTIVECOMPOSITION");
}
std::int32_t TMims_Msg_AbbrevProduct::GetCMPDAT_Count() {
  return Handler().Count(Product() + ",CMPDAT");
}
TRef<IMims_AB_EQUIVDAT> TMims_Msg_AbbrevProduct::GetEQUIVDAT() {
  return Handler().Record<IMims_AB_EQUIVDAT>(Pack() + "," + Step("EQUIVDAT", FEQUIVDAT_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetEQUIVDAT_Count() {
  return Handler().Count(Pack() + ",EQUIVDAT");
}
TRef<IMims_AB_FOODDAT> TMims_Msg_AbbrevProduct::GetFOODDAT() {
  // Food, generic and pregnancy rows hang off the form and not the pack, so changing the pack
  // index does not affect them.
  return Handler().Record<IMims_AB_FOODDAT>(Form() + ",FOODDAT");
}
std::int32_t TMims_Msg_AbbrevProduct::GetFOODDAT_Count() {
  return Handler().Count(Form() + ",FOODDAT");
}
TRef<IMims_AB_FORMDAT> TMims_Msg_AbbrevProduct::GetFORMDAT() {
  return Handler().Record<IMims_AB_FORMDAT>(Form());
}
std::int32_t TMims_Msg_AbbrevProduct::GetFORMDAT_Count() {
  // Forms are counted under the product. With Form() as the prefix this would look for forms
  // nested inside one form, which the layout does not have.
  return Handler().Count(Product() + ",FORMDAT");
}
TRef<IMims_AB_GENDAT> TMims_Msg_AbbrevProduct::GetGENDAT() {
  return Handler().Record<IMims_AB_GENDAT>(Form() + "," + Step("GENDAT", FGENDAT_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetGENDAT_Count() {
  return Handler().Count(Form() + ",GENDAT");
}
TRef<IMIMS_PregnancyText> TMims_Msg_AbbrevProduct::GetGENPREG() {
  return Handler().Record<IMIMS_PregnancyText>(Form() + "," + Step("GENPREG", FGENPREG_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetGENPREG_Count() {
  return Handler().Count(Form() + ",GENPREG");
}
TRef<IMims_AB_INDDAT> TMims_Msg_AbbrevProduct::GetINDDAT() {
  return Handler().Record<IMims_AB_INDDAT>(Pack() + "," + Step("INDDAT", FINDDAT_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetINDDAT_Count() {
  return Handler().Count(Pack() + ",INDDAT");
}
TRef<IMims_AB_PACKDAT> TMims_Msg_AbbrevProduct::GetPACKDAT() {
  return Handler().Record<IMims_AB_PACKDAT>(Pack());
}
std::int32_t TMims_Msg_AbbrevProduct::GetPACKDAT_Count() {
  // Packs are likewise counted under their parent, the form.
  return Handler().Count(Form() + ",PACKDAT");
}
TRef<IMims_AB_PPSDAT> TMims_Msg_AbbrevProduct::GetPPSDAT() {
  // PPSDAT and TGPDAT are single optional rows of a pack in the layout, so their positions carry
  // no index.
  return Handler().Record<IMims_AB_PPSDAT>(Pack() + ",PPSDAT");
}
std::int32_t TMims_Msg_AbbrevProduct::GetPPSDAT_Count() {
  return Handler().Count(Pack() + ",PPSDAT");
}
TRef<IMims_AB_PRODDAT> TMims_Msg_AbbrevProduct::GetPRODDAT() {
  return Handler().Record<IMims_AB_PRODDAT>(Product());
}
std::int32_t TMims_Msg_AbbrevProduct::GetPRODDAT_Count() {
  return Handler().Count("PRODDAT");
}
TRef<IMims_AB_SPORTDAT> TMims_Msg_AbbrevProduct::GetSPORTDAT() {
  return Handler().Record<IMims_AB_SPORTDAT>(Product() + ",SPORTDAT");
}
std::int32_t TMims_Msg_AbbrevProduct::GetSPORTDAT_Count() {
  return Handler().Count(Product() + ",SPORTDAT");
}
TRef<IMims_StreamlinedAuthority> TMims_Msg_AbbrevProduct::GetStreamlinedAuthority() {
  // The step has to use the row kind exactly as the layout names it, which differs from the name
  // of this method.
  return Handler().Record<IMims_StreamlinedAuthority>(
      Pack() + "," + Step("INKSTREAMLINEDAUTHORITY", FStreamlinedAuthority_Index));
}
std::int32_t TMims_Msg_AbbrevProduct::GetStreamlinedAuthority_Count() {
  return Handler().Count(Pack() + ",INKSTREAMLINEDAUTHORITY");
}
TRef<IMims_AB_TGPDAT> TMims_Msg_AbbrevProduct::GetTGPDAT() {
  return Handler().Record<IMims_AB_TGPDAT>(Pack() + ",TGPDAT");
}
std::int32_t TMims_Msg_AbbrevProduct::GetTGPDAT_Count() {
  return Handler().Count(Pack() + ",TGPDAT");
}

// ---------------------------------------------------------------------------------------------
// The handler

TdmMimsHandler::TdmMimsHandler()
    : FHL7Combo(std::make_unique<THL7Combo>()), FHL7Map(std::make_unique<THL7Map>()) {
  FHL7Combo->SetException_on_Error(true);
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  // The templates have to be in place before the first ReadRDTMessage, which picks one of them by
  // name. Loading a new reply does not set them again.
  FHL7Map->SetAllTemplates(MimsMapTemplates());
}

// Defined here and not inline, since deleting what the unique_ptr members hold needs their
// complete types.
TdmMimsHandler::~TdmMimsHandler() = default;

template <class View>
View& TdmMimsHandler::MadeWhole(std::unique_ptr<View>& held) {
  // Initialise runs before the view is stored, so if it throws, the slot stays empty and the next
  // call starts again. Later calls return the same view, so its callers share one set of index
  // positions.
  if (!held) {
    auto made = std::make_unique<View>(this);
    made->Initialise();
    held = std::move(made);
  }
  return *held;
}

template <class I>
TRef<I> TdmMimsHandler::Record(const std::string& position) {
  // The map turns the position into a segment number and the translator turns that into the row. A
  // position not in the message gives null, which callers must expect for optional rows. Both have
  // to describe the same message, which SetMessageIndex sees to.
  const std::int32_t index = FHL7Map->HL7SegmentIndex(position);
  if (index < 0) return nullptr;
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  if (index >= translator.GetCount()) return nullptr;
  return SupportsRDT<I>(translator.GetSegment(index));
}

std::int32_t TdmMimsHandler::Count(const std::string& position) {
  return FHL7Map->HL7SegmentCount(position);
}

template <class F>
void TdmMimsHandler::ForEachRow(const char* kind, std::int32_t columns, F&& visit) {
  // Goes through the segments in order without using the map. Field 0 holds the row kind and is
  // included in the column count, so 4 means the kind and three values. Rows with another column
  // count are skipped without an error.
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "RDT") continue;
    TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
    if (!row || row->GetField_Value(0) != kind || row->GetField_Count() != columns) continue;
    visit(*row);
  }
}

void TdmMimsHandler::LoadMimsMessage(const std::string& msg) {
  // An earlier load leaves the translator on a single message, through SetMessageIndex, so that
  // mode is switched off before new text arrives.
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  // An empty reply is no message at all, which the check below reports as such.
  if (msg.find_first_not_of(" \t\r\n") == std::string::npos)
    FHL7Combo->Clear();
  else
    FHL7Combo->LoadFromString(msg);
  AfterLoad();
}

void TdmMimsHandler::LoadMimsMessage(TStream& stream, const std::string& encoding) {
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  // What matters is the bytes left after the current position, not the size: a stream already read
  // to its end counts as an empty reply.
  if (stream.Size() - stream.Position() <= 0)
    FHL7Combo->Clear();
  else
    FHL7Combo->LoadFromStream(stream, EncodingNamed(encoding));
  AfterLoad();
}

void TdmMimsHandler::AfterLoad() {
  // The check has to see the whole reply, so single-message mode is off until it has passed.
  // Selecting message 0 comes last, which means a load that returns normally leaves the first
  // message mapped and ready to read.
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  CheckMessageIsValid();
  SetMessageIndex(0);
}

void TdmMimsHandler::CheckMessageIsValid() {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  if (translator.MessageCount() == 0 || translator.GetCount() == 0)
    RaiseResponse(this, kEmptyMessage);
  // Needed as an output argument for the call; its value is not used afterwards.
  std::string messageType;
  CheckForErrorReply(translator, messageType);
}

std::int32_t TdmMimsHandler::MessageCount() {
  return FHL7Combo->HL7Decoder().MessageCount();
}

void TdmMimsHandler::SetMessageIndex(std::int32_t value) {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  // The order is needed: the map keeps segment numbers that Record later looks up in this
  // translator. Reading the map before the message is switched would pair those numbers with rows
  // of another message.
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(value);
  FMessageIndex.Set(value);
  FHL7Map->ReadRDTMessage(kMimsMapName, translator);
}

TRef<IMESSAGE_MIMS_FULL_DRUG> TdmMimsHandler::GetMIMS_FULL_DRUG() {
  return TRef<IMESSAGE_MIMS_FULL_DRUG>(&MadeWhole(FMIMS_FULL_DRUG));
}

TRef<IMIMS_ABBREV_DRUG> TdmMimsHandler::GetMIMS_ABBREV_DRUG() {
  return TRef<IMIMS_ABBREV_DRUG>(&MadeWhole(FMESSAGE_MIMS_ABBREV_DRUG));
}

TRef<IMESSAGE_MIMS_DRUG_IMAGES> TdmMimsHandler::GetMIMS_DRUG_IMAGE() {
  return TRef<IMESSAGE_MIMS_DRUG_IMAGES>(&MadeWhole(FMIMS_DRUG_IMAGE));
}

TRef<IMESSAGE_MIMS_MANIDDAT_LIST> TdmMimsHandler::GetMIMS_MANIDDAT_LIST() {
  return TRef<IMESSAGE_MIMS_MANIDDAT_LIST>(&MadeWhole(FMIMS_MANIDDAT_LIST));
}

TRef<IMESSAGE_MIMS_DRUG_RESULT> TdmMimsHandler::MIMS_DRUG_RESULTS() {
  // The handler implements this interface itself, so no view is made and the current row is the
  // handler's own FDrug_Result_Index. MIMS_TOC works the same way.
  return TRef<IMESSAGE_MIMS_DRUG_RESULT>(this);
}

TRef<IMESSAGE_MIMS_TOC> TdmMimsHandler::MIMS_TOC() {
  return TRef<IMESSAGE_MIMS_TOC>(this);
}

TRef<IMims_Header> TdmMimsHandler::GetMims_Header() {
  return Record<IMims_Header>("MIMS");
}

std::int32_t TdmMimsHandler::GetMims_Header_Count() {
  return Count("MIMS");
}

bool TdmMimsHandler::IsMIMS_ABBREV_DRUG_Message() {
  // The kind of reply is told by the presence of its top-level row. The four tests are
  // independent, and nothing here makes them exclude each other.
  return Count("PRODDAT") > 0;
}

bool TdmMimsHandler::IsMIMS_FULL_DRUG_Message() {
  return Count("MANXXDAT") > 0;
}

bool TdmMimsHandler::IsThisADrugResult() {
  // Asks for DR at the top level of the layout; DR rows belonging to a product have longer
  // positions, such as "PRODDAT=0,DR".
  return Count("DR") > 0;
}

bool TdmMimsHandler::IsThisATOC() {
  return Count("SECTMAN") > 0;
}

TRef<IMims_Product_Lookup_Results> TdmMimsHandler::GetDrug_Result() {
  return Record<IMims_Product_Lookup_Results>(Step("DR", FDrug_Result_Index));
}

std::int32_t TdmMimsHandler::GetDrug_Result_Count() {
  return Count("DR");
}

TRef<IMims_SECTMAN> TdmMimsHandler::GetTOC_SECTMAN() {
  return Record<IMims_SECTMAN>(Step("SECTMAN", FTOC_SECTMAN_Index));
}

std::int32_t TdmMimsHandler::GetTOC_SECTMAN_Count() {
  return Count("SECTMAN");
}

TRef<IMims_SUBMAN> TdmMimsHandler::GetTOC_SUBMAN() {
  // The SUBMAN index counts within the chosen section: 1 and 3 give "SECTMAN=1,SUBMAN=3". It is
  // needed here because SUBMAN repeats under a top-level SECTMAN, unlike under MANXXDAT.
  return Record<IMims_SUBMAN>(Step("SECTMAN", FTOC_SECTMAN_Index) + "," +
                              Step("SUBMAN", FTOC_SUBMAN_Index));
}

std::int32_t TdmMimsHandler::GetTOC_SUBMAN_Count() {
  // Holds for the section chosen at the moment, so read it again after FTOC_SECTMAN_Index changes.
  return Count(Step("SECTMAN", FTOC_SECTMAN_Index) + ",SUBMAN");
}

TRef<IMIMS_CMIList> TdmMimsHandler::GetMIMS_CMIList() {
  if (FMIMS_CMIList) return FMIMS_CMIList;
  TRef<TMIMS_CMIList> list = MakeRef<TMIMS_CMIList>();
  try {
    THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
    const std::int32_t count = translator.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      if (translator.GetSegmentName(index) != "RDT") continue;
      TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
      if (!row) continue;
      const std::string kind = row->GetField_Value(0);
      const std::int32_t columns = row->GetField_Count();
      // One pass gathers two kinds: each CMI_LINK row adds an item, while a CMI_LIST row describes
      // the list as a whole, and a later one replaces the product code and name of an earlier one.
      if (kind == "CMI_LINK" && columns == 4) {
        TMIMS_CMIItem* item = list->Add();
        item->SetCMICode(row->GetField_Value(1));
        item->SetCMIType(row->GetField_Value(2));
        item->SetLinkText(row->GetField_Value(3));
      } else if (kind == "CMI_LIST" && columns == 3) {
        list->SetProdCode(row->GetField_Value(1));
        list->SetProduct(row->GetField_Value(2));
      }
    }
    list->Sort();
  } catch (const EHL7ResponseException&) {
    // A response error is already what callers expect and passes unchanged; whatever else is
    // thrown gets replaced by one below.
    throw;
  } catch (...) {
    RaiseInPlaceOf(ResponseError(this, kUnknownDataCMIList));
  }
  // Stored only after the rows are read and sorted, so a failure leaves no half-filled list behind
  // and the next call reads again.
  FMIMS_CMIList = list;
  return FMIMS_CMIList;
}

TRef<IMIMS_CMI> TdmMimsHandler::GetMIMS_CMI() {
  if (FMIMS_CMI) return FMIMS_CMI;
  TRef<TMIMS_CMI> cmi = MakeRef<TMIMS_CMI>();
  try {
    // The four columns are the kind, code, type and Base64 source. If several rows fit, the values
    // of the last one stand; if none does, the caller gets an object with nothing set, not null.
    ForEachRow("CMI", 4, [&cmi](IRDT& row) {
      cmi->SetCMICode(row.GetField_Value(1));
      cmi->SetCMIType(row.GetField_Value(2));
      cmi->SetSource(DecodeColumn(row.GetField_Value(3)));
    });
  } catch (const Exception& e) {
    // The new error carries the class name and message of the first one. Types outside Exception
    // are not caught here, unlike the catch-all in GetMIMS_CMIList.
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                      kUnknownDataCMI, {e.ClassName(), e.Message()});
  }
  FMIMS_CMI = cmi;
  return FMIMS_CMI;
}

TRef<IMims_Image> TdmMimsHandler::GetMIMS_IMAGE() {
  if (FMIMS_IMAGE) return FMIMS_IMAGE;
  TRef<TMIMS_IMAGE> image = MakeRef<TMIMS_IMAGE>();
  try {
    // The rows in their order, whichever layout each has: a later one overwrites.
    THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
    const std::int32_t count = translator.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      if (translator.GetSegmentName(index) != "RDT") continue;
      TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
      if (!row || row->GetField_Value(0) != "MIMSIMG") continue;
      const std::int32_t columns = row->GetField_Count();
      // The picture is in the last column of both layouts: field 3 of four or field 4 of five. A
      // row of another width leaves the image as it was.
      if (columns == 4) image->SetImage(DecodeColumn(row->GetField_Value(3)));
      if (columns == 5) image->SetImage(DecodeColumn(row->GetField_Value(4)));
    }
  } catch (const Exception& e) {
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                      kUnknownDataImage, {e.ClassName(), e.Message()});
  }
  FMIMS_IMAGE = image;
  return FMIMS_IMAGE;
}

TRef<IMIMSSeverityList> TdmMimsHandler::GetMIMS_SeverityList() {
  if (FMIMS_SeverityList) return FMIMS_SeverityList;
  TRef<TMIMSSeverityList> list = MakeRef<TMIMSSeverityList>();
  try {
    ForEachRow("MIMS_SEVERITY_LIST", 4, [&list](IRDT& row) {
      // Columns 1 and 3 are numbers and column 2 is text that goes in last, so the arguments do
      // not follow the column order. If a number fails to convert, the catch below refuses the
      // whole list, not just that row.
      list->Add(MakeRef<TMIMSSeverity>(StrToInt(row.GetField_Value(1)),
                                       StrToInt(row.GetField_Value(3)), row.GetField_Value(2)));
    });
    list->Sort();
  } catch (...) {
    RaiseInPlaceOf(ResponseError(this, kUnknownDataSeverityList));
  }
  FMIMS_SeverityList = list;
  return FMIMS_SeverityList;
}

// ---------------------------------------------------------------------------------------------
// Factory functions

TRef<IMIMS_ACCESS> CreateMimsAccess(const std::string& msg) {
  // The handler is returned only once the load has succeeded, with message 0 selected. If the load
  // throws, the local reference is released and the caller receives just the exception.
  TRef<IMIMS_ACCESS> access = MakeRef<TdmMimsHandler>();
  access->LoadMimsMessage(msg);
  return access;
}

TRef<IMIMS_ACCESS> CreateMimsAccess(TStream& stream, const std::string& encoding) {
  TRef<IMIMS_ACCESS> access = MakeRef<TdmMimsHandler>();
  access->LoadMimsMessage(stream, encoding);
  return access;
}

}  // namespace halyard
