// The message container: one message (or batch) and the translator bound to it, with typed
// segment adders, loading and saving, the reply checks and class operations that answer one
// question about a message text through a container of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/ebInterface.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/er7/HL7MsgEncodings.h"
#include "hl7/model/HL7RDTIntf.h"
// The adders hand their segments out by value, so every caller needs the interfaces whole.
#include "hl7/IDSCGen.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMRGGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/ISPRGen.h"

namespace halyard {

class IERR;
class IErrSegmentSource;
class TStream;
class THL7Message;
class THL7MsgTranslator;

inline constexpr const char* kERRSegmentReturned =
    "ERR Segment returned in \"%s\" by MSH.SendingFacility=\"%s\", "
    "MSH.SendingApplication=\"%s\", MSH.ControlID=\"%s\"";
inline constexpr const char* kBadACKReturned =
    "Bad ACK returned ClassName=\"%s\", ErrorCondition=\"%s\" by MSH.SendingFacility=\"%s\", "
    "MSH.SendingApplication=\"%s\", MSH.ControlID=\"%s\"";
inline constexpr const char* kMFAErrorReturnCode =
    "MFA.Error_Return_Code.Text=\"%s\", MSH.SendingFacility=\"%s\", "
    "MSH.SendingApplication=\"%s\", MSH.ControlID=\"%s\"";
inline constexpr const char* kBadACK = "Bad ACK";
inline constexpr const char* kCheckAckLocation = "THL7ComboBase.CheckAck";

class THL7ComboBase : public TComponent {
 public:
  explicit THL7ComboBase(TComponent* owner = nullptr);
  // Frees the translator, then the message.
  ~THL7ComboBase() override;

  THL7Message& HL7Message() const { return *FHL7Message; }
  THL7MsgTranslator& HL7Decoder() const { return *FHL7Decoder; }
  // Not read here: the executable container checks a loaded reply only when it is true.
  bool Exception_on_Error() const { return FException_on_Error; }
  void SetException_on_Error(bool value) { FException_on_Error = value; }

  // Empties the translator and the message and binds the translator to the message again, one
  // message at a time switched off; the translator then counts no segment. Segment objects held
  // elsewhere keep the old content (the component takes a fresh message).
  virtual void Clear();

  // ---- Adding segments at the end of the current message
  // Adds a segment named `segmentName` for no particular version and returns its object.
  TRef<IInterface> AddSegment(const std::string& segmentName);
  TRef<IInterface> AddSegmentForVersion(const std::string& segmentName, THL7Version versionID);
  // The typed adders raise EInvalidCast when the new segment lacks its interface.
  TRef<IMSH> AddMSH();
  TRef<IMSH> AddMSH(const std::string& messageType, const std::string& triggerEvent);
  // MSH-10 becomes "SYNC" followed by the control ID the new header received.
  TRef<IMSH> AddMSHSync();
  TRef<IOBR> AddOBR();
  // With `autoAddSetID`, OBX-1 is one more than the last OBX's numeric OBX-1, else 1.
  TRef<IOBX> AddOBX(bool autoAddSetID);
  TRef<IOBX> AddOBX(std::int32_t setID);
  TRef<IORC> AddORC();
  TRef<IPID> AddPID();
  TRef<IPV1> AddPV1();
  TRef<IPV2> AddPV2();
  TRef<IQRD> AddQRD();
  // QRD-10's first identifier is `queryType`; QRD-1 is written only when `queryDateTime` is given.
  TRef<IQRD> AddQRD(const std::string& queryType, const std::string& queryDateTime);
  TRef<IQRF> AddQRF();
  TRef<IRDT> AddRDT();
  TRef<IPRD> AddPRD();
  TRef<IRF1> AddRF1();
  TRef<IRXO> AddRXO();
  TRef<IRXR> AddRXR();
  TRef<IRXC> AddRXC();
  TRef<ISPR> AddSPR();
  TRef<ISPR> AddSPR(const std::string& queryTag, const std::string& storedProcedureNameIdentifier,
                    const std::string& storedProcedureNameNameOfCodingSystem);
  TRef<IEVN> AddEVN();
  TRef<IMRG> AddMRG();
  TRef<IDSC> AddDSC();
  TRef<IDSC> AddDSC(std::int32_t continuationPointer);
  // Overwrites the first PID with `newPID` (appending one when there is none); its index.
  std::int32_t AddOrReplacePID(const TRef<IPID>& newPID);
  // Overwrites the first PID only when there is one; whether it did.
  bool ReplacePID(const TRef<IPID>& newPID);

