// The PKI frames offscreen over settings in memory: an untouched frame saves nothing, the scheme
// and hash tables both ways, the options set, "&Edit Keyring" only with a key-ring file, the key
// ring of a framework without a server name refused, the refresh count, and the frames made by
// the configuration editor from their class names.
#include "PKI_ui/PKIConfigFrames.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "PKI/LocalPKIKeys.h"
#include "PKIFormFakes.h"
#include "PKI_ui/PKIViewfrm.h"
#include "config_ui/RegisterConfigUI.h"
#include "core/ebServerNameIntf.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

using S = TSignatureType;

// Google Test builds a new fixture for each test, so FConfig->Saves counts that test's saves
// alone. Frames made within one test share FConfig, which is why a looping test sees the counts
// add up.
class PKIConfigFramesTest : public ::testing::Test {
 protected:
  PKIConfigFramesTest() { EnsureApplication(); }
  // Makes a frame and loads it the way an editor page is loaded. Load takes its values from the
  // settings, so a test fills FConfig before calling this; a later change to FConfig does not
  // reach the widgets by itself.
  template <class F>
  std::unique_ptr<F> Frame() {
    auto frame = std::make_unique<F>();
    // Inside an editor, as pages are: edits are reported to its controller.
    frame->SetController(&FController);
    frame->SetPKIConfig(FConfig);
    frame->SetPKIKeys(FKeys);
    frame->Load();
    return frame;
  }
  TRef<TFakePKIConfig> FConfig = MakeRef<TFakePKIConfig>();
  TRef<TRecordingKeys> FKeys = MakeRef<TRecordingKeys>();
  // Frames hold a plain pointer to this member, so a frame must be destroyed before the fixture
  // is. The tests keep theirs in local unique_ptrs, which go first.
  TConfigController FController;
};

TEST_F(PKIConfigFramesTest, AnUntouchedFrameSavesNothing) {
  FConfig->KeyringFilename = "ring.pfx";
  auto setup = Frame<TFrPKISetup>();
  // Setting text from code makes QLineEdit emit textChanged but not textEdited. The frame does not
  // count it as the user's edit, so Save leaves DefaultKeyName empty.
  setup->edDefaultKeyName->setText("Someone Else");
  setup->Save();
  auto options = Frame<TframePKIConfigOptions>();
  options->Save();
  EXPECT_EQ(FConfig->Saves, 0);
  EXPECT_EQ(FConfig->DefaultKeyName, "");
  EXPECT_EQ(setup->ConfigurationName(), "PKI Configuration");
}

TEST_F(PKIConfigFramesTest, SigningSchemeAndHashReadBack) {
  // The last row stores each value in the wrong field: a hash as the scheme falls back to the
  // first scheme item, and a scheme as the hash still ticks the box and picks hash item 0. sgNone
  // is the value that unticks the box, with no hash item chosen (-1).
  struct TCase {
    S Scheme, Hash;
    int SchemeItem;
    bool HashChecked;
    int HashItem;
  } cases[] = {
      {S::sgQDV1, S::sgNone, 0, false, -1},   {S::sgETAV1, S::sgMD5Hash, 1, true, 0},
      {S::sgETAV2, S::sgSHA1Hash, 2, true, 1}, {S::sgMD5Hash, S::sgETAV1, 0, true, 0},
  };
  for (const auto& c : cases) {
    FConfig->SignatureType = c.Scheme;
    FConfig->DefaultHash = c.Hash;
    auto setup = Frame<TFrPKISetup>();
    SCOPED_TRACE(static_cast<int>(c.Scheme));
    EXPECT_EQ(TFrPKISetup::ItemIndex(setup->rgSigningItems), c.SchemeItem);
    EXPECT_EQ(setup->cbxHash->isChecked(), c.HashChecked);
    EXPECT_EQ(TFrPKISetup::ItemIndex(setup->rgHashItems), c.HashItem);
  }
}

TEST_F(PKIConfigFramesTest, SigningSchemeAndHashAreSaved) {
  // The check box outranks the hash list: in the first row item 1 is picked but the box is off, so
  // sgNone is saved. With nothing picked in either list (-1), the last row saves sgETAV2 and
  // sgMD5Hash.
  struct TCase {
    int SchemeItem;
    bool HashChecked;
    int HashItem;
    S Scheme, Hash;
  } cases[] = {
      {0, false, 1, S::sgQDV1, S::sgNone},     {1, true, 0, S::sgETAV1, S::sgMD5Hash},
      {2, true, 1, S::sgETAV2, S::sgSHA1Hash}, {-1, true, -1, S::sgETAV2, S::sgMD5Hash},
  };
  for (const auto& c : cases) {
    // No row expects this value as its scheme, so a Save that wrote nothing would fail the
    // comparison below.
    FConfig->SignatureType = S::sgMD5Hash;
    auto setup = Frame<TFrPKISetup>();
    // A click counts as the user's edit. Without an edit Save would skip writing, as the untouched
    // frame shows.
    setup->cbxSign->click();
    TFrPKISetup::SetItemIndex(setup->rgSigningItems, c.SchemeItem);
    setup->cbxHash->setChecked(c.HashChecked);
    TFrPKISetup::SetItemIndex(setup->rgHashItems, c.HashItem);
    setup->Save();
    EXPECT_EQ(FConfig->SignatureType, c.Scheme) << c.SchemeItem;
    EXPECT_EQ(FConfig->DefaultHash, c.Hash) << c.SchemeItem;
    EXPECT_FALSE(setup->Edited());
  }
  // One save for each of the four rows, since all the frames write to the same FConfig.
  EXPECT_EQ(FConfig->Saves, 4);
}

