// Decorators for the modifier tests: they record the order they run in and what the translator
// showed them, under test class names registered for the life of a test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7MessageModifier.h"
#include "modifiers/DecoratorClasses.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {

inline std::vector<std::string> ListLines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

// What the recording decorators saw: "<name> <segments shown> <individual mode>", in run order.
inline std::vector<std::string>& RecordedRuns() {
  static std::vector<std::string> runs;
  return runs;
}
inline int& LiveRecorders() {
  static int live = 0;
  return live;
}

template <char Letter>
class TRecordingDecorator : public TDecoratorOf<TRecordingDecorator<Letter>> {
 public:
  explicit TRecordingDecorator(std::unique_ptr<TDecoratorModifier> inner)
      : TDecoratorOf<TRecordingDecorator<Letter>>(std::move(inner)) {
    ++LiveRecorders();
  }
  ~TRecordingDecorator() override { --LiveRecorders(); }
  static std::string DisplayName() { return std::string("Record ") + Letter; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool) override {
    RecordedRuns().push_back(std::string(1, Letter) + " " + std::to_string(translator->GetCount()) +
                             (translator->IndividualMessages() ? " single" : " whole"));
    return {};
  }
};

// Raises from its change.
class TRaisingDecorator : public TDecoratorOf<TRaisingDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Raise"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*&, bool) override {
    throw EQDException("decorator failed");
  }
};

// Registers TTestA, TTestB, TTestC and TTestRaise for the test and forgets them after.
class TTestDecoratorClasses {
 public:
  TTestDecoratorClasses() {
    RegisterDecoratorClass<TRecordingDecorator<'A'>>("TTestA");
    RegisterDecoratorClass<TRecordingDecorator<'B'>>("TTestB");
    RegisterDecoratorClass<TRecordingDecorator<'C'>>("TTestC");
    RegisterDecoratorClass<TRaisingDecorator>("TTestRaise");
    RecordedRuns().clear();
  }
  ~TTestDecoratorClasses() {
    UnregisterDecoratorClasses({"TTestA", "TTestB", "TTestC", "TTestRaise"});
  }
  TTestDecoratorClasses(const TTestDecoratorClasses&) = delete;
  TTestDecoratorClasses& operator=(const TTestDecoratorClasses&) = delete;
};

// The class a chain built from `list` first fails on: chains are made from the last name to the
// first, so the last name not registered.
inline std::string FirstUnbuiltClass(const std::vector<std::string>& list) {
  for (auto name = list.rbegin(); name != list.rend(); ++name)
    if (!FindDecoratorClass(*name)) return *name;
  return {};
}

// One decorator over one message before, and the reply expected.
struct TDecoratorCase {
  const char* Label;
  const char* Decorator;
  std::string Before;
  bool SingleMessageOnly;
  std::string After;
};
// Runs each case through the program's factory (the test starts it).
inline void ExpectDecoratorCases(const std::vector<TDecoratorCase>& cases) {
  for (const TDecoratorCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(c.Before, c.Decorator)
                  ->HL7Response(c.SingleMessageOnly),
              c.After);
  }
}

// One message of a batch: its MSH (control ID `id`) and an OBR.
inline std::string TestMessage(const std::string& id, const std::string& version = "2.3.1") {
  return "MSH|^~\\&|Lab|LabFac^1.2.3^ISO|PMS|Clinic|20240301||ORU^R01|" + id + "|P|" + version +
         "|" + id + "7\rOBR|1||F" + id + "^Path^2.9^ISO\r";
}

inline std::string TestBatch(int messages) {
  std::string text = "FHS|^~\\&|Lab|LabFac|||||||F1\rBHS|^~\\&|Lab|LabFac|||||||B1\r";
  for (int index = 1; index <= messages; ++index) text += TestMessage("M" + std::to_string(index));
  return text + "BTS|" + std::to_string(messages) + "\rFTS|1\r";
}

// Changes nothing; stands in for a decorator class not built, under any name.
class TStandInDecorator : public TDecoratorOf<TStandInDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Stand-in"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*&, bool) override { return {}; }
};

// Registers TStandInDecorator under each of `names` not registered yet, and forgets those again.
class TStandInClasses {
 public:
  explicit TStandInClasses(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (FindDecoratorClass(name)) continue;
      RegisterDecoratorClass<TStandInDecorator>(name);
      FAdded.push_back(name);
    }
  }
  ~TStandInClasses() { UnregisterDecoratorClasses(FAdded); }
  TStandInClasses(const TStandInClasses&) = delete;
  TStandInClasses& operator=(const TStandInClasses&) = delete;

 private:
  std::vector<std::string> FAdded;
};

// Counts the writes of each "Section/Key" (every typed write of the store is a string write).
class TSwitchCountingStore : public TFakeGlobalStorage {
 public:
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override {
    Count(section, ident);
    TFakeGlobalStorage::WriteString(section, ident, value);
  }
  int Writes(const std::string& key) {
    std::lock_guard<std::mutex> lock(FCountLock);
    return FWrites[key];
  }

 private:
  void Count(const std::string& section, const std::string& ident) {
    std::lock_guard<std::mutex> lock(FCountLock);
    ++FWrites[section + "/" + ident];
  }
  std::mutex FCountLock;
  std::map<std::string, int> FWrites;
};

// The framework the factory reads its settings through: a fake global store and a log that
// keeps its lines.
class TModifierFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = FGlobal;
    services.Log = FLog;
    services.HL7Registrar = FRegistrar;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TFakeGlobalStorage> FGlobal = MakeRef<TFakeGlobalStorage>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  // Set before SetUp by fixtures whose decorators make display segments.
  TRef<IHL7Registrar> FRegistrar;
};

}  // namespace halyard
