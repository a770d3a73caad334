// Display segments written beside the message: which ones a practice system wants as files,
// their file names and data, and the OBX rewritten into the link that system reads.
#include <cstdint>
#include <memory>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "modifiers/ConversionDecorators.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "routing/RoutingStatus.h"
#include "util/ebString.h"

namespace halyard {

// Writes display segments to files and leaves links in their place. ProcessDisplaySegments walks
// the message, building a file name from the PID and OBR, and asks IsDetachableDisplaySegment
// about each OBX. Those accepted go to ExtractDisplayData, which writes the content through
// WriteDisplayFile, empties the OBX value and calls RewriteDetachedOBX to put in the link form the
// configured application reads. FBrannockConfig may be null throughout, which turns the optional
// conversions off. The status text made here adds the word "Modifier" only when the configured
// name lacks it.
std::string TBrannockProcess::ModifierInUseText() {
  const std::string modifier = FrameworkConfig()->ServerParameters()->GetTolvaneModifier();
  return modifier.find("Modifier") != std::string::npos ? modifier : modifier + " Modifier";
}

// The format is filled in for any AUSPDI code, even when the answer is false, and is empty for
// other coding systems. It is upper case here; the caller lowers it again for the file extension.
bool TBrannockProcess::IsDetachableDisplaySegment(const TRef<IOBX>& obx, std::string& format) {
  format.clear();
  bool result = false;
  const TRef<IHL7CE> code = obx->GetObservation_Identifier();
  if (code->GetNameOfCodingSystem() == "AUSPDI") {
    format = UpperCase(code->GetIdentifier());
    const TRef<IBrannockProcessConfig> config = FBrannockConfig;
    // Without a configuration the three detach switches are passed as false, and the decision is
    // left to DisplayFormatDetached.
    result = DisplayFormatDetached(format, MessageModifierFactory()->ConfiguredApplication(),
                                   config && config->DetachPDFDisplay(),
                                   config && config->DetachHTMLDisplay(),
                                   config && config->DetachRTFDisplay());
  }
  if (result)
    ShowRoutingStatus("Detaching %s content. %s in use.", {format, ModifierInUseText()});
  else
    ShowRoutingStatus("No display segment detected for detaching. %s in use.",
                      {ModifierInUseText()});
  return result;
}

// The name depends on segment order: a PID starts the base, an OBR appends its test, and an OBX
// uses whatever has been gathered so far. The result is true once at least one OBX has been handed
// on for extraction.
bool TBrannockProcess::ProcessDisplaySegments(THL7ComboBase& combo, const std::string& folder) {
  const TRef<IInterface> trace = Trace("ProcessDisplaySegments");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const bool shortNames = FrameworkConfig()->GeneralConfig()->GetUseShortURLsForLinks();
  std::string base;
  std::int32_t obxCount = 0;
  bool detached = false;
  TRef<IMSH> msh;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      msh = Supports<IMSH>(translator.GetSegment(index));
    } else if (name == "PID") {
      TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
      if (!pid) continue;
      const TRef<IHL7XPN> patient = pid->GetPatient_Name(0);
      const std::string family = RemoveInvalidFileNameCharsAndSpaces(patient->GetFamilyName());
      const std::string given = RemoveInvalidFileNameCharsAndSpaces(patient->GetGivenName());
      const std::string birth =
          RemoveInvalidFileNameCharsAndSpaces(RemoveHL7TimeZone(pid->GetDate_Of_Birth()));
      // Anna Smith, born 19700101, gives "AS19700101" with short names and
      // "Smith_Anna_DOB_19700101" otherwise.
      base = shortNames ? Utf8Truncate(given, 1) + Utf8Truncate(family, 1) + birth
                        : family + "_" + given + "_DOB_" + birth;
    } else if (name == "OBR") {
      // The message type decides whether the OBR adds to the name, so an MSH must have been read
      // before any OBR. In an MDM message the name stays at the patient part.
      HALYARD_ASSERT(msh, kBrannockMDMOBRNeedsMSH);
      if (msh->GetMessage_Type()->GetMessageType() == "MDM") continue;
      TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index));
      const std::string test =
          shortNames ? IntToStr(HL7RegistrarServices()->cdsID())
                     : RemoveInvalidFileNameCharsAndSpaces(
                           obr ? obr->GetUniversal_Service_ID()->GetText() : std::string());
      base += "_" + test;
    } else if (name == "OBX") {
      // Every OBX is counted, detachable or not, so a count of 1 later means the first OBX met in
      // the walk and not the first one detached.
      ++obxCount;
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      std::string format;
      if (!obx || !IsDetachableDisplaySegment(obx, format)) continue;
      // With the test FBC and format HTML, the long form asks for
      // "Smith_Anna_DOB_19700101_FBC.html".
      ExtractOBXDisplaydataToFile(combo, IncludeTrailingChar(folder, '/'),
                                  base + "." + LowerCase(format), index, obxCount);
      detached = true;
    }
  }
  return detached;
}

