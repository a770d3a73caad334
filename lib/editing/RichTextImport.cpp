// Rich text and clipboard import into the editing model: the RTF kept for the display segment,
// its formatted text, the data tables, the segments carried as document variables, the form
// fields, and the patient, addresses and providers found in the text. Clipboard and dropped
// data are only read as data.
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/HeartbeatConfig.h"
#include "convert/DataTableIntf.h"
#include "convert/EditingModelOBXTargetIntf.h"
#include "convert/RTF2QD.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/Utf8.h"
#include "editing/EditingHook.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "rtf/RTFWriter.h"
#include "rtf/ebRTFParser.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Each name is the first piece of a segment's text; longer text goes on in M_PID_1, M_PID_2 and so
// on.
constexpr const char* kSegmentVariablePrefixes[] = {"M_PID", "M_PV1", "M_OBR"};
// The RTF control word that opens the text inside a drawing shape.
constexpr const char* kShapeTextControl = "\\shptxt";
// Counted in bytes of the std::string, as RTFSegmentText_Retrieve cuts it.
constexpr std::size_t kSegmentPieceLength = 100;

TEditingHook<TClipboardSourceFactory>& ClipboardHook() {
  static TEditingHook<TClipboardSourceFactory> hook;
  return hook;
}

// The data tables write into the model through this.
class TModelOBXTarget : public TebInterfacedObject, public virtual IEditingModelOBXTarget {
 public:
  explicit TModelOBXTarget(THL7EditingModel& model) : FModel(model) {}
  TRef<IOBX> AddOBX() override { return FModel.AddOBX(); }
  // Asking for the index just past the end appends an observation: with three present, 0 to 2 give
  // the existing ones and 3 adds a fourth.
  TRef<IOBX> GetOBX(std::int32_t index) override {
    return index == FModel.OBX_Count() ? FModel.AddOBX() : FModel.OBX(index);
  }
  std::int32_t GetOBX_Count() override { return FModel.OBX_Count(); }
  TRef<IMOMedications> GetMedication() override { return FModel.Medication(); }

 private:
  // A plain reference, so the target must not be used after the model is gone.
  THL7EditingModel& FModel;
};

// Null when there is no framework configuration; each caller then picks its own default.
TRef<IHL7EditingConfig> ImportEditingConfig() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  return config ? config->EditingConfig() : nullptr;
}

bool BrandingEnabled() {
  TRef<IHL7EditingConfig> config = ImportEditingConfig();
  // Without a configuration branding is on, as is the removal of images below, whereas the
  // acceptance request and text-only capture are off.
  return config ? config->GetEnableBranding() : true;
}

bool RemoveNonDisplayingImages() {
  TRef<IHL7EditingConfig> config = ImportEditingConfig();
  return config ? config->GetRemoveNonDisplayingImagesFromRTF() : true;
}

bool RequestAcceptance() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<IGeneralConfig> general = config ? config->GeneralConfig() : nullptr;
  return general && general->GetHalyardRequestAccept();
}

bool CaptureTextOnly() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<ICaptureMessage> capture = config ? config->CaptureMessage() : nullptr;
  return capture && capture->GetOnlyCaptureTextFromClipboard();
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The source's RTF as text (its bytes are in the system code page).
bool ReadRTF(IDataSource& source, std::string& rtf) {
  std::string bytes;
  // On failure rtf keeps what it held, so callers go by the result and not by the text.
  if (!source.HasFormat(TClipboardFormat::cfRichText) ||
      !IDataObject_GetBinaryData(source, TClipboardFormat::cfRichText, bytes))
    return false;
  rtf = DecodeText(bytes, teANSI);
  return true;
}

