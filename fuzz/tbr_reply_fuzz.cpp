// Fuzzed tabular replies (any bytes, or RDF, RDT, QAK and ERR segments built from the input)
// through the reply viewer into list views: no crash; a failure is the program's exception;
// every row has at most as many cells as the view has columns.
#include <QTreeWidget>
#include <string>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "controls_ui/TBRViewer.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  RegisterHL7DateTime();
  StartTestFramework(services);
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string reply =
      fuzz::ReplyFromInput(input, "MSH|^~\\&|SRV|FAC|CLI|FAC|20210101||TBR^R08|1|P|2.3.1\r",
                           {"RDF", "RDT", "QAK", "ERR", "MSA", "MSH"}, 64);
  QTreeWidget first;
  QTreeWidget second;
  TTBRViewer viewer;
  viewer.SetListView(&first);
  viewer.SetOnNeedViewer([&](QObject*, const std::string& tag, QTreeWidget*& view) {
    if (!tag.empty() && tag[0] == 'B') view = &second;
  });
  viewer.SetOnTranslateStatus(
      [](QObject*, const std::string&, int& index, std::string& c) { c = std::to_string(index); });
  fuzz::Guarded([&] { viewer.TBRtoListView(reply); });
  for (QTreeWidget* view : {&first, &second})
    for (int row = 0; row < view->topLevelItemCount(); ++row)
      if (view->topLevelItem(row)->columnCount() > std::max(view->columnCount(), 1))
        __builtin_trap();
  return 0;
}
