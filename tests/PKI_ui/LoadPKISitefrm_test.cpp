// The site-certificate dialog offscreen: OK enabled by password and a file, identical or missing
// files refused with the "same certificate" message, imports into the server or the local key
// ring, and the default key taken or picked.
#include "PKI_ui/LoadPKISitefrm.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "PKIFormFakes.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Runs the dialog against fakes that record what it asks for, and checks which files it imports,
// where they go and which key becomes the default. The form gets a signer, a key store and a
// configuration. With a signer the files go to the server, and with a null one to the local key
// ring. File and key choices come from a scripted dialog service, whose answers have to be queued
// before the form asks.
class LoadPKISiteTest : public ::testing::Test {
 protected:
  LoadPKISiteTest() {
    EnsureApplication();
    SetPKIDialogService(FDialogs);
    // The two files differ in content and length, so the tests can tell which one was imported,
    // and in what order.
    SaveBytesToFile(Signing(), {1, 2, 3});
    SaveBytesToFile(Encryption(), {4, 5});
  }
  // The dialog service is shared beyond this fixture, so it is taken out again before the scripted
  // one goes away.
  ~LoadPKISiteTest() override { SetPKIDialogService(nullptr); }
  std::string Signing() const { return FFolder.File("sign.p12"); }
  std::string Encryption() const { return FFolder.File("enc.p12"); }
  void Fill(TfrmLoadPKISite& form, const std::string& signing, const std::string& encryption,
            const std::string& password = "hic") {
    form.edSigning->setText(QString::fromStdString(signing));
    form.edEncryption->setText(QString::fromStdString(encryption));
    form.edPassword->setText(QString::fromStdString(password));
  }

  ScopedFolder FFolder;
  TRef<TScriptedDialogs> FDialogs = MakeRef<TScriptedDialogs>();
  TRef<TRecordingKeys> FKeys = MakeRef<TRecordingKeys>();
  TRef<TFakePKIConfig> FConfig = MakeRef<TFakePKIConfig>();
  TRef<TRecordingSigner> FSigner = MakeRef<TRecordingSigner>();
};

TEST_F(LoadPKISiteTest, OKNeedsAPasswordAndAFile) {
  TfrmLoadPKISite form(nullptr, FKeys, FConfig);
  EXPECT_EQ(form.windowTitle().toStdString(), "Load HESA certificates");
  // A password and at least one file name are needed. "a" and "b" are not existing files, so
  // enabling OK looks at the text alone; the files are checked later, on OK.
  struct TCase {
    const char *Signing, *Encryption, *Password;
    bool Enabled;
  } cases[] = {{"", "", "", false},   {"a", "", "", false},  {"", "", "pw", false},
               {"a", "", "pw", true}, {"", "b", "pw", true}, {"a", "b", "pw", true}};
  for (const auto& c : cases) {
    Fill(form, c.Signing, c.Encryption, c.Password);
    EXPECT_EQ(form.btnOK->isEnabled(), c.Enabled) << c.Signing << "|" << c.Encryption;
  }
}

TEST_F(LoadPKISiteTest, TheFileDialogStartsInTheDocumentsFolderThenInTheLastOnes) {
  TfrmLoadPKISite form(nullptr, FKeys, FConfig);
  const std::string documents = form.InitialFolder();
  EXPECT_FALSE(documents.empty());
  // Queued before the click, because the button asks for a file at once.
  FDialogs->Files.push_back({Signing()});
  form.findChildren<QPushButton*>("")[0]->click();
  ASSERT_EQ(FDialogs->FileAsks.size(), 1u);
  EXPECT_EQ(FDialogs->FileAsks[0].InitialFolder, documents);
  EXPECT_EQ(FDialogs->FileAsks[0].Filter, "PKI Site Certificates|*.p12");
  EXPECT_EQ(form.edSigning->text().toStdString(), Signing());
  // The folder of the chosen file becomes the starting folder for the next choice.
  EXPECT_EQ(form.InitialFolder(), FFolder.Path());
}

