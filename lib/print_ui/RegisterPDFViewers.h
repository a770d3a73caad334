// The QtPdf viewer registered with the PDF view manager under "WPTOOLS", so that stored
// "PDFVIEWER"/"IMPLEMENTER" settings keep working; and the windowed printing set-up.
#pragma once

namespace halyard {

// Registers the viewer, the CUPS printer system and the set-up dialog; idempotent.
void RegisterPDFViewers();

}  // namespace halyard
