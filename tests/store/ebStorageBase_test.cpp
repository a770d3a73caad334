// The store core: the name and value checks, the store used as a storage with its scope switch,
// the option and form settings of the user scope, and the global strings as ini text.
#include "store/ebStorageBase.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "store/StoreFixture.h"
#include "store/ebStorageProtection.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Tests the store core through three references taken from one store: FStore gives access to the
// scopes, FStorage reads and writes in whichever scope is current, and FSettings handles options
// and forms. The current scope is shared state: FStorage follows it, and the settings operations
// move it to the user scope. Form tests pass a TFakeForm to SaveForm or RestoreForm and then
// compare its plain fields or the stored keys. TearDown releases the three references before the
// base class tears down.
class StorageBaseTest : public StoreFrameworkTest {
 protected:
  void SetUp() override {
    StoreFrameworkTest::SetUp();
    Start();
    FStore = Framework()->Store();
    FStorage = Supports<IebStorage>(FStore);
    FSettings = FStore->Settings();
  }
  void TearDown() override {
    FSettings = nullptr;
    FStorage = nullptr;
    FStore = nullptr;
    StoreFrameworkTest::TearDown();
  }
  TRef<IebStore> FStore;
  TRef<IebStorage> FStorage;
  TRef<IebSettings> FSettings;
};

// A form as SaveForm and RestoreForm see it.
class TFakeForm : public TComponent, public IFormGeometry {
 public:
  TFakeForm() { SetName("frmMain"); }
  std::string FormName() override { return Name(); }
  int WindowState() override { return State; }
  void SetWindowState(int state) override { State = state; }
  int Left() override { return L; }
  int Top() override { return T; }
  int Width() override { return W; }
  int Height() override { return H; }
  void SetLeft(int value) override { L = value; }
  void SetTop(int value) override { T = value; }
  void SetWidth(int value) override { W = value; }
  void SetHeight(int value) override { H = value; }
  bool BorderSizeable() override { return Sizeable; }
  // The restored rectangle is 300 wide and 200 high and differs on purpose from L, T, W and H, so
  // a test can tell which of the two was saved.
  void NormalBounds(int& left, int& top, int& right, int& bottom) override {
    left = 10, top = 20, right = 310, bottom = 220;
  }
  int ScreenWidth() override { return 1920; }
  int ScreenHeight() override { return 1080; }
  int DesktopWidth() override { return 1920; }
  // The desktop is 40 lower than the screen. The screen size goes into the section name, while the
  // desktop size limits where a form may be placed.
  int DesktopHeight() override { return 1040; }
  double Scale() override { return ScaleFactor; }

  // The starting place is what a test finds again when RestoreForm leaves position and size alone.
  // State 0 is an ordinary form, and the tests use 2 for a maximized one.
  int State = 0, L = 100, T = 50, W = 800, H = 600;
  bool Sizeable = true;
  double ScaleFactor = 1.0;
};

