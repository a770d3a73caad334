// The download client's message processing: a process object takes a received batch apart
// message by message, writes each message where the practice system reads it and answers the
// batch with one acknowledgement batch. The configuration of a run comes from its host.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "images/HL7ViewBuilder.h"

namespace halyard {

class IHL7HD;
class IMSH;
class IProvideEncryptionInfo;
class IZDL;
class IZME;
class IebLog;
class THL7ComboBase;
class THL7MsgTranslator;

inline constexpr const char* kBrannockMSHNotReloaded = "MSH not found in reloaded message";
inline constexpr const char* kBrannockOriginalSenderNoMSH =
    "TBrannockProcess.SaveOriginalSenderForMessage MSH is nil";
inline constexpr const char* kBrannockConfigNil = "Brannock Config is nil";
inline constexpr const char* kBrannockNoMSHToProcess = "No MSH in message to process";
inline constexpr const char* kBrannockOutsideFolder = "Output file name outside its folder: %s";
inline constexpr const char* kBrannockBase64Changed =
    "Modified Message %s.Base64Tobase64 - Change Base64 to base64";
// The longest file name made from a patient's name, before its extension.
inline constexpr std::size_t kBrannockMaxNameLength = 230;

class IBrannockProcess : public virtual IInterface {
 public:
  // Encryption answers for tunnelling acknowledgements back to senders: the routing query,
  // made on first use, unless one was set.
  virtual TRef<IProvideEncryptionInfo> GetEncryptionInfo() = 0;
  virtual void SetEncryptionInfo(const TRef<IProvideEncryptionInfo>& value) = 0;
  // Sets the configuration's original message source for the translator's current message.
  virtual void SaveOriginalSenderForMessage(THL7MsgTranslator& inTranslator,
                                            const TRef<IBrannockProcessConfig>& config) = 0;
};

// The process object. One run at a time on the caller's thread; nothing in it is locked.
class TBrannockProcess : public TebInterfacedObject, public virtual IBrannockProcess {
 public:
  // Takes the home facility and server directory entry from the HL7 registrar and the
  // framework's log.
  TBrannockProcess();
  ~TBrannockProcess() override;

  TRef<IProvideEncryptionInfo> GetEncryptionInfo() override;
  void SetEncryptionInfo(const TRef<IProvideEncryptionInfo>& value) override;
  void SaveOriginalSenderForMessage(THL7MsgTranslator& inTranslator,
                                    const TRef<IBrannockProcessConfig>& config) override;

  // ---- Acknowledgements: one ACK message per processed message, appended to `ack`
  // (`originalMSH` may be null). The accept forms count towards the run's successes.
  void AddAcceptAck(THL7ComboBase& ack, const std::string& messageID,
                    const std::string& triggerEvent, const TRef<IMSH>& originalMSH);
  void AddMDMAcceptAck(THL7ComboBase& ack, const std::string& messageID,
                       const TRef<IMSH>& originalMSH);
  void AddErrorAck(THL7ComboBase& ack, const std::string& messageID,
                   const std::string& errorMessage, const TRef<IMSH>& originalMSH);
  void AddMDMErrorAck(THL7ComboBase& ack, const std::string& messageID,
                      const std::string& errorMessage, const TRef<IMSH>& originalMSH);
  // The batch frame: FHS and BHS before the first acknowledgement; BTS and FTS after the last,
  // with the home facility put into the header and first OBR-3 of every ORU among them.
  void InitialiseACK(THL7ComboBase& ack);
  void FinaliseACK(THL7ComboBase& ack);
  // Accepts the message saved in `data` (nothing when it holds none).
  void GenerateAcceptACKFromSavedFile(THL7ComboBase& ack, const THL7EncodedData& data);
  // HL7 content carried by a file transfer: every message registered with the
  // acknowledgement manager and archived as received from `sender`; anything else is left.
  // Failures are logged, never raised.
  void AddEncapsulatedDataToACKManagerAndArchive(const std::string& data,
                                                 const std::string& fileName,
                                                 const TRef<IHL7HD>& sender);
  int SuccessCounter() const { return FSuccessCounter; }
  void ClearSuccessCounter();

  // ---- Fix-ups before a message is written
  // FHS and BHS (sent by "Quandrel", from MSH-4's namespace) around a message text, with BTS
  // and FTS; a text that already starts with FHS comes back re-assembled.
  std::string AddHL7HeaderSegments(const std::string& hl7Message);
  // A PIT rendering appended as an FT OBX to a result (ORU^R01, RSD^R01) that is not PIT
  // already. Failures are logged; the message keeps what was added.
  void AddPITSegment(THL7ComboBase& combo);
  // Messages sent by "MEDREFER" lose their "FHIR Bundle" OBX.
  std::string StripMEDreferFHIRSegments(const std::string& hl7Message);
  // ED values declaring "Base64" declare "base64"; the input itself when none does.
  std::string Base64Tobase64(const std::string& hl7Message);
  // An HTML display segment for the practice systems that show one (Medical Director, Best
  // Practice, Practix), post-processed by the configured modifiers.
  void AddXHTMLDisplaySegment(THL7ComboBase& combo);
  // OBX segments of the current message, -1 when it has none.
  static std::int32_t CountOBXSegments(THL7ComboBase& combo);
  static bool IsMEDREFERMessage(THL7MsgTranslator& translator);

  // ---- Output folders and file names
  // The message-source exception rule for the configuration's original message source.
  TRef<IZME> SourceExceptionRule(const TRef<IBrannockProcessConfig>& config);
  // `defaultFolder`, or the folder the source's rule names.
  std::string FolderPathForMessage(const TRef<IBrannockProcessConfig>& config,
                                   const std::string& defaultFolder);
  // The full path of a new file for the current message in `folder`: its control ID made safe,
  // else a sequence number; the rule's prefix before it; the next free name when it exists.
  std::string GetFilenameForCurrentMessage(THL7ComboBase& combo, const std::string& extension,
                                           const std::string& folder,
                                           const TRef<IBrannockProcessConfig>& config);
  // A file name (no folder) for a clinical image of the current message, from the patient.
  std::string FilenameFromPatientName(THL7ComboBase& combo, const std::string& extension);

 private:
  void AddAckMessage(THL7ComboBase& ack, const TRef<IMSH>& originalMSH,
                     const std::string& messageID, const std::string& messageType,
                     const std::string& triggerEvent, const std::string& ackCode,
                     const std::string* errorText);
  TRef<IInterface> Trace(const char* method);

  TRef<IProvideEncryptionInfo> FEncryptionInfo;
  TRef<IProvideEncryptionInfo> FACKEncryptionInfo;
  TRef<IBrannockProcessConfig> FBrannockConfig;
  int FSuccessCounter = 0;
  TRef<IHL7HD> FServerHD;
  TRef<IZDL> FServerZDL;
  TRef<IebLog> FLog;
  std::string FOriginalMessageType;
  std::string FOriginalTriggerEvent;
};

TRef<IBrannockProcess> NewBrannockProcess();

// A path built from `folder` and `name` that stays inside `folder`: `name` reduced to its last
// component, "." and ".." refused (EHL7FailedMethod "Output file name outside its folder: %s").
std::string BrannockPathInFolder(const std::string& folder, const std::string& name);

}  // namespace halyard
