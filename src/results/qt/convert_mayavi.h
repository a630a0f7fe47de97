#pragma once
// The modeless dialog ConvertMayaVi ("Convert Result Data for MayaVi"): the result file to convert,
// the dataset type, the axis scale factors, one box per base field and, after the file's chemistry
// counts, one per tracer, component and mineral; u.grad(T) on request.

#include "results/convert_mayavi_run.h"
#include "results/mayavi_names.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qx::results {

class ConvertMayaVi : public QDialog {
public:
    ConvertMayaVi();

    void load(); // Form_Load
    void cmdBrowse_Click();
    void cmdConvert_Click();
    void chkugradT_Click();
    void cmdExit_Click();
    void cmdHelp_Click();
    void Prepare_CheckBoxes();

    // The conversion the ticked boxes ask for.
    MayaVi_Request request() const;
    const Chemistry_Counts& counts() const { return counts_; }

private:
    void set_file(const std::string& path);
    void Adjust_Form();

    std::string sResultFile_;
    Chemistry_Counts counts_;
    QLabel* lblFilename_;
    QRadioButton *optTypeStrPoints_, *optTypeRectGrid_;
    QLineEdit *txtXAxis_, *txtYAxis_, *txtZAxis_;
    QCheckBox* chkugradT_;
    QCheckBox *chkTemp_, *chkPres_, *chkHead_, *chkDichte_, *chkVector_, *chkPor_, *chkPerm_;
    std::array<QCheckBox*, MayaVi_Tracer_Boxes> chkTracer_{};
    std::array<QCheckBox*, MayaVi_Component_Boxes> chkChem_{};
    std::array<QCheckBox*, MayaVi_Mineral_Boxes> chkMin_{};
    QGridLayout* chemistry_;
    std::string last_name_, last_title_;
    std::int16_t filter_ = 1;
};

// The one instance (created on first use).
ConvertMayaVi& ConvertMayaVi_Form();
// Loads the dialog unless it is open, and shows it modeless.
void Show_ConvertMayaVi();

} // namespace qx::results
