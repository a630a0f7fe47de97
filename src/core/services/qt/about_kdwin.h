#pragma once
// The About box and the terms dialog it opens.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qx::core {

class About_KDWIN : public QDialog {
    Q_OBJECT
public:
    About_KDWIN();

    // Form_Load: run by the opener each time the box is loaded.
    void load();

    void OK_Click();
    void Help_Click();
    void Notice_Click();
    void System_Click();

private:
    QLabel* ReleaseName_;
    QLabel* lblAuthors_;
    QLabel* distributor_;
};

class Rights : public QDialog {
    Q_OBJECT
public:
    Rights();

    // Form_Load: run by the opener each time the dialog is loaded.
    void load();
    void OK_Click();

private:
    QLabel* Label1_;
};

About_KDWIN& About_Form();
Rights& Rights_Form();

// Loads the About box and shows it modally (the Help menu's "&About Quorvex...").
void Show_About();

// Starts the first system-information program found on the search path, detached; otherwise says
// "System Information Is Unavailable At This Time".
void StartSysInfo();

} // namespace qx::core