  // ---- Loading and saving. Every load re-reads the translator's map, also when it raises
  // (the message is then empty).
  void LoadFromString(const std::string& hl7Message);
  // The same, taking the text over instead of copying it.
  void LoadFromString(std::string&& hl7Message);
  // The same for a text that is lines each ended by a single CR, the CRs at `lineEnds` in turn,
  // holding no other CR or LF (THL7_Message::SetHL7MessageLines).
  void LoadFromLines(std::string&& hl7Message, const std::vector<std::size_t>& lineEnds);
  void LoadFromStream(TStream& stream, THL7Encoding encoding = std::nullopt);
  void LoadFromFile(const std::string& fileName, THL7Encoding encoding = std::nullopt);
  void LoadFromHL7EncodedData(const THL7EncodedData& hl7EncodedMessage,
                              THL7Encoding encoding = std::nullopt);
  // The non-raising load: false with the reason when the bytes are no message.
  bool TryLoadFromHL7EncodedData(THL7ParseFailureReason& reason,
                                 const THL7EncodedData& hl7EncodedMessage,
                                 THL7Encoding encoding = std::nullopt);
  // ER7 bytes in `encoding`, else in the one MSH-18 names; no byte-order mark.
  void SaveToStream(TStream& stream, THL7Encoding encoding = std::nullopt);
  // Replaces the file whole: a failed save raises and leaves the old file as it was.
  void SaveToFile(const std::string& fileName, THL7Encoding encoding = std::nullopt);
  // Every segment followed by one carriage return, the last included.
  std::string AsString() const;
  void SetAsString(const std::string& value) { LoadFromString(value); }
  // The bytes in the encoding recorded at load (else MSH-18's), with its byte-order mark when
  // the loaded bytes had one.
  THL7EncodedData AsHL7EncodedData() const;
  void SetAsHL7EncodedData(const THL7EncodedData& value) { LoadFromHL7EncodedData(value); }

  // ---- Identifiers
  // MSH-10 of a message, FHS-9 of a batch, as received: an identifier, never a path (callers
  // make a safe file name of it). Leaves one message at a time switched off; a first segment
  // other than exactly "MSH" or "FHS" fails an assertion.
  std::string MessageFileName();
  // MSH-10 when the first segment is exactly "MSH", else empty.
  std::string MessageControlID();

  // ---- Reply checks
  // Walks the messages of a reply one by one and raises for the first that failed: an ERR
  // segment (whatever MSA-1 says), an MSA-1 other than "AA"/"CA", or an MFA-4 identifier "U".
  virtual void CheckForErrors();
  // Sorts each run of two or more OBX segments from `startIndex` on by OBX-4, then OBX-1.
  void SortCurrentlyVisibleOBXSegmentsOnSubID(std::int32_t startIndex);

