// What the prescription writer's save, preview and token steps ask of the desktop and the
// server: dialogs, the pass-phrase check, the barcode query, the preview, the script printer and
// the clock. The writer's presenter holds one set; tests replace its members.
#pragma once

#include <functional>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "prescribing_ui/dialogs/PrescriptionTokenSelectionPresenter.h"

namespace halyard {

class Exception;
class IQDPrescriptionData;

inline constexpr const char* kWriterNoBarcode =
    "Unable to retrieve ePrescribing barcode from server. Please change to paper prescription.";
inline constexpr const char* kWriterSaveFailedLog =
    "TPrescriptionManager.Execute - Unable to save prescription";
inline constexpr const char* kWriterSaveFailedNewElectronic =
    "Unable to save e-Prescription, change to a paper prescription and try again.\r\nError: %s";
inline constexpr const char* kWriterSaveFailedEditElectronic =
    "Unable to edit e-Prescription.\r\nError: %s";
inline constexpr const char* kWriterSaveFailedPaper = "Unable to save prescription - Error: %s";
// The order went, the paper did not: said so, with where to print it again.
inline constexpr const char* kWriterSentNotPrinted =
    "The prescription was sent, but the script was not printed. It can be printed again from "
    "the script history (Reprint).";
inline constexpr const char* kWriterSentNotPrintedBecause =
    "The prescription was sent, but the script was not printed: %s. It can be printed again from "
    "the script history (Reprint).";
inline constexpr const char* kWriterPrintFailedLog = "TfrmPrescriptionWriter.PrintPrescription";
// A save that got no answer: the server may hold the script already.
inline constexpr const char* kWriterSaveOutcomeUnknown =
    "The server did not confirm the save: the prescription may have been saved; saving again "
    "sends the same script.\r\nError: %s";
// The virtual-printer setting that names the script printer, and its stored default.
inline constexpr const char* kScriptPrinterSection = "VIRTUALPRINTER";
inline constexpr const char* kScriptPrinterKey = "ScriptPrinter";
inline constexpr const char* kScriptPrinterDefault = "Default Windows Printer";

// The answer of the restricted-benefit question.
enum class TRestrictedNoticeAnswer { Restricted, Private, Closed };

struct TPrescriptionWriterDesktop {
  // The token question (RunPrescriptionTokenSelection).
  TTokenSelectionRunner AskTokenDelivery;
  // An error box with an OK button.
  std::function<void(const std::string& text)> ShowError;
  // The restricted-benefit notice with its HTML, modal.
  std::function<TRestrictedNoticeAnswer(const std::string& html)> ShowRestrictedNotice;
  // The Schedule 8 pass phrase: asked, then checked against the signing key.
  std::function<bool(std::string& passPhrase)> AskPassPhrase;
  std::function<bool(const std::string& passPhrase)> CheckPassPhrase;
  // A new electronic-prescription barcode from the server, empty when it gave none.
  std::function<std::string()> GenerateBarcode;
  // Placer group and order numbers for a new prescription without them (the registrar's next
  // order identifier).
  std::function<void(const TRef<IQDPrescriptionData>& prescription)> AssignPlacerNumbers;
  // Writes a failed save to the program's log with its stack trace.
  std::function<void(const Exception& error, const std::string& location)> LogException;
  std::function<void(const TRef<IQDPrescriptionData>& prescription)> Preview;
  // The script printer's name (the setting, or its default).
  std::function<std::string()> ScriptPrinter;
  std::function<void()> ResetCurrentPrinterToSessionDefault;
  std::function<void(const std::string& printerName)> ApplyPrinterSetup;
  // The print dialog; true when confirmed, with the chosen printer's index made current.
  std::function<bool(int& printerIndex)> ExecutePrintDialog;
  std::function<void(const TRef<IQDPrescriptionData>& prescription)> Print;
  std::function<void(int printerIndex)> SetLastSelectedPrinter;
  std::function<TDateTime()> Now;
};

// The restricted-benefit notice of an indication and its note: "<p>" indication "</p>", then,
// with a note, "<p><b>Note: </b></p><p>" note "</p>".
std::string RestrictedNoticeHTML(const std::string& indication, const std::string& note);
// The notice as the viewer gets it: the drug database's markup cleaned of scripts, frames and
// outside references; empty when it cannot be cleaned.
std::string RestrictedNoticePage(const std::string& html);

// The real set: Qt dialogs over the active modal window (the writer), the PKI, the server's
// barcode query, the print manager and the printer manager.
TPrescriptionWriterDesktop PrescriptionWriterDesktopServices();

}  // namespace halyard
