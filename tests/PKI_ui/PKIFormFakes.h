// Stand-ins the PKI form tests share: settings kept in memory, a local key ring that records its
// imports, a signing service that records its imports and a dialog service answering from
// queues.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "PKI/PKIConfig.h"
#include "PKI/RemotePKIKeys.h"
#include "PKI/RemotePKISigner.h"
#include "PKI_ui/PKIDialogService.h"
#include "core/StringList.h"

namespace halyard {

// Answers the PKI interfaces from public members, so a test seeds them before it drives a form and
// reads the records afterwards. The four classes share no state; each is handed over or installed
// by the test on its own. Calls are recorded in the order they come, and a question is recorded
// before its answer is looked up, so even an unanswered one leaves a trace.
class TFakePKIConfig : public TebInterfacedObject, public virtual IPKIConfig {
 public:
  bool GetPKIConversionChecked() override { return ConversionChecked; }
  std::string GetPKI_Keyring_Filename() override { return KeyringFilename; }
  std::string GetPKI_KeyRing_Password() override { return KeyRingPassword; }
  void SetPKI_Keyring_Filename(const std::string& value) override { KeyringFilename = value; }
  void SetPKI_KeyRing_Password(const std::string& value) override { KeyRingPassword = value; }
  // Writes nothing; the count tells a test whether a changed setting was also saved, since the
  // plain setters leave it alone.
  void Save() override { ++Saves; }
  std::string GetPKI_DefaultKeyName() override { return DefaultKeyName; }
  void SetPKI_DefaultKeyName(const std::string& value) override { DefaultKeyName = value; }
  bool GetPKI_SignMessages() override { return SignMessages; }
  void SetPKI_SignMessages(bool value) override { SignMessages = value; }
  TSignatureType GetPKI_SignatureType() override { return SignatureType; }
  void SetPKI_SignatureType(TSignatureType value) override { SignatureType = value; }
  TSignatureType GetPKI_DefaultHash() override { return DefaultHash; }
  TPKI_Options GetPKI_Options() override { return Options; }
  bool GetPKI_Sign_Referrals() override { return SignReferrals; }
  void SetPKIConversionChecked(bool value) override { ConversionChecked = value; }
  void SetPKI_DefaultHash(TSignatureType value) override { DefaultHash = value; }
  void SetPKI_Options(TPKI_Options value) override { Options = value; }
  void SetPKI_Sign_Referrals(bool value) override { SignReferrals = value; }
  // Stores and saves in one call, so Saves rises by one here, unlike after SetPKI_Sign_Referrals.
  void KeepPKI_Sign_Referrals(bool value) override {
    SignReferrals = value;
    ++Saves;
  }

  bool ConversionChecked = false;
  std::string KeyringFilename, KeyRingPassword, DefaultKeyName;
  bool SignMessages = false, SignReferrals = false;
  TSignatureType SignatureType = TSignatureType::sgQDV1;
  TSignatureType DefaultHash = TSignatureType::sgNone;
  TPKI_Options Options = 0;
  int Saves = 0;
};

// A local key ring: PKCS#12 imports recorded, the secret-key list given.
class TRecordingKeys : public TRemotePKIKeys {
 public:
  TRecordingKeys() : TRemotePKIKeys("local") {}
  void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                          TPKI_KeyringSecurity_Options options) override {
    // One P12 import adds an entry to each of the three vectors. A derived ring may add to just
    // one of them, so equal indexes belong together only while P12 imports are the sole kind.
    Imported.push_back(derP12);
    Passwords.push_back(password);
    Options.push_back(options);
  }
  // Gives a fresh empty list for every type rather than null; a ring that has certificates
  // overrides this.
  TRef<IPKICertificates> GetCertificates(TCertificateType) override {
    return MakeRef<TPKIFreeCertificates>();
  }
  void KeyList(TKeyType, TStringList& list) override {
    list.Clear();
    for (const auto& key : SecretKeys) list.Add(key);
  }
  std::vector<TPKIBytes> Imported;
  std::vector<std::string> Passwords;
  std::vector<TPKI_KeyringSecurity_Options> Options;
  std::vector<std::string> SecretKeys;
};

class TRecordingSigner : public TebInterfacedObject, public virtual IRemotePKISigner {
 public:
  void ImportLocationP12Cert(const std::vector<std::uint8_t>& p12,
                             const std::string& password) override {
    Imported.push_back(p12);
    Passwords.push_back(password);
  }
  void SignMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, std::string&) override {}
  bool Login(std::string&, std::string&, std::string&, std::string&) override { return false; }
  std::vector<std::vector<std::uint8_t>> Imported;
  std::vector<std::string> Passwords;
};

// Answers from queues; an empty queue answers "cancelled".
class TScriptedDialogs : public TebInterfacedObject, public virtual IPKIDialogService {
 public:
  // FilterIndex has a default so that a path alone in braces makes an answer, as in Files =
  // {{path}}.
  struct TFileAnswer {
    std::string File;
    int FilterIndex = 1;
  };
  std::string OpenFile(QWidget*, const TFileDialogAsk& ask, int& filterIndex) override {
    return Next(ask, filterIndex);
  }
  std::string SaveFile(QWidget*, const TFileDialogAsk& ask, int& filterIndex) override {
    return Next(ask, filterIndex);
  }
  bool AskYesNo(QWidget*, const std::string& question) override {
    Questions.push_back(question);
    if (YesNo.empty()) return false;
    const bool answer = YesNo.front();
    YesNo.pop_front();
    return answer;
  }
  // The answer is a position in the lines of this very call: with Picks = {1} and the lines Card A
  // and Card B it means Card B. An empty queue gives -1, no choice.
  int Pick(const TStringList& lines, const std::string& caption) override {
    Picked.push_back({lines.begin(), lines.end()});
    PickCaptions.push_back(caption);
    if (Picks.empty()) return -1;
    const int answer = Picks.front();
    Picks.pop_front();
    return answer;
  }

  // Unlike the queues, Proceed is a standing answer: it is not used up and holds until the test
  // changes it.
  bool ProceedDespite(QWidget*, const TStringList& errors) override {
    Errors.push_back({errors.begin(), errors.end()});
    return Proceed;
  }
  std::string ClipboardText() override { return Clipboard; }
  void SetClipboardText(const std::string& text) override { Clipboard = text; }

  bool Proceed = false;
  std::string Clipboard;
  std::vector<std::vector<std::string>> Errors;
  std::deque<TFileAnswer> Files;
  std::deque<bool> YesNo;
  std::deque<int> Picks;
  std::vector<TFileDialogAsk> FileAsks;
  std::vector<std::string> Questions;
  std::vector<std::vector<std::string>> Picked;
  std::vector<std::string> PickCaptions;

 private:
  // Open and save dialogs draw on the same queue, so answers go out in call order whichever kind
  // asks. On an empty queue filterIndex keeps the caller's value.
  std::string Next(const TFileDialogAsk& ask, int& filterIndex) {
    FileAsks.push_back(ask);
    if (Files.empty()) return {};
    // Must be a copy: pop_front destroys the element that a reference would still name.
    const TFileAnswer answer = Files.front();
    Files.pop_front();
    filterIndex = answer.FilterIndex;
    return answer.File;
  }
};

}  // namespace halyard
