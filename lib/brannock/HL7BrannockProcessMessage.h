// The download client's message processing: a process object takes a received batch apart
// message by message, writes each message where the practice system reads it and answers the
// batch with one acknowledgement batch. The configuration of a run comes from its host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/PmsApplications.h"
#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/structures/HL7MessageAnalysis.h"
#include "html/cda/HL7CDAToHTML.h"
#include "images/HL7ViewBuilder.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IHL7HD;
class IHL7HTMLBuilder;
class IORUMessageImage;
class IMSH;
class IOBX;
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
inline constexpr const char* kBrannockPITNotReloaded = "Did not reload PIT file successfully";
inline constexpr const char* kBrannockXMLNotReloaded = "Did not reload XML file successfully";
inline constexpr const char* kBrannockSaveFailed = "Save incoming message FAILED: '%s'";
inline constexpr const char* kBrannockSaved = "Saved incoming message: '%s'";
inline constexpr const char* kBrannockDisplayInFile = "Display version of Document in file ";
inline constexpr const char* kBrannockMDMOBRNeedsMSH = "MSH required for MDM OBR checking";
inline constexpr const char* kBrannockUnknownResultType = "Unknown Result type";
inline constexpr const char* kBrannockCommandDisallowed = "ProcessCommandOBX is disallowed";
inline constexpr const char* kBrannockNestedTooDeeply = "Messages nested too deeply";
inline constexpr const char* kBrannockInvalidFileName = "Invalid file name";
inline constexpr const char* kBrannockExecutableRefused = "Executable files cannot be sent!";
inline constexpr const char* kBrannockExecutableSubject = "Executable file found";
inline constexpr const char* kBrannockWrappedFailed = "Failed to process incoming messages";
inline constexpr const char* kBrannockPITDigestDiffers =
    "Failed to reload PIT File - MD5 Hash not the same";
inline constexpr const char* kBrannockNoPITMessage = "Failed to extract PIT Message";
inline constexpr const char* kBrannockBadTunnelled = "Bad tunnelled message";
inline constexpr const char* kBrannockUnknownEncryption = "Unknown encryption type";
inline constexpr const char* kBrannockNoSingleMIME =
    "Failed to extract single message from MIME Message";
inline constexpr const char* kBrannockTunnelDecryptionError = "Tunnel Decryption error";
// An envelope opened without a verified signer: logged at level 2 with its claimed sender, and
// refused while "BRANNOCK" "REQUIRE_SIGNED_TUNNELS" is on.
inline constexpr const char* kBrannockUnsignedEnvelope = "Unsigned tunnel envelope from %s";
inline constexpr const char* kBrannockUnsignedEnvelopeRefused =
    "Unsigned tunnel envelope refused";
// An S/MIME envelope whose signer is not the sender it claims: refused, in the security log.
inline constexpr const char* kBrannockSignerNotSender =
    "Tunnel envelope signed by %s claims to come from %s";
// How often handlers may unwrap a message inside another.
inline constexpr int kBrannockMaxNesting = 8;
inline constexpr const char* kBrannockBase64Changed =
    "Modified Message %s.Base64Tobase64 - Change Base64 to base64";
// The longest file name made from a patient's name, before its extension.
inline constexpr std::size_t kBrannockMaxNameLength = 230;

class IBrannockProcess : public virtual IInterface {
 public:
  // Processes every message of a received batch and answers it with one acknowledgement batch,
  // handed back with the number of accepted messages through `config`. `msh`, when given, is
  // the header of the message that carried the batch. The text form strips characters its
  // MSH-18 cannot carry first.
  virtual bool Execute(const std::string& hl7Message, const TRef<IBrannockProcessConfig>& config,
                       const TRef<IMSH>& msh) = 0;
  virtual bool Execute(THL7ComboBase* combo, const TRef<IBrannockProcessConfig>& config,
                       const TRef<IMSH>& msh) = 0;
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
  // A process for a message unwrapped inside others: its messages start `nestingDepth` deep.
  explicit TBrannockProcess(int nestingDepth);
  ~TBrannockProcess() override;