TEST_F(StorageBaseTest, NamesAndValuesAreCheckedBeforeAnyChange) {
  // A section may contain an equals sign but a key may not, because an ini line is split into key
  // and value there. Blank names, brackets and control characters are refused in names, while a
  // value may hold a tab but no line break.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    bool accepted;
  } cases[] = {
      {"S", "K", "tab\there", true},
      {"S", "K", "carriage\rreturn", false},
      {"S", "K", "line\nfeed", false},
      {"S", "K", "", true},
      {"S=x", "K", "v", true},
      {"S", "K=x", "v", false},
      {"S[", "K", "v", false},
      {"S", "K]", "v", false},
      {"   ", "K", "v", false},
      {"S", "  ", "v", false},
      {"", "K", "v", false},
      {"S\t", "K", "v", false},
      {"\xC3\xBF", "\xC4\x80", "\xE2\x82\xAC", true},  // code 255, code 256, the euro sign
  };
  TRef<IebStorage> global(FStore->GlobalStore());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.key + "|" + c.value);
    // Each case runs against the store and against the global scope directly, so that neither way
    // in skips the checks.
    for (const TRef<IebStorage>& storage : {FStorage, global}) {
      try {
        storage->WriteString(c.section, c.key, "old");  // an earlier value, where names allow
      } catch (const EHL7ValidationError&) {
      }
      // The write of the earlier value may have left a record, which would spoil the check for
      // silence below.
      ClearCapturedRecords();
      if (c.accepted) {
        EXPECT_NO_THROW(storage->WriteString(c.section, c.key, c.value));
        EXPECT_EQ(storage->ReadString(c.section, c.key, "none"), c.value);
        continue;
      }
      try {
        storage->WriteString(c.section, c.key, c.value);
        // This notes the failure without ending the test, so the remaining cases still run.
        ADD_FAILURE() << "accepted";
      } catch (const EHL7ValidationError& e) {
        EXPECT_EQ(std::string(e.what()), "Validation error");
      }
      EXPECT_TRUE(CapturedRecords().empty());
      // With good names and a bad value, such as S, K and a carriage return, the earlier value
      // must still be there. With refused names there is nothing to read.
      if (storage->ValueExists(c.section, c.key)) {
        EXPECT_EQ(storage->ReadString(c.section, c.key, ""), "old");
      }
    }
  }
  // The same checks guard deleting, erasing and the settings, not just WriteString.
  EXPECT_THROW(FStorage->DeleteKey("S", "K=x"), EHL7ValidationError);
  EXPECT_THROW(FStorage->EraseSection(" "), EHL7ValidationError);
  EXPECT_THROW(FSettings->SaveString("K", "a\nb"), EHL7ValidationError);
  EXPECT_THROW(FSettings->SaveInteger("K=", 1), EHL7ValidationError);
}

int gStoreNotified = 0;
int gScopeNotified = 0;
void CountStoreNotification() {
  ++gStoreNotified;
}
void CountScopeNotification() {
  ++gScopeNotified;
}

// The store keeps its own observers and protection beside those of its scope stores.
TEST_F(StorageBaseTest, StoreObserversAndProtectionAreItsOwn) {
  TRef<IebStorage> global(FStore->GlobalStore());
  FStorage->GetObservers()->Add(&CountStoreNotification);
  global->GetObservers()->Add(&CountScopeNotification);
  // Updating the store notifies its own observer and that of the global scope, giving 1 and 1.
  // Updating the scope alone then raises only the scope's count, giving 1 and 2.
  FStorage->UpdateFile();
  EXPECT_EQ(gStoreNotified, 1);
  EXPECT_EQ(gScopeNotified, 1);
  global->UpdateFile();
  EXPECT_EQ(gStoreNotified, 1);
  EXPECT_EQ(gScopeNotified, 2);

  // Replacing the protection of the store leaves that of the global scope in place, so PKI is
  // refused through one and allowed through the other.
  TRef<IebStorageProtection> replaced = MakeRef<TebStorageProtection>();
  replaced->AddProtectedSection("PKI");
  FStorage->SetProtection(replaced);
  EXPECT_EQ(FStorage->GetProtection(), replaced);
  EXPECT_TRUE(FStorage->IsSectionProtected("pki"));
  EXPECT_THROW(FStorage->CheckSection("PKI"), EHL7AccessException);
  EXPECT_FALSE(global->IsSectionProtected("PKI"));
  EXPECT_NO_THROW(global->CheckSection("PKI"));
}

