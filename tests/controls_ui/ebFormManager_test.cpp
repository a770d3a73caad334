// The open-forms client, the control state of background fetches and the effects controller.
#include "controls_ui/ebFormManager.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "controls_ui/UebControlState.h"
#include "controls_ui/ebControlEffects.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Listens on the open-forms server as a manager of open forms would.
class TFormManagerJournal {
 public:
  TFormManagerJournal() {
    FSubscriber =
        TSubscriber::CreateForEvent([this](const std::string& key, ISignalServer& server) {
          // The server's data is the client that sent the event, and only while the event runs, so
          // the name is copied here. The cast is unchecked and holds because the keys below are
          // those the clients send; no client is written as "-".
          auto* client = static_cast<TFrmClient*>(server.GetData());
          Events.push_back(key + ":" + (client ? client->DisplayName() : std::string("-")));
        });
    for (const char* key : {kFormAddItem, kFormRemoveItem, kFormRemoveItemNoReactivate,
                            kFormChildFocusSet, kFormCaptionChanged})
      FormSignalServer()->RegisterforKey(key, FSubscriber);
  }
  // The lambda holds this, so the subscription has to end before Events is destroyed; a
  // destructor's body runs ahead of its members' destruction.
  ~TFormManagerJournal() { FormSignalServer()->UnRegisterforKey("", FSubscriber); }
  std::vector<std::string> Events;

 private:
  TRef<ISubScribe> FSubscriber;
};

// Q_OBJECT gives the class a Qt name of its own in place of QWidget's, and is why the moc file is
// included at the end of the source.
class TFormManagerForm : public QWidget {
  Q_OBJECT
};

TEST(ebFormManager, ClientsAnnounceTheirFormsAndObeyTheManager) {
  EnsureApplication();
  TFormManagerJournal manager;
  TFormManagerForm form;
  auto* field = new QLineEdit(&form);
  int closes = 0;
  {
    // The client is given a field inside the form and finds the form from there, as Form() shows
    // further down.
    TFrmClient client(field);
    client.OnCloseRequested = [&](TFrmClient* sender) {
      EXPECT_EQ(sender, &client);
      ++closes;
    };
    client.SetDisplayName("Patient details");  // still loading: nothing sent
    // Loading ends here and ADDITEM goes out with the name set before it; from now on a changed
    // name is sent as CAPTIONCHANGED.
    client.Loaded();
    client.SetDisplayName("Patient details");  // unchanged: nothing sent
    client.SetDisplayName("Smith, John");
    client.FormFocused();
    EXPECT_EQ(client.FormClass(), "TFormManagerForm");
    EXPECT_EQ(client.Form(), &form);

    // The manager brings the hidden form to the front by the client's identity.
    EXPECT_TRUE(form.isHidden());
    // The client also listens under its own identity, which lets a manager address one form among
    // many.
    FormSignalServer()->TriggerEvent(client.Identity(), nullptr);
    EXPECT_TRUE(form.isVisible());
    // The request only reaches the handler, which counts it; the form is not closed by it.
    FormSignalServer()->TriggerEvent("shutdown", nullptr);
    EXPECT_EQ(closes, 1);
    // Chooses the key sent when the client is destroyed at the end of this block:
    // REMOVEITEM_NOREACTIVATE, where the default is REMOVEITEM.
    client.SetCallReactivateOnDestroy(false);
  }
  EXPECT_EQ(manager.Events,
            (std::vector<std::string>{"ADDITEM:Patient details", "CAPTIONCHANGED:Smith, John",
                                      "CHILD_FOCUS_SET:Smith, John",
                                      "REMOVEITEM_NOREACTIVATE:Smith, John"}));
  EXPECT_EQ(FormSignalServer()->GetData(), nullptr);
  manager.Events.clear();
  { TFrmClient plain(nullptr); }
  // Loaded was never called for this client, so there is a removal without an ADDITEM, and its
  // name is empty.
  EXPECT_EQ(manager.Events, (std::vector<std::string>{"REMOVEITEM:"}));
  TFrmClient formless(nullptr);
  EXPECT_EQ(formless.FormClass(), "");
}

