// The QtPdf viewer registered with the PDF view manager under "WPTOOLS", so that stored
// "PDFVIEWER"/"IMPLEMENTER" settings keep working; and the windowed printing set-up.
#pragma once

namespace halyard {

// Registers the viewer, the CUPS printer system, the set-up dialog and the letter-style report
// print of the report set-ups; idempotent.
void RegisterPDFViewers();

}  // namespace halyard
