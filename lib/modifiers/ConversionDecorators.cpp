// The message conversion decorators.
#include "modifiers/ConversionDecorators.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/PmsApplications.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "convert/HL7MDM2ORU.h"
#include "convert/HL7ORU2REF.h"
#include "convert/HL7REF2ORU.h"
#include "convert/RenumberOBX.h"
#include "convert/dmMDM.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/xhtml/UHTMLHrefPayloadInjector.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "modifiers/DecoratorClasses.h"
#include "platform/Paths.h"
#include "util/ebString.h"
#include "wlt/wltHL7.h"

namespace halyard {

namespace {

// Attachments are written in blocks of this size.
constexpr std::size_t kAttachmentBlockSize = 1048576;

// When the framework has no log, the line is dropped without an error, so callers need no check of
// their own.
void LogLine(int level, const std::string& text, const std::string& value = {}) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, text, value);
}

// Whether the segment at `index` is an MSH of message type `type` and trigger `trigger`.
bool IsMSHOf(THL7MsgTranslator& source, std::int32_t index, const char* type, const char* trigger) {
  if (source.GetSegmentName(index) != "MSH") return false;
  TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(index));
  return msh && msh->GetMessage_Type()->GetMessageType() == type &&
         msh->GetMessage_Type()->GetTriggerEvent() == trigger;
}

// Type and trigger must both match in one MSH: a REF message with a trigger other than I12 does
// not count as "REF", "I12".
bool HasMessageOf(THL7MsgTranslator& source, const char* type, const char* trigger) {
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (IsMSHOf(source, index, type, trigger)) return true;
  return false;
}

// Gives null for a segment of another name as well as for one without the OBX interface, so
// callers need a single test.
TRef<IOBX> OBXSegmentAt(THL7MsgTranslator& source, std::int32_t index) {
  return source.GetSegmentName(index) == "OBX" ? Supports<IOBX>(source.GetSegment(index)) : nullptr;
}

// The index of the first segment after an ORU^R01 header that `hit` accepts, or -1.
template <class Hit>
std::int32_t FirstResultHit(THL7MsgTranslator& source, Hit hit) {
  bool isResult = false;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // The header itself is never offered to hit, and nothing before it is. With the ORU^R01 header
    // at 0 and accepted segments at 3 and 5, the result is 3.
    if (IsMSHOf(source, index, "ORU", "R01")) {
      isResult = true;
      continue;
    }
    if (isResult && hit(index)) return index;
  }
  return -1;
}

// Writes the whole stream to a file just made for it; false with the reason when it fails.
bool WriteAttachmentFile(const std::string& path, TStream& stream, std::string& failure) {
  // There is no O_CREAT, so the file must already exist, which SaveMDMAttachments arranges through
  // MakeNumberedFileName. O_TRUNC empties it, and O_NOFOLLOW makes the open fail when the last
  // part of the path is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    failure = std::strerror(errno);
    return false;
  }
  // The stream may have been read before, so it is wound back to have its whole content written.
  stream.SetPosition(0);
  std::vector<char> block(kAttachmentBlockSize);
  bool written = true;
  for (;;) {
    const std::int64_t got = stream.Read(block.data(), static_cast<std::int64_t>(block.size()));
    if (got <= 0) break;
    for (std::int64_t done = 0; done < got;) {
      // A write may take fewer bytes than asked. If 1000000 of a 1048576-byte block go out, done
      // becomes 1000000 and the next round writes the other 48576 from there.
      const ssize_t put = ::write(fd, block.data() + done, static_cast<std::size_t>(got - done));
      // A write interrupted by a signal before it wrote anything is tried again, not counted as a
      // failure.
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failure = std::strerror(errno);
        written = false;
        break;
      }
      done += put;
    }
    if (!written) break;
  }
  // Closing can report an error that the writes did not. It counts as a failure too, but does not
  // replace the reason of an earlier one.
  if (::close(fd) != 0 && written) {
    failure = std::strerror(errno);
    written = false;
  }
  return written;
}

// The display HTML made to name `written` where it named `original`: image sources, then links.
void RenameInDisplay(const TRef<IOBX>& display, const TStringList& names,
                     const std::string& original, const std::string& written) {
  // A display whose first value is not an ED is left unchanged.
  TRef<IHL7ED> ed = Supports<IHL7ED>(display->GetObservation_Value(0));
  if (!ed) return;
  TRef<IHTMLImageInjector> images = MakeRef<THTMLImageInjector>();
  images->Load(ed->LoadDataString());
  const std::string withImages = images->UpdateFilenames(original, written);
  TRef<IHTMLHrefPayloadInjector> links = MakeRef<THTMLHrefPayloadInjector>();
  // The link pass works on the output of the image pass, so the single store below holds both
  // changes. The next attachment's call loads that stored HTML again, and so renames build on each
  // other.
  links->Load(withImages, names);
  ed->AddString(links->UpdateHrefFilename(original, written), THL7ED_Type::edMimeText,
                THL7ED_SubType::stHTML, THL7ED_Encoding::enBase64);
}

