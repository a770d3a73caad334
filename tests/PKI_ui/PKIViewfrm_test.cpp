// The key manager offscreen over a scripted key ring: sections and rows per kind with the default
// key, "[Self]", dates, bold and red; tokens disabled and a token pulled out while shown; imports
// by extension and from the clipboard; exports with the pass-phrase length rule; the default-key
// action; validation asking for each expired revocation list; OK without a default key; and the
// verification view.
#include "PKI_ui/PKIViewfrm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QStandardItemModel>
#include <QTreeView>
#include <deque>

#include "../PKI/QueuedPassPhrasePrompt.h"
#include "Ldap/FakeLdapApi.h"
#include "PKI/PKIExceptions.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKIFormFakes.h"
#include "core/DateUtils.h"
#include "support/ScopedFolder.h"
#include "support/net/TestPKI.h"
#include "ui/UiTestSupport.h"
#include "util/ebCommon.h"
#include "util/ebString.h"
#include "util/ebTimeZone.h"

namespace halyard {
namespace {

using testnet::TTestPKI;

// Builds the key manager over a scripted ring, calls its actions directly and checks the model,
// the calls the fakes recorded and the message boxes. The fixture installs the dialog service and
// pass phrase prompt process-wide, so answers must be queued before the action that consumes them.
// Certificates come from one shared test PKI and are wrapped with a flag for the private key
// before they enter the ring. Tests address rows by section and position, so the order of the
// sections and of the ring's lists decides what an index means. The last test needs no ring and
// feeds a fake verification straight to the chain view.
TRef<IPKICertificate> Wrap(const testnet::TTestCert& cert, bool withKey) {
  return MakeRef<TPKIX509Certificate>(cert.Cert.get(), withKey);
}

using TScriptedPrompt = pkitest::TQueuedPrompt;

// Count still reports one token while reading it throws, which is the state between a card being
// pulled and the tree noticing: the row exists but its data cannot be had.
class TRemovedTokens : public TebInterfacedObject, public virtual IPKITokens {
 public:
  TRef<IPKIToken> GetToken(int) override { throw EPKITokenRemoved("Token removed"); }
  int Count() override { return 1; }
};

// A token of a label that records its PIN; every other text is empty.
class TFakeToken : public TebInterfacedObject, public virtual IPKIToken {
 public:
  // Passing true starts the token logged in without a Connect call, so its Pin stays empty.
  explicit TFakeToken(std::string label, bool connected = false)
      : Label(std::move(label)), IsConnected(connected) {}
  void* PsiObject() override { return nullptr; }
// Defines one overriding getter per name, so the interface's text getters need no body each. It is
// undefined again right after its last use to keep it out of the tests.
#define HALYARD_EMPTY_TEXT(name) \
  std::string name() override { return {}; }
  HALYARD_EMPTY_TEXT(SerialNumber) HALYARD_EMPTY_TEXT(Model) HALYARD_EMPTY_TEXT(Vendor)
  HALYARD_EMPTY_TEXT(SlotID) HALYARD_EMPTY_TEXT(IsLoggedIn) HALYARD_EMPTY_TEXT(IsHardwareToken)
  HALYARD_EMPTY_TEXT(IsRemoveableToken) HALYARD_EMPTY_TEXT(IsWriteProtected)
  HALYARD_EMPTY_TEXT(IsUserLoginRequired) HALYARD_EMPTY_TEXT(IsUserPINSet)
  HALYARD_EMPTY_TEXT(IsProtected) HALYARD_EMPTY_TEXT(MaximumSessions)
  HALYARD_EMPTY_TEXT(OpenSessions) HALYARD_EMPTY_TEXT(MaximumPINLength)
  HALYARD_EMPTY_TEXT(MinimumPINLength) HALYARD_EMPTY_TEXT(TotalPublicMemory)
  HALYARD_EMPTY_TEXT(FreePublicMemory) HALYARD_EMPTY_TEXT(HardwareVersion)
  HALYARD_EMPTY_TEXT(FirmwareVersion) HALYARD_EMPTY_TEXT(FreePrivateMemory)
  HALYARD_EMPTY_TEXT(TotalPrivateMemory)
#undef HALYARD_EMPTY_TEXT
  std::string ALabel() override { return Label; }
  void ValueList(TStringList& list) override { list.Add("Label=" + Label); }
  bool Connected() override { return IsConnected; }
  // Accepts every PIN, so a test learns from Pin what the form passed on, not whether a card would
  // take it. Disconnect clears only the flag and leaves Pin as recorded.
  void Connect(std::string_view pin) override {
    Pin = pin;
    IsConnected = true;
  }
  void Disconnect() override { IsConnected = false; }
  std::string Label, Pin;
  bool IsConnected;
};

// Items holds the concrete fake type, so a test can read Pin and IsConnected while the form sees
// only the interface. A position outside the list throws std::out_of_range instead of reading past
// the end.
class TFakeTokens : public TebInterfacedObject, public virtual IPKITokens {
 public:
  TRef<IPKIToken> GetToken(int index) override { return Items.at(index); }
  int Count() override { return static_cast<int>(Items.size()); }
  std::vector<TRef<TFakeToken>> Items;
};

// The texts are derived from the check's index so that a row showing the wrong check is noticed.
// Ok is set by hand and is not worked out from Checks, and ExpiredCRLs has its own count, so a
// test must keep the three consistent where that matters.
class TFakeVerification : public TebInterfacedObject, public virtual IPKICertificateVerification {
 public:
  struct TCheck {
    std::string Name;
    bool Success;
  };
  std::string GetCheckCertificateCRL(int i) override { return "CRL " + std::to_string(i); }
  // The offset keeps the code different from the bare index: check 1 gives 21.
  int GetCheckCode(int i) override { return 20 + i; }
  std::string GetCheckDescription(int i) override { return "Description " + std::to_string(i); }
  std::string GetCheckMessage(int i) override { return "Message " + std::to_string(i); }
  std::string GetCheckName(int i) override { return Checks[i].Name; }
  bool GetCheckSuccess(int i) override { return Checks[i].Success; }
  bool Success() override { return Ok; }
  int Count() override { return static_cast<int>(Checks.size()); }
  TRef<IPKICertificate> Certificate() override { return Cert; }
  std::string GetExpiredCRL(int i) override { return ExpiredCRLs[i]; }
  int ExpiredCRLCount() override { return static_cast<int>(ExpiredCRLs.size()); }
  std::vector<TCheck> Checks;
  bool Ok = true;
  TRef<IPKICertificate> Cert;
  std::vector<std::string> ExpiredCRLs;
};

// A key ring of given lists that records what the form asks of it.
class TScriptedRing : public TRecordingKeys {
 public:
  // Counts the fetch, then builds a new list from ByKind. A kind the test never filled gives an
  // empty list, because operator[] creates the missing entry. Fetches gets a key only here, so an
  // empty map means that no list was asked for.
  TRef<IPKICertificates> GetCertificates(TCertificateType kind) override {
    ++Fetches[kind];
    auto list = MakeRef<TPKIFreeCertificates>();
    for (const auto& c : ByKind[kind]) list->AddCertificate(c);
    return list;
  }
  // With no scripted tokens the call falls through to the real base class; the fetch is counted
  // either way.
  TRef<IPKITokens> GetTokens() override {
    ++TokenFetches;
    return Tokens ? Tokens : TRemotePKIKeys::GetTokens();
  }
  void ImportCertificateintoStore(const std::string& text,
                                  TPKI_KeyringSecurity_Options options) override {
    // Looks only for the PEM header and decodes nothing. The throw comes before the recording, so
    // TextImports holds accepted texts alone.
    if (text.find("BEGIN CERTIFICATE") == std::string::npos)
      throw EPKIException::CreateForPKI(kPKICodeUnableToLoad, "Unable to load certificate(x)");
    TextImports.push_back(text);
    Options.push_back(options);
  }
  // Goes into the same Imported vector as P12 imports but records neither password nor options.
  // After one P12 and one DER import there are two entries in Imported and one in Passwords.
  void ImportCertificateintoStore(const TPKIBytes& der, TPKI_KeyringSecurity_Options) override {
    Imported.push_back(der);
  }
  void ImportCRL(const TPKIBytes& crl) override { CRLImports.push_back(crl); }
  // The fixed three bytes let a test recognise the written file; the certificate asked for is not
  // recorded, only the password.
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>&,
                                      const std::string& password) override {
    ExportPasswords.push_back(password);
    return {'P', '1', '2'};
  }
  int TokenCount() override { return Tokens ? Tokens->Count() : 0; }
  // Hands out the same object each time, so a repeated verification reports the same result and
  // the same expired lists unless the test changes them in between.
  TRef<IPKICertificateVerification> VerifyCertificate(const TRef<IPKICertificate>&) override {
    ++Verifications;
    return Verification;
  }