  bool Execute(const std::string& hl7Message, const TRef<IBrannockProcessConfig>& config,
               const TRef<IMSH>& msh) override;
  bool Execute(THL7ComboBase* combo, const TRef<IBrannockProcessConfig>& config,
               const TRef<IMSH>& msh) override;
  TRef<IProvideEncryptionInfo> GetEncryptionInfo() override;
  void SetEncryptionInfo(const TRef<IProvideEncryptionInfo>& value) override;

  // Classifies the current message of `combo` (outside `excluded`) and hands it to the handler
  // of its kind; a failure becomes an error acknowledgement in `ack`. The handlers that unwrap
  // a message re-enter it; past kBrannockMaxNesting the message is answered and not unwrapped.
  virtual void ProcessIndividualMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                        std::int32_t index,
                                        const TRef<IBrannockProcessConfig>& config, bool addACKS,
                                        THL7ResultTypes excluded, const TRef<IMSH>& msh);

  // ---- The handlers by kind of message
  void ProcessClinicalMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                              const TRef<IBrannockProcessConfig>& config, bool addACKS);
  void ProcessClinicalREFMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                 const TRef<IBrannockProcessConfig>& config, bool addACKS);
  void ProcessInvestigationMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                   const TRef<IBrannockProcessConfig>& config, bool addACKS);
  void ProcessRadiologyMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                               const TRef<IBrannockProcessConfig>& config, bool addACKS);
  void ProcessSignatureMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                               const TRef<IBrannockProcessConfig>& config, bool addACKS);
  void ProcessCommandMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                             const TRef<IBrannockProcessConfig>& config);
  void ProcessREF24Message(THL7ComboBase& combo, THL7ComboBase& ack,
                           const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // ---- Files carried in messages
  // Saves the files of a file-transfer message (the decoded bytes unchanged, under the plain
  // name the sender gave, never an executable) and runs a wrapped message in a new process.
  void ProcessFileMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                          const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // Saves the PIT report of an encapsulated-PIT message, checks it against its MD5 digest and
  // copies the acknowledgement batch it carries into `ack`.
  void ProcessEncapsulatedPIT(THL7ComboBase& combo, THL7ComboBase& ack,
                              const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // The plain file name of a transferred file from the name its sender gave: the last path
  // component, cleaned of characters that cannot stand in a name ("" for none usable).
  static std::string TransferFileName(const std::string& senderName);
  // Whether a transferred file is refused as executable, by its extension (any case) or by
  // content that starts as an ELF binary or a script.
  static bool IsExecutableTransfer(const std::string& fileName, const std::string& content);

  // ---- Tunnel envelopes
  // Opens an envelope and processes its inner messages; a failure is answered (with `addACKS`)
  // or raised again.
  void ProcessTunnelledMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                               const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // Deciphers the payload of the envelope, runs every inner message through the dispatch and
  // tunnels their acknowledgements back to the sender; an envelope that cannot be opened is
  // returned to its sender.
  void DecryptOneTunneledMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                 const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // The one part of an S/MIME text, opened by the PKI under its lock; `signer` the common name
  // of its first signer. Raises EHL7EncryptionError unless there is exactly one part.
  THL7EncodedData ExtractSMIMEMessage(const std::string& smimeText, std::string& signer);

  // ---- Report scanning
  // The current message as document files in the report-scanning folder: one per OBR battery
  // of a result, one for a document; each registered, the message acknowledged. The last file.
  std::string SaveImageForScanning(THL7ComboBase& combo, THL7ComboBase& ack,
                                   const TRef<IBrannockProcessConfig>& config);
  // The battery whose segments start at `firstSegmentAfterOBR`: one OBX only, a "PDF" that is
  // no "PDF Attachment"; an image ED among its OBX; an OBX that is no display segment.
  bool OBRBatteryIsPDFOnly(THL7ComboBase& combo, std::int32_t firstSegmentAfterOBR);
  bool OBRBatteryContainsImages(THL7ComboBase& combo, std::int32_t firstSegmentAfterOBR);
  bool OBRBatteryHasAtomicResults(THL7ComboBase& combo, std::int32_t firstSegmentAfterOBR);
  // Accepts the message a written picture names in its description (the part before "="),
  // else the one named by the file's path without extension.
  void ReadImageAndAddAck(THL7ComboBase& ack, const std::string& fileName,
                          const std::string& triggerEvent, const TRef<IMSH>& msh);
  // The HTML renderer, made on first use, and the picture and PDF renderer (the installed
  // display image builder unless one was set).
  TRef<IHL7HTMLBuilder> GetHtmlBuilder();
  void SetHtmlBuilder(const TRef<IHL7HTMLBuilder>& value);
  TRef<IORUMessageImage> ImageBuilder();
  void SetImageBuilder(const TRef<IORUMessageImage>& value);

  // ---- Messages with pictures
  // An image message: handed on as any other when the display shows the pictures itself (or
  // nothing is scanned), rendered for scanning, or its pictures made files (SaveImageLink).
  void ProcessImageMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                           const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // The pictures written to the report-scanning folder (or the report rendered for scanning),
  // the image OBX rewritten to point at them and the display's image links corrected; then the
  // normal output by the message's kind.
  void SaveImageLink(THL7ComboBase& combo, THL7ComboBase& ack,
                     const TRef<IBrannockProcessConfig>& config, bool addACKS);

  // ---- Document (MDM) messages
  // Rendered for scanning ("all reports"), saved as they came for a practice system that reads
  // MDM (or when no conversion is on), else converted to a result for the normal output.
  void ProcessMDMMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                         const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // The package's pictures of a converted document into the report-scanning folder, each under
  // a free name; the first detachable display points to the names they got.
  void SaveMDMImages(THL7ComboBase& combo, TCDAPackageFiles& attachments);
  // The target takes the source's individual-messages mode (and message index) when they differ.
  static void CopyIndividualMessagesMode(THL7MsgTranslator& source, THL7MsgTranslator& target);

  // A result made a discharge summary: MSH-9.1 "RSD", the first OBR-4 text "DISCHARGE SUMMARY".
  static void ConvertToRSD(THL7ComboBase& combo);
  // The practice systems the settings name as taking MDM documents.
  static TpmsApplications ConfiguredMDMCompatiblePMS();
  static bool IsReportScanning(const TRef<IBrannockProcessConfig>& config);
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
  // How many messages deep the message being processed lies (0 outside any).
  int NestingDepth() const { return FDepth; }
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
  // Nothing is made under it: SaveMessageAndReRead takes the name with the finished file.
  std::string GetFilenameForCurrentMessage(THL7ComboBase& combo, const std::string& extension,
                                           const std::string& folder,
                                           const TRef<IBrannockProcessConfig>& config);
  // A file name (no folder) for a clinical image of the current message, from the patient.
  std::string FilenameFromPatientName(THL7ComboBase& combo, const std::string& extension);

  // ---- Display data written beside the message
  // Writes the detachable display segments of the current message into `folder` and rewrites
  // their OBX as the configured practice system reads a link; true when one was.
  bool ProcessDisplaySegments(THL7ComboBase& combo, const std::string& folder);
  // Whether `obx` is a display segment this practice system wants as a file; its format
  // ("PDF", "HTML", "RTF", "XFDF") in `format`.
  bool IsDetachableDisplaySegment(const TRef<IOBX>& obx, std::string& format);
  // The OBX's display data into a new file named after `fileName` in `folder`; `obxCount` is
  // the OBX's place among the message's OBX. The segment form reads the OBX at `segmentIndex`
  // of the current message, so images of other OBX can be put into HTML, and writes bytes.
  void ExtractOBXDisplaydataToFile(const TRef<IOBX>& obx, const std::string& folder,
                                   const std::string& fileName, std::int32_t obxCount);
  void ExtractOBXDisplaydataToFile(THL7ComboBase& combo, const std::string& folder,
                                   const std::string& fileName, std::int32_t segmentIndex,
                                   std::int32_t obxCount);
  static void SetOBXToDocumentLink(const std::string& path, const TRef<IOBX>& obx);
  // The installation's modifier as the status line names it ("… Modifier").
  static std::string ModifierInUseText();
  // The Tidy-cleaned XHTML of `html` into `fileName`.
  void SaveTidyHTMLToFile(const std::string& fileName, const std::string& html, bool& done);

  // ---- Oversized messages
  // Every ED document of a message above the size limit moved into a file of its own in the
  // report-scanning folder, the OBX left as a link to it.
  void DetachLargeDocuments(THL7ComboBase& combo);
  // Family, given name, birth date and test of the current message, "_" between.
  static std::string DocumentFileBaseName(THL7ComboBase& combo);
  // "MD3_REVISED_FILE_SIZE_LIMIT" megabytes.
  static std::int64_t MaxMessageSizeBytes();

  // ---- Normal output: the current message written as PIT, XML or HL7, read back,
  // acknowledged and registered with the acknowledgement manager.
  void ProcessNormalMessage(THL7ComboBase& combo, THL7ComboBase& ack, bool addACKS,
                            const std::string& folder, bool convertToPIT,
                            const std::string& pitSurgeryID, bool convertToXML);
  // Writes `buffer` as a new file named `fileName` (or the next free name when another file took
  // it meanwhile; `fileName` then names that one), whole before it has the name, and gives back
  // what the file then holds.
  std::string SaveMessageAndReRead(const std::string& buffer, std::string& fileName);
  // The current message's only OBX is "RTF".
  static bool IsRTFOnlyMessage(THL7ComboBase& combo);

  // ---- Small members
  // Appends to `combo` an envelope returning `encryptedMessage` to its sender with the error.
  void ReturnToSender(THL7ComboBase& combo, const std::string& encryptedMessage,
                      const std::string& messageType, const std::string& destinationID,
                      TEncryptionType encryptionType, bool isSMIME, const std::string& errorText);
  static bool IsErrorAck(THL7ComboBase& ack);
  // The text of a link to a detached file (the text as it is).
  std::string HyperlinkToFile(const std::string& fileName, const std::string& text, bool flag);
  // The private PKI keys as a diagnostic text; a failure becomes the text.
  std::string SecretKeyList();
  // The string form: `message` loaded into a container of its own.
  void SaveOriginalSenderForMessage(const std::string& message,
                                    const TRef<IBrannockProcessConfig>& config);
  void SetOriginalTriggerEvent(const std::string& value);
  void SetOriginalMessageType(const std::string& value) { FOriginalMessageType = value; }
  // The run's configuration (null outside a run).
  void SetBrannockConfig(const TRef<IBrannockProcessConfig>& config) { FBrannockConfig = config; }
  void SetSaveRTFToPIT(bool value) { FSaveRTFToPIT = value; }
  bool FilepathCreated() const { return FFilepathCreated; }
  // Cleared before each message.
  void ClearMessageState();

 private:
  void AddAckMessage(THL7ComboBase& ack, const TRef<IMSH>& originalMSH,
                     const std::string& messageID, const std::string& messageType,
                     const std::string& triggerEvent, const std::string& ackCode,
                     const std::string* errorText);
  TRef<IInterface> Trace(const char* method);
  // Writes `data` into a new file named after `fileName` in `folder`; its path.
  std::string WriteDisplayFile(const std::string& folder, const std::string& fileName,
                               const std::string& data);
  void ExtractDisplayData(const TRef<IOBX>& obx, THL7ComboBase* combo, const std::string& folder,
                          const std::string& fileName, std::int32_t obxCount);
  void RewriteDetachedOBX(const TRef<IOBX>& obx, const std::string& path, std::int32_t obxCount);
  // The practice name a PIT report's header carries.
  std::string PITPracticeName(THL7ComboBase& combo);
  void AnswerSavedFile(THL7ComboBase& ack, const TRef<IMSH>& msh, const std::string& written,
                       const std::string& readBack, const std::string& fileName,
                       const char* notReloaded);
  void ShowStatus(const std::string& format, const std::string& value);
  // An HL7 text in the bytes of its MSH-18 character set into `fileName`, read back, accepted
  // (with `addACKS`) and registered with the acknowledgement manager.
  // `fileName` names the file written (SaveMessageAndReRead).
  void SaveHL7MessageText(THL7ComboBase& ack, const TRef<IMSH>& msh, const std::string& text,
                          std::string& fileName, bool addACKS);
  // The current document message saved as it came (header segments, character set).
  void SaveMDMUnchanged(THL7ComboBase& combo, THL7ComboBase& ack,
                        const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // One transferred file (an ED OBX of a file-transfer message) saved or refused.
  void SaveTransferredFile(const TRef<IOBX>& obx, THL7ComboBase& ack, const TRef<IMSH>& msh,
                           const std::string& folder, const TRef<IBrannockProcessConfig>& config,
                           bool addACKS);
  void RunWrappedMessage(const std::string& content, THL7ComboBase& ack, const TRef<IMSH>& msh,
                         const TRef<IBrannockProcessConfig>& config, bool addACKS);
  // The inner messages of a deciphered envelope through the dispatch, their answers tunnelled.
  // `signer` is the envelope's verified signer (empty for none): each inner message gets its
  // evaluation, and the acknowledgements go to it rather than to the claimed sender.
  void ProcessDecryptedMessages(const THL7EncodedData& decrypted, THL7ComboBase& ack,
                                const TRef<IMSH>& envelope, const std::string& senderID,
                                const std::string& signer,
                                const std::string& payload, TEncryptionType encryptionType,
                                bool isSMIME, const TRef<IBrannockProcessConfig>& config,
                                bool addACKS);
  // A message text through the configuration's incoming modifier, when one is named.
  static std::string ApplyIncomingModifier(const std::string& text,
                                           const TRef<IBrannockProcessConfig>& config,
                                           bool singleMessageOnly);

  TRef<IProvideEncryptionInfo> FEncryptionInfo;
  TRef<IHL7HTMLBuilder> FHtmlBuilder;
  TRef<IORUMessageImage> FImageBuilder;
  TRef<IProvideEncryptionInfo> FACKEncryptionInfo;
  TRef<IBrannockProcessConfig> FBrannockConfig;
  int FSuccessCounter = 0;
  TRef<IHL7HD> FServerHD;
  TRef<IZDL> FServerZDL;
  TRef<IebLog> FLog;
  bool FFilepathCreated = false;
  bool FSaveRTFToPIT = false;
  bool FAddedRawRTF = false;
  int FDepth = 0;
  std::string FOriginalMessageType;
  std::string FOriginalTriggerEvent;
};

TRef<IBrannockProcess> NewBrannockProcess();

// How a saved file is read back to prove the write: its bytes from the disk. Tests put a reader
// that gives other bytes, as a failing disk would; an empty reader restores the disk's.
using TBrannockReadBack = std::function<std::string(const std::string& fileName)>;
void SetBrannockReadBack(TBrannockReadBack reader);

// How document messages are converted to results: CreateMDMToORUConverter() unless a test puts
// one with its own renderer; an empty maker restores the default.
class IConvertMDM2ORU;
using TBrannockMDMConverter = std::function<TRef<IConvertMDM2ORU>()>;
void SetBrannockMDMConverter(TBrannockMDMConverter maker);

// A path built from `folder` and `name` that stays inside `folder`: `name` reduced to its last
// component, "." and ".." refused (EHL7FailedMethod "Output file name outside its folder: %s").
std::string BrannockPathInFolder(const std::string& folder, const std::string& name);

}  // namespace halyard
