// A generated result report of about 1 MB, as the pages write them: a header, then groups of
// biochemistry results in bordered tables with a comment each. Shared by the pagination tests
// and the document-output benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace halyard {

inline constexpr std::array<const char*, 12> kHTMLSampleAnalytes = {
    "Sodium",  "Potassium", "Chloride", "Bicarbonate", "Urea", "Creatinine",
    "Calcium", "Phosphate", "Albumin",  "Bilirubin",   "ALT",  "Glucose"};

inline std::string HTMLReportSample(std::size_t bytes = std::size_t{1} << 20) {
  std::string page =
      "<html><head><title>Result report</title><style>"
      "body { font-family: Arial; font-size: 13px; margin: 8px }"
      ".header { background: #1f4e79; color: white; padding: 6px; font-size: 16px }"
      ".patient { height: 1070px; border: 1px solid #b0b0b0; margin-bottom: 8px }"
      "table.obx { border-collapse: collapse; width: 100%; margin-bottom: 12px }"
      "table.obx td, table.obx th { border: 1px solid #b0b0b0; padding: 2px 6px }"
      "table.obx th { background: #dde6ef; text-align: left }"
      ".abnormal { color: red; font-weight: bold }"
      ".comment { font-family: 'Courier New'; white-space: pre; color: #333 }"
      "a.Action { color: #0645ad }</style></head><body>"
      "<div class=header>Result report &mdash; SMITH, Jane (F, 42) MRN 0012345</div>"
      "<div class=patient>Patient details and clinical notes</div>";
  int group = 0;
  while (page.size() < bytes) {
    ++group;
    page += "<h3>Request " + std::to_string(group) +
            " &mdash; Electrolytes, kidney and liver function</h3>"
            "<p><a class=Action href='action=CHANGE_DISPLAY_TYPE&amp;Type=PDF&amp;Index=" +
            std::to_string(group) +
            "'>Show as PDF</a></p>"
            "<table class=obx><tr><th>Test</th><th>Result</th><th>Units</th><th>Range</th>"
            "<th>Flag</th></tr>";
    for (std::size_t row = 0; row < kHTMLSampleAnalytes.size() * 2; ++row) {
      const bool abnormal = (row + static_cast<std::size_t>(group)) % 7 == 0;
      page += std::string("<tr><td>") + kHTMLSampleAnalytes[row % kHTMLSampleAnalytes.size()] +
              "</td><td" + (abnormal ? " class=abnormal" : "") + ">" +
              std::to_string(3.5 + static_cast<double>(row) * 0.25) +
              "</td><td>mmol/L</td><td>3.5&ndash;5.2</td><td>" + (abnormal ? "H" : "") +
              "</td></tr>";
    }
    page +=
        "</table><div class=comment>Comment: specimen received 08:12, analysed 09:40.\n"
        "Repeat if clinically indicated.</div>";
  }
  return page + "</body></html>";
}

}  // namespace halyard