TEST_F(StorageBaseTest, SettingsOperationsMoveTheStoreToTheUserScope) {
  // The store begins in the global scope, so this write lands there. The same key is then saved in
  // the user scope to show that the two values live side by side.
  FStorage->WriteString("Options", "Colour", "global");
  EXPECT_EQ(FStore->GetStorageType(), TebStoragetype::stGlobal);
  // SaveString uses the Options section and leaves the store switched to the user scope, so the
  // next read through FStorage finds the user's value.
  FSettings->SaveString("Colour", "user");
  EXPECT_EQ(FStore->GetStorageType(), TebStoragetype::stUser);
  EXPECT_EQ(FStorage->ReadString("Options", "Colour", ""), "user");
  EXPECT_EQ(FStore->UserStore()->ReadString("Options", "Colour", ""), "user");
  // Without a stored value or a given default, an integer comes back as -1 and a string as empty.
  EXPECT_EQ(FSettings->RetrieveInteger("Missing"), -1);
  EXPECT_EQ(FSettings->RetrieveString("Missing"), "");
  FSettings->SaveBoolean("Flag", true);
  EXPECT_TRUE(FSettings->RetrieveBoolean("Flag", false));

  TComponent owner;
  owner.SetName("frmOptions");
  TComponent child(&owner);
  child.SetName("chkBox");
  TComponent loose;
  loose.SetName("edt");
  // The owner's name becomes the section and the component's own name the key. A component without
  // an owner falls back to the Options section.
  FSettings->SaveComponentSetting(child, 3);
  FSettings->SaveComponentSetting(loose, 4);
  EXPECT_EQ(FStore->UserStore()->ReadInteger("frmOptions", "chkBox", 0), 3);
  EXPECT_EQ(FStore->UserStore()->ReadInteger("Options", "edt", 0), 4);
  EXPECT_EQ(FSettings->RetrieveComponentSetting(child), 3);

  FStore->SetStorageType(TebStoragetype::stGlobal);
  EXPECT_EQ(FStorage->ReadString("Options", "Colour", ""), "global");
}

TEST_F(StorageBaseTest, FormNeverSavedIsOnlyScaled) {
  TFakeForm form;
  // Nothing is stored, so RestoreForm returns false but still scales the form: 100 becomes 125 and
  // 800 becomes 1000.
  form.ScaleFactor = 1.25;
  EXPECT_FALSE(FSettings->RestoreForm(form));
  EXPECT_EQ(form.L, 125);
  EXPECT_EQ(form.T, 62);  // 62.5 rounds to even
  EXPECT_EQ(form.W, 1000);
  EXPECT_EQ(form.H, 750);

  TFakeForm maximized;
  // A maximized form is not scaled either, so its numbers stay as they were despite the factor of
  // 2.
  maximized.State = 2;
  maximized.ScaleFactor = 2;
  EXPECT_FALSE(FSettings->RestoreForm(maximized));
  EXPECT_EQ(maximized.L, 100);
  EXPECT_EQ(maximized.W, 800);
  TComponent notAForm;
  // A plain component does not implement IFormGeometry, so the cast to it fails with an exception.
  EXPECT_THROW(FSettings->SaveForm(notAForm), EInvalidCast);
}

TEST_F(StorageBaseTest, FormGeometryIsKeptIn96DotsPerInch) {
  TFakeForm saved;
  saved.State = 2;
  saved.ScaleFactor = 2;
  FSettings->SaveForm(saved);  // a maximized form keeps its restored rectangle
  TRef<IebStorage> user(FStore->UserStore());
  TStringList values;
  user->ReadSectionValues("frmMain-1920x1080", values);
  // Sorted so that the comparison does not depend on the order in which the keys were written.
  values.Sort();
  // The restored rectangle 10, 20, 310, 220 is divided by the scale of 2: left 5, top 10, width
  // 300 / 2 = 150 and height 200 / 2 = 100. The window state is stored unscaled.
  EXPECT_EQ(values.CommaText(), "Height=100,Left=5,Top=10,Width=150,WindowState=2");

  TFakeForm restored;
  EXPECT_TRUE(FSettings->RestoreForm(restored));
  EXPECT_EQ(restored.State, 2);
  EXPECT_EQ(restored.L, 100);  // no position or size for a maximized form

  // Only the state is changed, so the saved rectangle now applies. At a scale of 1.5 the width is
  // 150 * 1.5 = 225 and the height 100 * 1.5 = 150.
  user->WriteInteger("frmMain-1920x1080", "WindowState", 0);
  TFakeForm normal;
  normal.ScaleFactor = 1.5;
  EXPECT_TRUE(FSettings->RestoreForm(normal));
  EXPECT_EQ(normal.L, 8);  // 7.5 rounds to even
  EXPECT_EQ(normal.T, 15);
  EXPECT_EQ(normal.W, 225);
  EXPECT_EQ(normal.H, 150);

}