  std::map<TCertificateType, std::vector<TRef<IPKICertificate>>> ByKind;
  std::map<TCertificateType, int> Fetches;
  TRef<IPKITokens> Tokens;
  int TokenFetches = 0;
  std::vector<std::string> TextImports;
  std::vector<TPKIBytes> CRLImports;
  std::vector<std::string> ExportPasswords;
  TRef<TFakeVerification> Verification = MakeRef<TFakeVerification>();
  int Verifications = 0;
};

// The constructor body can use the fakes because the members are initialised before it runs. Each
// test gets new fakes and a new folder, while the test PKI is shared and must not be altered. A
// test may still change the ring or the settings, as long as it does so before building the form
// that should see them.
class PKIViewTest : public ::testing::Test {
 protected:
  PKIViewTest() {
    EnsureApplication();
    SetPKIDialogService(FDialogs);
    SetPassPhrasePrompt(FPrompt);
    FConfig->DefaultKeyName = CommonName(FPKI.Client());
    // Fixes the rows the tests rely on: in section 2, row 0 is the client certificate with its key
    // and the default, row 1 the expired one without a key. Section 6 has a single self-signed
    // row.
    FRing->ByKind[TCertificateType::ctSigning] = {Wrap(FPKI.Client(), true),
                                                   Wrap(FPKI.Expired(), false)};
    FRing->ByKind[TCertificateType::ctSelfSigned] = {Wrap(FPKI.SelfSigned(), false)};
  }
  // The service and prompt are global, so they are taken out here; otherwise the next test would
  // inherit this test's queues.
  ~PKIViewTest() override {
    SetPKIDialogService(nullptr);
    SetPassPhrasePrompt(nullptr);
  }
  static std::string CommonName(const testnet::TTestCert& cert) {
    return Wrap(cert, false)->CommonName();
  }
  // Gives the column 0 index of a row under a section, so Row(form, 2, 1) is the second signing
  // certificate. Don't keep the result across a refresh of the model.
  QModelIndex Row(TfrmPKIView& form, int section, int row) {
    return form.Model().index(row, 0, form.Model().index(section, 0));
  }
  // Children hang from column 0 alone, so other columns are reached as siblings of that index.
  std::string Text(TfrmPKIView& form, int section, int row, int column) {
    return form.Model()
        .data(Row(form, section, row).siblingAtColumn(column))
        .toString()
        .toStdString();
  }

