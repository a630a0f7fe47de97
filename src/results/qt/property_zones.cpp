/*
 * Lets the user pick which grid block of an imported file supplies the property zones, or none.
 * Show_PropertyZones reuses one instance: load() resets the choice and enables the blocks that the
 * shared Import() state marks as found, then the dialog runs modally. cmdOK_Click turns the
 * checked button into a key text in that same state, so the Found_ flags must be set before the
 * dialog is shown. Closing the window without OK leaves Zone_Block_Key as it was.
 */
#include "results/qt/property_zones.h"

#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "results/import_state.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::results {

PropertyZones::PropertyZones() : QDialog(nullptr) {
    setObjectName(QStringLiteral("PropertyZones"));
    setWindowTitle(QStringLiteral("Define Property Zones"));
    setModal(true);
    lblExplanation_ = new QLabel(this);
    lblExplanation_->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation_->setWordWrap(true);
    auto* frame = new QGroupBox(QStringLiteral("Data block to determine the Property Zones"), this);
    frame->setObjectName(QStringLiteral("frmDataBlocks"));
    const char* captions[] = {"None", "Porosity", "Permeability", "Rock Thermal Capacity",
                              "Rock Thermal Conductivity"};
    // The position of a button is its meaning: load() and cmdOK_Click address the blocks by these
    // indexes, so reordering the captions means changing both.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        b->setObjectName(QStringLiteral("optDataBlock_%1").arg(i));
        optDataBlock_[static_cast<std::size_t>(i)] = b;
    }
    auto* grid = new QGridLayout(frame);
    grid->addWidget(optDataBlock_[0], 0, 0);
    grid->addWidget(optDataBlock_[1], 0, 1);
    grid->addWidget(optDataBlock_[2], 0, 2);
    grid->addWidget(optDataBlock_[3], 1, 0, 1, 3);
    grid->addWidget(optDataBlock_[4], 2, 0, 1, 3);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdHelp_ = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation_);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdOK_Click(); }); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
}

void PropertyZones::load() {
    core::Center_Window(this);
    lblExplanation_->setText(
        QStringLiteral("The file to be imported doesn't comprise the particular data block for the Property "
                       "Zones.\n\nPlease choose below which data block should be used alternatively."));
    const Import_State& st = Import();
    optDataBlock_[0]->setEnabled(true);
    // The buttons share one parent, so Qt keeps them exclusive: checking None here also clears the
    // choice left from an earlier showing of the same instance.
    optDataBlock_[0]->setChecked(true);
    optDataBlock_[1]->setEnabled(st.Found_POR != 0);
    optDataBlock_[2]->setEnabled(st.Found_PERM != 0);
    optDataBlock_[3]->setEnabled(st.Found_RHOCM != 0);
    // Two spellings, one ending in the letter O and one in the digit 0, share this option; either
    // being found is enough.
    optDataBlock_[4]->setEnabled(st.Found_WLFMO != 0 || st.Found_WLFM0 != 0);
}

void PropertyZones::cmdOK_Click() {
    Import_State& st = Import();
    if (optDataBlock_[0]->isChecked()) st.Zone_Block_Key = "# NONE";
    if (optDataBlock_[1]->isChecked()) st.Zone_Block_Key = "# POR";
    if (optDataBlock_[2]->isChecked()) st.Zone_Block_Key = "# PERM";
    if (optDataBlock_[3]->isChecked()) st.Zone_Block_Key = "# RHOCM";
    if (optDataBlock_[4]->isChecked()) {
        // When both spellings were found the one with the letter O wins; the key stored is one the
        // file holds.
        if (st.Found_WLFMO != 0)
            st.Zone_Block_Key = "# WLFMO";
        else if (st.Found_WLFM0 != 0)
            st.Zone_Block_Key = "# WLFM0";
    }
    accept();
}

void PropertyZones::cmdHelp_Click() {
    hooks().Call_Help(92);
}

PropertyZones& PropertyZones_Form() {
    // Created on the first call, which must come after the QApplication exists, and kept until the
    // program ends, as nothing here deletes it.
    static PropertyZones* form = new PropertyZones;
    return *form;
}

void Show_PropertyZones() {
    PropertyZones& form = PropertyZones_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::results