TEST(ebFormManager, ControlsStayDisabledUntilTheLastFetchEnds) {
  EnsureApplication();
  QLineEdit first;
  QLineEdit second;
  TebControlState state;
  state.Controls() = {&first, &second};
  const struct {
    // Fetches are counted: two starts need two ends, so the first istNone after them leaves the
    // controls disabled. If the opening istNone took the count to -1, the next fetch would only
    // bring it back to 0 and disable nothing.
    TControlStateTypes write;
    bool enabled;
  } steps[] = {
      {istNone, true},  // an end without a fetch counts nothing
      {istFetching, false}, {istFetching, false}, {istNone, false},
      {istNone, true},      {istFetching, false}, {istNone, true},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    state.SetState(s.write);
    EXPECT_EQ(first.isEnabled(), s.enabled);
    EXPECT_EQ(second.isEnabled(), s.enabled);
  }
}

class TFormManagerEffect : public TebInterfacedObject, public virtual IEffect {
 public:
  TFormManagerEffect(std::vector<std::string>& journal, std::string name, bool raises)
      : FJournal(journal), FName(std::move(name)), FRaises(raises) {}
  void Step(bool& carryOn) override {
    // The flag is noted and then cleared, so a "?" in the journal would mean an effect was handed
    // the false left by the one before it. Clearing it does not take the effect off the list
    // either, as both are stepped again on the second tick.
    FJournal.push_back(FName + (carryOn ? "" : "?"));
    carryOn = false;
    // Thrown after the entry is made, so the journal shows that a failing effect was stepped and
    // that the next one still got its turn.
    if (FRaises) throw Exception("effect failed");
  }

 private:
  // A reference, so the journal must outlive the effects; the test declares it before them.
  std::vector<std::string>& FJournal;
  std::string FName;
  bool FRaises;
};

TEST(ebFormManager, EffectsAreSteppedInOrderUntilStopped) {
  EnsureApplication();
  std::vector<std::string> journal;
  TRef<TEffectController> controller = MakeRef<TEffectController>();
  TRef<IEffect> failing = MakeRef<TFormManagerEffect>(journal, "failing", true);
  TRef<IEffect> steady = MakeRef<TFormManagerEffect>(journal, "steady", false);
  EXPECT_FALSE(controller->TimerActive());
  controller->PerformEffect(failing);
  controller->PerformEffect(steady);
  controller->PerformEffect(failing);
  // Listing the same effect again adds nothing: three calls, two effects.
  EXPECT_EQ(controller->EffectCount(), 2);
  EXPECT_TRUE(controller->TimerActive());
  controller->Tick();
  controller->Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"failing", "steady", "failing", "steady"}));
  controller->StopEffects();
  EXPECT_FALSE(controller->TimerActive());
  EXPECT_EQ(controller->EffectCount(), 0);
  // The timer stops itself on the first tick with nothing listed.
  controller->PerformEffect(steady);
  controller->StopEffects();
  // A null effect starts the timer without listing anything, which sets up the tick that finds an
  // empty list.
  controller->PerformEffect(nullptr);
  EXPECT_TRUE(controller->TimerActive());
  controller->Tick();
  EXPECT_FALSE(controller->TimerActive());
  // The real timer steps on its own.
  journal.clear();
  controller->PerformEffect(steady);
  // Two entries are awaited because one would not show that the timer repeats; the long limit only
  // matters when it fails.
  EXPECT_TRUE(QTest::qWaitFor([&] { return journal.size() >= 2; },
                              static_cast<int>(TestTimeouts::Long().count())))
      << "ticks seen: " << journal.size();
  EXPECT_EQ(&EffectsController(), &EffectsController());
}

}  // namespace
}  // namespace halyard

#include "ebFormManager_test.moc"
