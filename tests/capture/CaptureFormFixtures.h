// Order-form fixtures: a synthetic pathology request page as a metafile, and the "FFD=1"
// definitions of three forms, one of which the page is.
#pragma once

#include <string>

#include "support/EMFPageWriter.h"

namespace halyard {

// Where the pathology page puts its texts (whole records, no advances; Arial).
//   title "PATHOLOGY REQUEST"    at (100, 100), height -40
//   "SMITH, John"                at (300, 300)
//   "12 Smith St" over "Brisbane QLD 4000" at (300, 400) and (300, 450)
//   "FBE, UEC; Chlamydia PCR, Urine" at (300, 600)
//   "Dr Jones" drawn at height -42 at (300, 800), "Dr Brown" at -40 at (300, 850)
inline std::string CaptureFormPathologyPage() {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.CreateFont(2, -42, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({100, 100, 900, 140}, 100, 130, u"PATHOLOGY REQUEST");
  page.ExtTextOutW({300, 300, 600, 340}, 300, 330, u"SMITH, John");
  page.ExtTextOutW({300, 400, 600, 440}, 300, 430, u"12 Smith St");
  page.ExtTextOutW({300, 450, 700, 490}, 300, 480, u"Brisbane QLD 4000");
  page.ExtTextOutW({300, 600, 1200, 640}, 300, 630, u"FBE, UEC; Chlamydia PCR, Urine");
  page.SelectObject(2);
  page.ExtTextOutW({300, 800, 500, 842}, 300, 830, u"Dr Jones");
  page.SelectObject(1);
  page.ExtTextOutW({300, 850, 500, 890}, 300, 880, u"Dr Brown");
  return page.Finish();
}

// The pathology form: the title tested at its exact point and by a pattern anchored before the
// final line break, the patient, the address on two lines, the tests with observations, the
// doctor drawn at -42 and a literal form name.
inline const char* CaptureFormPathologyDefinition() {
  return "FFD=1\r\n"
         "Title,50,50,1000,200,0,-1,^PATHOLOGY REQUEST\\r\\n$,0,-1,100,100\r\n"
         "Patient,250,250,1000,350,0,0,,1\r\n"
         "Address,250,380,1000,500,0,0,,1,0,-1,-1,,0\r\n"
         "Tests,250,580,1300,700,0,0,,1,0,-1,-1,"
         "\"FBE|CE|1234-5^Blood count^LN|2|FBE^Full blood count^LN|L|0|A;"
         "|CE|60572-5^^LN^ENTRY^^EN 13606|1|||-1;"
         "Chlamydia PCR, (\\w+)|ST|5678-9^Chlamydia^LN|1.1|$1|R|0\","
         "0,0,0,,,,0\r\n"
         "Doctor,250,780,1000,900,0,0,,1,0,-1,-1,,1,0,0,C,,,0,-42\r\n"
         "FormName,0,0,1,1,0,0,,1,0,-1,-1,,0,0,0,L,,QML Pathology\r\n";
}

// A radiology form: the title must read RADIOLOGY REQUEST.
inline const char* CaptureFormRadiologyDefinition() {
  return "FFD=1\r\n"
         "Title,50,50,1000,200,0,-1,RADIOLOGY REQUEST\r\n"
         "Patient,250,250,1000,350,0,0,,1\r\n";
}

// A catch-all: no input fields, so every page matches.
inline const char* CaptureFormAnyPageDefinition() {
  return "FFD=1\r\n"
         "Everything,0,0,5000,5000,0,0,,1\r\n";
}

}  // namespace halyard
