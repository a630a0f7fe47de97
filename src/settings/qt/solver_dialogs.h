#pragma once
// The three solver dialogs: NAG ("Explicit_Implicit": time weights, relaxation limits, termination),
// BiCGStab and PLU (time weights, preconditioners, termination). Each rewrites ".typ" lines 7 to 16,
// makes its solver the model's and stores the solver control words in cells (9,5) to (9,7).

#include "core/formats/typ_file.h"
#include "settings/solver_settings.h"

#include <QDialog>

#include <array>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace qx::settings {

enum class Solver_Kind { NAG, BiCGStab, PLU };

class Solver_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Solver_Dialog(Solver_Kind kind);
    void load();
    // NAG_Solver, BiCGStab_Solver or PLU_Solver.
    void Solver();
    void Slider_Click(int process);
    void Save_Click();
    void Quit_Click();
    void Help_Click();

    Solver_Kind kind() const { return kind_; }
    // FlowCond, FlowTerm, HeatCond, HeatTerm, TransCond, TransTerm.
    int Cond(int process) const { return cond_[static_cast<std::size_t>(process)]; }
    int Term(int process) const { return term_[static_cast<std::size_t>(process)]; }

private:
    Solver_Kind kind_;
    std::array<QSlider*, 4> slider_{};
    std::array<QLabel*, 4> value_{};
    std::array<QLineEdit*, 4> relax_{};
    std::array<QLineEdit*, 4> err_{};
    std::array<std::array<QRadioButton*, 5>, 4> termOpt_{};
    std::array<std::array<QRadioButton*, 4>, 4> condOpt_{};
    QGroupBox* Relaxation_ = nullptr;
    QLineEdit* NoIteration_;
    QLabel* IterationLabel_;
    QPushButton *Save_, *Quit_, *HelpButton_;
    std::array<int, 4> cond_{};
    std::array<int, 4> term_{};
    // True when a control shows `now` what it showed at loading of line `line`, one the layout cannot
    // hold (core::Typ_Box_Kept): that line goes back as read.
    bool kept(int line, const QString& now) const;

    core::Typ_File typ_;
    bool typ_complete_ = false;
    // What the boxes of lines 10 to 16 showed when loading ended (index: line).
    std::array<std::string, core::Typ_Line_Count + 1> shown_{};
};

Solver_Dialog& Solver_Form(Solver_Kind kind);
void Show_Solver_Dialog(Solver_Kind kind);

} // namespace qx::settings
