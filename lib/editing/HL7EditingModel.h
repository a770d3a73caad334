// The editing model of one clinical document, over the base's skeleton: the segment metadata
// through which bound controls read and write fields by path, the error handler their checks
// collect in, the patient-history object and the rule-language patient model the mail merge
// reads archetype values from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "ebobj/ebTransportServices.h"
#include "editing/DataSourceIntf.h"
#include "editing/EditingModelDialogsIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

class IEHRObject;
class IHL7MetadataModel;
class IQDAllergies;
class THL7Combo;
class THL7MsgTranslator;
class THL7PatientFinder;
class THL7ProviderFinder;
class ISinglePatient;
class TRzErrorHandler;
class TSegmentMetadata;
class THL7SegmentMetadataSet;
class TStringList;

inline constexpr const char* kCannotMixModelClasses = "Cannot mix base and client classes";
inline constexpr const char* kErrorGettingFieldValue = "Error getting field value";
inline constexpr const char* kGetFieldvalueLocation = "THL7EditingModel.GetFieldvalue";
inline constexpr const char* kNoORUMessage = "No ORU Message to work with!";
inline constexpr const char* kAddHTMLDisplayNotImplemented =
    "AddHTMLDisplaySegment not implemented";
inline constexpr const char* kPDFAttachmentNotFound = "PDF attachment not found: %s";
inline constexpr const char* kRTFDisplayNotAdded = "RTF display not added: %d characters, limit %d";
inline constexpr const char* kRequestAcceptanceText =
    "Please respond with your acceptance of this referral";
inline constexpr const char* kRequestAcceptanceCode = "308625005:255234002=1105921000168104";
inline constexpr const char* kBrandingText = "Powered by Quandrel";
inline constexpr const char* kUpToDateMarker = "UpToDate performs";

enum TImportDataFormat { dfNone, dfRTF, dfText };

// Chooses one patient of a reply holding several: true with `pid` set.
using TSelectPIDFromMultiplePatients =
    std::function<bool(TObject& sender, THL7Combo& reply, TRef<IPID>& pid)>;

class THL7EditingModel : public THL7EditingModelBase {
 public:
  explicit THL7EditingModel(TComponent* owner = nullptr);
  ~THL7EditingModel() override;

  // ---- Fields by path. A proxy asks its real model.
  // The field's value, or null for a kind without metadata (sNone, sPIDEx, sZUA). A metadata
  // error is logged ("Error getting field value") and answered with null.
  TRef<IInterface> GetFieldvalue(THL7SegmentType segment, THL7DataTypes dataTypes,
                                 const std::string& fieldName);
  // Counts the edit and writes the field; errors pass through to the control.
  void SetFieldValue(THL7SegmentType segment, THL7DataTypes dataTypes, const std::string& fieldName,
                     const TRef<IInterface>& value, TStringList* fieldsToSignal);
  // The paths of the segment kind's metadata whose type is in `dataTypes`; nothing for a kind
  // without metadata.
  void FilteredMetadata(THL7SegmentType segment, THL7DataTypes dataTypes, TStringList& list);
  // The catalogue of a segment kind; null for sNone, sPIDEx and sZUA.
  TSegmentMetadata* SegmentMetadata(THL7SegmentType segment) const;
  // The catalogue filed under a name ("MSH" ... "ZPP"; "Pv1" for the visit), case ignored.
  TSegmentMetadata* MetadataByName(const std::string& name) const;
  std::int32_t EditCounter() const { return FEditCounter; }

  // The text of an archetype value for the mail merge: "" without OBX, for no or an undefined
  // value, "<undefined>", "<structural>" and "False"; "X" for "True"; else the value's text.
  // `instanceNo` is not used.
  std::string GetArchetypeText(const std::string& archetypeID, const std::string& path,
                               std::int32_t instanceNo);
  // The patient model of MSH, PID, OBR and every OBX; made on first use, dropped when the OBX
  // list changes and by ClearAll.
  TRef<ISinglePatient> asGelloModel();

  // The handler the linked controls' checks collect in: the real model's on a proxy. It is
  // forgotten when it is destroyed.
  TRzErrorHandler* ErrorHandler() const;
  void SetErrorHandler(TRzErrorHandler* handler);

  // The patient-history object: the real model's on a proxy; for a valid patient a history
  // object is made when there is none or only the null object, which stands in otherwise.
  TRef<IEHRObject> EHRObject();
  void SetEHRObject(const TRef<IEHRObject>& value);

  // The real model as this class; raises "Cannot mix base and client classes" when there is
  // none or it is a base model.
  THL7EditingModel& RealModel() const;