TEST_F(PKIConfigFramesTest, OptionsAreTheCheckedItems) {
  FConfig->Options = PKIOption(TPKI_OptionFlags::pkio_AllowNoCRL);
  auto frame = Frame<TframePKIConfigOptions>();
  ASSERT_EQ(frame->chklOptions->count(), 5);
  EXPECT_EQ(frame->chklOptions->item(4)->text().toStdString(), "Security Token Enabled");
  EXPECT_EQ(frame->chklOptions->item(1)->checkState(), Qt::Checked);
  // Load has just ticked item 1, and that must not count as an edit. The same kind of change made
  // after loading does, as the next check shows.
  EXPECT_FALSE(frame->Edited());
  frame->chklOptions->item(1)->setCheckState(Qt::Unchecked);
  frame->chklOptions->item(4)->setCheckState(Qt::Checked);
  EXPECT_TRUE(frame->Edited());
  frame->Save();
  // Equality proves both directions: the flag of the newly ticked item 4 is set, and the
  // AllowNoCRL flag loaded from the settings is gone.
  EXPECT_EQ(FConfig->Options, PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled));
  EXPECT_EQ(FConfig->Saves, 1);
}

TEST_F(PKIConfigFramesTest, EditKeyringNeedsAFileAndOpensTheKeyManager) {
  auto setup = Frame<TFrPKISetup>();
  EXPECT_FALSE(setup->btnKeyring->isEnabled());
  setup->edKeyring->setText("ring.pfx");
  EXPECT_TRUE(setup->btnKeyring->isEnabled());
  setup->cbxSign->click();  // an unsaved edit stays unsaved
  // Changed after the frame was loaded, so its edit still holds the old name. The check for
  // "Chosen" below passes only if the action reads the name back once the key manager has closed.
  FConfig->DefaultKeyName = "Chosen";
  std::string caption;
  // The handler has to be in place before the action runs, because the modal dialog blocks until
  // something closes it.
  AnswerNextModal([&](QWidget& dialog) {
    caption = dialog.windowTitle().toStdString();
    static_cast<QDialog&>(dialog).reject();
  });
  setup->actEditKeyringExecute();
  EXPECT_EQ(caption, "PKI Key Manager");
  // The action saves once, yet SignMessages stays false and the frame stays edited: the ticked
  // sign box is not written along with it.
  EXPECT_EQ(FConfig->Saves, 1);
  EXPECT_FALSE(FConfig->SignMessages);
  EXPECT_EQ(setup->edDefaultKeyName->text().toStdString(), "Chosen");
  EXPECT_TRUE(setup->Edited());
}

TEST_F(PKIConfigFramesTest, KeyRingsByFramework) {
  TScopedLogFramework running;
  SetLocalPKIKeysFactory(nullptr);
  try {
    TConfigurationFramePKI::GetPKIKeys(Framework());
    // Reached only when nothing was thrown. ADD_FAILURE records the failure without throwing, so
    // the catch below cannot swallow it.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "No PKI component is installed");
  }
  SetLocalPKIKeysFactory([keys = FKeys] { return TRef<IPKIKeys>(keys); });
  EXPECT_EQ(TConfigurationFramePKI::GetPKIKeys(Framework()).get(), FKeys.get());
  // Stands for a framework other than the running one that can name its server, which gets remote
  // keys for "Hub" instead of the local key ring.
  class TServerFramework : public TTestFramework, public virtual IServerName {
   public:
    using TTestFramework::TTestFramework;
    std::string GetServerName() override { return "Hub"; }
    void SetServerName(const std::string&) override {}
  };
  TRef<IPKIKeys> remote =
      TConfigurationFramePKI::GetPKIKeys(MakeRef<TServerFramework>(FrameworkReg(), TTestServices{}));
  auto* keys = dynamic_cast<TRemotePKIKeys*>(remote.get());
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->ServerName(), "Hub");
  TRef<TTestFramework> other = MakeTestFramework({});
  try {
    TConfigurationFramePKI::GetPKIKeys(other);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Unable to determine server name for framework. Non-standard framework should "
              "support IServerName.");
  }

  // The directory refresh works on the local key ring and reports its count.
  TMessageBoxCapture boxes;
  auto setup = Frame<TFrPKISetup>();
  setup->actRefreshExecute();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "0 Certificates were refreshed");
  // The factory is global and its lambda holds a reference to FKeys, so it is cleared here to keep
  // both from outliving the test.
  SetLocalPKIKeysFactory(nullptr);
}

