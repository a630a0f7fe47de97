#pragma once
// The chart window View3D ("Parameter Distribution") of the spatial viewer: the chart Chart3D1 with
// the buttons Back and Print. Page Up and Page Down step through the sections; the window sees the
// keys before its controls.

#include <QPoint>
#include <QWidget>

class QPushButton;

namespace qx::charts {
class Chart3D;
}

namespace qx::viewers {

class View3D : public QWidget {
public:
    View3D();
    ~View3D() override;

    charts::Chart3D* Chart3D1() const { return chart_; }
    QPushButton* cmdBack() const { return cmdBack_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }

    void cmdBack_Click();
    void cmdPrint_Click();
    // KeyCode as the keyboard reports it: 33 Page Up, 34 Page Down; other keys do nothing.
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    charts::Chart3D* chart_;
    QPushButton *cmdBack_, *cmdPrint_;
};

// Places of Back and Print (left, top) for a window of W x H twips.
struct View3D_Places {
    QPoint back, print;
};
View3D_Places View3D_Button_Places(int W, int H);

} // namespace qx::viewers
