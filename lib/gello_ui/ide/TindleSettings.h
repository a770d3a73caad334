// The development environment's settings file "tindle.ini" (sections "Tindle", "Remote" and
// "WizardTemplateFiles"), its recent-file list, and the window placement of its layout file with
// the clamps that bring a saved window back onto the desktop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace halyard {

class TMemIniFile;
class TStoreFile;

inline constexpr const char* kTindleIniFileName = "tindle.ini";
inline constexpr const char* kTindleLayoutFileName = "tindle.layout";
inline constexpr const char* kTindleSection = "Tindle";
inline constexpr const char* kTindleRemoteSection = "Remote";
inline constexpr const char* kTindleTemplatesSection = "WizardTemplateFiles";
inline constexpr const char* kTindleKeySearchPath = "SearchPath";
inline constexpr const char* kTindleKeyDefaultModelName = "DefaultModelName";
inline constexpr const char* kTindleKeyRemoteHost = "RemoteHost";
inline constexpr const char* kTindleKeyRemoteURLHistory = "RemoteURLHistory";
inline constexpr const char* kTindleKeyAcceptGZIP = "AcceptGZIPEncoding";
inline constexpr const char* kTindleKeyRecentFiles = "RecentFiles";
inline constexpr const char* kTindleKeyStopOnExceptions = "StopOnExceptions";
inline constexpr const char* kTindleKeyHideExceptions = "HideExceptions";
inline constexpr const char* kTindleKeyDebugTiming = "DebugTiming";
inline constexpr const char* kTindleKeyFastOptimizations = "FastOptimizations";
inline constexpr const char* kTindleKeyNullChecking = "NullChecking";
// The server remote runs go to unless the settings name another (a deployment setting).
inline constexpr const char* kTindleDefaultRemoteHost = "https://gello.halyard.example";
inline constexpr int kTindleMaxRecentFiles = 10;

// The folder the settings and layout files live in: the user's configuration folder.
std::string TindleSettingsFolder();

// The settings, read whole at Load and written only by Save. Every change through a setter marks
// the settings modified; Load and Save clear the mark.
class TTindleSettings {
 public:
  // `programFolder` is the default search path's one entry.
  TTindleSettings(std::string fileName, std::string programFolder);
  ~TTindleSettings();
  TTindleSettings(const TTindleSettings&) = delete;
  TTindleSettings& operator=(const TTindleSettings&) = delete;

  const std::string& FileName() const { return FFileName; }
  // Reads the file (a missing one or missing keys give the defaults).
  void Load();
  // Writes the keys in their order through an atomic replace (UTF-8, no byte-order mark) and
  // clears the mark. The "Remote" and "WizardTemplateFiles" sections are kept as read. A file
  // whose load left lines out (comments, lines before the first section) is set aside beside
  // itself first; one that was there and could not be read is never written over (the changes
  // stay in memory, the mark stays, the person was told).
  void Save();
  // Save when something changed; answers whether it wrote.
  bool SaveIfModified();

  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  TStringList& SearchPath() { return FSearchPath; }
  const std::string& DefaultModelName() const { return FDefaultModelName; }
  void SetDefaultModelName(const std::string& value);
  TStringList& TemplateFileNames() { return FTemplateFileNames; }
  const std::string& RemoteURL() const { return FRemoteURL; }
  void SetRemoteURL(const std::string& value);
  const std::string& RemoteURLHistory() const { return FRemoteURLHistory; }
  void SetRemoteURLHistory(const std::string& value);
  bool RemoteAcceptGZIPEncoding() const { return FRemoteAcceptGZIPEncoding; }
  void SetRemoteAcceptGZIPEncoding(bool value) { FRemoteAcceptGZIPEncoding = value; }

  bool StopOnExceptions() const { return FStopOnExceptions; }
  void SetStopOnExceptions(bool value);
  bool HideExceptions() const { return FHideExceptions; }
  void SetHideExceptions(bool value);
  bool DebugTiming() const { return FDebugTiming; }
  void SetDebugTiming(bool value);
  bool FastOptimizations() const { return FFastOptimizations; }
  void SetFastOptimizations(bool value);
  bool NullChecking() const { return FNullChecking; }
  void SetNullChecking(bool value);

  // Newest first, at most ten.
  const std::vector<std::string>& RecentFiles() const { return FRecentFiles; }
  // `append` (restoring) adds at the end; otherwise the file moves or goes to the top and the
  // list keeps ten. Both mark the settings modified.
  void AddRecentFile(const std::string& fileName, bool append);
  // The list joined with ";" and its reverse.
  std::string RecentFilesText() const;
  void SetRecentFilesText(const std::string& text);

 private:
  std::string FFileName;
  std::string FProgramFolder;
  TMemIniFile* FIni;
  std::unique_ptr<TStoreFile> FFile;  // the file as the last Load read it
  bool FModified = false;
  TStringList FSearchPath;
  std::string FDefaultModelName;
  TStringList FTemplateFileNames;
  std::string FRemoteURL = kTindleDefaultRemoteHost;
  std::string FRemoteURLHistory;
  bool FRemoteAcceptGZIPEncoding = true;
  bool FStopOnExceptions = true;
  bool FHideExceptions = false;
  bool FDebugTiming = false;
  bool FFastOptimizations = true;
  bool FNullChecking = false;
  std::vector<std::string> FRecentFiles;
};

// ---------------------------------------------------------------------------------------------
// Layout

inline constexpr const char* kTindleLayoutSection = "TGELLO_IDE";
inline constexpr const char* kTindleLayoutDockSection = "Dock";

struct TTindleWindowPlacement {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
};

// Brings a saved placement back onto a desktop of the given size: a negative Left or Top is 20; a
// window reaching past the desktop's right edge is put at Left 20 and made the screen's width less
// 40, past its bottom at Top 20 and the screen's height less 60.
TTindleWindowPlacement ClampWindowPlacement(TTindleWindowPlacement placement, int desktopWidth,
                                            int desktopHeight, int screenWidth, int screenHeight);

// The first placement, with no layout saved yet: a window of `width` by `height` in the middle
// of the desktop whose top left corner is (desktopLeft, desktopTop), never above or left of it.
TTindleWindowPlacement FirstWindowPlacement(int width, int height, int desktopLeft, int desktopTop,
                                            int desktopWidth, int desktopHeight);

// The layout file: the placement under "TGELLO_IDE" and the dock panels' state (text the form
// makes of its saveState and saveGeometry) under "Dock".
struct TTindleLayout {
  bool Found = false;
  TTindleWindowPlacement Placement;
  std::string DockState;
  std::string Geometry;
};
// A missing file, or keys missing from it, give zero (Width and Height: none).
TTindleLayout ReadTindleLayout(const std::string& fileName);
// Written whole through an atomic replace.
void WriteTindleLayout(const std::string& fileName, const TTindleLayout& layout);

}  // namespace halyard
