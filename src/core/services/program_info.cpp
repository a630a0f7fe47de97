/*
 * Supplies the program's fixed wording and its version text to the dialogs that show them. The
 * strings are built anew on each call, while the two lists are built once on first use and handed
 * out by reference, so a caller may keep that reference for the rest of the run.
 */
#include "core/services/program_info.h"

namespace qx::core {

std::string Program_Version_Text() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

std::string About_Notice() {
    return "Updates of this package are published at https://www.example.org/quorvex/.\r\n"
           "\r\n"
           "Distribution: Example Distribution, https://www.example.org/, distribution@example.org\r\n"
           "\r\n"
           "Support: support@example.org, https://www.example.org/quorvex/support\r\n"
           "\r\n"
           "The logo was drawn by the Quorvex project.";
}

// The order here is the order on screen: Rights::load joins the entries from first to last into
// one label.
const std::vector<std::string>& Terms_Texts() {
    static const std::vector<std::string> texts = {
        "The Tervan package (the simulator, its graphical user interface, data and documentation) is made "
        "available for the public interest and the advancement of science.",
        "Warning: this program is protected by law and international treaties.",
        "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
        "civil and criminal penalties.",
        kRightsHolder,
        "The user accepts all risks and damages that arise from the use of this software.",
    };
    return texts;
}

// Bare executable names without a path; StartSysInfo searches for each in turn and starts the
// first it finds, so an earlier entry wins where several are installed.
const std::vector<std::string>& System_Information_Programs() {
    static const std::vector<std::string> programs = {"kinfocenter", "hardinfo2", "hardinfo", "lshw-gtk",
                                                      "gnome-system-monitor"};
    return programs;
}

} // namespace qx::core