  // ---- Class operations, each on a container of its own
  // Whether `inMessage` loads and passes CheckForErrors; a failure is logged, never raised.
  static bool CheckAck(const std::string& inMessage);
  static void CheckHL7MessageForErrors(const std::string& hl7Message);
  static std::string GetFilenameFromHL7Message(const std::string& message);
  static void GetParamsFromHL7Message(const std::string& message, std::string& fileName,
                                      std::string& messageDate, std::string& messageType,
                                      std::string& triggerEvent, std::string& batchNumber);
  // `messageID` (OBR-3) keeps its parsed message alive after the call.
  static void GetIDsFromORU(const std::string& hl7Message, TRef<IHL7EI>& messageID,
                            std::string& providerID, std::string& senderXCNID);
  // A copy of `segment` written as a new segment named `segmentName` (custom writing off, 2.3.1)
  // in a container of its own, or a new empty segment of that name when `segment` is null. The
  // container is freed before this returns; the segment's reference keeps its message alive.
  static TRef<IInterface> SegmentHolder(const std::string& segmentName,
                                        const TRef<IInterface>& segment = nullptr);
  static TRef<IInterface> NewSegment(const std::string& segmentName);
  template <class I>
  static bool NewSegment(const std::string& segmentName, TRef<I>& segment) {
    segment = Supports<I>(NewSegment(segmentName));
    return static_cast<bool>(segment);
  }
  static TRef<IInterface> CloneSegment(const std::string& segmentName,
                                       const TRef<IInterface>& sourceSegment);
  template <class I>
  static bool CloneSegment(const std::string& segmentName, const TRef<IInterface>& sourceSegment,
                           TRef<I>& targetSegment) {
    targetSegment = nullptr;
    if (!Supports<I>(sourceSegment)) return false;
    targetSegment = Supports<I>(CloneSegment(segmentName, sourceSegment));
    return static_cast<bool>(targetSegment);
  }
  // The ER7 line of a copy of `segment`, without a carriage return.
  static std::string SegmentString(const std::string& segmentName, const TRef<IInterface>& segment);
  static std::string SegmentToString(const std::string& segmentName,
                                     const TRef<IInterface>& segment) {
    return SegmentString(segmentName, segment);
  }
  static TRef<IInterface> SegmentFromString(const std::string& segmentName,
                                            const std::string& segmentString);
  template <class I>
  static bool SegmentFromString(const std::string& segmentName, const std::string& segmentString,
                                TRef<I>& segment) {
    segment = Supports<I>(SegmentFromString(segmentName, segmentString));
    return static_cast<bool>(segment);
  }
  // A new segment over the line `segmentLine` (its name, "|", its fields) in a message of its
  // own, kept as text: read in place, made a tree only when written, and given back byte for
  // byte by GetSegmentString. Null for a line THL7_Message::AddSegmentLine does not take. Where
  // the line is as SegmentString gives it, the segment reads as SegmentFromString's does,
  // without the container and the parse.
  static TRef<IInterface> SegmentFromLine(std::string_view segmentLine);

 private:
  // Appends a segment and hands it out as I, or raises EInvalidCast.
  template <class I>
  TRef<I> AddTyped(const char* segmentName);
  TRef<IOBX> AddOBXWithSetID(const std::string& setID);
  // Writes `newPID` over the segment at `index` (custom writing off, 2.3.1).
  void OverwritePID(std::int32_t index, const TRef<IPID>& newPID);
  // Re-reads the translator's map after a load, whatever its outcome.
  template <class F>
  void Load(F&& load);

  bool FException_on_Error = true;
  // While a load runs, the map is re-read once at its end rather than also on the change event.
  bool FLoading = false;
  std::unique_ptr<THL7Message> FHL7Message;
  std::unique_ptr<THL7MsgTranslator> FHL7Decoder;
};

// An ERR segment as the exception factory reads it (RaiseExceptionFromERR).
TRef<IErrSegmentSource> ERRSegmentSource(const TRef<IERR>& err);

// ---------------------------------------------------------------------------------------------
// Sorting segments

// Orders two segments: below 0 when the first goes before the second.
using TSegmentCompare = std::function<int(const TRef<IInterface>&, const TRef<IInterface>&)>;

// Compares texts of dot-separated integers part by part ("1.10" after "1.9", "1" equal to
// "1.0", "2" before "10"); a part that is no integer counts as 0. The result is the first
// non-zero difference of parts, clamped to the 32-bit range.
std::int32_t CompareDottedNumbers(const std::string& a, const std::string& b);
// Two OBX segments by OBX-4; equal sub-IDs compare as sub-ID "." OBX-1.
int CompareOBXBySubID(const TRef<IInterface>& item1, const TRef<IInterface>& item2);
// Quicksorts the translator's segments `first`..`last` (its current scope) with `compare`,
// exchanging them in the message. Recursion goes into the smaller part only, so its depth stays
// logarithmic whatever the order.
void SortSegments(THL7MsgTranslator& translator, std::int32_t first, std::int32_t last,
                  const TSegmentCompare& compare);

}  // namespace halyard