// Strips spaces only, not tabs or line ends. For "  ab c " the first kept position is 2 and the
// last is 5, so four characters remain: "ab c". Text of nothing but spaces gives an empty string.
std::string TrimBlanksOf(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Reduces a name to its last path part, counting both "/" and "\" as separators: "img\a.png" gives
// "a.png". An empty result means that no usable name is left, as for "img/", for "..", or for a
// name with a control character, and the caller must then skip the file.
std::string SafeAttachmentName(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return {};
  // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, are not
  // negative and mistaken for control characters.
  for (unsigned char c : last)
    if (c < 0x20 || c == 0x7F) return {};
  return last;
}

// The format must be in upper case, as IsDetachedDisplaySegment passes it. A format's flag alone
// is not enough: the applications in mdOrBP rule out PDF, HTML and RTF, and a further one rules
// out PDF and HTML but not RTF. XFDF is detached whatever the flags and application, and an
// unknown format is not.
bool DisplayFormatDetached(const std::string& format, TpmsApplication application, bool detachPDF,
                           bool detachHTML, bool detachRTF) {
  const bool mdOrBP =
      application == TpmsApplication::pmsMD || application == TpmsApplication::pmsBP;
  if (format == "PDF") return detachPDF && !mdOrBP && application != TpmsApplication::pmsGenie;
  if (format == "HTML") return detachHTML && !mdOrBP && application != TpmsApplication::pmsGenie;
  if (format == "RTF") return detachRTF && !mdOrBP;
  return format == "XFDF";
}

bool IsDetachedDisplaySegment(const TRef<IOBX>& obx, std::string& kind) {
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  if (code->GetNameOfCodingSystem() != "AUSPDI") return false;
  // The kind is filled in for any AUSPDI display, even when the answer is false, and keeps its old
  // value for other codes. Upper case lets "pdf" match "PDF".
  kind = UpperCase(code->GetIdentifier());
  TRef<IServerParameters> server = FrameworkConfig()->ServerParameters();
  return DisplayFormatDetached(kind, MessageModifierFactory()->ConfiguredApplication(),
                               server->GetDetachPDFDisplaySegments(),
                               server->GetDetachHTMLDisplaySegments(),
                               server->GetDetachRTFDisplaySegments());
}

void TResultConversionDecorator::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  // A message with an OBR but no OBX gets an OBX first, so that the conversion sees it in the text
  // it extracts. This changes the source, and is not done in single message mode.
  if (!SingleMessage() && source.IndexOfFirst("OBR") >= 0 && source.IndexOfFirst("OBX") < 0)
    source.AddSegmentForVersion("OBX", THL7Version::hl7v2_3_1, false);
  ConvertCurrentMessage(source);
}

// The log line is written once per call, before the base class takes over the processing that
// leads to DoProcessIndividualMessage.
std::string TConvertREF2ORU::ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) {
  LogLine(3, "About to run Conversion to ORU if needed");
  return TIndividualMessageDecorator::ModifyMessage(translator, singleMessageOnly);
}

void TConvertREF2ORU::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  // Each early exit copies the message before returning, because the output receives only what is
  // put there.
  if (!HasMessageOf(source, "REF", "I12")) {
    CopyCurrentMessage(source);
    return;
  }
  const bool medtechNZ =
      MessageModifierFactory()->ConfiguredApplication() == TpmsApplication::pmsMedtechNZ;
  // For this application a configured REF directory turns the conversion off, and the REF message
  // passes through as it is.
  if (medtechNZ && !FrameworkConfig()->ServerParameters()->GetREF_Msg_Directory().empty()) {
    CopyCurrentMessage(source);
    return;
  }
  const std::string text = source.ExtractCurrentMessage();
  if (medtechNZ || HL7LogFlag()) LogLine(3, "About to convert this message to ORU", text);
  CreateREFToORUConverter()->ConvertREF2ORU(text, Output(), false);
}