std::string TBrannockProcess::WriteDisplayFile(const std::string& folder,
                                               const std::string& fileName,
                                               const std::string& data) {
  // The path returned may differ from the one requested, so both the list of written files and the
  // caller's link use the returned one.
  const std::string path = WriteNewOutputFile(fileName, folder, data);
  if (FBrannockConfig) FBrannockConfig->WrittenFiles().Add(path);
  return path;
}

namespace {

// The package's images and documents as an image list for the injector.
class TPackageImageList {
 public:
  // The list stores raw pointers while the package files keep ownership, so the files must outlive
  // the list. Entries without content are left out.
  explicit TPackageImageList(TCDAPackageFiles& files) {
    for (TCDAPackageFile& file : files)
      if (file.Content) FList.AddObject(file.Name, file.Content.get());
  }
  const TStringList& List() const { return FList; }

 private:
  TStringList FList;
};

}  // namespace

void TBrannockProcess::ExtractOBXDisplaydataToFile(const TRef<IOBX>& obx, const std::string& folder,
                                                   const std::string& fileName,
                                                   std::int32_t obxCount) {
  const TRef<IInterface> trace = Trace("ExtractImages");
  ExtractDisplayData(obx, nullptr, folder, fileName, obxCount);
}

// The OBX is looked up by its index in the message, and a segment that is not an IOBX is ignored.
// Passing the message on makes the images of its other segments available.
void TBrannockProcess::ExtractOBXDisplaydataToFile(THL7ComboBase& combo, const std::string& folder,
                                                   const std::string& fileName,
                                                   std::int32_t segmentIndex,
                                                   std::int32_t obxCount) {
  const TRef<IInterface> trace = Trace("ExtractImages");
  TRef<IOBX> obx = Supports<IOBX>(combo.HL7Decoder().GetSegment(segmentIndex));
  if (obx) ExtractDisplayData(obx, &combo, folder, fileName, obxCount);
}

// With the message (`combo`), HTML gets the images of its other OBX too and other ED data is
// written as its decoded bytes (a PDF stays a PDF); without it, as decoded text.
void TBrannockProcess::ExtractDisplayData(const TRef<IOBX>& obx, THL7ComboBase* combo,
                                          const std::string& folder, const std::string& fileName,
                                          std::int32_t obxCount) {
  ForceDirectories(folder);
  const bool inlineImages = FBrannockConfig && FBrannockConfig->InlineHTMLImages();
  // Read before anything is rewritten, because RewriteDetachedOBX replaces the observation
  // identifier this test relies on.
  const bool htmlDisplay = IsHTMLDisplayCode(obx->GetObservation_Identifier());
  std::string path;
  const std::string type = obx->GetValue_Type();
  if (type == "ED") {
    TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
    if (!ed) return;
    if (LowerCase(ed->GetMainTypeData()) == "application" &&
        LowerCase(ed->GetDataSubType()) == "zip") {
      // The conversion receives this list along with the OBX, and the image list below points into
      // it, so it has to stay alive until the images are injected.
      TCDAPackageFiles files;
      const TScanReportCDAStyleSheet style =
          FBrannockConfig ? FBrannockConfig->ScanReportsConfig()->GetCDAStyleSheet()
                          : FrameworkConfig()->ScanReportsConfig()->GetCDAStyleSheet();
      std::string html = CDAPackageOBXToHTML(obx, files, style);
      if (inlineImages) {
        TPackageImageList images(files);
        TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
        injector->Load(html, images.List());
        html = injector->InjectImages();
      }
      path = WriteDisplayFile(folder, fileName, html);
    } else if (inlineImages && htmlDisplay) {
      TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
      // Only the source of the images differs between the two callers: with a message they come
      // from its OBX segments, without one the injector works alone.
      injector->Load(ed->LoadDataString());
      path = WriteDisplayFile(folder, fileName,
                              combo ? injector->InjectOBXImages(*combo) : injector->InjectImages());
    } else if (combo) {
      const std::vector<std::uint8_t> bytes = ed->LoadDataTBytes();
      path = WriteDisplayFile(folder, fileName, std::string(bytes.begin(), bytes.end()));
    } else {
      path = WriteDisplayFile(folder, fileName, ed->LoadDataString());
    }
    // The embedded data is cleared only after the file has been written, so a write that throws
    // leaves the document in the message.
    ed->Clear();
  } else if (type == "FT" || type == "ST") {
    std::string text = BrannockOBXText(obx);
    // Images are injected for FT only; ST text is written as it stands, even under an HTML display
    // code.
    if (type == "FT" && inlineImages && htmlDisplay) {
      TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
      injector->Load(text);
      text = injector->InjectImages();
    }
    path = WriteDisplayFile(folder, fileName, text);
    SetBrannockOBXText(obx, "");
  } else {
    // Other value types leave the OBX unchanged, with no file written and no link set.
    return;
  }
  RewriteDetachedOBX(obx, path, obxCount);
}

