#pragma once
// What the program says about itself: its version, its names, the support contacts and the texts
// of the About box, the terms dialog and the error report. Every such text is kept here.

#include <string>
#include <vector>

namespace qx::core {

// The program's version: major, minor, revision.
inline constexpr int kVersionMajor = 4;
inline constexpr int kVersionMinor = 4;
inline constexpr int kVersionRevision = 0;

// "4.4.0".
std::string Program_Version_Text();

// The component named in the second line of an error report.
inline constexpr const char* kErrorReportComponent = "Quorvex";

// Support contacts of the error dialog.
inline constexpr const char* kSupportEmail = "support@example.org";
inline constexpr const char* kSupportWeb = "https://www.example.org/quorvex/support";

// The fourth line of the error dialog's comment.
inline constexpr const char* kErrorCommentContact =
    "Please send the error report by e-mail to support@example.org or by fax to the support contact.";

// About box texts.
inline constexpr const char* kInterfaceAuthors = "The Quorvex development team";
inline constexpr const char* kSimulatorAuthors = "The Tervan development team";
inline constexpr const char* kRightsHolder = "Copyright (c) The Quorvex project";

// The notice of the About box: paragraphs joined by line ends.
std::string About_Notice();

// The texts of the terms dialog, in their order.
const std::vector<std::string>& Terms_Texts();

// Programs that show system information, tried in this order by the About box's "System" button.
const std::vector<std::string>& System_Information_Programs();

} // namespace qx::core
