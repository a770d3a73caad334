// Messages that carry files: a file transfer saves each file it carries (its bytes as sent, under
// a plain name in the folder, executables refused) and runs a wrapped message in a process of its
// own; an encapsulated PIT report is saved, checked against its digest and its ready
// acknowledgement copied into the run's batch.
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7server/HL7MessageModifier.h"
#include "platform/Paths.h"
#include "routing/RoutingStatus.h"
#include "routing/TolvaneACKManager.h"
#include "util/UtilExceptions.h"
#include "util/ebMD5.h"
#include "util/ebString.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

// Compared with the OBX identifier by plain equality, so only this exact spelling and case marks a
// wrapped message.
constexpr const char* kWrappedMessageID = "INTERNAL_WRAPPED_MESSAGE";
constexpr const char* kFileMessageLocation = "TBrannockProcess.ProcessFileMessage";

// Extensions of programs and scripts a desktop runs when the file is opened.
constexpr std::array<std::string_view, 12> kExecutableExtensions = {
    ".EXE", ".BAT", ".COM", ".OCX", ".DLL", ".VBS", ".bpl", ".scr",
    ".sh",  ".desktop", ".AppImage", ".run"};

// Returns the decoded bytes in a std::string, built with an explicit length so that zero bytes
// inside a picture or PDF survive. An OBX with no value, or whose first value is not an ED, gives
// an empty string, which a caller cannot tell from an empty file.
std::string EDBytes(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return std::string();
  TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
  if (!ed) return std::string();
  const std::vector<std::uint8_t> bytes = ed->LoadDataTBytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The text counterpart of EDBytes, used where the ED holds HL7 or PIT text to be parsed or written
// as text; it gives "" in the same cases.
std::string EDText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return std::string();
  TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
  return ed ? ed->LoadDataString() : std::string();
}

// Gives 64 lowercase hex characters, or "" when OpenSSL reports failure.
std::string SHA256Hex(std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    return std::string();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int index = 0; index < length; ++index) {
    // The high half of the byte is written first: 0xA7 gives index 10, 'a', and then index 7, '7'.
    hex += kHex[digest[index] >> 4];
    hex += kHex[digest[index] & 0x0f];
  }
  return hex;
}

// What a received file may do is read: it never gets an execute bit, whatever the umask.
void RemoveExecuteBits(const std::string& path) {
  // With an error_code the call does not throw on a file system error, so a folder whose
  // permissions cannot be changed does not fail the transfer.
  std::error_code ignored;
  fs::permissions(path,
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove, ignored);
}

// Mail is best effort: without a mailer nothing happens, and an Exception from sending is logged
// here and not passed on. Callers rely on this, because their error acknowledgement or their own
// exception comes after the mail.
void MailAdministrator(const std::string& body, const std::string& attachment,
                       const std::string& subject, const TRef<IebLog>& log,
                       const char* location) {
  const TRef<IEMailSender> mailer = EMailSender();
  if (!mailer) return;
  try {
    mailer->SendAdminMessage(body, attachment, subject, nullptr, false, "");
  } catch (const Exception& e) {
    if (log) log->SendException(e, location, false);
  }
}

}  // namespace

// Reduces the sender's text to a bare name: "C:\docs\report.pdf" gives "report.pdf" and
// "../../a.txt" gives "a.txt". A text ending in a separator gives "", which SaveTransferredFile
// refuses for an ordinary file.
std::string TBrannockProcess::TransferFileName(const std::string& senderName) {
  // Senders may give a path of either kind; only its last component names the file.
  const std::size_t slash = senderName.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? senderName : senderName.substr(slash + 1);
  std::string name = Trim(RemoveInvalidFileNameChars(last));
  // These two names mean folders, not files. The test follows the trimming, so " .. " is caught as
  // well.
  if (name == "." || name == "..") name.clear();
  return name;
}

// Judges by name first and then by content. Only the part from the last dot counts, in any case,
// so "report.pdf.exe" is refused through ".EXE"; a name without a refused extension is still
// refused when its bytes start as an ELF program or a "#!" script.
bool TBrannockProcess::IsExecutableTransfer(const std::string& fileName,
                                            const std::string& content) {
  const std::size_t dot = fileName.rfind('.');
  if (dot != std::string::npos) {
    const std::string extension = fileName.substr(dot);
    for (std::string_view refused : kExecutableExtensions)
      if (SameText(extension, refused)) return true;
  }
  // The ELF literal is split in two because E is a hex digit: written as one string, the escape
  // would run on into it and no longer mean the byte 0x7F.
  return content.starts_with("\x7f" "ELF") || content.starts_with("#!");
}

