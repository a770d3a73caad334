// The settings file and the layout: defaults with no file and no write unless something changed,
// the search path's one-entry default, the key order and encoding of a save, the recent files,
// and the placement clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "gello_ui/ide/TindleSettings.h"
#include "platform/Paths.h"
#include "support/ByteSweep.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

TEST(TindleSettings, NoFileGivesTheDefaultsAndNothingIsWrittenUnlessChanged) {
  ScopedFolder folder;
  const std::string file = folder.File("cfg/tindle.ini");
  TTindleSettings settings(file, "/opt/my tools/tindle");
  settings.Load();
  ASSERT_EQ(settings.SearchPath().Count(), 1);
  EXPECT_EQ(settings.SearchPath()[0], "/opt/my tools/tindle");
  EXPECT_EQ(settings.RemoteURL(), kTindleDefaultRemoteHost);
  EXPECT_TRUE(settings.StopOnExceptions());
  EXPECT_TRUE(settings.FastOptimizations());
  EXPECT_FALSE(settings.HideExceptions());
  EXPECT_FALSE(settings.DebugTiming());
  EXPECT_FALSE(settings.NullChecking());
  EXPECT_TRUE(settings.RemoteAcceptGZIPEncoding());
  EXPECT_FALSE(settings.Modified());
  EXPECT_FALSE(settings.SaveIfModified());
  EXPECT_FALSE(FileExists(file));

  settings.SetNullChecking(true);
  EXPECT_TRUE(settings.SaveIfModified());
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(settings.Modified());
}

TEST(TindleSettings, SaveWritesTheKeysInOrderAndReadsThemBack) {
  ScopedFolder folder;
  folder.Write("tindle.ini",
               "[Remote]\nAcceptGZIPEncoding=0\n[WizardTemplateFiles]\nLab=lab.gello\nRx=rx.gello\n");
  const std::string file = folder.File("tindle.ini");
  {
    TTindleSettings settings(file, "/opt/tindle");
    settings.Load();
    EXPECT_FALSE(settings.RemoteAcceptGZIPEncoding());
    EXPECT_EQ(settings.TemplateFileNames().Count(), 2);
    settings.SetDefaultModelName("HL7_v2_VMR_V1");
    settings.SetRemoteURL("hl7:DEFAULT");
    settings.SetHideExceptions(true);
    settings.SetStopOnExceptions(false);
    settings.SearchPath().Clear();
    settings.SearchPath().Add("/srv/gello rules");
    settings.SearchPath().Add("/srv/lib");
    settings.AddRecentFile("/a.gello", false);
    settings.AddRecentFile("/b.gello", false);
    settings.Save();
  }
  const std::string text = ReadFileToString(file);
  EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
  std::vector<std::size_t> positions;
  for (const char* key : {"DefaultModelName=", "SearchPath=", "RemoteHost=", "RemoteURLHistory=",
                          "RecentFiles=", "StopOnExceptions=", "HideExceptions=", "DebugTiming=",
                          "FastOptimizations=", "NullChecking="}) {
    positions.push_back(text.find(key));
    EXPECT_NE(positions.back(), std::string::npos) << key;
  }
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
  EXPECT_NE(text.find("AcceptGZIPEncoding=0"), std::string::npos) << "read-only section kept";

  TTindleSettings again(file, "/opt/tindle");
  again.Load();
  EXPECT_EQ(again.DefaultModelName(), "HL7_v2_VMR_V1");
  EXPECT_EQ(again.RemoteURL(), "hl7:DEFAULT");
  EXPECT_TRUE(again.HideExceptions());
  EXPECT_FALSE(again.StopOnExceptions());
  ASSERT_EQ(again.SearchPath().Count(), 2);
  EXPECT_EQ(again.SearchPath()[0], "/srv/gello rules");
  EXPECT_EQ(again.RecentFiles(), (std::vector<std::string>{"/b.gello", "/a.gello"}));
  EXPECT_FALSE(again.Modified());
}

// The byte sweep of a settings file: whatever a cut, a flipped byte or a file of another kind made
// of it, the load and one save end normally, and every line the damaged file still holds whole
// (a section, a key and its value) is in the saved file or in the copy kept beside it.
TEST(TindleSettings, EveryDamageOfTheSettingsFileLosesNoLineItHoldsWhole) {
  const std::string valid =
      "[Tindle]\r\nDefaultModelName=VMR\r\nStopOnExceptions=0\r\nRemoteHost=hl7:DEFAULT\r\n"
      "[Remote]\r\nAcceptGZIPEncoding=0\r\n[WizardTemplateFiles]\r\nLab=lab.gello\r\n";
  std::vector<TByteVariant> variants = ByteSweepVariants(valid, {"\r\n[]=;", 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  const auto isRecord = [](std::string_view line) { return !line.empty(); };
  int kept = 0;
  ScopedFolder folder("tindle-sweep");
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      std::filesystem::remove_all(entry.path());
    const std::string file = folder.Write("tindle.ini", variant.Bytes);
    try {
      TTindleSettings settings(file, "/opt/tindle");
      settings.Load();
      settings.SetNullChecking(true);
      settings.Save();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    const std::string saved = ReadFileToString(file);
    const std::vector<std::string> copies = KeptCopiesBeside(folder.Path(), "tindle.ini");
    kept += copies.empty() ? 0 : 1;
    // The lines of the original the variant still holds, without their CR.
    std::vector<std::string> whole;
    for (const std::string& line : WholeRecords(valid, variant.Bytes, '\n', isRecord))
      whole.push_back(line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)));
    for (const std::string& line : whole) {
      const bool inFile = saved.find(line + "\r\n") != std::string::npos;
      const bool inCopy = std::any_of(copies.begin(), copies.end(), [&](const std::string& copy) {
        return copy.find(line) != std::string::npos;
      });
      EXPECT_TRUE(inFile || inCopy) << "lost " << line;
    }
  }
  EXPECT_GT(kept, 0);
}

