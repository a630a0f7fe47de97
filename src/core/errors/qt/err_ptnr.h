#pragma once
// The error dialog: shows a run-time error reported by a registered procedure, appends the report
// to the report log, lets the user print, save or mail the report and returns how to go on:
// 0 retry, 1 next statement, 2 leave the procedure, 3 end the program. It exists once for the
// whole run and is hidden, not destroyed, after each report.

#include "platform/runtime_error.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;

namespace qx::core {

class ErrPtnr : public QDialog {
    Q_OBJECT
public:
    ErrPtnr();

    // Shows the report modally and returns the chosen continuation. `Buttons` offers "&Retry" (1),
    // "Resume &Next" (2), "Leave &Procedure" (4) and "&End QX" (8). A report raised while the dialog
    // is shown is appended to the report log and answered 2 without a second dialog.
    int OnError(const std::string& ModuleName, const std::string& ProcName, std::int16_t Buttons,
                const RuntimeError& error, int line = 0);

    // Lays the dialog out for the button mask.
    void Arrange_Error_Dialog(std::int16_t Buttons);

    // The report of the error on display, built now.
    std::string Build_Error_Protocol() const;

    // The report buttons (0 print, 1 save, 2 e-mail, 3 web) and the continuation buttons.
    void cmdProtocol_Click(int Index);
    void cmdContinue_Click(int Index);

    // Tests direct the printer (to a PDF file); nullptr puts the default printer back.
    static void set_printer_setup(std::function<void(QPrinter&)> setup);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void print_report(const std::string& report);
    void save_report(const std::string& report);
    void copy_to_clipboard(const std::string& report);

    QGroupBox* framComment_;
    QGroupBox* framFehler_;
    QGroupBox* framProtocol_;
    QGroupBox* framCallStack_;
    QGroupBox* framContinue_;
    QLabel* lblComment_;
    std::array<QLabel*, 4> lblError_{};
    std::array<QPushButton*, 4> cmdProtocol_{};
    std::array<QPushButton*, 4> cmdContinue_{};
    QListWidget* lstCallStack_;
    std::array<std::string, 4> values_;
    int chosen_ = 2;
};

// The one error dialog of the run (created hidden on first use).
ErrPtnr& ErrPtnr_Form();

// The error dialog's report for a trap of a registered procedure.
int OnError(const std::string& ModuleName, const std::string& ProcName, std::int16_t Buttons,
            const RuntimeError& error, int line = 0);

// The comment shown at the top of the dialog (four lines joined by CR LF).
std::string Error_Comment_Text();
// The message of "&E-Mail" (eight lines joined by CR LF).
std::string Error_Mail_Text();

} // namespace qx::core