// A saved place partly off the desktop (1920 x 1040 here) comes back moved onto it as little as it
// must, its size as saved; one on the desktop comes back as it was. The form's own place (100,
// 50) never takes its place.
TEST_F(StorageBaseTest, APlacePartlyOffTheDesktopComesBackMovedOntoIt) {
  struct Case {
    int Left, Top, Width, Height;
    int WantLeft, WantTop;
  } cases[] = {
      {5, 10, 150, 100, 5, 10},            // on the desktop
      {1770, 940, 150, 100, 1770, 940},    // its right and bottom edges on the desktop's
      {1900, 10, 150, 100, 1770, 10},      // past the right edge
      {5, 1000, 150, 100, 5, 940},         // past the bottom
      {-40, -3, 150, 100, 0, 0},           // past the left and the top
      {1900, 1000, 150, 100, 1770, 940},   // past a corner
      {300, 200, 2500, 1200, 0, 0},        // wider and taller than the desktop
  };
  TRef<IebStorage> user(FStore->UserStore());
  for (const Case& entry : cases) {
    SCOPED_TRACE(testing::Message() << entry.Left << "," << entry.Top << " " << entry.Width << "x"
                                    << entry.Height);
    user->WriteInteger("frmMain-1920x1080", "WindowState", 0);
    // The place is written straight to the store, because SaveForm would save the fixed rectangle
    // of the fake form in every case.
    user->WriteInteger("frmMain-1920x1080", "Left", entry.Left);
    user->WriteInteger("frmMain-1920x1080", "Top", entry.Top);
    user->WriteInteger("frmMain-1920x1080", "Width", entry.Width);
    user->WriteInteger("frmMain-1920x1080", "Height", entry.Height);
    TFakeForm form;
    EXPECT_TRUE(FSettings->RestoreForm(form));
    // The furthest place is the desktop less the form: 1920 - 150 = 1770 across and 1040 - 100 =
    // 940 down. For the form of 2500 x 1200 that would be negative, so the left and top edges win
    // with 0.
    EXPECT_EQ(form.L, entry.WantLeft);
    EXPECT_EQ(form.T, entry.WantTop);
    EXPECT_EQ(form.W, entry.Width);
    EXPECT_EQ(form.H, entry.Height);
  }
}

TEST_F(StorageBaseTest, GlobalStringsEndEverySectionAndLeaveOutSecrets) {
  TRef<IebStorage> global(FStore->GlobalStore());
  global->WriteString("GENERAL", "LOGLEVEL", "2");
  global->WriteString("DATABASE", "user", "sa");
  global->WriteString("DATABASE", "password", "s3cret");
  global->WriteString("PKI", "PASSWORD", "k3y");
  // Protection is added after the values are written, so it is the export that has to consult it
  // and not the writing.
  global->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  global->GetProtection()->AddProtectedSection("PKI");
  TStringList list;
  // A line already in the list must survive, which shows that the strings are appended.
  list.Add("kept");
  FSettings->GetGlobalStrings(list, false);
  // The password line is dropped from an open section, while a protected section disappears
  // together with its header. A blank line ends each section, the last one too.
  EXPECT_EQ(list.Text(), "kept\r\n[GENERAL]\r\nLOGLEVEL=2\r\n\r\n[DATABASE]\r\nuser=sa\r\n\r\n");
  TStringList all;
  FSettings->GetGlobalStrings(all, true);
  EXPECT_NE(all.Text().find("password=s3cret"), std::string::npos);
  EXPECT_NE(all.Text().find("[PKI]\r\nPASSWORD=k3y\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace halyard
