#pragma once
// The tracer dialogs: Tracer ("Tracer", the five tracers of ".ttc" with their active flag,
// concentration and density coefficient) and TracerIndividual ("Tracer distribution individually
// defined", which tracers have their own initial distribution, datasets 1441 to 1445).

#include "core/formats/ttc_file.h"

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::properties {

class Tracer : public QDialog {
    Q_OBJECT
public:
    Tracer();
    void load();
    void OK_Click();
    void Cancel_Click();
    void Help_Click();
    UnboundTable& TDBGrid1() { return *TDBGrid1_; }

    core::Tracer_Table Tracers{};
    int Tracer_Count = 5;

private:
    UnboundTable* TDBGrid1_;
};

// Loads the dialog and shows it modally.
void Show_Tracer();

class TracerIndividual : public QDialog {
    Q_OBJECT
public:
    TracerIndividual();
    void load();
    void List1_Click();
    void List2_Click();
    void Add_Click();
    void Remove_Click();
    void Edit_Click();
    void Save_Click();
    void Cancel_Click();
    // The table with the active flags from Chosen_Names (the rest as ".ttc" holds it now), to be
    // put in place by Save; raises when the file cannot be read.
    void SaveTracer();
    void LoadTracer();

    QListWidget& List1() { return *List1_; }
    QListWidget& List2() { return *List2_; }
    QLineEdit& EditTracer() { return *EditTracer_; }
    // Still loaded (hidden by Edit, not yet saved or cancelled).
    bool loaded() const { return loaded_; }

    core::Tracer_Table Tracers{};
    int Tracer_Count = 5;
    std::array<std::string, 5> Chosen_Names;

private:
    void unload();
    QListWidget *List1_, *List2_;
    QLineEdit* EditTracer_;
    QPushButton *Add_, *Remove_, *Edit_;
    bool loaded_ = false;
};

TracerIndividual& TracerIndividual_Form();
// Shows the dialog modally: again with its state when Edit hid it, else loaded afresh.
void Show_TracerIndividual();

} // namespace qx::properties
