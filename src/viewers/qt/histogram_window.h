#pragma once
// The histogram window Histogram ("Histogram"), modeless, one instance: one result parameter of a
// result file counted over every grid cell into the classes the user types, with mean, standard
// deviation and variance; the counts as bars over the class numbers; the classes, the parameter and
// the statistics kept in the result file's ".his".

#include "platform/qt/row_store.h"
#include "platform/vb_array.h"
#include "viewers/histogram_file.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qx {
class UnboundTable;
}
namespace qx::charts {
class Chart2D;
}

namespace qx::viewers {

class Histogram : public QDialog {
    Q_OBJECT
public:
    Histogram();
    ~Histogram() override;

    // Public procedures of the window.
    void Load_Matrix();
    // Reads the chosen field into the window's own array; false when the count is to stop.
    bool Get_Matrix_from_NLO();
    // Counts the field into the classes and computes the statistics; false when it failed.
    bool Get_Frequency();
    void Save_Histogram_Data();
    void Load_Histogram_Data();

    // Events.
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void cboParam_Click(int index);
    void cmdBrowse_Click();
    void cmdCount_Click();
    void cmdPrint_Click();
    void cmdExit_Click();
    void TDBGrid1_AfterUpdate();
    // Deletes a class row (Ctrl+Del in the table).
    void delete_row(int row);

    // Window state.
    std::string Result_File;
    std::int16_t Parameter_Index = -1;
    std::vector<float> Class_Bound;
    std::vector<std::int32_t> Class_Frequency;
    float Mean_Value = 0, Std_Deviation = 0, Variance_Value = 0;

    RowStore& store() { return store_; }
    UnboundTable* table() const { return TDBGrid1_; }
    charts::Chart2D* chart() const { return Chart2D1_; }
    QComboBox* cboParam() const { return cboParam_; }
    const VbArray<float, 3>& field() const { return Field_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape does nothing: the window ends by OK or by its close box.
    void reject() override {}

private:
    void reset_classes();
    // The class rows of the table, as the class file holds them.
    std::vector<Histogram_Row> class_rows() const;
    void set_statistics_labels();

    RowStore store_{3};
    VbArray<float, 3> Field_; // the counted field, this window's own
    charts::Chart2D* Chart2D1_ = nullptr;
    QGroupBox* Frame_[3] = {nullptr, nullptr, nullptr};
    QComboBox* cboParam_ = nullptr;
    UnboundTable* TDBGrid1_ = nullptr;
    QLabel* lblMean_ = nullptr;
    QLabel* lblStdDev_ = nullptr;
    QLabel* lblVar_ = nullptr;
};

// The one instance, loaded when first asked for.
Histogram& Histogram_Form();
bool Histogram_Loaded();
// Shows the window without blocking (loading it first when needed) and brings it to the front.
void Show_Histogram();
void Unload_Histogram();

} // namespace qx::viewers