// The FT type and LOINC code are set first as the general case, and the branches below override
// them where an application needs something else.
void TBrannockProcess::RewriteDetachedOBX(const TRef<IOBX>& obx, const std::string& path,
                                          std::int32_t obxCount) {
  const std::string fileName = ExtractFileName(path);
  const TpmsApplication application = MessageModifierFactory()->ConfiguredApplication();
  const bool toPIT = FBrannockConfig && FBrannockConfig->ConvertToPIT();
  obx->SetValue_Type("FT");
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(LOINCCodeByIndex(1));
  code->SetText("");
  code->SetNameOfCodingSystem("LN");
  // With conversion to PIT on, pmsBP and pmsPractix skip this branch and get the plain text link
  // of the last one.
  if (BrannockAppIn(application, {TpmsApplication::pmsBP, TpmsApplication::pmsPractix}) && !toPIT) {
    // The type has to be RP before SetOBXToDocumentLink runs, since that method does nothing to a
    // value of another type.
    obx->SetValue_Type("RP");
    code->SetIdentifier("QD_DOCUMENT");
    code->SetText("Detached Document");
    code->SetNameOfCodingSystem("L");
    SetOBXToDocumentLink(path, obx);
  } else if (application == TpmsApplication::pmsMD) {
    const TBrannockRawTextOff rawOff(obx);
    // For the first OBX the code becomes RTF unless conversion to PIT is on, but its link text is
    // built as RTF in either case. From the second OBX on, the LOINC code stays and the link text
    // is plain.
    if (!toPIT && obxCount == 1) {
      code->SetIdentifier("RTF");
      code->SetNameOfCodingSystem("RTF");
    }
    const std::string text = std::string(kBrannockDisplayInFile) + fileName;
    SetBrannockOBXText(obx, obxCount == 1 ? HyperlinkToFile(path, FileLinkRTF(text), false)
                                     : HyperlinkToFile(path, text, false));
    FFilepathCreated = true;
  } else {
    // For "a.html" the text holds the display prefix, then "a.html" in quotes with the folder
    // note, and the hyperlink on the next line.
    SetBrannockOBXText(obx, std::string(kBrannockDisplayInFile) + "\"" + fileName +
                           "\" in Image folder on Server \r\n" + HyperlinkToFile(path, "", false));
  }
  ShowRoutingStatus("Extracted display data to a file");
}

void TBrannockProcess::SaveTidyHTMLToFile(const std::string& fileName, const std::string& html,
                                          bool& done) {
  // The flag is set after the write and never cleared here, so the caller must initialise it; if
  // the write throws, it keeps its earlier value.
  BrannockWriteFile(fileName, TidyHTMLToXHTML(html));
  done = true;
}

}  // namespace halyard
