// The execution pipeline: replies to batches and single messages, the error acknowledgements of
// every kind of failure, processor look-up and reuse, the transaction signals and the batch
// envelope.
#include "HL7PipelineFixture.h"

#include "collections/ebPoolMan.h"
#include "core/ebSubNotify.h"
#include "hl7/IERRGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/types/HL7Contrns.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The header every response MSH carries for a 2.3.1 message, after its control ID.
constexpr const char* kMSHTail = "|P|2.3.1^AUS&&ISO^AS4700.2&&L|||||AUS|UNICODE UTF-8";

class PipelineTest : public HL7PipelineTest {
 protected:
  // Keeps the keys of every signal the pipeline triggers.
  void JournalSignals() {
    // Kept in a member so that the subscription lasts beyond this method. Signals lists the keys
    // in the order they were triggered, which the transaction test relies on.
    FJournal = TSubscriber::CreateForEvent(
        [this](const std::string& key, ISignalServer&) { Signals.push_back(key); });
    Params.SignalServer()->RegisterforKey("*", FJournal);
  }
  std::vector<std::string> Signals;

 private:
  TRef<ISubScribe> FJournal;
};

TEST_F(PipelineTest, ABatchAnswersEveryMessageAndTheOneWithoutProcessorWithAnError) {
  // The ADT in the middle has no processor. Its failure must not keep M3 from being answered.
  RunSynch(BatchOf({OruMessage("M1"), AdtMessage("M2"), OruMessage("M3")}));
  // Control IDs run on through the batch, and the failed message takes CTRL2. It counts as an
  // answer too, hence the 3 in BTS. Time stamps and the duration appear as placeholders.
  const std::string expected =
      std::string("FHS|^~\\&|HALYARD|HOMEAF|LAB|LABFAC|<TS>||in.ACK\n") +
      "BHS|^~\\&|HALYARD|HOMEAF|LAB|LABFAC|<TS>\n" +
      "MSH|^~\\&|HALYARD|HOMEAF|LAB|LABFAC^1.2.3^ISO|<TS>||ACK^R01|CTRL1" + kMSHTail + "\n" +
      "MSA|AA|M1\n" +
      "MSH|^~\\&|HALYARD|HOMEAF|PAS|PASFAC|<TS>||ACK|CTRL2" + kMSHTail + "\n" +
      "MSA|AE|M2||||EHL7UnknownMessage^No processing defined for \"ADT_A28\"^L"
      "^EHL7UnknownMessage^^L\n" +
      "ERR|^^^EHL7UnknownMessage&No processing defined for \"ADT_A28\"\n" +
      "MSH|^~\\&|HALYARD|HOMEAF|LAB|LABFAC^1.2.3^ISO|<TS>||ACK^R01|CTRL3" + kMSHTail + "\n" +
      "MSA|AA|M3\n" +
      "BTS|3||3\n" +
      "FTS|1|Powered by  - Processing Time: <N> msecs\n";
  EXPECT_EQ(Reply(), expected);
  EXPECT_TRUE(DoIt->ProduceHL7Response());
  // Only the two ORU messages reached a server action.
  EXPECT_EQ(Behaviour.Actions, 2);
  // One status text per message.
  EXPECT_EQ(Status->Texts().size(), 3u);
  EXPECT_EQ(Status->Texts()[1].rfind("0: ADT-A28  : ", 0), 0u) << Status->Texts()[1];
}

TEST_F(PipelineTest, AMessageToThisServerIsAnsweredFromTheFacilityItWasSentTo) {
  TRef<IZDL> details;
  ASSERT_TRUE(THL7ComboBase::NewSegment("ZDL", details));
  details->SetPractice_ID(MakeRef<TDefaultHD>("CLINIC", "1.2.36.9", "ISO"));
  std::string toClinic = OruMessage("M1");
  // The 8 is the length of "|HOMEAF|" with both separators. The separators keep the match on a
  // whole field.
  toClinic.replace(toClinic.find("|HOMEAF|"), 8, "|CLINIC^1.2.36.9^ISO|");
  for (const bool ours : {false, true}) {
    SCOPED_TRACE(ours);
    // The message is the same in both rounds. Without server details the reply comes from the
    // default facility; with details matching the receiver it comes from CLINIC, universal ID
    // included.
    Registrar->FServerZDL = ours ? details : nullptr;
    RunSynch(toClinic);
    // A single message gets no batch envelope, so segment 0 of the output is the MSH.
    TRef<IMSH> msh = Supports<IMSH>(Output.HL7Decoder().GetSegment(0));
    ASSERT_TRUE(msh);
    EXPECT_EQ(msh->GetSending_Facility()->GetNameSpaceID(), ours ? "CLINIC" : "HOMEAF");
    EXPECT_EQ(msh->GetSending_Facility()->GetUniversalID(), ours ? "1.2.36.9" : "");
  }
}

