// The download client's processing configuration as a test host holds it: every property a
// plain field, the files a run writes kept in `SavedFiles`.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "images/HL7ViewBuilder.h"

namespace halyard {

// Stands in for the processing configuration, so that a test can set what a run reads and look at
// what it wrote. Each getter reads its public field at the time of the call, so a change takes
// effect at the next read. The setters write the same fields, which is how a test sees the values
// a run hands back.
class TFakeBrannockConfig : public TebInterfacedObject, public virtual IBrannockProcessConfig {
 public:
  // Gives a reference, so names the caller adds land in SavedFiles itself; it is valid only while
  // this object lives.
  TStringList& WrittenFiles() override { return SavedFiles; }
  // The framework's scan-report settings unless a test gives its own.
  TRef<IScanReportsConfig> ScanReportsConfig() override {
    // Decided at each call: the framework's configuration is asked only while ScanReports is null.
    return ScanReports ? ScanReports : FrameworkConfig()->ScanReportsConfig();
  }
  std::string DisplayModifierSet() override { return ModifierSet; }
  bool ConvertToPIT() override { return PIT; }
  bool AddPITDisplay() override { return PITDisplay; }
  bool SaveRTFToPIT() override { return RTFToPIT; }
  bool ConvertToXML() override { return XML; }
  std::string PITSurgeryID() override { return SurgeryID; }
  bool PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT() override { return PreferDisplayForPIT; }
  bool DetachHTMLDisplay() override { return DetachHTML; }
  bool DetachPDFDisplay() override { return DetachPDF; }
  bool DetachRTFDisplay() override { return DetachRTF; }
  bool InlineHTMLImages() override { return InlineImages; }
  bool EncryptTunnelledACKs() override { return EncryptACKs; }
  std::string IncomingModifier() override { return Modifier; }
  std::string SaveFolder() override { return Folder; }
  // Overwrites the folder the test gave, and SaveFolder() returns the new value from then on.
  void SetSaveFolder(const std::string& value) override { Folder = value; }
  std::string PathologyFolder() override { return Pathology; }
  std::string RadiologyFolder() override { return Radiology; }
  std::string REF24Folder() override { return REF24; }
  bool ClinicalToRadiologyFolder() override { return ClinicalToRadiology; }
  bool ConvertClinicalToRSD() override { return ClinicalToRSD; }
  TRef<IHL7HD> OriginalMessageSourceHD() override { return OriginalSource; }
  void SetOriginalMessageSourceHD(const TRef<IHL7HD>& value) override { OriginalSource = value; }
  std::string ACKMessage() override { return ACK; }
  void SetACKMessage(const std::string& value) override { ACK = value; }
  // The interface methods here only write the count; a test reads the field.
  void SetSuccessCount(int value) override { SuccessCount = value; }

  // Nothing here empties the list, so names from several runs on one object add up unless the test
  // or the run clears it.
  TStringList SavedFiles;
  TRef<IScanReportsConfig> ScanReports;
  std::string ModifierSet;
  // The switches start out false, so a test turns on just the conversions it is about.
  bool PIT = false;
  bool PITDisplay = false;
  bool RTFToPIT = false;
  bool XML = false;
  std::string SurgeryID;
  bool PreferDisplayForPIT = false;
  bool DetachHTML = false;
  bool DetachPDF = false;
  bool DetachRTF = false;
  bool InlineImages = false;
  bool EncryptACKs = false;
  std::string Modifier;
  std::string Folder;
  std::string Pathology;
  std::string Radiology;
  std::string REF24;
  bool ClinicalToRadiology = false;
  bool ClinicalToRSD = false;
  TRef<IHL7HD> OriginalSource;
  std::string ACK;
  // -1 tells a run that never reported a count from one that reported 0.
  int SuccessCount = -1;
};

}  // namespace halyard
