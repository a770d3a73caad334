// The order preview without widgets: the consent groups as the settings and the order-hub upload
// leave them, the contact edits written into the order and its PID, the consent checks, and Send:
// consent, signature, printing and the sending thread in that order, with the outcome turning
// Send into Reprint.
#include "dialogs_ui/orders/OrderPreviewPresenter.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "dialogs_ui/OrderPreviewTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "orders/OrderHubConsent.h"

namespace halyard {
namespace {

// Each test drives the presenter with the calls a form would make and then reads the result from
// the base fixture's recorded fakes or by parsing the order text again. A presenter is opened on
// an order, choices and edits change that order, and OK leaves a job in Jobs without anything
// going out. The test plays the sending thread itself by calling Done with the outcome. Storage,
// Jobs, View.Errors and the printer record live in the fixture, so a loop over cases must clear
// them or count differences.
class OrderPreviewPresenterTest : public TOrderPreviewTest {
 protected:
  // The presenter goes first because it was built from the base's Services() and holds a pointer
  // to View, both of which belong to the fixture being torn down.
  void TearDown() override {
    Presenter.reset();
    TOrderPreviewTest::TearDown();
  }

  // SetView comes before Show, since Show renders into the view. A second Open builds the new
  // presenter before the old one is destroyed, and a reference returned earlier is dangling from
  // then on, so the loops below take a new one for each case.
  TOrderPreviewPresenter& Open(const std::string& order = PreviewOrder(), bool withdrawn = false) {
    Presenter = std::make_unique<TOrderPreviewPresenter>(Request(order, withdrawn), Services());
    Presenter->SetView(&View);
    Presenter->Show();
    return *Presenter;
  }
  // Parses the text afresh in a combo of its own, so the assertions see what the order string
  // really says and not objects the presenter still holds. Callers dereference the result
  // unchecked and therefore pass only orders that have a PID.
  static TRef<IPID> FirstPID(const std::string& text) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    TRef<IPID> pid;
    combo.HL7Decoder().FirstOfSegmentType<IPID>("PID", pid);
    return pid;
  }
  static std::string PIDSegment(const std::string& text) {
    const std::size_t start = text.find("\rPID|");
    return text.substr(start + 1, text.find('\r', start + 1) - start - 1);
  }
  void SetSetting(const char* key, const char* value) { Storage->Set("ORDER_SETUP", key, value); }

