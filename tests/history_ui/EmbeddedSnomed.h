// The concept controls searching a test's own rows of the embedded SNOMED CT subset, and a
// concept chosen in a control as a person chooses one: typed, the match taken with Return.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "config/ConfigObjects.h"
#include "controls_ui/qdSelectionBox.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "support/FakeStorage.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard::snomed_test {

// The concept controls search `rows` (the subset's text with its heading line), written into
// `folder`, with the embedded subset set in `storage`.
inline void UseEmbeddedSnomed(TFakeStorage& storage, const std::filesystem::path& folder,
                              const char* rows) {
  storage.Set("SNOMED", "USE_EMBEDDED", "1");
  storage.Set("SNOMED", "SERVER_SNOMEDLITE", "0");
  ReleaseFrameworkConfig();
  ReleaseEmbeddedSnomedLookup();
  const std::filesystem::path subset = folder / kEmbeddedSnomedFile;
  std::ofstream(subset) << rows;
  // The registry lives as long as the process: a subset an earlier test registered is pointed
  // at this one's rows.
  const TRef<IFileManager> files = GetClientHL7Files();
  if (const std::int32_t at = files->Indexof(kEmbeddedSnomedFile); at >= 0) {
    TVirtualFile* registered = files->GetVirtualFileProperties(at);
    registered->SetDiscFileName(subset.string());
    registered->SetHash("");
  } else {
    files->AddVirtualFile(kEmbeddedSnomedFile, subset.string(), "");
  }
}

// `text` typed into the control over what it held, and the first match taken; the keys go to
// the control itself, so that the drop-down open meanwhile keeps them.
inline void ChooseConcept(TSnomedControl* control, const char* text) {
  QWidget* inner = control->InnerWidget();
  ASSERT_NE(inner, nullptr);
  if (auto* line = qobject_cast<QLineEdit*>(inner)) line->selectAll();
  QTest::keyClicks(inner, QString::fromUtf8(text));
  // The match is highlighted once the filter has run.
  if (TebSnomedSelectionCombo* subset = control->SubsetCombo()) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return subset->Box()->ItemIndex() >= 0; }, 10000))
        << "the match highlighted";
  }
  QTest::keyClick(inner, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const TRef<IHL7CE> taken = control->SelectedConcept();
        return taken && !taken->GetIdentifier().empty();
      },
      10000))
      << "the match taken";
}

}  // namespace halyard::snomed_test
