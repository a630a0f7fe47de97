#pragma once
// The monitoring-logs window ReWrite ("Monitoring Logs"), modeless, one instance: the table of the
// model's monitoring points with their cells and file numbers, the point and parameter lists, the
// result file (Browse), the log import and Show Log.

#include "viewers/shortened_caption.h"

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::viewers {

class ReWrite : public QDialog {
    Q_OBJECT
public:
    ReWrite();
    ~ReWrite() override;

    void Form_Load();
    void Monitors_Load();
    void Set_Graph_Properties();
    void Check_Number_Solutes_Solids();
    void cmdBrowse_Click();
    void Import_Click();
    void ChParameter_Click(int index, int position);
    void ViewGraph_Click();
    void Help_Click();
    void Exit_Click();

    // Public variables the log view reads.
    std::string Result_File;
    std::int16_t Number_Solutes = 0;
    std::int16_t Number_Solids = 0;
    std::string Result_Title;

    UnboundTable* table() const { return TDBGrid1_; }
    QComboBox* ChParameter(int index) const { return ChParameter_[index]; }
    QPushButton* ViewGraph() const { return ViewGraph_; }
    // The table's cell as shown (row = point - 1).
    QString cell(int row, int col) const;
    std::string caption() const { return caption_; }

protected:
    void closeEvent(QCloseEvent* event) override;
public:
    // Escape does nothing: the window ends by its Exit button or its close box, which unload it
    // (a dialog's Escape would only hide the one instance).
    void reject() override {}

private:
    void set_caption(const std::string& path);
    void enable_view_graph_for(const std::string& result_file);
    // Asks for a result file; true when one was chosen (it becomes Result_File and Result_Title).
    bool browse_result_file();

    UnboundTable* TDBGrid1_ = nullptr;
    QComboBox* ChParameter_[2] = {nullptr, nullptr};
    QPushButton* ViewGraph_ = nullptr;
    std::vector<std::vector<QString>> Monitor_Table; // [row][col]
    std::string caption_;
};

// The one instance, loaded when first asked for.
ReWrite& ReWrite_Form();
bool ReWrite_Loaded();
void Show_ReWrite();
void Unload_ReWrite();

} // namespace qx::viewers