  void AcceptModel(THL7EditingModelBase* model) override;
  void ClearAll() override;
  TRef<IOBX> AddOBX() override;
  void SetOBX_Count(std::int32_t value) override;
  // The base test, or an image.
  bool HaveValidDocument() override;
  // An empty medication list is made when none is set.
  TRef<IQDMedications> Medication() override;
  // OBX[0], or null without OBX.
  TRef<IOBX> FirstOBX();

  // ---- Messages (HL7EditingModelMessages.cpp)
  // The result message: MSH, PID, PV1, [PV2], ORC, OBR, [formatted text], [request for
  // acceptance], the model's OBX, the references, the images, [RTF or PIT display], [PDF
  // display], set IDs 1, 2, 3 ... True when an OBX other than a reference was written. Raises
  // EHL7ValidationError "PDF attachment not found: %s" for a named PDF that is gone, and
  // "AddHTMLDisplaySegment not implemented" (after the rest) when AddHtmlDisplay is set.
  bool ORUCreateMessage(THL7ComboBase& combo, bool addRTF, bool oruFixes, bool addFT) override;
  std::string ORUasString();
  // The result converted to a referral; "No ORU Message to work with!" when it is empty.
  void REFCreateMessage(THL7MsgTranslator& translator);
  // The referral of the model's own segments: MSH, RF1, PRD, PID, NK1, AL1, ORC, OBR, OBX, the
  // other data, PV1, the medications.
  void REFCreateNativeMessage(THL7MsgTranslator& translator);
  void ORUSetupNewHalyardMessage(const std::string& pkiKeyName);
  void REFSetupNewMessage();
  void REFSetupNewHalyardMessage(const std::string& pkiKeyName);
  // Empties an EI whose entity identifier is blank.
  static void CleanEI(const TRef<IHL7EI>& ei);
  void AddPDFDisplaySegmentNow(const std::string& fileName);
  void AddXFDFSegmentNow(const std::string& xfdf);
  // Replaces the model's images by those of `list` (unless it is the model's own).
  void CopyImagedata(const TRef<IHL7ImageList>& list);
  // The images into the OBX list (OBX ID 1, sub-ID 1), then the image list emptied.
  void TransferImageData();
  void SaveCurrentPIDToServer(bool refreshDisplay, bool forceSyncSave);

  // ---- Validation: the linked controls check themselves into the error handler ("VALIDATE").
  // With `checkForErrors`, errors the user does not choose to pass raise the silent EAbort.
  void Validate(bool checkForErrors);
  // No dialog: false when errors (not only warnings) were found; `logErrors` logs them.
  bool ValidateNonVisual(bool checkForErrors, bool logErrors);

  // ---- HTML, printing, order numbers
  std::string asHTML(TStringList* imageStringList, bool onlyOBX);
  // Builds the print job (every page) for the installed printer.
  void ORUPrint(std::uintptr_t parent, bool preview);
  void LookupPossibleOrderNumbers();

  // ---- Forms (through the installed IEditingModelDialogs)
  bool ORUSetup();
  bool ORUEditSimpleMessage(TORUSetupMode showMode);
  bool ORUEditRTFOnlyMessage(TORUSetupMode showMode);
  bool ORUFromClipboard(TORUSetupMode showMode);
  bool ORUFromRFT(const std::string& rtf, TORUSetupMode showMode);
  bool ORUFromRFTNoFreeText(const std::string& rtf, TORUSetupMode showMode);
  bool ORUSetupHalyard(bool& forApproval);
  bool ORUSetupVantry(bool isSend, bool& forApproval, bool& isAbnormal, bool showAbnormal);
  bool WordShowSetup(TORUSetupMode showMode, const std::string& wordData, bool isRTF,
                     std::uintptr_t parentWindow, std::string& rtfImportFileName);
  bool EditSTF();
  bool AddSTF();
  bool AddUsersSTFRecord();
  bool EditUsersSTFRecord();
  bool ViewSTF();
  bool EditPID(bool callReactivateOnDestroy);
  bool AddPID();

  // ---- Text extraction (HL7EditingModelExtraction.cpp): the first lines of the letter's text
  // through the engines into the PID and OBR, and server searches for what was found. Errors
  // are logged (never the letter itself) and end the step quietly.
  void ExtractDemographicsFromText();
  void ExtractAddressesFromText();
  void ExtractProviderInfoFromText(bool synchronous);
  THL7PatientFinder& HL7PatientFinder();
  THL7ProviderFinder& HL7ProviderFinder();
  void DoFoundPatient(TObject* sender, const TRef<IPID>& pid);
  bool DoFoundMultiplePatients(TObject* sender, THL7Combo& reply, TRef<IPID>& pid);
  void DoFoundProvider(TObject* sender, const TRef<ISTF>& stf);
  const TStringList& ProvidersList() const { return FProvidersList; }
  const TStringList& IgnoredProvderList() const { return FIgnoredProvderList; }
  void SetOnSelectPIDFromMultiplePatients(TSelectPIDFromMultiplePatients event) {
    FOnSelectPIDFromMultiplePatients = std::move(event);
  }