TEST_F(LoadPKISiteTest, TheSameOrNoCertificateIsRefused) {
  const std::string missing = FFolder.File("none.p12");
  // In the second pair the names differ but neither file exists, and this gets the same message as
  // choosing one file twice.
  const std::pair<std::string, std::string> cases[] = {
      {Signing(), Signing()}, {missing, FFolder.File("gone.p12")}};
  for (const auto& [signing, encryption] : cases) {
    TMessageBoxCapture boxes;
    TfrmLoadPKISite form(FSigner, FKeys, FConfig);
    Fill(form, signing, encryption);
    // Runs the OK action directly, without a modal loop, so the form's result can be read straight
    // afterwards.
    form.actOKExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.Shown()[0].second,
              "The files selected are the same certificate. \r\nPlease choose a separate file "
              "for an encryption certificate, and signing certificate.");
    EXPECT_NE(form.result(), QDialog::Accepted);
  }
  // Neither the server nor the local key ring received anything, so the refusal comes before any
  // import.
  EXPECT_TRUE(FSigner->Imported.empty());
  EXPECT_TRUE(FKeys->Imported.empty());
}

TEST_F(LoadPKISiteTest, BothFilesGoToTheServerAndTheOnlyKeyBecomesTheDefault) {
  // With a single secret key there is nothing to choose: it becomes the default without a
  // question, hence the empty Picked list below.
  FKeys->SecretKeys = {"Practice Key"};
  TMessageBoxCapture boxes;
  TfrmLoadPKISite form(FSigner, FKeys, FConfig);
  Fill(form, Signing(), Encryption());
  form.actOKExecute();
  // The signing file is sent first, then the encryption file, both with the one password typed.
  EXPECT_EQ(FSigner->Imported,
            (std::vector<std::vector<std::uint8_t>>{{1, 2, 3}, {4, 5}}));
  EXPECT_EQ(FSigner->Passwords, (std::vector<std::string>{"hic", "hic"}));
  EXPECT_TRUE(FKeys->Imported.empty());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Files imported");
  EXPECT_TRUE(FDialogs->Picked.empty());
  EXPECT_EQ(FConfig->DefaultKeyName, "Practice Key");
  EXPECT_EQ(FConfig->Saves, 1);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(LoadPKISiteTest, OnlyASigningFileGoesIntoTheLocalKeyRingAndTheUserPicksTheKey) {
  FKeys->SecretKeys = {"Key A", "Key B"};
  // Picks count from 0, so 1 chooses "Key B".
  FDialogs->Picks.push_back(1);
  TMessageBoxCapture boxes;
  // No signer is given, which sends the file to the local key ring.
  TfrmLoadPKISite form(nullptr, FKeys, FConfig);
  Fill(form, Signing(), "");
  form.actOKExecute();
  ASSERT_EQ(FKeys->Imported.size(), 1u);
  EXPECT_EQ(FKeys->Imported[0], (TPKIBytes{1, 2, 3}));
  // The local import passes the option that allows an unknown CA.
  EXPECT_EQ(FKeys->Options[0],
            PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA));
  ASSERT_EQ(FDialogs->PickCaptions.size(), 1u);
  EXPECT_EQ(FDialogs->PickCaptions[0], "Select default Key");
  EXPECT_EQ(FConfig->DefaultKeyName, "Key B");

  // Cancelling the pick leaves the default key alone.
  FConfig->DefaultKeyName = "Kept";
  // No further pick is queued for this second form, so its question about the default key ends
  // without a choice.
  TfrmLoadPKISite again(nullptr, FKeys, FConfig);
  Fill(again, "", Encryption());
  again.actOKExecute();
  EXPECT_EQ(FConfig->DefaultKeyName, "Kept");
  // Giving no default key does not undo the import: the form still closes as accepted.
  EXPECT_EQ(again.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace halyard