// UTF-8 text first, else 8-bit text.
bool ReadPlainText(IDataSource& source, std::string& text) {
  // The order matters: a source that offers both gives its UTF-8 text, and 8-bit text is tried
  // when that is not offered or cannot be read.
  for (TClipboardFormat format : {TClipboardFormat::cfUnicodeText, TClipboardFormat::cfText})
    if (source.HasFormat(format) && IDataObject_GetTextData(source, format, text)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data sources

bool IDataObject_GetBinaryData(IDataSource& source, TClipboardFormat format, std::string& bytes) {
  // Emptied first, so a reused buffer does not carry earlier data into a failed read.
  bytes.clear();
  return source.GetData(format, bytes);
}

bool IDataObject_GetTextData(IDataSource& source, TClipboardFormat format, std::string& text) {
  text.clear();
  // Rich text has to go through IDataObject_GetBinaryData, since this function would cut it at a
  // zero byte and decode it as plain text.
  if (format == TClipboardFormat::cfRichText) throw Exception(kUseBinaryDataForRTF);
  std::string bytes;
  if (!source.GetData(format, bytes)) return false;
  // Text ends at its first zero, as the platform's text formats do.
  if (const std::size_t end = bytes.find('\0'); end != std::string::npos) bytes.resize(end);
  text = format == TClipboardFormat::cfUnicodeText ? Utf8Sanitize(bytes)
                                                   : DecodeText(bytes, teANSI);
  return true;
}

void SetClipboardDataSource(TClipboardSourceFactory factory) {
  ClipboardHook().Set(factory);
}

TRef<IDataSource> ClipboardDataSource() {
  TClipboardSourceFactory factory = ClipboardHook().Get();
  // Null both when no factory is installed and when the factory has no clipboard to give, so
  // callers test the source itself.
  return factory ? factory() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rich text

void THL7EditingModel::RTF2ORU(const std::string& rtf, bool extractTables,
                               bool parseRTFVariables, bool threadedProviderLookups) {
  // The RTF is stored first because each step below reads it back with RTF(), changes it and
  // stores it again.
  SetRTF(rtf);
  // The text is looked for in the incoming RTF, so a document that already carries the branding
  // does not get it twice.
  if (BrandingEnabled() && !Contains(rtf, kBrandingText))
    SetRTF(rtfevents::TAddMessageBrandingToRTF().Convert(RTF()));
  if (RemoveNonDisplayingImages())
    SetRTF(rtfevents::TRemoveNonDisplayingImagesFromRTF().Convert(RTF()));
  // Must come before the table rows are written, as they are added to this same list and would be
  // lost with it.
  ClearOBXList();

  rtf2hl7::TRTF2QD converter;
  // Converted after branding and image removal but before the acceptance text is added, so that
  // text shows in the RTF and does not enter the simple observation.
  SetSimpleOBXString(converter.Convert(RTF()));
  if (RequestAcceptance() && !parseRTFVariables && !Contains(rtf, kRequestAcceptanceText))
    SetRTF(rtfevents::TAddMessageReferralAcceptToRTF().Convert(RTF()));

  OBX_Simple()->SetSet_ID("1");
  // The simple observation has set ID 1, so the counter handed to the table writers starts at 2.
  std::int32_t counter = 2;
  if (extractTables) {
    TRef<IEditingModelOBXTarget> target = MakeRef<TModelOBXTarget>(*this);
    for (int index = 0; index < converter.TableCount(); ++index) {
      TRef<IDataTable> table = converter.GetTable(index);
      // A table that was not identified is passed over but keeps its number: if table 0 is
      // skipped, table 1 still writes under the sub-ID base "1".
      if (!table || !table->GetIdentified()) continue;
      const std::string subIDBase = std::to_string(index);
      table->WriteHeaderToModel(target, index, counter, subIDBase);
      for (std::int32_t row = 0; row < table->GetRowCount(); ++row)
        table->WriteToModel(target, row, counter, subIDBase);
    }
  }

  if (parseRTFVariables) {
    bool anyVariable = false;
    for (const char* prefix : kSegmentVariablePrefixes) {
      const std::string first = converter.GetParam(prefix);
      // Without its unnumbered first piece a segment is skipped, even if numbered pieces exist.
      if (first.empty()) continue;
      anyVariable = true;
      RTFSegmentText_Load(prefix, first);
      for (int piece = 1;; ++piece) {
        const std::string name = std::string(prefix) + "_" + std::to_string(piece);
        const std::string value = converter.GetParam(name);
        // The first gap ends the segment: with M_PID, M_PID_1 and M_PID_3 in the document, M_PID_3
        // is not read.
        if (value.empty()) break;
        RTFSegmentText_Load(name, value);
      }
    }
    // Segment variables take precedence over form fields: once a single variable is found, the
    // known fields no longer fill the patient or the dates.
    if (anyVariable) {
      RTFSegments_Rebuild();
    } else if (converter.HasKnownFields()) {
      converter.BuildPIDFromFields(PID());
      const std::string date = converter.Fieldvalue("DATE");
      if (!date.empty()) {
        TRef<IOBR> obr = OBR();
        obr->SetRequested_Date(date);
        obr->GetQuantityTiming(0)->SetStartDate(date);
        obr->SetObservation_Date(date);
      }
    }
    TRef<IHL7XPN> name = PID()->GetPatient_Name(0);
    // The text is searched for a patient only when variables and fields gave neither name; a
    // family name alone is enough to keep what is there. The address below follows the same rule
    // with street and city.
    if (name->GetFamilyName().empty() && name->GetGivenName().empty())
      ExtractDemographicsFromText();
    TRef<IHL7XAD> address = PID()->GetPatient_Address(0);
    if (address->GetStreetAddress().empty() && address->GetCity().empty())
      ExtractAddressesFromText();
    // Runs whatever the variables or fields supplied. The flag is passed negated, here and in
    // ExtractAll.
    ExtractProviderInfoFromText(!threadedProviderLookups);
  }

  // Replaced on each import as name=value lines, even when parseRTFVariables is off, so no field
  // of an earlier document stays behind.
  FFieldvalues.Clear();
  for (int index = 0; index < converter.FieldCount(); ++index) {
    TRef<rtf2hl7::IRTFField> field = converter.GetField(index);
    FFieldvalues.Add(field->GetFieldName() + "=" + field->GetValue());
  }
}

// ---------------------------------------------------------------------------------------------
// Clipboard and dropped data

void THL7EditingModel::ExtractAll(bool threadedProviderLookups) {
  // Unlike RTF2ORU, this does not look first whether a name or an address is already filled in.
  ExtractDemographicsFromText();
  ExtractAddressesFromText();
  ExtractProviderInfoFromText(!threadedProviderLookups);
}

void THL7EditingModel::ImportText(const std::string& text, bool threadedProviderLookups) {
  // The extractors take no text argument and work from the model, so the text has to be stored
  // before ExtractAll runs.
  SetSimpleOBXString(text);
  // Text with this marker is treated as reference material: it gets a fixed name in place of a
  // patient's, and no patient, address or provider is searched for in it.
  if (Contains(text, kUpToDateMarker)) {
    SetSimpleOBXString(ReplaceAll(SimpleOBXString(), "bullet", "*"));
    TRef<IHL7XPN> name = PID()->GetPatient_Name(0);
    name->SetFamilyName("UPTODATE");
    name->SetGivenName("Reference");
  } else {
    ExtractAll(threadedProviderLookups);
  }
  // Made from the stored text rather than the argument, so the replaced bullets show in the RTF
  // too.
  SetRTF(ConvertFTToRTF(SimpleOBXString()));
}

void THL7EditingModel::ImportFromDataSource(IDataSource& source, bool extractTables,
                                            bool parseRTFVariables,
                                            bool threadedProviderLookups) {
  std::string rtf;
  // With text-only capture set, rich text is not even read, and a source that offers nothing else
  // imports nothing.
  if (!CaptureTextOnly() && ReadRTF(source, rtf)) {
    // The data has been copied into rtf by now, so the source can be emptied before the
    // conversion.
    source.Clear();
    RTF2ORU(rtf, extractTables, parseRTFVariables, threadedProviderLookups);
    // Text in drawing shapes does not display from the RTF: show the text that was read.
    if (Contains(rtf, kShapeTextControl)) SetRTF(ConvertFTToRTF(SimpleOBXString()));
    return;
  }
  std::string text;
  // With no usable format both the source and the model stay as they were.
  if (!ReadPlainText(source, text)) return;
  source.Clear();
  ImportText(text, threadedProviderLookups);
}

void THL7EditingModel::ClipboardtoORU(bool extractTables, bool parseRTFVariables,
                                      bool threadedProviderLookups) {
  if (TRef<IDataSource> clipboard = ClipboardDataSource())
    ImportFromDataSource(*clipboard, extractTables, parseRTFVariables, threadedProviderLookups);
}

std::string THL7EditingModel::GetHL7DataFromDataObject(IDataSource& source,
                                                       std::string& extractedData,
                                                       std::string& expectedBinaryData,
                                                       TImportDataFormat& dataFormat) {
  // The answer is in the out parameters. Rich text comes first and is handed over as raw bytes in
  // expectedBinaryData with dfRTF, not decoded as in ReadRTF; otherwise text goes to extractedData
  // with dfText. dfNone means that neither could be read.
  extractedData.clear();
  expectedBinaryData.clear();
  dataFormat = dfNone;
  if (source.HasFormat(TClipboardFormat::cfRichText) &&
      IDataObject_GetBinaryData(source, TClipboardFormat::cfRichText, expectedBinaryData)) {
    dataFormat = dfRTF;
  } else if (ReadPlainText(source, extractedData)) {
    dataFormat = dfText;
  }
  return {};
}

std::string THL7EditingModel::GetHL7DataFromClipBoard(std::string& extractedData,
                                                      std::string& expectedBinaryData,
                                                      TImportDataFormat& dataFormat) {
  TRef<IDataSource> clipboard = ClipboardDataSource();
  if (!clipboard) {
    // GetHL7DataFromDataObject does this reset itself but is not reached without a clipboard, and
    // the caller's variables may hold older data.
    extractedData.clear();
    expectedBinaryData.clear();
    dataFormat = dfNone;
    return {};
  }
  return GetHL7DataFromDataObject(*clipboard, extractedData, expectedBinaryData, dataFormat);
}

std::string THL7EditingModel::GetHL7FTFromDataObject(IDataSource& source) {
  std::string rtf;
  // The source is left as it is here, while GetHL7FTFromClipBoard empties the clipboard after a
  // successful read.
  if (ReadRTF(source, rtf)) return rtf2hl7::RTFToHL7FT(rtf, true);
  std::string text;
  ReadPlainText(source, text);
  return text;
}

std::string THL7EditingModel::GetHL7FTFromClipBoard() {
  TRef<IDataSource> clipboard = ClipboardDataSource();
  if (!clipboard) return {};
  std::string rtf;
  if (ReadRTF(*clipboard, rtf)) {
    // Converted before the clipboard is emptied, so an exception from the conversion leaves its
    // content in place.
    std::string ft = rtf2hl7::RTFToHL7FT(rtf, true);
    clipboard->Clear();
    return ft;
  }
  std::string text;
  if (ReadPlainText(*clipboard, text)) clipboard->Clear();
  return text;
}

bool THL7EditingModel::ORUFromDataObject(IDataSource* source, TORUSetupMode) {
  if (!source) {
    ShowMessageBox(TMsgDlgType::mtWarning, kNoClipboardDataInFormat);
    return false;
  }
  std::string rtf;
  std::string text;
  if (!ReadRTF(*source, rtf) && !ReadPlainText(*source, text))
    throw Exception(kNoCompatibleFormats);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Word-processor hand-over and segment variables

void THL7EditingModel::ORUSetWordFreeText(const std::string& messageText) {
  SetSimpleOBXString(messageText);
  OBX_Simple()->SetSet_ID("1");
}

void THL7EditingModel::ORUWordParseDemographics(const std::string& messageText) {
  TRef<IHL7XPN> name = PID()->GetPatient_Name(0);
  // One name is enough to stop here, and then the message text is not stored either.
  if (!name->GetFamilyName().empty() || !name->GetGivenName().empty()) return;
  SetSimpleOBXString(messageText);
  ExtractDemographicsFromText();
  // False is what the other callers pass when threaded provider lookups are wanted.
  ExtractProviderInfoFromText(false);
}

void THL7EditingModel::RTFSegmentText_Load(const std::string& name, const std::string& value) {
  FRTF_Segment_text.SetValue(name, value);
}

// Cuts a segment's current text into the pieces that the document variables carry. A 250-byte text
// gives 100 bytes for index 0 and 1, 50 for index 2 and an empty string from index 3 on. An
// unknown segment name gives an empty string as well.
std::string THL7EditingModel::RTFSegmentText_Retrieve(const std::string& segment,
                                                      std::int32_t index) {
  std::string text;
  if (segment == "PID")
    text = PID_Text();
  else if (segment == "OBR")
    text = OBR_Text();
  else if (segment == "PV1")
    text = PV1_Text();
  else
    return {};
  // Tested before the cast below, which would turn a negative index into a huge unsigned one.
  if (index < 0) return {};
  const std::size_t start = static_cast<std::size_t>(index) * kSegmentPieceLength;
  if (start >= text.size()) return {};
  return text.substr(start, kSegmentPieceLength);
}

void THL7EditingModel::RTFSegments_Rebuild() {
  auto joined = [this](const std::string& prefix) {
    // Joins the pieces by the naming that RTF2ORU loads them under: the bare prefix, then _1, _2
    // and on to the first empty one.
    std::string text = FRTF_Segment_text.Values(prefix);
    for (int piece = 1;; ++piece) {
      const std::string value = FRTF_Segment_text.Values(prefix + "_" + std::to_string(piece));
      if (value.empty()) break;
      text += value;
    }
    return text;
  };
  SetPID_Text(joined("M_PID"));
  SetOBR_Text(joined("M_OBR"));
  SetPV1_Text(joined("M_PV1"));
  // Dropped once joined; otherwise a later document with fewer pieces would pick up the tail of
  // this one.
  FRTF_Segment_text.Clear();
  // Comes last, when all three segment texts are in place.
  Load();
}

}  // namespace halyard