  // ---- Rich text and clipboard import (RichTextImport.cpp)
  void RTF2ORU(const std::string& rtf, bool extractTables, bool parseRTFVariables,
               bool threadedProviderLookups);
  // From the installed clipboard, which is emptied.
  void ClipboardtoORU(bool extractTables, bool parseRTFVariables, bool threadedProviderLookups);
  void ImportFromDataSource(IDataSource& source, bool extractTables, bool parseRTFVariables,
                            bool threadedProviderLookups);
  std::string GetHL7DataFromClipBoard(std::string& extractedData, std::string& expectedBinaryData,
                                      TImportDataFormat& dataFormat);
  std::string GetHL7DataFromDataObject(IDataSource& source, std::string& extractedData,
                                       std::string& expectedBinaryData,
                                       TImportDataFormat& dataFormat);
  std::string GetHL7FTFromClipBoard();
  std::string GetHL7FTFromDataObject(IDataSource& source);
  // Checks that the data offers rich text or text: "IDataObject contains no compatible
  // formats" otherwise; null gives the warning "No Data on Clipboard in acceptable format".
  bool ORUFromDataObject(IDataSource* source, TORUSetupMode showMode);
  void ORUSetWordFreeText(const std::string& messageText);
  void ORUWordParseDemographics(const std::string& messageText);
  void RTFSegmentText_Load(const std::string& name, const std::string& value);
  std::string RTFSegmentText_Retrieve(const std::string& segment, std::int32_t index);
  void RTFSegments_Rebuild();
  const TStringList& Fieldvalues() const { return FFieldvalues; }

  // ---- Properties
  THL7ComboBase& ReferenceList() { return *FReferenceList; }
  THL7ComboBase& OtherData();
  bool HasOtherData() const { return FOtherData != nullptr; }
  TRef<IQDAllergies> Allergies();
  void SetAllergies(const TRef<IQDAllergies>& value) { FAllergies = value; }
  bool PDFAttached() const { return FPDFAttached; }
  void SetPDFAttached(bool value) { FPDFAttached = value; }
  const std::string& PDFAttachmentFilename() const { return FPDFAttachmentFilename; }
  void SetPDFAttachmentFilename(const std::string& value) { FPDFAttachmentFilename = value; }
  bool AddHtmlDisplay() const { return FAddHtmlDisplay; }
  void SetAddHtmlDisplay(bool value) { FAddHtmlDisplay = value; }
  const TRef<IHL7Connect>& Connection() const { return FConnection; }
  void SetConnection(const TRef<IHL7Connect>& value) { FConnection = value; }
  TStringList& IgnoredList() { return FIgnoredList; }

 private:
  class TMetadataAccess;
  struct TErrorHandlerRef;

  THL7EditingModel* RealEditingModel() const;
  // Triggers "VALIDATE" after clearing the handler.
  void RunValidation(TRzErrorHandler& handler);
  // The extraction's text: the first LINE_DETECTION_COUNT lines of the letter.
  std::string ExtractionText();
  void ExtractAll(bool threadedProviderLookups);
  void ImportText(const std::string& text, bool threadedProviderLookups);

  TRef<IHL7MetadataModel> FMetadataAccess;
  std::unique_ptr<THL7SegmentMetadataSet> FMetadataHolder;
  std::unique_ptr<TErrorHandlerRef> FErrorHandler;
  TRef<ISinglePatient> FasGelloModel;
  TRef<IEHRObject> FEHRObject;
  std::int32_t FEditCounter = 0;
  bool FAddHtmlDisplay = false;
  TRef<IQDAllergies> FAllergies;
  TRef<IHL7Connect> FConnection;
  bool FPDFAttached = false;
  std::string FPDFAttachmentFilename;
  TStringList FRTF_Segment_text;
  TStringList FFieldvalues;
  TStringList FIgnoredList;
  TStringList FIgnoredProvderList;
  TStringList FProvidersList;
  // The provider sent to the finder for OBR-16 by the last extraction; empty for none.
  std::string FOrderingProviderID;
  THL7PatientFinder* FHL7PatientFinder = nullptr;
  THL7ProviderFinder* FHL7ProviderFinder = nullptr;
  std::unique_ptr<THL7ComboBase> FReferenceList;
  THL7ComboBase* FOtherData = nullptr;
  TSelectPIDFromMultiplePatients FOnSelectPIDFromMultiplePatients;
};

}  // namespace halyard
