// The GELLO front end over the parser base.
#include "gello/ebGellov2Parser.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/SysUtils.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloExceptions.h"
#include "gello/GelloExecutionLog.h"
#include "gello/GelloVM.h"
#include "logging/QDLogger.h"
#include "ocl/ebOCLTuple.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"

namespace halyard {

namespace {

constexpr const char* kParseErrorAtEnd = "error at the end of the text";
// How many of the tokens the grammar would have taken a parse error names.
constexpr int kParseErrorExpectedShown = 8;

class TGellov2Parser : public TParserBase, public virtual IGellov2Parser {
 public:
  TGellov2Parser()
      : TParserBase(tsResource, kGelloLexResource, kGelloYaccResource, kGelloLexClass, kGelloYaccClass) {
    SetOnError([this](const std::string& value, int line, int offset, int) { HandleParseError(value, line, offset); });
  }

  TRef<IGelloVM> Build(bool fastOptimisations) override {
    auto vm = MakeRef<TGelloVM>();
    vm->SetRuleDeadline(FRuleDeadline);
    vm->Load(GetGelloYacc()->Globals(), fastOptimisations);
    return TRef<IGelloVM>(vm.get());
  }

  Gello_rev2a_norwYaccClass* GetGelloYacc() override {
    auto* yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(GetParser());
    if (!yacc) throw EGelloParser("the GELLO parser class is not a Gello_rev2a_norwYaccClass");
    return yacc;
  }

  // True only when the parse met no syntax error and the compiler counted no error. A failure of
  // the run time itself (an invalid token, the parse stack's bound) is one more message. Either
  // way the machine of the previous compilation is dropped.
  bool Parse(const std::string& input) override {
    if (RefusedForSize(input.size())) return false;
    return Guarded([&] { return TParserBase::Parse(input); });
  }
  bool ParseFile(const std::string& fileName) override {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    if (!error && RefusedForSize(size)) return false;
    return Guarded([&] { return TParserBase::ParseFile(fileName); });
  }

  bool CompileGello(const std::string& gelloCode, const TRef<IRTTIClass>& defaultContext) override {
    Gello_rev2a_norwYaccClass* yacc = GetGelloYacc();
    yacc->SetDefaultContext(defaultContext);
    std::unique_ptr<TStringList> own;
    if (!yacc->Messages()) {
      own = std::make_unique<TStringList>();
      yacc->SetMessages(own.get());
    }
    struct TRestore {
      Gello_rev2a_norwYaccClass* yacc;
      bool own;
      ~TRestore() {
        if (own) yacc->SetMessages(nullptr);
      }
    } restore{yacc, own != nullptr};
    if (!Parse(gelloCode)) {
      std::string text;
      const TStringList& messages = *yacc->Messages();
      for (int i = 0; i < messages.Count(); ++i) text += messages[i] + "\r\n";
      throw EGelloParser(kGelloParseFailed + text);
    }
    return true;
  }

  TRef<IOCLAny> RunGello(const TRef<IOCLAny>& modelData) override {
    if (!FVm) FVm = Build(true);
    FVars = TOCLTuple::AnonymousTuple();
    if (auto debug = Supports<IGelloVMDebug>(FVm)) debug->SetVMVars(TRef<IRTTIClassInstance>(FVars.get()));
    TRef<IOCLAny> result = FVm->Execute(modelData);
    // The compile's clock ends with its first run; later runs of the program have their own.
    FRuleDeadline.reset();
    if (FGelloLog) LogResult(result);
    return result;
  }

  TRef<IOCLAny> ExecuteGello(const std::string& gelloCode, const TRef<IOCLAny>& modelData, const TRef<IOCLSequence>&,
                             TGelloRuntimeVersion) override {
    TRef<ISectionTimer> timer = StartSectionTimer(kGelloExecuteTimer);
    CompileGello(gelloCode, modelData ? modelData->GetInstanceType() : nullptr);
    return RunGello(modelData);
  }

