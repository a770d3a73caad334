// The GELLO front end: compiles GELLO source with the compiler class over the grammar tables.
#pragma once

#include <string>

#include "gello/GelloVMIntf.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "parsers/ParserBase.h"

namespace halyard {

class IGelloLog;
class IOCLSequence;
class IOCLTuple;

inline constexpr const char* kGelloParseFailed = "GELLO Parse failed: ";
inline constexpr const char* kGelloExecuteTimer = "TGellov2Parser.ExecuteGello";
inline constexpr const char* kGelloRunLogged = "gello completed - returned ";
inline constexpr const char* kGelloRunLoggedNull = "gello completed - returned null";

enum TGelloRuntimeVersion : std::uint8_t {
  gello_version_unspecified,
  gello_version_0_9,
  gello_version_1_0,
  gello_version_2_0
};

class IGellov2Parser : public virtual IParser {
 public:
  static constexpr const char* kGuid = "{EADE60C1-D1BA-4546-9A8A-42E14D3F310B}";
  // A new machine with the last compilation's program; build errors reach the caller. With
  // `fastOptimisations` simple iteration bodies run as fast forms.
  virtual TRef<IGelloVM> Build(bool fastOptimisations) = 0;
  virtual Gello_rev2a_norwYaccClass* GetGelloYacc() = 0;
  // Compiles with the model data's class as the default context, then runs. `params` and
  // `version` are accepted and not used.
  virtual TRef<IOCLAny> ExecuteGello(const std::string& gelloCode, const TRef<IOCLAny>& modelData,
                                     const TRef<IOCLSequence>& params, TGelloRuntimeVersion version) = 0;
  // Compiles the source; raises EGelloParser "GELLO Parse failed: " and the messages on failure.
  virtual bool CompileGello(const std::string& gelloCode, const TRef<IRTTIClass>& defaultContext) = 0;
  virtual TRef<IRTTIClass> GetContextClass() = 0;
  virtual int GetErrorCount() = 0;
  // The log that every run writes one entry to, or null.
  virtual TRef<IGelloLog> GetGelloLog() = 0;
  virtual TRef<IRTTIGlobals> GetGlobals() = 0;
  virtual std::string GetHL7Data() = 0;
  virtual std::string GetModuleURI() = 0;
  virtual TRef<IRTTIClass> GetResultClass() = 0;
  // The variables of the last run.
  virtual TRef<IOCLTuple> GetVars() = 0;
  // Runs the compiled program with `modelData` (may be null) as the main block's context. The
  // machine is built on the first run after a compilation and kept until the next one; each run
  // gets a new variables tuple. A failure inside the run is an undefined result. With a log
  // attached, the run writes "gello completed - returned <literal>" (or "... null") with the
  // variables as data.
  virtual TRef<IOCLAny> RunGello(const TRef<IOCLAny>& modelData) = 0;
  virtual void SetGelloLog(const TRef<IGelloLog>& value) = 0;
  virtual void SetGlobals(const TRef<IRTTIGlobals>& value) = 0;
  virtual void SetHL7Data(const std::string& value) = 0;
  virtual void SetModuleURI(const std::string& value) = 0;
  virtual void SetVars(const TRef<IOCLTuple>& value) = 0;
};

// A new, independent front end.
TRef<IGellov2Parser> CreateGelloParser();

}  // namespace halyard
