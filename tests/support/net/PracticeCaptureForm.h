// The made-up pathology request form of the demo's practice ("Bay View Pathology Request"): where
// a request printed from a practice system puts each of its values, as the form-field
// definitions the practice's server holds in its data repository table "PrintCaptureFFD" read
// them. A request printed to the capture printer that matches it becomes an order (ORM^O01).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/net/PracticeServer.h"

namespace halyard::testnet {

// The title every page of the form starts with; the definition recognises the form by it.
inline constexpr const char* kDemoRequestTitle = "BAY VIEW PATHOLOGY REQUEST";
inline constexpr const char* kDemoRequestFormName = "Bay View Pathology Request";

// One value of the form: its field name (the name the order mapper reads), the label the form
// prints before it, and the rectangle of its value on an A4 page in hundredths of a millimetre
// from the top left corner.
struct TDemoRequestField {
  const char* FieldName;
  const char* Label;
  int Left, Top, Right, Bottom;
};

// The fields in the order the form prints them.
const std::vector<TDemoRequestField>& DemoRequestFields();
// Where the title stands and where the order's retrieval code and placer group are stamped.
inline constexpr int kDemoRequestTitleLeft = 1500, kDemoRequestTitleTop = 1000;

// The values of the demo's request, by field name: the patient Jane Citizen, two tests, the
// notes and the requesting doctor (Alice Author).
const std::vector<std::pair<std::string, std::string>>& DemoRequestValues();
// The request as a practice system prints it: a one-page A4 PDF with the title, each label and
// each value inside its field's rectangle (Helvetica).
std::string DemoRequestPDF();

// The form's definition text ("FFD=1", one field selection a line).
std::string DemoRequestFormDefinition();
// The table "PrintCaptureFFD" holding that one definition (the text as Base64, as the server
// stores it).
TRepositoryTable DemoPrintCaptureForms();

}  // namespace halyard::testnet
