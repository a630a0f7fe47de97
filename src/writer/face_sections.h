#pragma once
// Recharge and heat flow on the outer faces of the model block: the recharge word under IQRE, the
// face arrays under QRE, QRELR and QREVH, and the heat-flow arrays under QTOP3D and QBASAL3D, for
// horizontal grids and vertical sections.

#include "platform/text_file.h"

#include <string>

namespace qx::writer {

// The recharge word of the current file: "NIX" or "RECH".
std::string& IQRE_Mode();

// Loads ".qre" and writes "RECH" when its top face holds a value other than 0, "NIX" otherwise.
void IQRE_Check(TextOut& out);
void IQRE_Check_Vertical(TextOut& out);

// The key line and the array line of "QRE", "QRELR" or "QREVH".
void Recharge(const std::string& key, TextOut& out);
void Recharge_Vertical(const std::string& key, TextOut& out);

// The key line and the array line of "QTOP3D" or "QBASAL3D", from ".qba".
void ConstHeatFlow(const std::string& key, TextOut& out);
void ConstHeatFlow_Vertical(const std::string& key, TextOut& out);

// The face writers: the runs of the cells of Work_Array on one or two faces, no line end.
// Horizontal grids: layer L; columns 1 and NCOL; rows NROW and 1.
void X_Y_Layer(TextOut& out, int layer);
void Y_Z_Layer(TextOut& out);
void X_Z_Layer(TextOut& out);
// Vertical sections: row R; layers 1 and NLAY; columns 1 and NCOL.
void X_Z_Layer_vertical(TextOut& out, int row);
void X_Y_Layer_vertical(TextOut& out);
void Y_Z_Layer_vertical(TextOut& out);

} // namespace qx::writer