TEST_F(PipelineTest, TheTrailerNamesTheConfiguredWebHost) {
  Global->Set("SERVER", "BATCH_TRAILER_WEB_HOST", "www.example.net");
  RunSynch(BatchOf({OruMessage("M1")}));
  // The host fills the gap that leaves two spaces after "Powered by" when the setting is empty.
  EXPECT_NE(Reply().find("FTS|1|Powered by www.example.net - Processing Time: <N> msecs\n"),
            std::string::npos);
}

TEST_F(PipelineTest, InputWithoutMessagesRunsNoLoopAndWantsNoReply) {
  struct Case {
    const char* Input;
    const char* Expected;
  };
  // An envelope without messages is still mirrored, with counts of 0 and blank names although the
  // input names a sender and a file. Empty input gives an empty reply.
  const Case cases[] = {
      {"FHS|^~\\&|LAB|LABFAC|||20240102030405||in.hl7\rBHS|^~\\&|LAB\rBTS|0\rFTS|1\r",
       "FHS|^~\\&|||||<TS>\nBHS|^~\\&|||||<TS>\nBTS|0||0\n"
       "FTS|1|Powered by  - Processing Time: <N> msecs\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Input);
    RunSynch(c.Input);
    EXPECT_EQ(Reply(), c.Expected);
    EXPECT_FALSE(DoIt->ProduceHL7Response());
    EXPECT_EQ(Behaviour.Made, 0);
  }
}

TEST_F(PipelineTest, AProcessorThatWantsNoReplyLeavesTheAnswerToTheModule) {
  Behaviour.ProduceResponse = false;
  Behaviour.WantMSH = false;
  Behaviour.WantMSA = false;
  RunSynch(OruMessage("M1"));
  EXPECT_FALSE(DoIt->ProduceHL7Response());
  EXPECT_EQ(Reply(), "");
  // The message was still processed in full; only the reply is missing. The module turns this into
  // "OK".
  EXPECT_EQ(Behaviour.Actions, 1);
}

TEST_F(PipelineTest, AReceivedAckNamesTheControlIDItAcknowledges) {
  Register("THL7ACK", "ACK", "");
  std::vector<std::string> keys;
  Behaviour.Process = [&keys](THL7ProcessorBase& processor) {
    keys.push_back(processor.HL7DoIt()->StringLockKey());
  };
  RunSynch(
      "MSH|^~\\&|LAB|LABFAC|HALYARD|HOMEAF|20240102030405||ACK|C9|P|2.3.1\rMSA|AA|ORIG5\r" +
      OruMessage("M2"));
  // The key is MSA-2 of the received ACK, not its own control ID C9. The second entry is empty
  // because the key isn't carried over to the next message.
  EXPECT_EQ(keys, (std::vector<std::string>{"ORIG5", ""}));
  EXPECT_EQ(DoIt->StringLockKey(), "") << "the state reset forgets it";
}

TEST_F(PipelineTest, MessagesOfOneKindShareOneProcessorWithinAnExecution) {
  RunSynch(BatchOf({OruMessage("M1"), OruMessage("M2"), OruMessage("M3")}));
  EXPECT_EQ(Behaviour.Made, 1);
  EXPECT_EQ(Behaviour.Processed, 3);
  RunSynch(OruMessage("M4"));
  // Made keeps counting over both runs: 1 for the three messages of the batch and 1 more for M4.
  EXPECT_EQ(Behaviour.Made, 2) << "the processor is dropped at the end of an execution";
}

TEST_F(PipelineTest, ProcessorsAreFoundByVersionThenEventThenTypeThenAlias) {
  struct Case {
    const char* ClassName;
    const char* Alias;  // a TemplateMaps entry ORU_R01=<alias>, or empty
  };
  const Case cases[] = {{"THL7ORU_R01_v2_3_1", ""}, {"THL7ORU", ""}, {"THL7RESULTS", "RESULTS"}};
  // The usual class is removed first, since it would match the message before the names tried
  // here.
  UnregisterHL7ProcessorClass("THL7ORU_R01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ClassName);
    Register(c.ClassName, "ORU", "R01");
    Map.TemplateMaps().Clear();
    // Maps ORU_R01 to RESULTS, so the look-up arrives at the class THL7RESULTS when no ORU class
    // is registered.
    if (*c.Alias) Map.TemplateMaps().Add(std::string("ORU_R01=") + c.Alias);
    const int made = Behaviour.Made;
    RunSynch(OruMessage("M1"));
    // Measured as a difference, because Made adds up over the cases. One more shows that the class
    // registered in this round was used.
    EXPECT_EQ(Behaviour.Made, made + 1);
    EXPECT_NE(Reply().find("MSA|AA|M1"), std::string::npos);
    // Must go before the next round, or the look-up could still find this class and not the one
    // under test.
    UnregisterHL7ProcessorClass(c.ClassName);
  }
}

TEST_F(PipelineTest, ASenderWithoutRightsIsDeniedBeforeTheProcessorWorks) {
  Security = std::make_unique<THL7Security>();
  // Params holds a plain pointer, and the object it pointed to was destroyed by the assignment
  // above.
  Params.SetSecurity(Security.get());
  RunSynch(OruMessage("M1"));
  const std::string reply = Reply();
  // The same error appears twice: in the MSA with the exception class as identifier, and in the
  // ERR with its text.
  EXPECT_NE(reply.find("MSA|AE|M1||||EHL7AccessException^Access Denied^L^EHL7AccessException^^L\n"
                       "ERR|^^^EHL7AccessException&Access Denied\n"),
            std::string::npos)
      << reply;
  EXPECT_EQ(Behaviour.Processed, 0);
  EXPECT_EQ(Behaviour.Actions, 0);
  EXPECT_TRUE(DoIt->ProduceHL7Response());
}

TEST_F(PipelineTest, RecordedErrorsFollowTheExceptionInErrRepetitionsTwoAndThree) {
  // The validation error is what stops the message; the warning beside it is merely listed.
  // Repetition one is the exception, then follow PID-3 and OBX-5 in the order recorded.
  Behaviour.Errors = {{"PID-3", "Missing identifier", etValidation},
                      {"OBX-5", "Value too long", etWarning}};
  RunSynch(OruMessage("M1"));
  EXPECT_NE(Reply().find("MSA|AE|M1||||EHL7ValidationError^Validation Error by HL7 Processor^L"
                         "^EHL7ValidationError^^L\n"
                         "ERR|^^^EHL7ValidationError&Validation Error by HL7 Processor"
                         "~^^^&PID-3: Missing identifier (Validation)"
                         "~^^^&OBX-5: Value too long (Warning)\n"),
            std::string::npos)
      << Reply();
  // The server action is skipped, yet both recorded errors remain readable after the execution.
  EXPECT_EQ(Behaviour.Actions, 0);
  EXPECT_EQ(DoIt->MessageErrors().Count(), 2);
}

TEST_F(PipelineTest, WarningsAloneDoNotStopTheMessageAndAreEmptiedPerMessage) {
  Behaviour.Errors = {{"OBX-5", "Value too long", etWarning}};
  RunSynch(BatchOf({OruMessage("M1"), OruMessage("M2")}));
  const std::string reply = Reply();
  EXPECT_NE(reply.find("MSA|AA|M1\n"), std::string::npos);
  EXPECT_NE(reply.find("MSA|AA|M2\n"), std::string::npos);
  // The list is emptied before each message: only the second message's warning is left.
  ASSERT_EQ(Errors->ErrorList().Count(), 1);
  // Both messages record the same warning, so a list that was not emptied would hold 2 entries.
  EXPECT_EQ(Errors->ErrorList()[0], "OBX-5: Value too long (Warning)");
}

TEST_F(PipelineTest, AFailedAssertionHidesItsTextFromTheErrSegmentOnly) {
  Behaviour.Action = [](THL7ProcessorBase&) { HALYARD_ASSERT(false, "Ward list is empty"); };
  RunSynch(OruMessage("M1"));
  const std::string reply = Reply();
  // The search ends at the opening bracket because the assertion adds further details after its
  // text. The MSA shows the text; the ERR shows a general sentence in its place.
  EXPECT_NE(reply.find("MSA|AE|M1||||EAssertionFailed^Ward list is empty ("), std::string::npos)
      << reply;
  EXPECT_NE(reply.find("ERR|^^^EAssertionFailed&Internal error occurred on server. Contact "
                       "administrator.\n"),
            std::string::npos)
      << reply;
}

TEST_F(PipelineTest, StackTracesReachTheClientOnlyWhenTheServerSaysSo) {
  for (const bool returnTraces : {false, true}) {
    SCOPED_TRACE(returnTraces);
    Global->Set("SERVER", "ReturnStackTracesFromServerToClients", returnTraces ? "1" : "0");
    Behaviour.Action = [](THL7ProcessorBase&) { throw EHL7Exception("Lookup failed"); };
    RunSynch(OruMessage("M1"));
    // Segment 1 is the MSA, right after the MSH of the single reply.
    TRef<IMSA> msa = Supports<IMSA>(Output.HL7Decoder().GetSegment(1));
    ASSERT_TRUE(msa);
    TRef<IHL7CE> condition = msa->GetError_Condition();
    // The text is the same with and without the setting; a trace goes to the alternate text alone,
    // so the main message stays short.
    EXPECT_EQ(condition->GetText(), "Lookup failed");
    EXPECT_EQ(condition->GetAlternateIdentifier(), "EHL7Exception");
    if (returnTraces)
      EXPECT_EQ(condition->GetAlternateText().rfind("Lookup failed\r\nStack trace:\r\n", 0), 0u);
    else
      EXPECT_EQ(condition->GetAlternateText(), "");
  }
}

TEST_F(PipelineTest, AMessageOfManyLinesIsOneLineInTheAcknowledgement) {
  Behaviour.Action = [](THL7ProcessorBase&) { throw EHL7Exception("first line\r\nsecond line"); };
  RunSynch(OruMessage("M1"));
  // A carriage return ends a segment in HL7, so a line break left in the text would cut the ERR in
  // two. The pair "\r\n" becomes a single comma.
  EXPECT_NE(Reply().find("ERR|^^^EHL7Exception&first line,second line\n"), std::string::npos)
      << Reply();
}

TEST_F(PipelineTest, TheServerActionRunsInsideItsTransaction) {
  JournalSignals();
  RunSynch(OruMessage("M1"));
  // POST comes before the transaction is opened. The after-commit step runs once, following the
  // COMMIT.
  EXPECT_EQ(Signals, (std::vector<std::string>{"POST", "BEGINTRANSACTION", "COMMIT"}));
  EXPECT_EQ(Behaviour.AfterCommits, 1);

  // Emptied so that the second list shows the failing run alone. AfterCommits is not reset and
  // stays at 1, as a rollback must not trigger that step.
  Signals.clear();
  Behaviour.Action = [](THL7ProcessorBase&) { throw EHL7Exception("Insert failed"); };
  RunSynch(OruMessage("M2"));
  EXPECT_EQ(Signals, (std::vector<std::string>{"POST", "BEGINTRANSACTION", "ROLLBACK"}));
  EXPECT_EQ(Behaviour.AfterCommits, 1);
  EXPECT_NE(Reply().find("MSA|AE|M2"), std::string::npos);
}

TEST_F(PipelineTest, ANetworkErrorMarksThePooledConnectionBroken) {
  TPooledItem item(0);
  // Params keeps the address of this local item, which therefore has to exist for the whole
  // execution.
  Params.SetPooledItem(&item);
  int downs = 0;
  Params.SetOnDatabaseisDown([&downs](THL7ParamObj&) { ++downs; });
  // The type of the exception is what counts: a network error breaks the pooled connection and
  // calls the handler once, besides producing the usual AE reply.
  Behaviour.Action = [](THL7ProcessorBase&) { throw EHL7NetworkError("Database gone"); };
  RunSynch(OruMessage("M1"));
  EXPECT_TRUE(item.Broken());
  EXPECT_EQ(downs, 1);
  EXPECT_NE(Reply().find("MSA|AE|M1||||EHL7NetworkError^Database gone"), std::string::npos);
}

TEST_F(PipelineTest, AnAsynchronousErrorOfAProcessorWantingNoHeaderAddsOnlyErr) {
  Behaviour.WantMSH = false;
  Behaviour.WantMSA = false;
  Behaviour.Errors = {{"PID-3", "Missing identifier", etValidation}};
  Input.LoadFromString(OruMessage("M1"));
  // Run directly, since RunSynch would take the synchronous path. With false the reply has no
  // batch envelope, so the ERR is its only segment.
  DoIt->ExecuteAsynch(false);
  EXPECT_EQ(Reply(),
            "ERR|^^^EHL7ValidationError&Validation Error by HL7 Processor~^^^&PID-3: Missing "
            "identifier (Validation)\n");
  EXPECT_EQ(Behaviour.Actions, 0) << "no server action without a transaction";
  EXPECT_TRUE(DoIt->ProduceHL7Response());
}

TEST_F(PipelineTest, AnAsynchronousBatchCopiesTheHeaderAlsoWithoutAResponseMSH) {
  Behaviour.WantMSH = false;
  Behaviour.WantMSA = false;
  Input.LoadFromString(BatchOf({OruMessage("M1")}));
  DoIt->ExecuteAsynch(true);
  // Sender and time come out although no response MSH was written. BTS counts 0 because the
  // processed message left no answer in the batch.
  EXPECT_EQ(Reply(),
            "FHS|^~\\&|HALYARD|HOMEAF|||<TS>||in.ACK\nBHS|^~\\&|HALYARD|HOMEAF|||<TS>\nBTS|0||0\n"
            "FTS|1|Powered by  - Processing Time: <N> msecs\n");
}

TEST_F(PipelineTest, ASingleExecutionAnswersAsItsLastProcessorSays) {
  Behaviour.ResponseType = "ORR";
  Input.LoadFromString(OruMessage("M1"));
  DoIt->ExecuteSingle();
  EXPECT_TRUE(DoIt->ProduceHL7Response());
  // The reply type comes from the processor and the event from the request, giving ORR^R01.
  EXPECT_NE(Reply().find("||ORR^R01|"), std::string::npos) << Reply();
  Behaviour.ProduceResponse = false;
  DoIt->ExecuteSingle();
  EXPECT_FALSE(DoIt->ProduceHL7Response());
  // Counted over both executions: wanting no reply doesn't stop the server action.
  EXPECT_EQ(Behaviour.Actions, 2);
}

TEST_F(PipelineTest, MissingWiringEndsTheExecutionBeforeAnyReply) {
  // Takes one connection away from an otherwise complete object, so the text raised can be tied to
  // that one.
  struct Case {
    std::function<void(THL7DoIt&)> Unwire;
    const char* Text;
  };
  const Case cases[] = {
      {[](THL7DoIt& d) { d.SetInTranslator(nullptr); }, "In Translator must be assigned"},
      {[](THL7DoIt& d) { d.SetOutTranslator(nullptr); }, "Translators must be assigned"},
      {[](THL7DoIt& d) { d.SetHL7Map(nullptr); }, "HL7Map must be assigned"},
      {[](THL7DoIt& d) { d.SetParameterObject(nullptr); }, "ParamaterObject must be assigned"},
  };
  Input.LoadFromString(OruMessage("M1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // A separate object is wired and then broken, which leaves the DoIt of the fixture untouched.
    THL7DoIt doIt;
    doIt.SetInTranslator(&Input.HL7Decoder());
    doIt.SetOutTranslator(&Output.HL7Decoder());
    doIt.SetHL7Map(&Map);
    doIt.SetParameterObject(&Params);
    c.Unwire(doIt);
    try {
      doIt.ExecuteSynch(false);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      // Searches within the message because an assertion appends details to its text. The spelling
      // has to match the raised text letter for letter.
      EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Behaviour.Made, 0);
}

TEST_F(PipelineTest, TheFolderSettingIsWrittenAndItsFoldersMade) {
  EXPECT_EQ(DoIt->ActiveDirectory(), Folder.Path() + "/ACTIVE/");
  EXPECT_EQ(DoIt->ArchiveDirectory(), Folder.Path() + "/ACTIVE/ARCHIVE/");
  // The setting is stored without a final slash, while the two directory properties end in one so
  // that file names can be appended directly.
  EXPECT_EQ(Global->Values().at("SERVER/MESSAGEDIR"), Folder.Path() + "/ACTIVE");
  EXPECT_TRUE(std::filesystem::is_directory(DoIt->ArchiveDirectory()));
}

TEST(FormatErrorStringTest, JoinsLinesWithCommas) {
  EXPECT_EQ(THL7DoIt::FormatErrorString("one"), "one");
  // Both "\r\n" and a lone "\n" count as one line break, so neither leaves an empty entry between
  // commas.
  EXPECT_EQ(THL7DoIt::FormatErrorString("one\r\ntwo\nthree"), "one,two,three");
}

}  // namespace
}  // namespace halyard
