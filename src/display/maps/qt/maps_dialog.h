#pragma once
// The maps dialog "Maps Options": the eight map overlays (page "Vector Graphics") and the
// geo-referenced raster base map with its two reference points (page "Raster Graphics").

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qx::display {

class PictureView;

class maps : public QDialog {
    Q_OBJECT
public:
    explicit maps(QWidget* parent = nullptr);
    ~maps() override;

    // Fills the dialog from the shared state (Form_Load).
    void load();

    // The zoom at which the whole picture fits the view, and the validity of the extent shown.
    float Whole_Map_Zoom = 0;
    std::int16_t Extent_Valid = 0;

    void Display_Whole_Map();
    void Draw_Reference_Points();

    // Events of the controls.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void MapsOpenFile_Click();
    void DXF_color_Click(int index);
    void Dxf_Files_MouseDown(int index, int button);
    void Command1_Click(int index);
    void CSPicture1_MouseDown(int button, int shift, float x, float y, bool inside = true);
    void SSTab1_Click(int previous_tab);
    void ValueEdit_Change(int index);
    // Ends picking: the mouse is free again and the pointer is the default.
    void end_picking();
    bool picking() const;

    PictureView* CSPicture1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void unload();
    void set_color_face(int index, std::int32_t color);
    std::int32_t color_face(int index) const;
    void show_extent(bool on);
    void view_changed();
    // Keeps the scroll offsets inside the zoomed picture.
    void clamp_scroll();

    QTabWidget* SSTab1 = nullptr;
    std::array<QPushButton*, 8> DXF_color{};
    std::array<QCheckBox*, 8> DXF_check{};
    std::array<QLineEdit*, 8> Dxf_Files{}, DXF_shift_X{}, DXF_shift_Y{}, DXF_factor{};
    std::array<QLineEdit*, 4> ValueEdit{};
    std::array<QLabel*, 2> coordinate_label{}, heading_y{};
    std::array<QPushButton*, 2> Command1{};
    QLineEdit* RasterFile = nullptr;
    QToolButton* MapsOpenFile = nullptr;
    QCheckBox* Basemap_visible_check = nullptr;
    QLabel* ExtentLabel = nullptr;
    QLabel* Extent = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    bool unloaded_ = false;
    bool loading_ = false;
    // The picture loaded with the dialog is fitted again once the view has its real size.
    bool fit_on_show_ = false;
};

// Shows the maps dialog modally (one instance, loaded each time).
void Show_Maps_Dialog();
// The dialog's one instance (tests).
maps& maps_dialog();

} // namespace qx::display
