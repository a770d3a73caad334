// What the HL7-to-ADL form does, without its widgets: a file of HL7 result messages listed by
// their first order's service name, the chosen message turned into an ADL archetype, its text
// saved, and the archetype handed to the viewer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"

namespace halyard {

class THL7ComboBase;
namespace adl {
class THL7toADL;
}

inline constexpr const char* kHL7ToADLCaption = "HL7 to ADL";
inline constexpr const char* kHL7ToADLFormName = "TfrmHL72ADL";
inline constexpr const char* kHL7ToADLPage = "ADL";
// The actions' captions and hints.
inline constexpr const char* kActLoadCaption = "actLoad";
inline constexpr const char* kActLoadHint = "Load a HL7 File";
inline constexpr const char* kActGenerateCaption = "Generate";
inline constexpr const char* kActGenerateHint = "Generate ADL from HL7";
inline constexpr const char* kActSaveCaption = "actSave";
inline constexpr const char* kActSaveHint = "Save ADL to a file";
inline constexpr const char* kActShowCaption = "Show";
inline constexpr const char* kActShowHint = "Show in treeview";

// One line of the report list: the service name (OBR-4.2) of a message's first order and the
// message's index in the file, which lines of messages without an order would otherwise shift.
struct THL7ToADLReportLine {
  std::string Text;
  int MessageIndex = -1;
};

class THL7ToADLPresenter {
 public:
  // Asks for a file name; false when the user cancels.
  using TFileChooser = std::function<bool(std::string& fileName)>;
  using TShowArchetype = std::function<void(const TRef<adl::IArchetype>& archetype)>;

  THL7ToADLPresenter();
  ~THL7ToADLPresenter();
  THL7ToADLPresenter(const THL7ToADLPresenter&) = delete;
  THL7ToADLPresenter& operator=(const THL7ToADLPresenter&) = delete;

  // The form's dialogs and the viewer; tests set their own.
  TFileChooser ChooseHL7File;
  TFileChooser ChooseSaveFile;
  TShowArchetype ShowArchetype;
  // Told after every change of the lines, the selection, the text or the archetype.
  std::function<void()> OnChanged;

  // Load: the open dialog, then LoadHL7File.
  void Load();
  // Reads the file (one message per MSH) and lists every message with an order; the first line
  // is selected. A file that cannot be read is reported and leaves an empty list.
  void LoadHL7File(const std::string& fileName);
  // The chosen message as ADL: the text replaced and the archetype kept. A failure is reported
  // and leaves both as they were.
  void Generate();
  // The save dialog, then SaveADLFile.
  void Save();
  // The text, UTF-8 without byte-order mark, its lines ended by CR LF; the file is replaced whole.
  // A failure is reported.
  void SaveADLFile(const std::string& fileName);
  // Hands the last generated archetype to the viewer.
  void Show();

  const std::vector<THL7ToADLReportLine>& Lines() const { return FLines; }
  int Selected() const { return FSelected; }
  void SetSelected(int index);
  const std::string& ADLText() const { return FADLText; }
  // The memo's text as the user edited it.
  void SetADLText(const std::string& text);
  const TRef<adl::IArchetype>& Archetype() const { return FArchetype; }

  bool CanGenerate() const { return FSelected >= 0 && FSelected < static_cast<int>(FLines.size()); }
  bool CanSave() const { return !FADLText.empty(); }
  bool CanShow() const { return static_cast<bool>(FArchetype); }

 private:
  void Changed();

  std::unique_ptr<THL7ComboBase> FHL7Combo;
  std::unique_ptr<adl::THL7toADL> FHL7toADL;
  std::vector<THL7ToADLReportLine> FLines;
  int FSelected = -1;
  std::string FADLText;
  TRef<adl::IArchetype> FArchetype;
};

}  // namespace halyard