// Walks the segments once, carrying two things forward: the latest MSH, which acknowledgements
// answer, and the folder chosen by the latest OBR. An OBX is therefore saved by the OBR before it,
// and one that precedes every OBR goes to the plain save folder.
void TBrannockProcess::ProcessFileMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                          const TRef<IBrannockProcessConfig>& config,
                                          bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessFileMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::string folder = config->SaveFolder();
  TRef<IMSH> msh;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "OBR") {
      // Each OBR chooses afresh, so a radiology folder does not carry over to the files of a later
      // OBR. Imaging is tested before pathology and wins if both would match.
      const TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index));
      if (obr && IsImagingOBR(obr))
        folder = config->RadiologyFolder();
      else if (obr && IsPathologyOBR(obr))
        folder = config->PathologyFolder();
      else
        folder = config->SaveFolder();
      folder = FolderPathForMessage(config, folder);
    } else if (name == "MSH") {
      msh = Supports<IMSH>(translator.GetSegment(index));
    } else if (name == "OBX") {
      // The MSH must come before the first OBX, since SaveTransferredFile reads the control ID and
      // sending facility from it.
      HALYARD_ASSERT(msh, "MSH should be valued!");
      const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (!obx || obx->GetValue_Type() != "ED") continue;
      SaveTransferredFile(obx, ack, msh, folder, config, addACKS);
    }
  }
}

// Handles one ED: refuse a program, run a wrapped message, refuse an empty name, or save the file,
// in that order. Error acknowledgements are added whatever addACKS says; an accept is added only
// when it is true.
void TBrannockProcess::SaveTransferredFile(const TRef<IOBX>& obx, THL7ComboBase& ack,
                                           const TRef<IMSH>& msh, const std::string& folder,
                                           const TRef<IBrannockProcessConfig>& config,
                                           bool addACKS) {
  const std::string controlID = msh->GetMessage_Control_ID();
  const TRef<IHL7CE> code = obx->GetObservation_Identifier();
  const std::string content = EDBytes(obx);
  const std::string fileName = TransferFileName(code->GetText());
  // Comes before the wrapped-message branch, so the name and bytes of a wrapped message pass the
  // same test as those of a file.
  if (IsExecutableTransfer(fileName, content)) {
    // The administrator learns what arrived; the suspected program itself is not passed on.
    MailAdministrator("Executable File found\r\nFile name: " + fileName + "\r\nSize: " +
                          std::to_string(content.size()) + " bytes\r\nSHA-256: " +
                          SHA256Hex(content) + "\r\n",
                      "", kBrannockExecutableSubject, FLog, kFileMessageLocation);
    AddErrorAck(ack, controlID, kBrannockExecutableRefused, msh);
    return;
  }
  ShowRoutingStatus("Processing File Transfer");
  // Tested before the empty name, because a wrapped message is not stored under fileName and so
  // needs no usable name.
  if (code->GetIdentifier() == kWrappedMessageID) {
    RunWrappedMessage(EDText(obx), ack, msh, config, addACKS);
    return;
  }
  // A name that is no plain name in the folder is refused, as a way out of it would be.
  if (fileName.empty()) {
    AddErrorAck(ack, controlID, kBrannockInvalidFileName, msh);
    return;
  }
  // The folder may be one built for this message by FolderPathForMessage, so it is made to exist
  // before the write.
  ForceDirectories(folder);
  // The decoded bytes as sent: a PDF or a picture stays what it was.
  const std::string path = WriteNewOutputFile(fileName, folder, content);
  // From here on the path returned by the write is used for the permissions, the written-files
  // list, the archive and the log, not one rebuilt from folder and fileName.
  RemoveExecuteBits(path);
  config->WrittenFiles().Add(path);
  AddEncapsulatedDataToACKManagerAndArchive(content, path, msh->GetSending_Facility());
  ShowRoutingStatus("Saved incoming file: %s", {path});
  if (FLog) FLog->SendString(2, "Saved incoming file:", path);
  // Checked even when addACKS is false: the control ID is what ties an answer to its message.
  HALYARD_ASSERT(!controlID.empty(), "Assertion failure");
  if (addACKS) AddAcceptAck(ack, controlID, msh->GetMessage_Type()->GetTriggerEvent(), msh);
}

// Runs the carried text through an inner process that shares this run's config, then answers the
// outer message once. The inner acknowledgements are only examined for an error; they are not
// copied into ack.
void TBrannockProcess::RunWrappedMessage(const std::string& content, THL7ComboBase& ack,
                                         const TRef<IMSH>& msh,
                                         const TRef<IBrannockProcessConfig>& config,
                                         bool addACKS) {
  // The wrapped messages run as deep as this one, so nesting stays bounded across processes.
  const TRef<TBrannockProcess> inner = MakeRef<TBrannockProcess>(FDepth);
  // Takes the text as it arrived, before ApplyIncomingModifier may change it on the next line.
  inner->SaveOriginalSenderForMessage(content, config);
  inner->Execute(ApplyIncomingModifier(content, config, true), config, msh);
  THL7ComboBase answers;
  // The inner run's outcome is read back through the shared config, so this has to follow Execute
  // directly, before anything else uses that config for a run.
  answers.LoadFromString(config->ACKMessage());
  const std::string controlID = msh->GetMessage_Control_ID();
  HALYARD_ASSERT(!controlID.empty(), "Assertion failure");
  if (IsErrorAck(answers))
    AddErrorAck(ack, controlID, kBrannockWrappedFailed, msh);
  else if (addACKS)
    AddAcceptAck(ack, controlID, msh->GetMessage_Type()->GetTriggerEvent(), msh);
}

