#pragma once
// What the flow and the thermal rock properties dialogs share: a table of one row per property and
// one column per zone over the dialog's own cell texts (`UserData`), the property-zone file's 35
// lines as read, loading zone fields into rows, Load from another model, Clear, and the checks OK
// makes before anything is written.

#include "core/formats/mco_file.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qx {
class UnboundTable;
}

namespace qx::properties {

// A row of the table: its name and the ".mco" line it belongs to.
struct Zone_Row {
    const char* name;
    int line;
    const char* keyword; // written at column 1 of the line
};

class Zone_Property_Form : public QDialog {
    Q_OBJECT
public:
    UnboundTable& TDBGrid1() { return *TDBGrid1_; }
    // The text of a cell: column 0 the row name, column z zone z's value.
    QString cell(int row, int col) const;
    void set_cell(int row, int col, const QString& text);
    int MaxRow() const { return static_cast<int>(rows_.size()); }
    int MaxCol() const;

    void Clear_Click();
    void Help_Click();
    void Cancel_Click();

protected:
    Zone_Property_Form(const char* name, const char* caption, const char* table_caption, int help_context);

    // Sets the rows (names and lines) and empties every cell.
    void set_rows(std::vector<Zone_Row> rows);
    const Zone_Row& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
    // Row r's cells from the zone fields of its line in `f`, trimmed.
    void fill_row(int r, const core::Mco_File& f);

    // Reads the model's property-zone file into MCO_Lines. A file shorter than 35 lines is damaged:
    // `damaged_message` is shown and a fresh file written, and the result is false (the dialog is
    // not shown, as the message asks the user to open it again). Other errors are reported under
    // `module` and "Form_Load" and give false as well.
    bool read_model_mco(const char* module, const char* damaged_message);

    // Asks for another model's property-zone file; nothing when cancelled, or when it holds fewer
    // than `lines` lines or does not begin its line 1 with "Fluid Flow" (and, when `heat`, its
    // line 9 with "Heat"), which says "File has a wrong format.".
    std::optional<core::Mco_File> load_other_mco(const char* filter, int lines, bool heat);

    // Builds the ".mco" line of row r from its cells (a value wider than its field raises 5 naming
    // the keyword and the zone). `zone1` replaces zone 1's text when given.
    std::string zone_line(int r, const std::optional<std::string>& zone1 = std::nullopt) const;

    // Checks the cells of every row: each a number or empty (no comma, within the range of the type
    // it is read into) that fits its field of the file; the cells of `required_row` (-1: none) must
    // not be empty. Shows the refusal naming zone, row and text and returns false.
    bool check_cells(int required_row) const;

    // The refusal of OK: a beep and the message (exclamation icon, title "Message").
    static void refuse(const std::string& text);

    void closeEvent(QCloseEvent* e) override;

    core::Mco_File MCO_Lines;
    std::vector<std::vector<QString>> UserData; // [column][row]
    QVBoxLayout* layout_;
    QPushButton* OK_;
    QPushButton* Load_;
    QPushButton* Clear_;
    QPushButton* Cancel_;
    QPushButton* Help_;

private:
    UnboundTable* TDBGrid1_;
    std::vector<Zone_Row> rows_;
    int help_context_;
};

} // namespace qx::properties