// One OBR that is neither pathology nor imaging is enough to convert the whole message. With a
// pathology OBR at 2 and a clinical one at 4, the hit is 4; a message with only pathology and
// imaging OBRs is copied unchanged.
void TConvertClinicalORU2REF::ConvertCurrentMessage(THL7MsgTranslator& source) {
  const std::int32_t hit = FirstResultHit(source, [&](std::int32_t index) {
    if (source.GetSegmentName(index) != "OBR") return false;
    TRef<IOBR> obr = Supports<IOBR>(source.GetSegment(index));
    return obr && !IsPathologyOBR(obr) && !IsImagingOBR(obr);
  });
  if (hit < 0) {
    CopyCurrentMessage(source);
    return;
  }
  // The section ID must be set before the text is extracted, or the converted message would not
  // carry it. The cast needs no null check because the search accepted this index only after the
  // same cast succeeded.
  Supports<IOBR>(source.GetSegment(hit))->SetDiagnostic_Serv_Sect_ID("PHY");
  THL7ConvertORU_REF::ConvertMsg2Ref(source.ExtractCurrentMessage(), Output().HL7Decoder(), true,
                                     nullptr);
}

// Follows the same steps as the clinical conversion but searches the OBX segments: the first with
// a matching PDF display code causes the whole message to be converted.
void TConvertNZPDFORU2REF::ConvertCurrentMessage(THL7MsgTranslator& source) {
  const std::int32_t hit = FirstResultHit(source, [&](std::int32_t index) {
    TRef<IOBX> obx = OBXSegmentAt(source, index);
    return obx && IsNZPDFDisplayCode(obx->GetObservation_Identifier());
  });
  if (hit < 0) {
    CopyCurrentMessage(source);
    return;
  }
  THL7ConvertNZORU_REF::ConvertMsg2Ref(source.ExtractCurrentMessage(), Output().HL7Decoder(), true,
                                       nullptr);
}

void TFormatSegmentsForMedTechNZPDFCompatibility::ConvertCurrentMessage(THL7MsgTranslator& source) {
  std::string title;
  bool letter = false;
  bool hasPDF = false;
  bool hasOther = false;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "OBR") {
      TRef<IOBR> obr = Supports<IOBR>(source.GetSegment(index));
      if (obr && obr->GetUniversal_Service_ID()->GetIdentifier() == "LIT") {
        // Only the first "LIT" OBR supplies the title, since letter is still false there. A later
        // one leaves it alone, even if the first title was blank.
        if (!letter) title = TrimBlanksOf(obr->GetUniversal_Service_ID()->GetText());
        letter = true;
      }
    } else if (letter && name == "OBX") {
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
      if (obx && IsNZPDFDisplayCode(obx->GetObservation_Identifier()))
        hasPDF = true;
      else
        hasOther = true;
    }
  }
  // Segments are removed only when a letter has both a PDF and something else beside it. A letter
  // with just the PDF, or with no PDF, is copied as it is, so this step does not strip a message
  // of its last OBX.
  if (!(letter && hasPDF && hasOther)) {
    CopyCurrentMessage(source);
    return;
  }
  // The message is edited in a copy of its own: segments are deleted by their place in the
  // whole text there.
  THL7Combo scratch;
  scratch.LoadFromString(source.ExtractCurrentMessage());
  THL7MsgTranslator& edited = scratch.HL7Decoder();
  // Going backwards keeps the positions still to be visited valid after a deletion. With unwanted
  // OBXs at 3 and 4, deleting 3 first would move the other to 3, and a forward walk would step
  // over it.
  for (std::int32_t index = edited.GetCount() - 1; index >= 0; --index) {
    const std::string name = edited.GetSegmentName(index);
    // Without a title the referral type keeps its text.
    if (name == "RF1" && !title.empty()) {
      if (TRef<IRF1> rf1 = Supports<IRF1>(edited.GetSegment(index)))
        rf1->getReferral_Type()->SetText(title);
    } else if (name == "OBX") {
      TRef<IOBX> obx = Supports<IOBX>(edited.GetSegment(index));
      if (!obx || !IsNZPDFDisplayCode(obx->GetObservation_Identifier()))
        edited.DeleteSegment(index);
    }
  }
  // From here the copy works message by message, and index 0 selects the message that the next two
  // calls act on. Renumbering comes after the deletions because they leave gaps in the OBX
  // numbering.
  edited.SetIndividualMessages(true);
  edited.SetMessageIndex(0);
  RenumberOBXsInCurrentMessage(edited);
  CopyCurrentMessage(edited);
}

std::string TConvertMDM2ORU::ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) {
  LogLine(3, "About to run MDM Conversion to ORU if needed");
  return TIndividualMessageDecorator::ModifyMessage(translator, singleMessageOnly);
}