  std::unique_ptr<TOrderPreviewPresenter> Presenter;
};

TEST_F(OrderPreviewPresenterTest, FirstRenderingShowsTheFormAndTakesTheContactDetails) {
  TOrderPreviewPresenter& p = Open();
  EXPECT_FALSE(p.OrderHTMLString().empty());
  EXPECT_EQ(View.Shown, p.OrderHTMLString());
  EXPECT_NE(p.OrderHTMLString().find("Citizen"), std::string::npos);
  // Both edits are filled from the PID's home phone repeats: repeat 0 carries the e-mail address,
  // and repeat 1 carries area code 04 and number 11112222, which join to 0411112222.
  EXPECT_EQ(p.EmailEditText(), "jo@old.example");
  EXPECT_EQ(p.MobileEditText(), "0411112222");
  EXPECT_EQ(p.OKCaption(), "Send");
  EXPECT_EQ(p.CancelCaption(), "Cancel");

  // Pre-printed paper renders again with the other style sheet; the details stay.
  const std::string plain = p.OrderHTMLString();
  p.SetPlainPaper(false);
  EXPECT_EQ(p.OrderSSType(), PrePrinted);
  EXPECT_NE(p.OrderHTMLString(), plain);
  EXPECT_EQ(p.EmailEditText(), "jo@old.example");
}

// The stored defaults read as 0 for no choice, 1 for Yes and 2 for No, and a withdrawn upload
// overrides even two stored 1s. In the written entries the second flag follows the e-mail choice
// and the third the SMS choice, so two defaults of 2 give "yes,no,no" and two of 1 give
// "yes,yes,yes".
TEST_F(OrderPreviewPresenterTest, SettingsAndTheUploadDecideTheConsentGroups) {
  struct Case {
    const char* name;
    const char* emailDefault;
    const char* smsDefault;
    bool withdrawn;
    TConsentChoice email;
    TConsentChoice sms;
    bool changed;
    std::vector<std::string> written;  // after Send
  };
  const Case cases[] = {
      {"no defaults", "0", "0", false, TConsentChoice::None, TConsentChoice::None, false, {}},
      {"default 2 chooses No",
       "2",
       "2",
       false,
       TConsentChoice::No,
       TConsentChoice::No,
       true,
       {"0:yes,no,no,jo@old.example,0411112222", "1:yes,no,no,jo@old.example,0411112222"}},
      {"both Yes",
       "1",
       "1",
       false,
       TConsentChoice::Yes,
       TConsentChoice::Yes,
       true,
       {"0:yes,yes,yes,jo@old.example,0411112222", "1:yes,yes,yes,jo@old.example,0411112222"}},
      {"upload withdrawn", "1", "1", true, TConsentChoice::None, TConsentChoice::None, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting("DEFAULT_SEND_EMAIL", c.emailDefault);
    SetSetting("DEFAULT_SEND_SMS", c.smsDefault);
    // Comes after the defaults are stored and before Open, so that the presenter starts from this
    // row's values and not from those of the row before.
    ReleaseFrameworkConfig();
    Consent->Written.clear();
    Jobs.clear();
    TOrderPreviewPresenter& p = Open(PreviewOrder(), c.withdrawn);
    EXPECT_EQ(p.ConsentVisible(), !c.withdrawn);
    EXPECT_EQ(p.EmailChoice(), c.email);
    EXPECT_EQ(p.SMSChoice(), c.sms);
    EXPECT_EQ(p.EmailEditReadOnly(), c.email != TConsentChoice::Yes);
    EXPECT_EQ(p.ConsentEmailNotification(), c.email == TConsentChoice::Yes);
    EXPECT_EQ(p.ConsentSMSNotification(), c.sms == TConsentChoice::Yes);
    EXPECT_EQ(p.IsConsentChanged(), c.changed);
    // No choice with an address in the edit is refused: the rows that send confirm first.
    if (c.email == TConsentChoice::None && !c.withdrawn) {
      p.EmailChoiceClicked(TConsentChoice::No);
      p.SMSChoiceClicked(TConsentChoice::No);
      // Emptied after the clicks, so the two entries counted below can only come from OK.
      Consent->Written.clear();
      EXPECT_FALSE(p.OK());
      EXPECT_EQ(Consent->Written.size(), 2u) << "a click is a consent change";
      continue;
    }
    // The withdrawn row arrives here without a choice although the order has an address: with the
    // groups hidden no confirmation is demanded, one job is queued and no consent is written. OK
    // returns false even when the send starts, because the form stays open for the outcome.
    EXPECT_FALSE(p.OK());
    EXPECT_EQ(Consent->Written, c.written);
    EXPECT_EQ(Jobs.size(), 1u);
  }
}

TEST_F(OrderPreviewPresenterTest, EMailEditsReachTheNETRepeatsAndTheSharedPID) {
  TOrderPreviewPresenter& p = Open();
  p.EmailChoiceClicked(TConsentChoice::Yes);
  p.EmailKeyUp("jo@new.example");
  const TRef<IPID> pid = FirstPID(p.OrderHL7String());
  EXPECT_EQ(pid->GetPhone_Number_Home(0)->GetEmailAddress(), "jo@new.example");
  // The address is held in two places of the repeat, the e-mail component and the full number, and
  // an edit must change both or the order would contradict itself.
  EXPECT_EQ(pid->GetPhone_Number_Home(0)->GetFullNumber(), "jo@new.example");
  EXPECT_EQ(pid->GetPhone_Number_Home(1)->GetPhoneNumber(), "11112222") << "the mobile stays";
  EXPECT_EQ(PreviewPID->GetPhone_Number_Home(0)->GetEmailAddress(), "jo@new.example");
  // The name was never edited, so finding it here shows that the shared PID receives the patient's
  // details along with the changed address.
  EXPECT_EQ(PreviewPID->GetPatient_Name(0)->GetFamilyName(), "Citizen");
  EXPECT_EQ(p.ConsentEmailAddress(), "jo@new.example");
  EXPECT_TRUE(p.IsConsentChanged());
  EXPECT_NE(View.Shown.find("jo@new.example"), std::string::npos) << "rendered again";
}

// The two rows differ in what the edit shows afterwards. With a PID but no NET repeat the edit
// falls back to the order's content, which is empty; with no PID there is nothing to read back and
// the typed text stays.
TEST_F(OrderPreviewPresenterTest, ContactEditsWithoutASlotOrAPIDChangeNothing) {
  struct Case {
    const char* name;
    std::string order;
    std::string editAfter;
  };
  const Case cases[] = {
      {"no NET repeat", PreviewOrder(kPreviewPIDPhoneOnly), ""},
      {"no PID", kPreviewMSH + kPreviewOrders, "typed@example.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrderPreviewPresenter& p = Open(c.order);
    p.EmailChoiceClicked(TConsentChoice::Yes);
    p.EmailKeyUp("typed@example.org");
    EXPECT_EQ(p.OrderHL7String().find("typed@example.org"), std::string::npos);
    EXPECT_EQ(p.EmailEditText(), c.editAfter);
    p.MobileKeyUp("0433334444", 0);
    if (c.order.find("PID|") == std::string::npos) {
      EXPECT_FALSE(p.IsConsentChanged());
      EXPECT_EQ(p.OrderHL7String(), c.order) << "the order is left as it came";
    }
  }
}

// For "+61 412 345 678" the blanks and plus are dropped, giving 61412345678, and the country code
// 61 becomes a leading 0, so 04 and 12345678 are stored. The edit itself is rewritten only on the
// release of Ctrl, which ends a paste; with 'V' the order is already updated while the edit keeps
// its text. "04123456789" leaves nine digits after 04, so the edit returns to the last good
// number.
TEST_F(OrderPreviewPresenterTest, MobileEditsAreNormalisedCheckedAndWritten) {
  struct Case {
    const char* name;
    std::string typed;
    int key;
    std::string edit;    // the edit afterwards
    std::string stored;  // PID-13 home mobile, area code and number
    bool caretToEnd;
  };
  const Case cases[] = {
      {"international form on Ctrl release", "+61 412 345 678", kOrderPreviewCtrlKey, "61412345678",
       "04^12345678", false},
      {"typed national number", "0433334444", '4', "0433334444", "04^33334444", false},
      {"international form before Ctrl", "+61 412 345 678", 'V', "+61 412 345 678", "04^12345678",
       false},
      {"subscriber part of nine digits refused", "04123456789", '9', "0411112222", "04^11112222",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrderPreviewPresenter& p = Open();
    p.SMSChoiceClicked(TConsentChoice::Yes);
    p.MobileKeyUp(c.typed, c.key);
    EXPECT_EQ(p.MobileEditText(), c.edit);
    EXPECT_EQ(p.TakeMobileCaretToEnd(), c.caretToEnd);
    const TRef<IHL7XTN> mobile = FirstPID(p.OrderHL7String())->GetPhone_Number_Home(1);
    EXPECT_EQ(mobile->GetAreaCode() + "^" + mobile->GetPhoneNumber(), c.stored);
    // A refused number is not written anywhere; the shared PID gets what the order gets.
    EXPECT_EQ(PreviewPID->GetPhone_Number_Home_Count(), c.caretToEnd ? 0 : 2);
    if (!c.caretToEnd) {
      // Skips the three characters "04^" to leave the subscriber number.
      EXPECT_EQ(PreviewPID->GetPhone_Number_Home(1)->GetPhoneNumber(), c.stored.substr(3));
    }
  }
}

TEST_F(OrderPreviewPresenterTest, OnlyDigitsBackspaceAndPasteReachTheMobileEdit) {
  // Code 8 is backspace and 22 is Ctrl+V, while 3, Ctrl+C, is refused. A plus or a blank can't be
  // typed but can still arrive by paste, which is why MobileKeyUp has to normalise.
  const std::pair<int, bool> keys[] = {{'0', true},  {'9', true},  {8, true},    {22, true},
                                       {'a', false}, {'+', false}, {' ', false}, {3, false}};
  for (const auto& [key, accepted] : keys)
    EXPECT_EQ(TOrderPreviewPresenter::MobileKeyAccepted(key), accepted) << key;
}

// Choosing No undoes the edits in three places: the edit boxes, the order text and the shared PID.
// It doesn't undo the change flag, since the choice itself still has to be written.
TEST_F(OrderPreviewPresenterTest, ChoosingNoPutsTheFirstRenderedDetailsBack) {
  TOrderPreviewPresenter& p = Open();
  p.EmailChoiceClicked(TConsentChoice::Yes);
  p.SMSChoiceClicked(TConsentChoice::Yes);
  p.EmailKeyUp("jo@new.example");
  p.MobileKeyUp("0433334444", '4');
  ASSERT_NE(p.OrderHL7String().find("jo@new.example"), std::string::npos);

  p.EmailChoiceClicked(TConsentChoice::No);
  p.SMSChoiceClicked(TConsentChoice::No);
  EXPECT_EQ(p.EmailEditText(), "jo@old.example");
  EXPECT_EQ(p.MobileEditText(), "0411112222");
  EXPECT_FALSE(p.EmailControlsEnabled());
  EXPECT_TRUE(p.EmailEditReadOnly());
  const TRef<IPID> pid = FirstPID(p.OrderHL7String());
  EXPECT_EQ(pid->GetPhone_Number_Home(0)->GetEmailAddress(), "jo@old.example");
  EXPECT_EQ(pid->GetPhone_Number_Home(1)->GetAreaCode(), "04");
  EXPECT_EQ(pid->GetPhone_Number_Home(1)->GetPhoneNumber(), "11112222");
  // Still two repeats, so the old details were put back in place and not appended as further ones.
  EXPECT_EQ(pid->GetPhone_Number_Home_Count(), 2);
  EXPECT_EQ(PreviewPID->GetPhone_Number_Home(0)->GetEmailAddress(), "jo@old.example");
  EXPECT_EQ(PreviewPID->GetPhone_Number_Home(1)->GetPhoneNumber(), "11112222");
  EXPECT_TRUE(p.IsConsentChanged());
}

// Errors come with e-mail before SMS. "0211112222" has ten digits like the valid "0411112222", so
// it is the prefix that gets it refused. None with details present asks for a confirmation, Yes
// asks for a valid value, and No accepts empty edits.
TEST_F(OrderPreviewPresenterTest, TheConsentCheckNamesWhatIsMissing) {
  struct Case {
    const char* name;
    TConsentChoice email;
    std::string emailText;
    TConsentChoice sms;
    std::string mobileText;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"both confirmed and valid",
       TConsentChoice::Yes,
       "jo@old.example",
       TConsentChoice::Yes,
       "0411112222",
       {}},
      {"details without a choice",
       TConsentChoice::None,
       "jo@old.example",
       TConsentChoice::None,
       "0411112222",
       {kConfirmEmailConsent, kConfirmSMSConsent}},
      {"Yes with bad details",
       TConsentChoice::Yes,
       "jo@",
       TConsentChoice::Yes,
       "0211112222",
       {kEnterValidEmailAddress, kEnterValidMobile}},
      {"Yes with nothing",
       TConsentChoice::Yes,
       "",
       TConsentChoice::Yes,
       "",
       {kEnterValidEmailAddress, kEnterValidMobile}},
      {"No needs nothing", TConsentChoice::No, "", TConsentChoice::No, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An order without a patient takes no edit: the edits alone hold what was typed.
    TOrderPreviewPresenter& p = Open(kPreviewMSH + kPreviewOrders);
    // None is the state the form opens in and not something to click, so those rows leave the
    // group untouched.
    if (c.email != TConsentChoice::None) p.EmailChoiceClicked(c.email);
    if (c.sms != TConsentChoice::None) p.SMSChoiceClicked(c.sms);
    p.EmailKeyUp(c.emailText);
    p.MobileKeyUp(c.mobileText, 0);
    // Checked first, because an edit that had been reset would make the error list below describe
    // another text than the row's.
    ASSERT_EQ(p.EmailEditText(), c.emailText);
    ASSERT_EQ(p.MobileEditText(), c.mobileText);
    EXPECT_EQ(p.ConsentErrors(), c.errors);
    // Jobs isn't cleared between the rows, so only the difference counts: one more job when there
    // are no errors, none otherwise.
    const std::size_t jobs = Jobs.size();
    p.OK();
    EXPECT_EQ(Jobs.size() - jobs, c.errors.empty() ? 1u : 0u);
  }
}

// The placeholder printer leads to "reset", a named one to "setup" with its name, each ahead of
// "print". OK means something different in each state: it sends when idle or after a failure, does
// nothing while a send is under way, and only prints once a send has succeeded.
TEST_F(OrderPreviewPresenterTest, SendPrintsThenSendsAndAFailureAllowsAnother) {
  TOrderPreviewPresenter& p = Open();
  p.EmailChoiceClicked(TConsentChoice::Yes);
  p.SMSChoiceClicked(TConsentChoice::No);
  EXPECT_FALSE(p.OK());
  EXPECT_EQ(Printer->Calls, (std::vector<std::string>{"reset", "print", "last 3"}));
  ASSERT_EQ(Printer->Printed.size(), 1u);
  EXPECT_EQ(Printer->Printed[0], p.OrderHTMLString());
  EXPECT_EQ(Printer->Margins.Left, 0.1);
  EXPECT_EQ(Printer->Margins.Right, 0.1);
  EXPECT_EQ(Printer->Margins.Top, 0.1);
  EXPECT_EQ(Printer->Margins.Bottom, 1.5);
  // A range from 1 to INT_MAX prints the whole document whatever its page count.
  EXPECT_EQ(Printer->FromPage, 1);
  EXPECT_EQ(Printer->ToPage, INT_MAX);
  EXPECT_EQ(Stored, std::vector<std::string>{"Default Windows Printer"});
  ASSERT_EQ(Jobs.size(), 1u);
  EXPECT_EQ(Jobs[0].HL7Message, p.OrderHL7String());
  EXPECT_EQ(Jobs[0].Port, -1) << "no connection";
  EXPECT_TRUE(p.Sending());
  EXPECT_FALSE(p.OKEnabled());
  EXPECT_EQ(p.OKCaption(), "Sending...");
  EXPECT_FALSE(p.OK()) << "no second send while one is under way";
  EXPECT_EQ(Jobs.size(), 1u);

  // The outcome arrives here. A failure must release the button and the consent groups, or the
  // user could neither correct the details nor try again.
  Done(false, "Connection refused");
  EXPECT_EQ(View.Errors, std::vector<std::string>{"Unable to send message: Connection refused"});
  EXPECT_EQ(p.OKCaption(), "Send");
  EXPECT_TRUE(p.OKEnabled());
  EXPECT_TRUE(p.ConsentGroupsEnabled());
  EXPECT_FALSE(p.Outcome(false).sent);

  p.ChoosePrinter("Ward Printer");
  p.OK();
  EXPECT_EQ(Jobs.size(), 2u) << "sent again after the failure";
  EXPECT_EQ(Printer->Printed.size(), 2u);
  EXPECT_EQ(Printer->Calls.back(), "print");
  // The second to last call, so the chosen printer is set up right before the page is printed.
  EXPECT_EQ(Printer->Calls[Printer->Calls.size() - 2], "setup Ward Printer");

  Done(true, "");
  EXPECT_EQ(p.OKCaption(), "Reprint");
  EXPECT_EQ(p.CancelCaption(), "Close");
  EXPECT_TRUE(p.CancelIsDefault());
  EXPECT_FALSE(p.ConsentGroupsEnabled());
  EXPECT_TRUE(p.Outcome(false).sent);

  p.OK();
  EXPECT_EQ(Jobs.size(), 2u) << "a reprint sends nothing";
  EXPECT_EQ(Printer->Printed.size(), 3u);
}

TEST_F(OrderPreviewPresenterTest, AnOutcomeAfterTheFormIsGoneIsDropped) {
  Open();
  // Both groups need a choice first; the order carries an address and a mobile, and OK would
  // otherwise stop at the confirmation without queuing a job or setting Done.
  Presenter->EmailChoiceClicked(TConsentChoice::No);
  Presenter->SMSChoiceClicked(TConsentChoice::No);
  Presenter->OK();
  ASSERT_TRUE(Done);
  Presenter.reset();
  Done(true, "");  // must not touch the presenter
  SUCCEED();
}

// A signing failure must stop OK before anything is printed or queued, whether the signer reports
// wasSigned as false or throws. Signing happens only when the setting is on and the user may send
// reports; with either one missing the order goes out unsigned and the signer isn't called.
TEST_F(OrderPreviewPresenterTest, SigningComesBeforePrintingAndSending) {
  struct Case {
    const char* name;
    bool signMessages;
    bool maySend;
    std::function<std::string(THL7ComboBase&, bool&)> sign;
    bool sent;
    std::string error;
  };
  // Appends a segment containing SIGNED to the text it is given, so the assertions can tell a
  // signed message from an unsigned one.
  const auto signs = [](THL7ComboBase& combo, bool& wasSigned) {
    wasSigned = true;
    return combo.AsString() + "OBX|9|ED|SIG^Signature||SIGNED\r";
  };
  const Case cases[] = {
      {"signed", true, true, signs, true, ""},
      {"not signed", true, true,
       [](THL7ComboBase& combo, bool& wasSigned) {
         wasSigned = false;
         return combo.AsString();
       },
       false, "The order could not be signed: PKI Signing Failed"},
      {"signer fails", true, true,
       [](THL7ComboBase&, bool&) -> std::string { throw Exception("No private key on the token"); },
       false, "The order could not be signed: No private key on the token"},
      {"signing off", false, true, signs, true, ""},
      {"user may not send reports", true, false, signs, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int signCalls = 0;
    // Captures the row and the counter by reference, so it is valid only within this pass of the
    // loop and is assigned anew in each.
    Signer = [&c, &signCalls](THL7ComboBase& combo, bool& wasSigned, TSignatureType) {
      ++signCalls;
      return c.sign(combo, wasSigned);
    };
    Jobs.clear();
    View.Errors.clear();
    Printer->Printed.clear();
    TOrderPreviewServices services = Services();
    // Replaces the stored settings for this presenter. Defaults of Yes and No settle both groups,
    // so OK passes the consent check without a click.
    services.ReadSettings = [&c] {
      TOrderPreviewSettings settings;
      settings.EmailDefault = TConsentDefault::cdYes;
      settings.SMSDefault = TConsentDefault::cdNo;
      settings.SignMessages = c.signMessages;
      settings.MaySendMedicalReports = c.maySend;
      return settings;
    };
    TOrderPreviewPresenter p(Request(), std::move(services));
    p.SetView(&View);
    p.Show();
    p.OK();
    const bool signs = c.signMessages && c.maySend;
    EXPECT_EQ(signCalls, signs ? 1 : 0);
    EXPECT_EQ(Jobs.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(Printer->Printed.size(), c.sent ? 1u : 0u) << "nothing printed unsigned";
    EXPECT_EQ(View.Errors,
              c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    if (!c.sent) {
      EXPECT_EQ(p.OKCaption(), "Send");
      EXPECT_TRUE(p.OKEnabled());
      continue;
    }
    // The preview keeps the unsigned order; the signature covers the consent written.
    EXPECT_EQ(p.OrderHL7String().find("SIGNED"), std::string::npos);
    // Yes for e-mail and No for SMS appear as "yes,yes,no". The signer builds its result from the
    // combo it receives, so the consent has to be in the order before signing.
    EXPECT_NE(Jobs[0].HL7Message.find("consent 0:yes,yes,no"), std::string::npos);
    EXPECT_EQ(Jobs[0].HL7Message.find("SIGNED") != std::string::npos, signs);
    EXPECT_EQ(p.SentMessage(), Jobs[0].HL7Message);
  }
}

TEST_F(OrderPreviewPresenterTest, BadOrderTextsAreRefusedWithAClearError) {
  // An empty order shows nothing and sends nothing.
  TOrderPreviewPresenter& p = Open("");
  EXPECT_TRUE(p.OrderHTMLString().empty());
  EXPECT_FALSE(p.OK());
  EXPECT_EQ(View.Errors, std::vector<std::string>{"There is no order to send."});
  EXPECT_TRUE(Jobs.empty());
  EXPECT_TRUE(Printer->Printed.empty());
  // A text that is no order is refused by the order access with its reason.
  try {
    // The exception has to leave Open, whether it is raised while the presenter is built or while
    // it is first shown.
    Open("not an order");
    ADD_FAILURE() << "the text was taken as an order";
  } catch (const Exception& e) {
    EXPECT_FALSE(e.Message().empty());
  }
}

TEST_F(OrderPreviewPresenterTest, PreviewOnlyShowsTheTextAndClosesWithOK) {
  // This constructor takes finished HTML and no order or services, so there is no consent,
  // signature or sending to wait for, and OK returns true to close the form at once.
  TOrderPreviewPresenter p("<html><body>Given</body></html>");
  p.SetView(&View);
  p.Show();
  EXPECT_EQ(View.Shown, "<html><body>Given</body></html>");
  EXPECT_EQ(p.OKCaption(), "Print");
  EXPECT_TRUE(p.OK());
}

TEST_F(OrderPreviewPresenterTest, ThePrinterListLeadsWithThePlaceholder) {
  // The first entry is the same text that is stored as the printer name when none was chosen, so
  // the two must stay identical.
  EXPECT_EQ(TOrderPreviewPresenter::PrinterList({"Ward", "Office"}),
            (std::vector<std::string>{"Default Windows Printer", "Ward", "Office"}));
}

}  // namespace
}  // namespace halyard
