#pragma once
// The modeless dialog tal2plt ("Rewrite TecPlot Result Files"): the Tecplot file to rewrite, the
// proposed ".plt" output, and the renames and recalculations of the columns.

#include "results/tal2plt.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::results {

class tal2plt : public QDialog {
public:
    tal2plt();

    void load(); // Form_Load: every field at its initial text, the window centred
    void cmdBrowse_Click();
    void cmdRewrite_Click();
    void cmdHelp_Click();
    void cmdExit_Click();

    // The fields as Rewrite takes them.
    Tal2plt_Form form() const;

private:
    QLabel *Label1_, *Label2_;
    std::array<QCheckBox*, 7> Check_{};
    std::array<QLineEdit*, 19> Text_{};
    QLineEdit *txtValueX_, *txtValueY_, *txtValueZ_, *txtValueH_, *txtValuePerm_, *txtValueElements_;
    QComboBox *comX_, *comY_, *comZ_, *comH_, *comPerm_, *comElements_;
    std::string last_name_, last_title_; // the file dialog starts with the name chosen last
    std::int16_t filter_ = 1;
};

// The one instance (created on first use).
tal2plt& tal2plt_Form();
// Loads the dialog unless it is open, and shows it modeless.
void Show_tal2plt();

} // namespace qx::results