// Without a configured modifier the text comes back unchanged; otherwise the modifier's response
// replaces it, and singleMessageOnly is handed through to it.
std::string TBrannockProcess::ApplyIncomingModifier(const std::string& text,
                                                    const TRef<IBrannockProcessConfig>& config,
                                                    bool singleMessageOnly) {
  const std::string modifier = config->IncomingModifier();
  if (modifier.empty()) return text;
  return MessageModifierFactory()
      ->CreateModifier(text, modifier, false)
      ->HL7Response(singleMessageOnly);
}

// Looks for two OBX segments, the report and its acknowledgement, in either order, and takes the
// first of each. Nothing is added to ack until both are found and the report's digest has matched.
// The last parameter is unnamed because the answers come from the carried acknowledgement.
void TBrannockProcess::ProcessEncapsulatedPIT(THL7ComboBase& combo, THL7ComboBase& ack,
                                              const TRef<IBrannockProcessConfig>& config, bool) {
  const TRef<IInterface> trace = Trace("ProcessEncapsulatedPIT");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::string folder = config->SaveFolder();
  ForceDirectories(folder);
  // Only the name is kept, since WriteNewOutputFile takes the folder separately.
  const std::string pitName =
      ExtractFileName(GetFilenameForCurrentMessage(combo, ".PIT", folder, config));
  TRef<IMSH> msh;
  bool pitFound = false;
  bool ackFound = false;
  std::string ackText;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments && !(pitFound && ackFound); ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      msh = Supports<IMSH>(translator.GetSegment(index));
      continue;
    }
    if (name != "OBX") continue;
    const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx || obx->GetValue_Type() != "ED") continue;
    const TRef<IHL7CE> code = obx->GetObservation_Identifier();
    // The report is known by its coding system, the acknowledgement by its identifier. In the
    // report's OBX the text component holds the expected MD5.
    if (!pitFound && code->GetNameOfCodingSystem() == "PIT") {
      HALYARD_ASSERT(msh, "MSH is nil");
      const std::string path = WriteNewOutputFile(pitName, folder, EDText(obx));
      // Listed before the digest check, so that a file failing the check is still recorded as
      // written.
      config->WrittenFiles().Add(path);
      // The file is read back from disk, so the digest covers what was stored and not just the
      // text in memory. The comparison is case-sensitive.
      if (MD5HexOfString(LoadFileToString(path, teUTF8)) != code->GetText())
        throw EHL7FailedMethod(kBrannockPITDigestDiffers);
      // Monitoring starts only for a report whose digest matched.
      GetACKManager()->AddMessageToMonitor(msh, path, FOriginalMessageType,
                                           FOriginalTriggerEvent);
      pitFound = true;
    } else if (!ackFound && code->GetIdentifier() == "ACK") {
      // Kept as text for now, because the report may come later in the message or not at all.
      ackText = EDText(obx);
      ackFound = true;
    }
  }
  // One without the other is a failure: the whole message is mailed to the administrator, then the
  // exception ends the processing.
  if (!pitFound || !ackFound) {
    MailAdministrator("Failed to extract PIT and ack", translator.ExtractCurrentMessage(),
                      "PIT failure", FLog, "TBrannockProcess.ProcessEncapsulatedPIT");
    throw EHL7FailedMethod(kBrannockNoPITMessage);
  }
  THL7ComboBase carried;
  carried.LoadFromString(ackText);
  THL7MsgTranslator& answers = carried.HL7Decoder();
  // Message view is needed for MessageCount and SetMessageIndex to step through the carried
  // acknowledgements one by one.
  answers.SetIndividualMessages(true);
  THL7MsgTranslator& target = ack.HL7Decoder();
  const std::int32_t messages = answers.MessageCount();
  for (std::int32_t message = 0; message < messages; ++message) {
    answers.SetMessageIndex(message);
    ++FSuccessCounter;
    // The target is put in batch view so that the new segments join the whole batch rather than
    // one selected message.
    target.SetIndividualMessages(false);
    const std::string text = answers.ExtractCurrentMessage();
    std::size_t start = 0;
    // Splits at CR or LF and skips empty pieces. In "MSH|1\r\nMSA|AA\r" the first piece is 0 to 5;
    // at 6 the LF is found at once, so nothing is added; the second piece is 7 to 13, and start
    // becomes 14, the length, which ends the loop.
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      // A last segment without a line end is still copied; start then passes the length and the
      // loop stops.
      if (end == std::string::npos) end = text.size();
      if (end > start) target.AddNewSegmentFromString(text.substr(start, end - start));
      start = end + 1;
    }
  }
}

}  // namespace halyard