  // The class the source's context statement names; where the source names none, the one the
  // caller gave as the context it expects.
  TRef<IRTTIClass> GetContextClass() override {
    Gello_rev2a_norwYaccClass* yacc = GetGelloYacc();
    return yacc->ContextClass() ? yacc->ContextClass() : yacc->DefaultContext();
  }
  int GetErrorCount() override { return GetGelloYacc()->ErrorCount(); }
  TRef<IGelloLog> GetGelloLog() override { return FGelloLog; }
  void SetGelloLog(const TRef<IGelloLog>& value) override { FGelloLog = value; }
  TRef<IRTTIGlobals> GetGlobals() override { return GetGelloYacc()->Globals(); }
  std::string GetHL7Data() override { return FHL7Data; }
  std::string GetModuleURI() override { return GetGelloYacc()->ModuleURI(); }
  TRef<IRTTIClass> GetResultClass() override { return GetGelloYacc()->ResultClass(); }
  void SetGlobals(const TRef<IRTTIGlobals>& value) override { GetGelloYacc()->SetGlobals(value); }
  void SetHL7Data(const std::string& value) override { FHL7Data = value; }
  void SetModuleURI(const std::string& value) override { GetGelloYacc()->SetModuleURI(value); }
  TRef<IOCLTuple> GetVars() override { return FVars; }
  void SetVars(const TRef<IOCLTuple>& value) override { FVars = value; }

 private:
  void LogResult(const TRef<IOCLAny>& result) {
    const std::string message = result ? kGelloRunLogged + result->GetasLiteral() : kGelloRunLoggedNull;
    FGelloLog->AddLog(message, TRef<IOCLAny>(FVars.get()), 0, 0);
  }

  // A text past kMaxGelloTextBytes is not parsed: one error message, and no machine.
  bool RefusedForSize(std::uintmax_t size) {
    if (size <= kMaxGelloTextBytes) return false;
    FVm = nullptr;
    FRuleDeadline.reset();
    GetGelloYacc()->AddErrorMessage(
        ekError, 0, 0,
        Format(kGelloTextTooLarge, TArgs{static_cast<long long>(size),
                                         static_cast<long long>(kMaxGelloTextBytes)}));
    return true;
  }

  template <class F>
  bool Guarded(F parse) {
    Gello_rev2a_norwYaccClass* yacc = GetGelloYacc();
    FVm = nullptr;
    bool ok = false;
    FErrorLine = 0;
    const TGelloRuleClockScope clock;
    FRuleDeadline = clock.Deadline();
    try {
      ok = parse();
    } catch (const SSException& e) {
      // An invalid token was reported to the handler first, at its own position.
      SSLex* lex = GetLexer();
      const int line = FErrorLine > 0 ? FErrorLine : lex ? lex->Line() : 0;
      const int offset = FErrorLine > 0 ? FErrorOffset : lex ? lex->Offset() : 0;
      yacc->AddErrorMessage(ekError, line, offset, e.Message());
      return false;
    }
    return ok && yacc->ErrorCount() == 0;
  }

  // Names what was found ("error at "="", or the end of the text) and what the grammar would have
  // taken there, the first few by name.
  void HandleParseError(const std::string& value, int line, int offset) {
    FErrorLine = line;
    FErrorOffset = offset;
    Gello_rev2a_norwYaccClass* yacc = GetGelloYacc();
    std::string text = value.empty() ? std::string(kParseErrorAtEnd) : "error at \"" + value + "\"";
    const TStringList expected = yacc->ValidTokens();
    if (expected.Count() > 0) {
      text += "; expected ";
      const int shown = std::min(expected.Count(), kParseErrorExpectedShown);
      for (int i = 0; i < shown; ++i)
        text += (i == 0 ? "" : ", ") + (expected[i] == "eof" ? std::string("end of text") : expected[i]);
      if (expected.Count() > shown) text += ", ...";
    }
    yacc->AddErrorMessage(ekError, line, offset, text);
  }

  TRef<IGelloLog> FGelloLog;
  std::string FHL7Data;
  TRef<IOCLTuple> FVars;
  TRef<IGelloVM> FVm;
  // The clock of the last compilation until its first run: the build and that run spend it.
  TGelloDeadline FRuleDeadline;
  int FErrorLine = 0;
  int FErrorOffset = 0;
};

}  // namespace

TRef<IGellov2Parser> CreateGelloParser() {
  RegisterGello();
  return MakeRef<TGellov2Parser>();
}

}  // namespace halyard
