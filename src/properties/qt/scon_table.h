#pragma once
// The source concentration dialog SCON_Table ("Concentration of Injected Species"): one row per
// well, the five well columns (number, cell, first-period rate) and one column per transported
// species and active tracer, stored in ".sco" (".dhs" under the Debye-Hückel chemistry models 1
// and 3).

#include "properties/chemistry_species.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;

namespace qx {
class UnboundTable;
}

namespace qx::properties {

class SCON_Table : public QDialog {
    Q_OBJECT
public:
    SCON_Table();
    void load();
    void ColumnWidth_Click();
    void Clear_Click();
    void OK_Click();
    void Cancel_Click();
    void Help_button_Click();
    // The active tracers of ".ttc" into Tracer_Numbers; their count (0 after a reported failure).
    int activeTracer();

    UnboundTable& TDBGrid1() { return *TDBGrid1_; }
    QComboBox& ColumnWidth() { return *ColumnWidth_; }
    float cell(int col, int row) const {
        return UserData.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(MaxCol) +
                           static_cast<std::size_t>(col));
    }

    std::vector<float> UserData; // row after row, MaxCol values a row
    int MaxCol = 5;
    int MaxRow = 0;
    std::array<float, 100> Column_Keys{}, Stored_Keys{};
    std::array<std::int16_t, 5> Tracer_Numbers{};

private:
    void fill_well_columns();
    std::string file_name() const;
    UnboundTable* TDBGrid1_;
    QComboBox* ColumnWidth_;
    bool writable_ = true; // false when the table exceeds its limits: OK writes nothing
};

void Show_SCON_Table();

} // namespace qx::properties