  const TTestPKI& FPKI = TTestPKI::Shared();
  ScopedFolder FFolder;
  TRef<TScriptedDialogs> FDialogs = MakeRef<TScriptedDialogs>();
  TRef<TScriptedPrompt> FPrompt = MakeRef<TScriptedPrompt>();
  TRef<TFakePKIConfig> FConfig = MakeRef<TFakePKIConfig>();
  TRef<TScriptedRing> FRing = MakeRef<TScriptedRing>();
};

TEST_F(PKIViewTest, SectionsAndCertificateRows) {
  TfrmPKIView form(nullptr, FRing, FConfig);
  EXPECT_EQ(form.windowTitle().toStdString(), "PKI Key Manager");
  TPKIViewModel& model = form.Model();
  const char* captions[] = {"Tokens", "Modules", "Signing Certificates",
                            "Encryption Certificates", "Root Certificates",
                            "Intermediate Certificates", "Self-Signed Certificates",
                            "All Certificates", "Certificate Revocation Lists",
                            "Store Properties"};
  ASSERT_EQ(model.rowCount(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(model.data(model.index(i, 0)).toString().toStdString(), captions[i]);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString().toStdString(), "From Date");
  EXPECT_TRUE(FRing->Fetches.empty()) << "lists are fetched when shown";

  // Asking for the row count is what makes the model fetch a section's list, so the check for an
  // empty Fetches has to come before this line.
  EXPECT_EQ(model.rowCount(model.index(2, 0)), 2);
  EXPECT_EQ(model.rowCount(model.index(3, 0)), 0);
  EXPECT_EQ(Text(form, 2, 0, 0), CommonName(FPKI.Client()) + " (Default Key)");
  EXPECT_EQ(Text(form, 2, 1, 0), CommonName(FPKI.Expired()));
  EXPECT_EQ(Text(form, 6, 0, 1), "[Self]");
  EXPECT_EQ(Text(form, 2, 0, 1), Wrap(FPKI.Client(), false)->IssuerName());
  TRef<IPKICertificate> client = Wrap(FPKI.Client(), true);
  // The certificate's end date is in UTC but the column shows local time; comparing without the
  // conversion would fail in every zone with an offset.
  EXPECT_EQ(Text(form, 2, 0, 3), DateTimeToStr(UTCToLocalTime(client->NotAfter())));
  EXPECT_EQ(model.data(Row(form, 2, 0), TPKIViewModel::ImageRole).toInt(), 9);
  EXPECT_EQ(model.data(Row(form, 2, 1), TPKIViewModel::ImageRole).toInt(), 7);

  EXPECT_TRUE(model.data(Row(form, 2, 0), Qt::FontRole).value<QFont>().bold());
  // An unset role comes back as an invalid QVariant, which leaves the view to its normal style, so
  // plain rows are checked with isValid and not against a font or colour.
  EXPECT_FALSE(model.data(Row(form, 2, 1), Qt::FontRole).isValid());
  EXPECT_EQ(model.data(Row(form, 2, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_FALSE(model.data(Row(form, 2, 0), Qt::ForegroundRole).isValid());

  // The value lines of a certificate under it; the list is fetched once until a refresh.
  const QModelIndex clientRow = Row(form, 2, 0);
  EXPECT_GT(model.rowCount(clientRow), 3);
  // Going down to a value line and back up must land on the same row; a tree view relies on this
  // agreement between index and parent.
  EXPECT_EQ(model.parent(model.index(0, 0, clientRow)), clientRow);
  EXPECT_EQ(FRing->Fetches[TCertificateType::ctSigning], 1);
  // Refresh only drops what was cached. The rowCount call after it is needed to trigger the second
  // fetch that the last line counts.
  model.Refresh();
  model.rowCount(model.index(2, 0));
  EXPECT_EQ(FRing->Fetches[TCertificateType::ctSigning], 2);
}

// The same broken token list serves both halves, and only the option differs. With it off, the
// section stays empty and the token is never read; with it on, the row appears and reading it
// fails.
TEST_F(PKIViewTest, TokensDisabledAndATokenPulledOut) {
  FRing->Tokens = MakeRef<TRemovedTokens>();
  {
    TMessageBoxCapture boxes;
    TfrmPKIView form(nullptr, FRing, FConfig);
    EXPECT_EQ(form.Model().rowCount(form.Model().index(0, 0)), 0);
    EXPECT_FALSE(form.actLogout->isVisible());
    // Calls the handler directly, as the action could be out of reach in the menu; the handler
    // checks the option itself and answers with a box.
    form.actLoginExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].second, "PKI security token usage not enabled in configuration.");
  }
  // Set between the two forms, after the first one and its box capture have gone out of scope, so
  // the second form starts with tokens enabled and no boxes shown.
  FConfig->Options = PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled);
  TMessageBoxCapture boxes;
  TfrmPKIView form(nullptr, FRing, FConfig);
  ASSERT_EQ(form.Model().rowCount(form.Model().index(0, 0)), 1);
  // Taken after the section has been counted once, so that only a fetch caused by the removal can
  // raise the number.
  const int fetches = FRing->TokenFetches;
  // The exception from GetToken must not leave data(), which is called while painting; the model
  // turns it into an invalid value.
  EXPECT_FALSE(form.Model().data(Row(form, 0, 0)).isValid());
  // The refresh does not happen inside data(), where it would pull the tree from under its caller,
  // but once events run. The rowCount after it reads the section anew.
  QApplication::processEvents();
  form.Model().rowCount(form.Model().index(0, 0));
  EXPECT_GT(FRing->TokenFetches, fetches) << "the tree was refreshed";
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PKIViewTest, TokenLogInAndLogOut) {
  FConfig->Options = PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled);
  auto tokens = MakeRef<TFakeTokens>();
  // Two tokens are logged out and one is logged in, so there is something to do for both actions
  // and both are visible.
  tokens->Items = {MakeRef<TFakeToken>("Card A"), MakeRef<TFakeToken>("Card B"),
                   MakeRef<TFakeToken>("Card C", true)};
  FRing->Tokens = tokens;
  TfrmPKIView form(nullptr, FRing, FConfig);
  EXPECT_EQ(Text(form, 0, 1, 0), "Card B");
  EXPECT_TRUE(form.actLogin->isVisible());
  EXPECT_TRUE(form.actLogout->isVisible());

  // Two tokens without a PIN: the user picks one and gives its PIN.
  FDialogs->Picks = {1};
  FPrompt->Answers = {"1234"};
  form.actLoginExecute();
  EXPECT_EQ(FDialogs->PickCaptions.back(), "Select Token");
  EXPECT_EQ(FDialogs->Picked.back(), (std::vector<std::string>{"Card A", "Card B"}));
  EXPECT_EQ(FPrompt->Asked.back(), "Card B");
  EXPECT_EQ(tokens->Items[1]->Pin, "1234");
  EXPECT_TRUE(tokens->Items[1]->IsConnected);

  // One token left without a PIN: taken without asking; a cancelled PIN leaves it alone.
  const std::size_t picks = FDialogs->Picked.size();
  form.actLoginExecute();
  EXPECT_EQ(FDialogs->Picked.size(), picks);
  EXPECT_FALSE(tokens->Items[0]->IsConnected);

  // This time the list holds the logged-in tokens, Card B and Card C, so 0 is Card B, although it
  // was position 1 when logging in.
  FDialogs->Picks = {0};
  form.actLogoutExecute();
  EXPECT_EQ(FDialogs->Picked.back(), (std::vector<std::string>{"Card B", "Card C"}));
  EXPECT_FALSE(tokens->Items[1]->IsConnected);

  // Called by hand because no event loop is idling here. Row indexes are built after it, since a
  // refresh can invalidate older ones.
  form.UpdateActions();  // the idle update sees the new token count and refreshes once
  form.Select(Row(form, 0, 0));
  EXPECT_TRUE(form.actChangePassword->isVisible());
  form.Select(Row(form, 2, 0));
  EXPECT_FALSE(form.actChangePassword->isVisible());
}

TEST_F(PKIViewTest, ImportsByExtensionAndFromTheClipboard) {
  TfrmPKIView form(nullptr, FRing, FConfig);
  // The mixed case in SITE.P12 and peer.Cer shows that the extension is compared without regard to
  // case. The contents are dummy bytes, as the ring records them without parsing.
  const std::string p12 = FFolder.File("SITE.P12");
  const std::string cer = FFolder.File("peer.Cer");
  const std::string other = FFolder.File("key.pem");
  SaveBytesToFile(p12, {1, 2});
  SaveBytesToFile(cer, {3});
  SaveBytesToFile(other, {4});
  TMessageBoxCapture boxes;
  FDialogs->Files = {{p12}, {cer}, {other}};
  // One answer is enough for three files: only the P12 import asks for a pass phrase, and it names
  // the file when it does.
  FPrompt->Answers = {"\"\""};
  form.actImportFileExecute();
  form.actImportFileExecute();
  form.actImportFileExecute();
  ASSERT_EQ(FRing->Passwords.size(), 1u);
  EXPECT_EQ(FRing->Passwords[0], "") << "two double quotes: an empty pass phrase";
  EXPECT_EQ(FPrompt->Asked[0], p12);
  // Entry 0 is the P12 and entry 1 the .Cer with its byte 3. The .pem file adds none and gives the
  // one box counted next, so the two good file imports show no box.
  ASSERT_EQ(FRing->Imported.size(), 2u);
  EXPECT_EQ(FRing->Imported[1], (TPKIBytes{3}));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Import of this file type not supported");
  EXPECT_EQ(FDialogs->FileAsks[0].Title, "Import Certificate");

  // This text lacks the PEM header, so the ring throws and the action must turn the exception into
  // an error box. The boxes are counted on from the one above, hence the indexes 1 to 3 below.
  FDialogs->Clipboard = "not a certificate";
  form.actImportClipboardExecute();
  EXPECT_TRUE(FRing->TextImports.empty());
  FDialogs->Clipboard = CertificatePEM(Wrap(FPKI.Client(), false)->EncodedBytes());
  form.actImportClipboardExecute();
  FDialogs->Clipboard = "";
  form.actImportClipboardExecute();
  EXPECT_EQ(FRing->TextImports.size(), 1u);
  ASSERT_EQ(boxes.Shown().size(), 4u);
  EXPECT_EQ(boxes.Shown()[1].first, TMsgDlgType::mtError);
  EXPECT_EQ(boxes.Shown()[1].second, "Unable to load certificate(x)");
  EXPECT_EQ(boxes.Shown()[2].second, "Import complete.");
  EXPECT_EQ(boxes.Shown()[3].second, "No xX509 PEM certificate on clipboard to import.");
}

TEST_F(PKIViewTest, ExportWithPrivateKeyNeedsThreeCharacters) {
  TfrmPKIView form(nullptr, FRing, FConfig);
  form.Select(Row(form, 2, 0));
  const std::string shortFile = FFolder.File("short.p12");
  const std::string goodFile = FFolder.File("good.pfx");
  FDialogs->Files = {{shortFile}, {goodFile}};
  // The two sides of the limit: "ab" has two characters and is refused, "abc" has exactly three
  // and passes.
  FPrompt->Answers = {"ab", "abc"};
  TMessageBoxCapture boxes;
  form.actExportExecute();
  // The length is checked before anything is written, so a refused export leaves no empty file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(shortFile));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Password needs to be at least 3 characeter.");
  form.actExportExecute();
  EXPECT_EQ(LoadFileToBytes(goodFile), (std::vector<std::uint8_t>{'P', '1', '2'}));
  struct stat info {};
  ASSERT_EQ(stat(goodFile.c_str(), &info), 0);
  // The file carries a private key, so only its owner may read or write it. The mask removes the
  // file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Holds just the accepted phrase, so the refused one never reached the ring.
  EXPECT_EQ(FRing->ExportPasswords, (std::vector<std::string>{"abc"}));

  form.actExportClipboardExecute();
  EXPECT_EQ(FDialogs->Clipboard, CertificatePEM(Wrap(FPKI.Client(), true)->EncodedBytes()));
}

TEST_F(PKIViewTest, CopyGivesThePEMOrTheValueOfALine) {
  TfrmPKIView form(nullptr, FRing, FConfig);
  form.Select(Row(form, 2, 0));
  form.actCopyExecute();
  EXPECT_EQ(FDialogs->Clipboard, CertificatePEM(Wrap(FPKI.Client(), true)->EncodedBytes()));
  // The first value line below the certificate. For such a line Copy takes column 1, whereas for
  // the certificate row itself it takes the whole PEM.
  const QModelIndex line = form.Model().index(0, 0, Row(form, 2, 0));
  form.Select(line);
  form.actCopyExecute();
  EXPECT_EQ(FDialogs->Clipboard, form.Model().data(line.siblingAtColumn(1)).toString().toStdString());
  // Needed because the comparison above would also hold if both texts were empty.
  EXPECT_FALSE(FDialogs->Clipboard.empty());
}

TEST_F(PKIViewTest, SetAsDefaultKeyOnlyOnAnotherSigningRow) {
  TfrmPKIView form(nullptr, FRing, FConfig);
  form.Select(Row(form, 2, 0));
  EXPECT_FALSE(form.actSetDefault->isEnabled()) << "already the default key";
  form.Select(Row(form, 6, 0));
  EXPECT_FALSE(form.actSetDefault->isEnabled()) << "not a signing row";
  EXPECT_TRUE(form.actValidate->isEnabled());
  // The index has no parent, so this is the section heading itself and not a row in it.
  form.Select(form.Model().index(2, 0));
  EXPECT_FALSE(form.actDelete->isEnabled()) << "a section is no certificate";
  // Row 1 is a signing row other than the default, which is what enables the action.
  form.Select(Row(form, 2, 1));
  ASSERT_TRUE(form.actSetDefault->isEnabled());
  form.actSetDefaultExecute();
  EXPECT_EQ(FConfig->DefaultKeyName, CommonName(FPKI.Expired()));
  // One save shows that the new name was stored for good and not just set, since the setter alone
  // does not count.
  EXPECT_EQ(FConfig->Saves, 1);
}

TEST_F(PKIViewTest, ValidationAsksForEachExpiredListAndShowsTheFirstResult) {
  FRing->Verification->Ok = false;
  FRing->Verification->ExpiredCRLs = {"C=AU,CN=CA One", "C=AU,CN=CA Two"};
  FRing->Verification->Cert = Wrap(FPKI.Client(), false);
  TfrmPKIView form(nullptr, FRing, FConfig);
  form.Select(Row(form, 2, 0));
  std::string shown;
  // Has to be arranged before the action runs, because the modal dialog blocks until it is closed.
  // If some other dialog comes up, shown stays empty and the last check fails.
  AnswerNextModal([&](QWidget& dialog) {
    if (auto* chain = dynamic_cast<TfrmCertificateVerifyChain*>(&dialog)) {
      shown = chain->Tree->model()->index(0, 0).data().toString().toStdString();
      chain->reject();
    }
  });
  form.actValidateExecute();
  // YesNo is empty, so both questions are answered no. The second one is asked all the same: a
  // refusal concerns one list only.
  EXPECT_EQ(FDialogs->Questions,
            (std::vector<std::string>{
                "CRL: C=AU,CN=CA One has expired, would you like to get the latest version "
                "available from LDAP now?",
                "CRL: C=AU,CN=CA Two has expired, would you like to get the latest version "
                "available from LDAP now?"}));
  // Nothing was imported, so there is no reason for a second verification.
  EXPECT_EQ(FRing->Verifications, 1);
  EXPECT_EQ(shown, CommonName(FPKI.Client()));
}

TEST_F(PKIViewTest, AnExpiredListAnsweredYesIsFetchedFromTheDirectory) {
  RegisterConfig();
  auto storage = MakeRef<TFakeStorage>();
  // Points the directory lookup at the local machine; the fake LDAP API below supplies the
  // entries.
  storage->Set("LDAP", "HIC_DIRECTORY_ADDRESS", "127.0.0.1");
  TTestServices services;
  services.GlobalStorage = storage;
  services.UserStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  {
    TFakeLdapApi directory;
    directory.Entries.push_back({"cn=CA One,o=Test",
                                 {{"cn", {"CA One"}},
                                  {"certificateRevocationList", {FPKI.IntermediateCrlDer()}}}});
    FRing->Verification->Ok = false;
    FRing->Verification->ExpiredCRLs = {"C=AU,CN=CA One", "C=AU,CN=CA Two"};
    FRing->Verification->Cert = Wrap(FPKI.Client(), false);
    // The first list is fetched and the second declined, so exactly one import is expected. Once
    // the queue is empty, further questions get no, so asking again after the second verification
    // cannot go on for ever.
    FDialogs->YesNo = {true, false};
    TfrmPKIView form(nullptr, FRing, FConfig);
    form.Select(Row(form, 2, 0));
    AnswerNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    form.actValidateExecute();
    ASSERT_EQ(FRing->CRLImports.size(), 1u);
    // The test PKI gives the DER as a string, so it is copied into a byte vector to compare it
    // with what the ring received.
    const std::string& der = FPKI.IntermediateCrlDer();
    EXPECT_EQ(FRing->CRLImports[0], TPKIBytes(der.begin(), der.end()));
    EXPECT_EQ(FRing->Verifications, 2) << "verified again after the import";
    EXPECT_FALSE(directory.Searches.empty());
  }
  // The configs go first, while the framework behind them is still running.
  ReleaseAllFrameworkConfigs();
  StopTestFramework();
}

TEST_F(PKIViewTest, OKWithoutADefaultKeyAsksToProceed) {
  FConfig->DefaultKeyName = "";
  TfrmPKIView form(nullptr, FRing, FConfig);
  form.actOKExecute();
  ASSERT_EQ(FDialogs->Errors.size(), 1u);
  EXPECT_EQ(FDialogs->Errors[0], (std::vector<std::string>{"No Default Key specified!"}));
  // Proceed is false by default, so the form must stay unaccepted after the warning. The second OK
  // runs the same check again and gets through only because the answer has changed.
  EXPECT_NE(form.result(), QDialog::Accepted);
  FDialogs->Proceed = true;
  form.actOKExecute();
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(CertificateVerifyChain, RootImageByResultFailedChecksExpandedFourRowsEach) {
  EnsureApplication();
  auto verification = MakeRef<TFakeVerification>();
  verification->Cert = Wrap(TTestPKI::Shared().Client(), false);
  verification->Checks = {{"Chain", true}, {"CRL", false}};
  // Only the overall result changes between the rounds; the checks stay one passed and one failed.
  // So the root's image must follow Ok, while the images below follow each check.
  for (bool ok : {true, false}) {
    verification->Ok = ok;
    TfrmCertificateVerifyChain form(verification);
    EXPECT_EQ(form.windowTitle().toStdString(), "Certificate Verification Chain");
    QAbstractItemModel* model = form.Tree->model();
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->data(root, TfrmCertificateVerifyChain::ImageRole).toInt(), ok ? 2 : 3);
    EXPECT_TRUE(form.Tree->isExpanded(root));
    ASSERT_EQ(model->rowCount(root), 2);
    const QModelIndex passed = model->index(0, 0, root), failed = model->index(1, 0, root);
    EXPECT_EQ(model->data(passed, TfrmCertificateVerifyChain::ImageRole).toInt(), 0);
    EXPECT_EQ(model->data(failed, TfrmCertificateVerifyChain::ImageRole).toInt(), 1);
    // Just the failed check is opened, so its details are in sight without a click.
    EXPECT_FALSE(form.Tree->isExpanded(passed));
    EXPECT_TRUE(form.Tree->isExpanded(failed));
    ASSERT_EQ(model->rowCount(failed), 4);
    const char* names[] = {"Check Description", "Check Code", "Message", "Certificate/CRL"};
    // Check 1 is the failed one, so the fake's texts end in 1 and its code is 20 + 1 = 21.
    const char* values[] = {"Description 1", "21", "Message 1", "CRL 1"};
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(model->index(r, 0, failed).data().toString().toStdString(), names[r]);
      EXPECT_EQ(model->index(r, 1, failed).data().toString().toStdString(), values[r]);
    }
  }
}

}  // namespace
}  // namespace halyard