void TConvertMDM2ORU::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  if (!HasMessageOf(source, "MDM", "T02")) {
    CopyCurrentMessage(source);
    return;
  }
  TRef<IFrameworkConfig> config = FrameworkConfig();
  // This setting is tested before the message is opened for MDM access, so nothing is parsed for a
  // message that is going to be copied anyway.
  if (config->ScanReportsConfig()->GetScanReportType() == TScanReportType::srtAllReports) {
    LogLine(3, "MDM to ORU modifier skipped as Report Scanning set to all");
    CopyCurrentMessage(source);
    return;
  }
  TRef<IMDMAccess> access = CreateMDMAccess(source.ExtractCurrentMessage());
  TRef<IGeneralConfig> general = config->GeneralConfig();
  // Either condition alone keeps the MDM: an application in the compatible set, or both the HTML
  // and the PDF conversion switched off. One of the two switched on is enough to go on.
  if (ConfiguredMDMCompatiblePMS().Contains(MessageModifierFactory()->ConfiguredApplication()) ||
      (!general->GetConvertMDMHTML() && !general->GetConvertMDMPDF())) {
    CopyCurrentMessage(source);
    return;
  }
  TRef<IServerParameters> server = config->ServerParameters();
  TRef<IConvertMDM2ORU> converter = CreateMDMToORUConverter();
  // Attachments are written as files only when inline images are off and HTML displays are
  // detached. Any other mix, such as both settings off, takes the inline conversion.
  if (!server->GetInlineHTMLImages() && server->GetDetachHTMLDisplaySegments()) {
    LogLine(3, "About to convert this message to ORU (Link to Images & Attachments)");
    TCDAPackageFiles attachments;
    converter->ConvertMDM2ORUWithAttachments(access->MDM(), Output().HL7Decoder(), attachments,
                                             false);
    // Must follow the conversion, which fills both the attachment list and the output whose
    // display segment is searched and edited here.
    SaveMDMAttachments(Output(), attachments);
  } else {
    LogLine(3, "About to convert this message to ORU (Inline HTML Images & Attachments) ");
    converter->ConvertMDM2ORU(access->MDM(), Output().HL7Decoder(), false);
  }
}

void TConvertMDM2ORU::SaveMDMAttachments(THL7Combo& output, TCDAPackageFiles& attachments) {
  LogLine(3, "SaveMDMAttachments");
  const std::string folder = FrameworkConfig()->ScanReportsConfig()->GetSavePath();
  ForceDirectories(folder);
  THL7MsgTranslator& translator = output.HL7Decoder();
  TRef<IOBX> display;
  std::string kind;
  const std::int32_t count = translator.GetCount();
  // The search stops at the first detached display, and that one OBX receives all the renames.
  for (std::int32_t index = 0; index < count && !display; ++index) {
    TRef<IOBX> obx = OBXSegmentAt(translator, index);
    if (obx && IsDetachedDisplaySegment(obx, kind)) display = obx;
  }
  // With no detached display in the output, no attachment file is written, though the folder has
  // been made by then.
  if (!display || attachments.empty()) return;
  const std::string context = Format(kSaveMDMAttachmentsContext, {InstanceClassName()});
  TStringList names;
  // The full list of original names is gathered before the first file is written, because each
  // rename passes all of them to the link step.
  for (const TCDAPackageFile& file : attachments) names.Add(file.Name);
  for (TCDAPackageFile& file : attachments) {
    const std::string name = SafeAttachmentName(file.Name);
    if (name.empty()) {
      LogLine(2, context, kBlankAttachmentName);
      continue;
    }
    // This check stands outside the try block, so an attachment without content ends the whole
    // save instead of being logged and passed over.
    HALYARD_ASSERT(file.Content, kAttachmentWithoutData);
    try {
      ForceDirectories(folder);
      std::string path;
      const bool numbered = MakeNumberedFileName(name, folder, path);
      std::string failure;
      if (!WriteAttachmentFile(path, *file.Content, failure)) LogLine(2, context, failure);
      const std::string written = ExtractFileName(path);
      // The display still uses the original name, so that is what gets searched for, not the
      // shortened one. An attachment named "img/a.png" and written as "a.png" needs the rename
      // even when no number was added.
      if (numbered || written != file.Name) RenameInDisplay(display, names, file.Name, written);
    } catch (const EAssertionFailed&) {
      throw;
    } catch (const Exception& e) {
      // Any other exception costs only this attachment: it is logged and the loop moves on to the
      // next.
      LogLine(2, context, e.Message());
    }
  }
}

// Lists the concrete decorators only. TResultConversionDecorator has no line because it serves as
// the shared first step of the result conversions.
void RegisterConversionDecorators() {
  RegisterDecoratorClass<TConvertREF2ORU>("TConvertREF2ORU");
  RegisterDecoratorClass<TConvertClinicalORU2REF>("TConvertClinicalORU2REF");
  RegisterDecoratorClass<TConvertNZPDFORU2REF>("TConvertNZPDFORU2REF");
  RegisterDecoratorClass<TFormatSegmentsForMedTechNZPDFCompatibility>(
      "TFormatSegmentsForMedTechNZPDFCompatibility");
  RegisterDecoratorClass<TConvertMDM2ORU>("TConvertMDM2ORU");
}

}  // namespace halyard