// A settings file that is there and cannot be read (a folder in its place: the tests run with
// every right) gives the defaults and is never written over.
TEST(TindleSettings, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  ScopedFolder folder;
  const std::string file = folder.File("tindle.ini");
  std::filesystem::create_directory(file);
  folder.Write("tindle.ini/inside", "kept");
  TTindleSettings settings(file, "/opt/tindle");
  settings.Load();
  EXPECT_TRUE(settings.StopOnExceptions());
  settings.SetNullChecking(true);
  EXPECT_NO_THROW(settings.Save());
  EXPECT_TRUE(settings.Modified()) << "kept in memory";
  EXPECT_EQ(ReadFileToString(folder.File("tindle.ini/inside")), "kept");
}

TEST(TindleSettings, RecentFilesKeepTenNewestFirstWithoutDuplicates) {
  TTindleSettings settings("", "/opt");
  for (int i = 1; i <= 11; ++i) settings.AddRecentFile("/f" + std::to_string(i) + ".gello", false);
  ASSERT_EQ(settings.RecentFiles().size(), 10u);
  EXPECT_EQ(settings.RecentFiles().front(), "/f11.gello");
  EXPECT_EQ(settings.RecentFiles().back(), "/f2.gello");
  settings.AddRecentFile("/f5.gello", false);
  ASSERT_EQ(settings.RecentFiles().size(), 10u);
  EXPECT_EQ(settings.RecentFiles().front(), "/f5.gello");
  EXPECT_EQ(std::count(settings.RecentFiles().begin(), settings.RecentFiles().end(), "/f5.gello"), 1);
  EXPECT_TRUE(settings.Modified());
  EXPECT_EQ(settings.RecentFilesText().substr(0, 20), "/f5.gello;/f11.gello");
}

TEST(TindleLayout, PlacementsAreBroughtBackOntoTheDesktop) {
  const struct Case {
    TTindleWindowPlacement in;
    TTindleWindowPlacement out;
  } cases[] = {
      {{-50, -10, 800, 600, 0}, {20, 20, 800, 600, 0}},
      {{100, 50, 1400, 600, 2}, {20, 50, 1240, 600, 2}},
      {{100, 50, 800, 1100, 0}, {100, 20, 800, 964, 0}},
      {{1300, 0, 800, 600, 0}, {20, 0, 1240, 600, 0}},
      {{460, 400, 840, 644, 0}, {460, 400, 840, 644, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in.Left) + "," + std::to_string(c.in.Width));
    const TTindleWindowPlacement out = ClampWindowPlacement(c.in, 1280, 1024, 1280, 1024);
    EXPECT_EQ(out.Left, c.out.Left);
    EXPECT_EQ(out.Top, c.out.Top);
    EXPECT_EQ(out.Width, c.out.Width);
    EXPECT_EQ(out.Height, c.out.Height);
    EXPECT_EQ(out.WindowState, c.out.WindowState);
  }
}

TEST(TindleLayout, TheFirstPlacementIsInTheMiddleOfTheDesktop) {
  struct TCase {
    int Width, Height, DesktopLeft, DesktopTop, DesktopWidth, DesktopHeight, Left, Top;
  };
  const TCase cases[] = {
      {1200, 800, 0, 0, 1280, 1024, 40, 112},
      // A panel at the desktop's top or left moves the middle with it.
      {1200, 800, 0, 30, 1280, 994, 40, 127},
      {800, 600, 64, 0, 1856, 1080, 592, 240},
      // Larger than the desktop: its corner, never above or left of it.
      {1600, 1200, 0, 24, 1280, 1000, 0, 24},
  };
  for (const TCase& c : cases) {
    const TTindleWindowPlacement placement = FirstWindowPlacement(
        c.Width, c.Height, c.DesktopLeft, c.DesktopTop, c.DesktopWidth, c.DesktopHeight);
    EXPECT_EQ(placement.Left, c.Left) << c.DesktopWidth;
    EXPECT_EQ(placement.Top, c.Top) << c.DesktopHeight;
    EXPECT_EQ(placement.Width, c.Width);
    EXPECT_EQ(placement.Height, c.Height);
    EXPECT_EQ(placement.WindowState, 0);
  }
}

TEST(TindleLayout, TheLayoutFileRoundTripsAndAMissingOneIsEmpty) {
  ScopedFolder folder;
  const std::string file = folder.File(kTindleLayoutFileName);
  EXPECT_FALSE(ReadTindleLayout(file).Found);
  TTindleLayout layout;
  layout.Placement = {-50, 30, 900, 700, 2};
  layout.DockState = "AAAA/w==";
  layout.Geometry = "AdnQyw==";
  WriteTindleLayout(file, layout);
  const TTindleLayout read = ReadTindleLayout(file);
  EXPECT_TRUE(read.Found);
  EXPECT_EQ(read.Placement.Left, -50);
  EXPECT_EQ(read.Placement.Height, 700);
  EXPECT_EQ(read.Placement.WindowState, 2);
  EXPECT_EQ(read.DockState, "AAAA/w==");
  EXPECT_EQ(read.Geometry, "AdnQyw==");
}

}  // namespace
}  // namespace halyard
