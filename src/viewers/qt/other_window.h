#pragma once
// The window Other ("Available Parameter"): the parameter keys of the viewed file, from its first
// "# GEOLOGY" or "# PRES" line on; Select returns the chosen key through Other_Key.

#include "viewers/other_keys.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qx::viewers {

// The key last returned by the window Other; empty at program start.
extern std::string Other_Key;

class Other : public QDialog {
    Q_OBJECT
public:
    // Loads the keys of `file` (the viewer's file box).
    explicit Other(const std::string& file, QWidget* parent = nullptr);

    QListWidget* List1() const { return List1_; }
    QLineEdit* SelectedParameter() const { return SelectedParameter_; }
    void List1_Click();
    void Select_Click();
    void Cancel_Click();

private:
    QListWidget* List1_;
    QLineEdit* SelectedParameter_;
    QPushButton *Select_, *Cancel_;
};

} // namespace qx::viewers
