// The message container: a message component and its translator, the typed adders, loading and
// saving.
#include "hl7/model/HL7ComboBase.h"

#include <utility>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "platform/AtomicFile.h"

namespace halyard {

// Keeps two objects in step: the component that holds the message and the translator that maps its
// segments by index. An adder appends through the translator, takes the index it returns, fetches
// the object there and casts it to its interface. Loads write to the component directly, so they
// run inside Load, which has the translator re-read its map afterwards. Saving reads the component
// alone. The translator is given a raw pointer to the component, so it is bound once both exist
// and is freed first.
THL7ComboBase::THL7ComboBase(TComponent* owner)
    : TComponent(owner),
      FHL7Message(std::make_unique<THL7Message>()),
      FHL7Decoder(std::make_unique<THL7MsgTranslator>()) {
  FHL7Decoder->SetMessageComponent(FHL7Message.get());
  // The translator's map follows every wholesale change of the message. While Clear has the
  // translator unbound there is nothing to re-read; a load re-reads it when it ends.
  FHL7Message->SetOnNewMessages([this](THL7_Message&, THL7ChangeType changeType) {
    if (!FLoading && FHL7Decoder->MessageComponent()) FHL7Decoder->ReadData(changeType);
  });
}

THL7ComboBase::~THL7ComboBase() {
  // The handler captures this container and reaches the translator through it, so it is detached
  // before either object goes. A change event during teardown would otherwise run against a freed
  // translator.
  FHL7Message->SetOnNewMessages(nullptr);
  FHL7Decoder.reset();
  FHL7Message.reset();
}

void THL7ComboBase::Clear() {
  // The translator lets go of the message and its pooled segments first, so the component
  // clears in place unless segment objects are still held outside.
  FHL7Decoder->SetMessageComponent(nullptr);
  FHL7Message->Clear();
  // Without this the adders would have no message to write to, and the change handler would go on
  // ignoring events because it finds no bound component.
  FHL7Decoder->SetMessageComponent(FHL7Message.get());
  FHL7Decoder->SetIndividualMessages(false);
}

// ---------------------------------------------------------------------------------------------
// Adding segments

TRef<IInterface> THL7ComboBase::AddSegment(const std::string& segmentName) {
  // The inner call appends and returns the new segment's index; the outer call turns that index
  // into the segment object.
  return FHL7Decoder->GetSegment(FHL7Decoder->AddSegment(segmentName, false));
}

TRef<IInterface> THL7ComboBase::AddSegmentForVersion(const std::string& segmentName,
                                                     THL7Version versionID) {
  return FHL7Decoder->GetSegment(FHL7Decoder->AddSegmentForVersion(segmentName, versionID, false));
}

template <class I>
TRef<I> THL7ComboBase::AddTyped(const char* segmentName) {
  TRef<I> segment = Supports<I>(AddSegment(segmentName));
  // The segment is appended before its interface is tested, so a caller that catches this
  // exception still finds it in the message.
  if (!segment) throw EInvalidCast("Interface not supported");
  return segment;
}

TRef<IMSH> THL7ComboBase::AddMSH() {
  return AddTyped<IMSH>("MSH");
}

TRef<IMSH> THL7ComboBase::AddMSH(const std::string& messageType, const std::string& triggerEvent) {
  TRef<IMSH> msh = AddMSH();
  // Both setters write through this field object into the header, so nothing has to be stored back
  // afterwards.
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  type->SetMessageType(messageType);
  type->SetTriggerEvent(triggerEvent);
  return msh;
}

TRef<IMSH> THL7ComboBase::AddMSHSync() {
  TRef<IMSH> msh = AddMSH();
  // The new header already carries a control ID, which is read before it is overwritten: 123
  // becomes SYNC123.
  msh->SetMessage_Control_ID("SYNC" + msh->GetMessage_Control_ID());
  return msh;
}

TRef<IOBR> THL7ComboBase::AddOBR() {
  return AddTyped<IOBR>("OBR");
}

TRef<IOBX> THL7ComboBase::AddOBX(bool autoAddSetID) {
  if (!autoAddSetID) return AddTyped<IOBX>("OBX");
  std::int64_t setID = 1;
  TRef<IOBX> last;
  std::int32_t lastSetID = 0;
  // The last OBX is looked up before the new one is appended, which would otherwise be the one
  // found. A last OBX-1 of 7 gives 8; one that is no integer, such as A1, leaves the default 1, as
  // does a message with no OBX.
  if (FHL7Decoder->LastOfSegmentType("OBX", last) && TryStrToInt(last->GetSet_ID(), lastSetID))
    setID = std::int64_t{lastSetID} + 1;  // 64 bits: a last OBX-1 of 2147483647 gives 2147483648
  return AddOBXWithSetID(IntToStr(setID));
}

TRef<IOBX> THL7ComboBase::AddOBX(std::int32_t setID) {
  return AddOBXWithSetID(IntToStr(setID));
}

// Takes the set ID as text so that both overloads can share it, including the automatic one, whose
// number may lie past the 32-bit range.
TRef<IOBX> THL7ComboBase::AddOBXWithSetID(const std::string& setID) {
  TRef<IOBX> obx = AddTyped<IOBX>("OBX");
  obx->SetSet_ID(setID);
  return obx;
}

TRef<IORC> THL7ComboBase::AddORC() {
  return AddTyped<IORC>("ORC");
}
TRef<IPID> THL7ComboBase::AddPID() {
  return AddTyped<IPID>("PID");
}
TRef<IPV1> THL7ComboBase::AddPV1() {
  return AddTyped<IPV1>("PV1");
}
TRef<IPV2> THL7ComboBase::AddPV2() {
  return AddTyped<IPV2>("PV2");
}
TRef<IQRD> THL7ComboBase::AddQRD() {
  return AddTyped<IQRD>("QRD");
}

TRef<IQRD> THL7ComboBase::AddQRD(const std::string& queryType, const std::string& queryDateTime) {
  TRef<IQRD> qrd = AddQRD();
  qrd->getWhat_Department_Data_Code(0)->SetIdentifier(queryType);
  // An empty date is not written, so QRD-1 stays as the new segment has it.
  if (!queryDateTime.empty()) qrd->SetQuery_Date_Time(queryDateTime);
  return qrd;
}

TRef<IQRF> THL7ComboBase::AddQRF() {
  return AddTyped<IQRF>("QRF");
}
TRef<IRDT> THL7ComboBase::AddRDT() {
  return AddTyped<IRDT>("RDT");
}
TRef<IPRD> THL7ComboBase::AddPRD() {
  return AddTyped<IPRD>("PRD");
}
TRef<IRF1> THL7ComboBase::AddRF1() {
  return AddTyped<IRF1>("RF1");
}
TRef<IRXO> THL7ComboBase::AddRXO() {
  return AddTyped<IRXO>("RXO");
}
TRef<IRXR> THL7ComboBase::AddRXR() {
  return AddTyped<IRXR>("RXR");
}
TRef<IRXC> THL7ComboBase::AddRXC() {
  return AddTyped<IRXC>("RXC");
}
TRef<ISPR> THL7ComboBase::AddSPR() {
  return AddTyped<ISPR>("SPR");
}

TRef<ISPR> THL7ComboBase::AddSPR(const std::string& queryTag,
                                 const std::string& storedProcedureNameIdentifier,
                                 const std::string& storedProcedureNameNameOfCodingSystem) {
  TRef<ISPR> spr = AddSPR();
  spr->SetQuery_Tag(queryTag);
  TRef<IHL7CE> name = spr->GetStored_Proc_Name();
  name->SetIdentifier(storedProcedureNameIdentifier);
  name->SetNameOfCodingSystem(storedProcedureNameNameOfCodingSystem);
  return spr;
}

TRef<IEVN> THL7ComboBase::AddEVN() {
  return AddTyped<IEVN>("EVN");
}
TRef<IMRG> THL7ComboBase::AddMRG() {
  return AddTyped<IMRG>("MRG");
}
TRef<IDSC> THL7ComboBase::AddDSC() {
  return AddTyped<IDSC>("DSC");
}

TRef<IDSC> THL7ComboBase::AddDSC(std::int32_t continuationPointer) {
  TRef<IDSC> dsc = AddDSC();
  dsc->SetContinuaTion_Pointer(IntToStr(continuationPointer));
  return dsc;
}

void THL7ComboBase::OverwritePID(std::int32_t index, const TRef<IPID>& newPID) {
  // The PID's own copy routine: with custom writing off a segment source is copied whole.
  TRef<IHL7Assign> target = Supports<IHL7Assign>(FHL7Decoder->GetSegment(index));
  if (!target) throw EInvalidCast("Interface not supported");
  // The copy goes into the segment already in the message, so its index and its place among the
  // other segments stay the same.
  target->HL7Assign(newPID, false, THL7Version::hl7v2_3_1);
}

std::int32_t THL7ComboBase::AddOrReplacePID(const TRef<IPID>& newPID) {
  std::int32_t index = FHL7Decoder->IndexOfFirst("PID");
  // A negative index means that no PID was found. The appended one is filled by the same overwrite
  // as an existing one, so both cases end alike and the index returned is valid either way.
  if (index < 0) index = FHL7Decoder->AddSegment("PID", false);
  OverwritePID(index, newPID);
  return index;
}

bool THL7ComboBase::ReplacePID(const TRef<IPID>& newPID) {
  const std::int32_t index = FHL7Decoder->IndexOfFirst("PID");
  // Without a PID the message stays untouched and newPID is not looked at.
  if (index < 0) return false;
  OverwritePID(index, newPID);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

template <class F>
void THL7ComboBase::Load(F&& load) {
  // Both ways out of this method must lower the flag again before the map is read. Left up, it
  // would make the change handler skip later changes to the message, and the map would go stale.
  FLoading = true;
  try {
    load();
  } catch (...) {
    // A failed parse leaves the message empty; the map must not describe the old content.
    FLoading = false;
    FHL7Decoder->ReadData(THL7ChangeType::hl7NewMessage);
    throw;
  }
  FLoading = false;
  FHL7Decoder->ReadData(THL7ChangeType::hl7NewMessage);
}

void THL7ComboBase::LoadFromString(const std::string& hl7Message) {
  Load([&] { FHL7Message->SetHL7MessageString(hl7Message); });
}

void THL7ComboBase::LoadFromString(std::string&& hl7Message) {
  Load([&] { FHL7Message->SetHL7MessageString(std::move(hl7Message)); });
}

void THL7ComboBase::LoadFromLines(std::string&& hl7Message,
                                  const std::vector<std::size_t>& lineEnds) {
  // Goes past the component to the message object it holds. The offsets are passed on as they
  // come, so the caller must make sure they match the text.
  Load([&] { FHL7Message->ObjectMessage().SetHL7MessageLines(std::move(hl7Message), lineEnds); });
}

void THL7ComboBase::LoadFromStream(TStream& stream, THL7Encoding encoding) {
  Load([&] { FHL7Message->Loadfromstream(stream, encoding); });
}

void THL7ComboBase::LoadFromFile(const std::string& fileName, THL7Encoding encoding) {
  Load([&] { FHL7Message->LoadfromFile(fileName, encoding); });
}

void THL7ComboBase::LoadFromHL7EncodedData(const THL7EncodedData& hl7EncodedMessage,
                                           THL7Encoding encoding) {
  Load([&] { FHL7Message->SetHL7MessageRawString(hl7EncodedMessage, encoding); });
}

bool THL7ComboBase::TryLoadFromHL7EncodedData(THL7ParseFailureReason& reason,
                                              const THL7EncodedData& hl7EncodedMessage,
                                              THL7Encoding encoding) {
  bool loaded = false;
  // Refused bytes give false and no exception, so Load takes its normal path and the map is
  // re-read for whatever the message then holds.
  Load([&] { loaded = FHL7Message->TrySetHL7MessageRawString(reason, hl7EncodedMessage, encoding); });
  return loaded;
}

void THL7ComboBase::SaveToStream(TStream& stream, THL7Encoding encoding) {
  FHL7Message->SavetoStream(stream, encoding);
}

void THL7ComboBase::SaveToFile(const std::string& fileName, THL7Encoding encoding) {
  // Written beside the file and renamed over it: a failed save keeps the old file.
  TAtomicFileWriter file(fileName);
  SaveToStream(file, encoding);
  // Reached only when the write did not raise; without this call the new bytes would not take the
  // old file's place.
  file.Commit();
}

std::string THL7ComboBase::AsString() const {
  return FHL7Message->HL7MessageString();
}

THL7EncodedData THL7ComboBase::AsHL7EncodedData() const {
  return FHL7Message->GetHL7MessageRawString(std::nullopt);
}

}  // namespace halyard
