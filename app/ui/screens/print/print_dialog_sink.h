#pragma once

class QWidget;

namespace vyk {

/// Gives the sheet printer the system print dialog: the dialog opens without
/// blocking (open(), awaited on finished), and the PDF then goes as a direct
/// job to the queue the user chose, or into the file when printing to one.
/// `parentWindow` (may be null: the active window) owns the dialog.
void installPrintDialogSink(QWidget* parentWindow = nullptr);

}  // namespace vyk