TEST_F(PKIConfigFramesTest, OptionsOpenBesideTheFrameForItsFramework) {
  RegisterPKIConfigFrames();
  RegisterConfigUI();
  TScopedLogFramework running;
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  TRef<TTestFramework> other = MakeTestFramework(services);
  auto setup = Frame<TFrPKISetup>();
  setup->SetFrameFramework(other);
  std::string tab;
  QRect where, expected;
  // Compared with the expected framework while the dialog is still open. After the dialog closes
  // the pointer just tells whether a page was found and is not dereferenced.
  TConfigurationFrame* shown = nullptr;
  // 30 pixels up and left of the frame's corner, within the screen with the frame's room.
  const QPoint corner = setup->mapToGlobal(QPoint(0, 0));
  AnswerNextModal([&](QWidget& dialog) {
    if (auto* tabs = dialog.findChild<QTabWidget*>()) {
      tab = tabs->tabText(0).toStdString();
      shown = tabs->widget(0)->findChild<TConfigurationFrame*>();
    }
    where = dialog.geometry();
    // The size is known once the dialog is up, so the expected place is worked out here. With the
    // frame's corner at (500, 400) the wanted top left is (470, 370), which RectWithinArea then
    // fits to the screen.
    expected = RectWithinArea(dialog.screen()->availableGeometry(),
                              QRect(corner - QPoint(30, 30), where.size()), WindowFrameRoom(dialog),
                              dialog.minimumSize());
    if (shown) {
      EXPECT_EQ(shown->FrameFramework().get(), other.get());
    }
    static_cast<QDialog&>(dialog).reject();
  });
  setup->actOptionsExecute();
  EXPECT_EQ(tab, "PKI Options");
  ASSERT_TRUE(shown);
  EXPECT_EQ(where, expected);
}

class TRecordingFrame : public TConfigurationFrame {
 public:
  using TConfigurationFrame::TConfigurationFrame;
  void Load() override { ++Loads; }
  void Save() override { ++Saves; }
  // Static because the editor creates the frames itself from the class name, so the test has no
  // instance to ask.
  static inline int Loads = 0, Saves = 0;
};

TEST_F(PKIConfigFramesTest, TheEditorMakesFramesByClassName) {
  RegisterPKIConfigFrames();
  for (const char* name : {"TFrPKISetup", "TframePKIConfigOptions"}) {
    // Made without a parent, so no Qt parent deletes the frame and the unique_ptr has to.
    std::unique_ptr<TConfigurationFrame> frame(CreateConfigurationFrame(name, nullptr));
    ASSERT_TRUE(frame) << name;
    EXPECT_TRUE(dynamic_cast<TConfigurationFramePKI*>(frame.get())) << name;
  }
  EXPECT_EQ(CreateConfigurationFrame("TNoSuchFrame", nullptr), nullptr);

  RegisterConfigUI();
  TScopedLogFramework running;
  RegisterConfigurationFrame("TRecordingFrame",
                             [](QWidget* parent) { return new TRecordingFrame(parent); });
  // The cancelled pass comes first. Each pass loads its own frame and the accepted one alone
  // saves, which gives the two loads and one save checked after the loop.
  for (bool accept : {false, true}) {
    std::string tab;
    AnswerNextModal([&](QWidget& dialog) {
      if (auto* tabs = dialog.findChild<QTabWidget*>()) tab = tabs->tabText(0).toStdString();
      if (accept) {
        for (auto* button : dialog.findChildren<QPushButton*>())
          if (button->text() == "&OK" || button->text() == "OK") button->click();
      } else {
        static_cast<QDialog&>(dialog).reject();
      }
    });
    EXPECT_EQ(EditConfigTabbedAt("TRecordingFrame", "Recorded", nullptr,
                                 IEditConfig::TPosition{10, 20}, nullptr),
              accept);
    EXPECT_EQ(tab, "Recorded");
  }
  EXPECT_EQ(TRecordingFrame::Loads, 2);
  EXPECT_EQ(TRecordingFrame::Saves, 1) << "saved only when accepted";
  // A class nobody registered: the window says so and opens without the page.
  TMessageBoxCapture boxes;
  AnswerNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
  // False because the handler rejects the window, not because the class is missing: that is
  // reported through the captured message box.
  EXPECT_FALSE(EditConfigTabbed("TNoSuchFrame", "x", nullptr, nullptr));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Class TNoSuchFrame not found");
}

}  // namespace
}  // namespace halyard
