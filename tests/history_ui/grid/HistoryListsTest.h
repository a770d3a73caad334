// The past-history lists' tests: offscreen, in the editing model's framework, with the lists'
// rows, the archetypes and the record's readers registered.
#pragma once

#include "XML/RegisterXML.h"
#include "archetype/RegisterArchetype.h"
#include "history/HistoryOBXRows.h"
#include "history_ui/RegisterHistoryUI.h"
#include "parsers/RegisterParsers.h"
#include "terminology/RegisterTerminology.h"
#include "ui/UiTestSupport.h"

namespace halyard::history_test {

class THistoryListsTest : public HistoryWriterTest {
 protected:
  THistoryListsTest() { EnsureApplication(); }
  void SetUp() override {
    RegisterXML();
    RegisterTerminology();
    HistoryWriterTest::SetUp();
    RegisterArchetype();
    RegisterParsers();
    RegisterHistoryUI();
  }
};

}  // namespace halyard::history_test
