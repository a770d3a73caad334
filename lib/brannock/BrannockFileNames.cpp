// Where the download client writes a message: the original sender, the folder and prefix a
// message-source rule gives it, the file name from the control ID, and image names from the
// patient. Every part taken from a message is a plain name inside its folder.
#include <filesystem>
#include <system_error>

#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ModifierConfig.h"
#include "config/ScanReportsConfig.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZMEGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "util/UtilExceptions.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

// The parts that are not empty, `separator` between them.
std::string JoinNonEmpty(std::initializer_list<std::string> parts, const std::string& separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

}  // namespace

std::string BrannockPathInFolder(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == "..")
    throw EHL7FailedMethod(Format(kBrannockOutsideFolder, {name}));
  const std::string path = folder.empty() ? name : JoinPath(folder, name);
  // The name may carry a rule's sub-folder, never a way out of the folder.
  const fs::path base = fs::path(folder.empty() ? "." : folder).lexically_normal();
  const fs::path joined = fs::path(folder.empty() ? "./" + name : path).lexically_normal();
  const fs::path relative = joined.lexically_relative(base);
  if (relative.empty() || relative == "." || *relative.begin() == "..")
    throw EHL7FailedMethod(Format(kBrannockOutsideFolder, {path}));
  return path;
}

void TBrannockProcess::SaveOriginalSenderForMessage(THL7MsgTranslator& inTranslator,
                                                    const TRef<IBrannockProcessConfig>& config) {
  const TRef<IInterface> trace = Trace("SaveOriginalSenderForMessage");
  HALYARD_ASSERT(config, kBrannockConfigNil);
  config->SetOriginalMessageSourceHD(nullptr);
  TRef<IMSH> msh;
  TRef<IHL7HD> source;
  const std::int32_t segments = inTranslator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = inTranslator.GetSegmentName(index);
    if (name == "MSH") {
      if (!msh) msh = Supports<IMSH>(inTranslator.GetSegment(index));
      continue;
    }
    if (name != "OBR") continue;
    if (TRef<IOBR> obr = Supports<IOBR>(inTranslator.GetSegment(index))) {
      TRef<IHL7HD> filler = CloneHD(obr->GetFiller_Order_No());
      if (IsValidHD(filler) &&
          FrameworkConfig()->ModifierConfig()->GetUseOriginatorWhenReceivingForwardedMsg()) {
        source = filler;
      }
    }
    break;
  }
  HALYARD_ASSERT(msh, kBrannockOriginalSenderNoMSH);
  if (!source) source = CloneHD(msh->GetSending_Facility());
  config->SetOriginalMessageSourceHD(source);
  if (FLog) FLog->SendString(4, "ABrannockConfig.OriginalMessageSourceHD", HDToText(source));
}

TRef<IZME> TBrannockProcess::SourceExceptionRule(const TRef<IBrannockProcessConfig>& config) {
  if (!config) return nullptr;
  const TRef<IHL7HD> source = config->OriginalMessageSourceHD();
  if (!source) return nullptr;
  return MsgSrcExceptions()->Rule(source);
}

std::string TBrannockProcess::FolderPathForMessage(const TRef<IBrannockProcessConfig>& config,
                                                   const std::string& defaultFolder) {
  const TRef<IInterface> trace = Trace("FolderPathForMessage");
  HALYARD_ASSERT(config, kBrannockConfigNil);
  std::string result = defaultFolder;
  const TRef<IZME> rule = SourceExceptionRule(config);
  if (rule && !Trim(rule->GetSave_Path()).empty()) result = rule->GetSave_Path();
  if (FLog) {
    FLog->SendString(4,
                     "TBrannockProcess.FolderPathForMessage "
                     "ABrannockConfig.OriginalMessageSourceHD",
                     HDToText(config->OriginalMessageSourceHD()));
    FLog->SendString(4, "TBrannockProcess.FolderPathForMessage Found ZME", rule ? "True" : "False");
    FLog->SendString(4, "TBrannockProcess.FolderPathForMessage Result", result);
  }
  return result;
}

std::string TBrannockProcess::GetFilenameForCurrentMessage(
    THL7ComboBase& combo, const std::string& extension, const std::string& folder,
    const TRef<IBrannockProcessConfig>& config) {
  const TRef<IInterface> trace = Trace("GetFilenameForCurrentMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IMSH> msh;
  HALYARD_ASSERT(translator.GetCount() > 0 && translator.GetSegmentName(0) == "MSH" &&
                     (msh = Supports<IMSH>(translator.GetSegment(0))),
                 kBrannockNoMSHToProcess);
  std::string name = RemoveInvalidFileNameCharsAndSpaces(Trim(msh->GetMessage_Control_ID()));
  // A control ID of dots only names no file.
  if (name.find_first_not_of('.') == std::string::npos) {
    // The sequence number is drawn until no such file exists; the empty file that reserved it
    // is not the one written (its extension and prefix still change).
    const std::string reserved = MakeUniqueFileName(folder, ".hl7");
    name = ExtractFileName(reserved);
    std::error_code ignored;
    fs::remove(reserved, ignored);
  } else {
    name += ".hl7";
  }
  name = ChangeFileExt(name, extension);
  if (const TRef<IZME> rule = SourceExceptionRule(config))
    name = rule->GetSave_Filename_Prefix() + name;
  std::string path = BrannockPathInFolder(folder, name);
  std::error_code error;
  // Chosen free, not reserved: the name is taken only by the finished file (a conversion that
  // fails, or a process killed before it writes, leaves no empty file under it).
  if (fs::exists(path, error)) path = FreeOutputFileName(name, folder);
  return path;
}

std::string TBrannockProcess::FilenameFromPatientName(THL7ComboBase& combo,
                                                      const std::string& extension) {
  const TRef<IInterface> trace = Trace("FilenameFromPatientName");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  const TRef<IScanReportsConfig> scanning = FrameworkConfig()->ScanReportsConfig();
  std::string name;
  TRef<IPID> pid;
  if (translator.FirstOfSegmentType<IPID>("PID", pid)) {
    const TRef<IHL7XPN> patient = pid->GetPatient_Name(0);
    const std::string family = RemoveInvalidFileNameCharsAndSpaces(patient->GetFamilyName());
    const std::string given = RemoveInvalidFileNameCharsAndSpaces(patient->GetGivenName());
    if (general->GetUseShortURLsForLinks()) {
      name = JoinNonEmpty({Utf8Truncate(family, 1), Utf8Truncate(given, 1)}, "_");
    } else {
      name = JoinNonEmpty(
          {family, given,
           scanning->GetIncludeDOBInFileName() ? pid->GetDate_Of_Birth() : std::string()},
          "_");
    }
  }
  name = RemoveInvalidFileNameCharsAndSpaces(name);
  if (name.empty() || name == "_") name = extension == "JPG" ? "ClinicalImage" : NewGUIDText();
  TRef<IOBR> obr;
  if (scanning->GetTestNameInFileName() && translator.FirstOfSegmentType<IOBR>("OBR", obr)) {
    const std::string test = obr->GetUniversal_Service_ID()->GetText();
    if (!test.empty()) name = RemoveInvalidFileNameCharsAndSpaces(name + "_" + test);
  }
  // Names count in bytes on disk: the cut never splits a character.
  name = Utf8TruncateBytes(name, kBrannockMaxNameLength);
  return name + "." + extension;
}

}  // namespace halyard
