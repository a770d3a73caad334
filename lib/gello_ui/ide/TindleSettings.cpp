// Reading and writing the settings and the layout: both through the in-memory ini file, written
// with an atomic replace so a failed save leaves the previous file.
#include "gello_ui/ide/TindleSettings.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StoreFile.h"
#include "store/IniFiles.h"

namespace halyard {

namespace {

// Both Save and WriteTindleLayout end here, so the settings and the layout reach the disk the same
// way. The whole ini is turned into one text first. The folder is made before the writer is
// opened, because a first save can come before the folder exists. The old file is replaced as a
// whole and not merged, so a section that is missing from `ini` is missing from the file
// afterwards.
void WriteTindleIni(TMemIniFile& ini, const std::string& fileName) {
  TStringList lines;
  ini.GetStrings(lines);
  const std::string text = lines.Text();
  ForceDirectories(FolderOfFile(fileName));
  TAtomicFileWriter writer(fileName);
  writer.Write(text.data(), static_cast<std::int64_t>(text.size()));
  writer.Commit();
}

}  // namespace

std::string TindleSettingsFolder() { return IncludeTrailingPathDelimiter(ConfigHome()) + "halyard"; }

// FIni starts as an empty ini and not null, so Save has something to write into even when Load has
// not run. The search path begins with the same single entry that Load falls back to.
TTindleSettings::TTindleSettings(std::string fileName, std::string programFolder)
    : FFileName(std::move(fileName)),
      FProgramFolder(std::move(programFolder)),
      FIni(new TMemIniFile()) {
  FSearchPath.Add(FProgramFolder);
}

TTindleSettings::~TTindleSettings() { delete FIni; }

void TTindleSettings::Load() {
  // The pointer is nulled between the delete and the new: if the allocation throws, the destructor
  // then deletes null and not the freed object a second time.
  delete FIni;
  FIni = nullptr;
  FIni = new TMemIniFile();
  // A file that is there and cannot be read gives the defaults and is never written over; one
  // whose comments or lines before the first section the next save would drop is set aside
  // before that save.
  FFile = std::make_unique<TStoreFile>(FFileName, "TTindleSettings.Load");
  // The text has to be set before LinesLeftOut is asked, since the count belongs to the text just
  // parsed. The key reads below also depend on it.
  FIni->SetText(FFile->Read());
  if (FIni->LinesLeftOut() > 0)
    FFile->LeftOut(std::to_string(FIni->LinesLeftOut()) + " lines that are no setting left out");
  // The default is the program's folder as one entry, blanks and all; a stored value is
  // delimited text (comma or blank separated, double quotes around an entry with blanks).
  if (FIni->ValueExists(kTindleSection, kTindleKeySearchPath)) {
    FSearchPath.SetDelimitedText(FIni->ReadString(kTindleSection, kTindleKeySearchPath, ""));
  } else {
    // Cleared first because Load can run again on the same object; without it the program's folder
    // would be added to the entries of the previous load.
    FSearchPath.Clear();
    FSearchPath.Add(FProgramFolder);
  }
  FDefaultModelName = FIni->ReadString(kTindleSection, kTindleKeyDefaultModelName, "");
  FIni->ReadSectionValues(kTindleTemplatesSection, FTemplateFileNames);
  FRemoteURL = FIni->ReadString(kTindleSection, kTindleKeyRemoteHost, kTindleDefaultRemoteHost);
  FRemoteURLHistory = FIni->ReadString(kTindleSection, kTindleKeyRemoteURLHistory, "");
  FRemoteAcceptGZIPEncoding = FIni->ReadBool(kTindleRemoteSection, kTindleKeyAcceptGZIP, true);
  // SetRecentFilesText only appends, so the list is emptied here; otherwise a second Load would
  // list the files twice.
  FRecentFiles.clear();
  SetRecentFilesText(FIni->ReadString(kTindleSection, kTindleKeyRecentFiles, ""));
  FStopOnExceptions = FIni->ReadBool(kTindleSection, kTindleKeyStopOnExceptions, true);
  FHideExceptions = FIni->ReadBool(kTindleSection, kTindleKeyHideExceptions, false);
  FDebugTiming = FIni->ReadBool(kTindleSection, kTindleKeyDebugTiming, false);
  FFastOptimizations = FIni->ReadBool(kTindleSection, kTindleKeyFastOptimizations, true);
  FNullChecking = FIni->ReadBool(kTindleSection, kTindleKeyNullChecking, false);
  // This must stay last: restoring the recent files goes through AddRecentFile, which marks the
  // settings modified even though nothing differs from the file.
  FModified = false;
}

// The values go into the ini that Load filled, not into a new one, and that is how sections not
// written here survive. When BeforeSave refuses, the ini already holds the new values but
// FModified stays set, so a later SaveIfModified tries again.
void TTindleSettings::Save() {
  FIni->WriteString(kTindleSection, kTindleKeyDefaultModelName, FDefaultModelName);
  FIni->WriteString(kTindleSection, kTindleKeySearchPath, FSearchPath.DelimitedText());
  FIni->WriteString(kTindleSection, kTindleKeyRemoteHost, FRemoteURL);
  FIni->WriteString(kTindleSection, kTindleKeyRemoteURLHistory, FRemoteURLHistory);
  FIni->WriteString(kTindleSection, kTindleKeyRecentFiles, RecentFilesText());
  FIni->WriteBool(kTindleSection, kTindleKeyStopOnExceptions, FStopOnExceptions);
  FIni->WriteBool(kTindleSection, kTindleKeyHideExceptions, FHideExceptions);
  FIni->WriteBool(kTindleSection, kTindleKeyDebugTiming, FDebugTiming);
  FIni->WriteBool(kTindleSection, kTindleKeyFastOptimizations, FFastOptimizations);
  FIni->WriteBool(kTindleSection, kTindleKeyNullChecking, FNullChecking);
  if (FFile && !FFile->BeforeSave()) return;  // told once; the changes stay in memory
  WriteTindleIni(*FIni, FFileName);
  FModified = false;
}

bool TTindleSettings::SaveIfModified() {
  if (!FModified) return false;
  Save();
  return true;
}

void TTindleSettings::SetDefaultModelName(const std::string& value) {
  FDefaultModelName = value;
  FModified = true;
}

void TTindleSettings::SetRemoteURL(const std::string& value) {
  FRemoteURL = value;
  FModified = true;
}

void TTindleSettings::SetRemoteURLHistory(const std::string& value) {
  FRemoteURLHistory = value;
  FModified = true;
}

void TTindleSettings::SetStopOnExceptions(bool value) {
  FStopOnExceptions = value;
  FModified = true;
}

void TTindleSettings::SetHideExceptions(bool value) {
  FHideExceptions = value;
  FModified = true;
}

void TTindleSettings::SetDebugTiming(bool value) {
  FDebugTiming = value;
  FModified = true;
}

void TTindleSettings::SetFastOptimizations(bool value) {
  FFastOptimizations = value;
  FModified = true;
}

void TTindleSettings::SetNullChecking(bool value) {
  FNullChecking = value;
  FModified = true;
}

// With `append` the name goes to the end with no check for duplicates or length, which keeps a
// restored list in its stored order.
void TTindleSettings::AddRecentFile(const std::string& fileName, bool append) {
  FModified = true;
  if (append) {
    FRecentFiles.push_back(fileName);
    return;
  }
  // The old entry is removed before the trim, so reopening a listed file pushes nothing out. With
  // ten files, a listed one leaves nine and none is dropped; a new one makes the loop drop the
  // last, and the insert brings the list back to ten.
  std::erase(FRecentFiles, fileName);
  while (FRecentFiles.size() > kTindleMaxRecentFiles - 1) FRecentFiles.pop_back();
  FRecentFiles.insert(FRecentFiles.begin(), fileName);
}

std::string TTindleSettings::RecentFilesText() const {
  std::string text;
  for (const std::string& file : FRecentFiles) {
    if (!text.empty()) text += ';';
    text += file;
  }
  return text;
}

// Adds to the present list and does not replace it. Empty pieces are skipped: "a;;b" gives "a" and
// "b", and an empty text adds nothing.
void TTindleSettings::SetRecentFilesText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    // The last piece has no separator after it, so it runs to the end of the text; start then
    // becomes size + 1 and the loop ends.
    if (end == std::string::npos) end = text.size();
    if (end > start) AddRecentFile(text.substr(start, end - start), true);
    start = end + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Layout

TTindleWindowPlacement ClampWindowPlacement(TTindleWindowPlacement placement, int desktopWidth,
                                            int desktopHeight, int screenWidth, int screenHeight) {
  // The negative edges are moved first, so the checks below work with the corrected Left and Top.
  if (placement.Left < 0) placement.Left = 20;
  if (placement.Top < 0) placement.Top = 20;
  // A window may reach up to 20 past the desktop's edge before it is moved. On a desktop 1920
  // wide, Left 1140 with Width 800 gives exactly 1920 and stays; Left 1141 gives 1921, so the
  // window goes to Left 20 and, with a screen 1920 wide, gets Width 1880.
  if (placement.Left + placement.Width - 20 > desktopWidth) {
    placement.Left = 20;
    placement.Width = screenWidth - 2 * placement.Left;
  }
  if (placement.Top + placement.Height - 20 > desktopHeight) {
    placement.Top = 20;
    placement.Height = screenHeight - 3 * placement.Top;
  }
  return placement;
}

TTindleWindowPlacement FirstWindowPlacement(int width, int height, int desktopLeft, int desktopTop,
                                            int desktopWidth, int desktopHeight) {
  TTindleWindowPlacement placement;
  placement.Width = width;
  placement.Height = height;
  // The max keeps a window wider than the desktop at its left edge, where half the negative
  // difference would put it outside. A width of 800 on a desktop 1920 wide starting at 0 gives
  // Left 560; a width of 2000 gives Left 0.
  placement.Left = desktopLeft + std::max(0, (desktopWidth - width) / 2);
  placement.Top = desktopTop + std::max(0, (desktopHeight - height) / 2);
  return placement;
}

TTindleLayout ReadTindleLayout(const std::string& fileName) {
  TTindleLayout layout;
  if (!FileExists(fileName)) return layout;
  TMemIniFile ini(fileName);
  // Found depends on the placement section alone. A file with only the dock section still gives
  // its dock texts, but with Found false.
  layout.Found = ini.SectionExists(kTindleLayoutSection);
  TTindleWindowPlacement& placement = layout.Placement;
  placement.Left = ini.ReadInteger(kTindleLayoutSection, "Left", 0);
  placement.Top = ini.ReadInteger(kTindleLayoutSection, "Top", 0);
  placement.Width = std::max(0, ini.ReadInteger(kTindleLayoutSection, "Width", 0));
  placement.Height = std::max(0, ini.ReadInteger(kTindleLayoutSection, "Height", 0));
  // Values outside the three known states are pulled to the nearest one: 7 is read as 2 and -1 as
  // 0.
  placement.WindowState = std::clamp(ini.ReadInteger(kTindleLayoutSection, "WindowState", 0), 0, 2);
  layout.DockState = ini.ReadString(kTindleLayoutDockSection, "State", "");
  layout.Geometry = ini.ReadString(kTindleLayoutDockSection, "Geometry", "");
  return layout;
}

void WriteTindleLayout(const std::string& fileName, const TTindleLayout& layout) {
  // Starts from an empty ini, so nothing of the previous layout file is carried over. Found is not
  // stored; writing the placement keys creates the section that makes it true at the next read.
  TMemIniFile ini;
  ini.WriteInteger(kTindleLayoutSection, "WindowState", layout.Placement.WindowState);
  ini.WriteInteger(kTindleLayoutSection, "Left", layout.Placement.Left);
  ini.WriteInteger(kTindleLayoutSection, "Width", layout.Placement.Width);
  ini.WriteInteger(kTindleLayoutSection, "Top", layout.Placement.Top);
  ini.WriteInteger(kTindleLayoutSection, "Height", layout.Placement.Height);
  ini.WriteString(kTindleLayoutDockSection, "State", layout.DockState);
  ini.WriteString(kTindleLayoutDockSection, "Geometry", layout.Geometry);
  WriteTindleIni(ini, fileName);
}

}  // namespace halyard
