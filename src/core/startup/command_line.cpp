#include "core/startup/command_line.h"

#include "core/startup/model_path_check.h"
#include "core/startup/model_recovery.h"
#include "core/startup/open_model.h"

#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <algorithm>
#include <filesystem>

namespace qx::core {

namespace {

// `p` with "." and ".." worked out as the system opens it: the part up to the last ".." resolved on
// the disk (a ".." after a linked folder leads to the parent of the folder linked to), the rest
// as written; lexically where the disk holds nothing to resolve.
std::filesystem::path without_dot_dot(const std::filesystem::path& p) {
    std::filesystem::path head, tail;
    bool dot_dot = false;
    for (const auto& part : p) {
        if (part == "..") {
            head /= tail / part;
            tail.clear();
            dot_dot = true;
        } else {
            tail /= part;
        }
    }
    if (!dot_dot) return p.lexically_normal();
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(head, ec);
    if (ec) resolved = head.lexically_normal();
    return (resolved / tail).lexically_normal();
}

// Whether a journal of a change of the model `path` stands in its folder: a change cut short may
// keep its model file at a hidden name. A folder that cannot be listed holds none that is seen.
bool model_record_beside(const std::string& path) {
    const std::filesystem::path model(path);
    const std::string model_name = model.filename().string();
    const auto names = root_list(model.parent_path());
    if (!names) return false;
    return std::any_of(names->begin(), names->end(), [&](const std::string& name) {
        const auto w = parse_work_name(name);
        return w && w->kind == WorkKind::Journal && work_base_serves(w->base, model_name);
    });
}

} // namespace

Command_Line_Model Read_Command_Line(const std::vector<std::string>& arguments,
                                     const std::string& start_folder) {
    Command_Line_Model m;
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) text += ' ';
        text += arguments[i];
    }
    if (text.empty()) return m;

    const std::size_t slash = text.rfind('/');
    m.title = slash == std::string::npos ? text : text.substr(slash + 1);
    if (text.size() < 4 || fold_case(text.substr(text.size() - 4)) != ".qx1") {
        m.action = Command_Line_Model::Action::Beep;
        return m;
    }
    m.action = Command_Line_Model::Action::Open;
    std::filesystem::path p(text);
    if (p.is_relative() && !start_folder.empty()) p = std::filesystem::path(start_folder) / p;
    m.path = without_dot_dot(p).generic_string();
    return m;
}

void Open_Command_Line_Model(const std::vector<std::string>& arguments, const std::string& start_folder) {
    ErrorScope err{"Startup", "Command_Line_Model", Trap::Quiet};
    Command_Line_Model m;
    err.step([&] { m = Read_Command_Line(arguments, start_folder); });
    switch (m.action) {
    case Command_Line_Model::Action::None:
        break;
    case Command_Line_Model::Action::Beep:
        err.step([] { ui().beep(); });
        break;
    case Command_Line_Model::Action::Open:
        if (!Model_Path_Accepted(m.path, "Open Model")) break;
        // A mistyped path opens nothing: no new model is made in its place, and nothing is written
        // (not even a lock file). A name that is there but no regular file (a FIFO) goes on to the
        // opening, which refuses it naming it.
        if (std::error_code ec; !find_nocase(m.path) && !std::filesystem::exists(m.path, ec)) {
            const auto missing = [&] {
                ui().message_box(m.path + " does not exist.", MsgButtons::OK, MsgIcon::Exclamation,
                                 "Open Model");
            };
            bool record = false;
            err.step([&] { record = model_record_beside(m.path); });
            if (!record) {
                err.step(missing);
                break;
            }
            // The model file may wait at a hidden name of a change cut short: the opening goes ahead
            // as Open Model's (its lock, its recovery and its questions), and the model opens once its
            // recovery has made the model file stand.
            err.step([&] {
                Recovery_Messages_Once once;
                Model_Opening opening(m.path, "Open Model"); // the opening below marks it opened
                if (opening.refused() || !Recover_Model_Files(m.path)) return;
                if (!find_nocase(m.path)) {
                    missing();
                    return;
                }
                std::int16_t Ok = 0;
                Open_Model(m.path, m.title, Ok);
            });
            break;
        }
        err.step([&] {
            std::int16_t Ok = 0;
            Open_Model(m.path, m.title, Ok);
        });
        break;
    }
}

} // namespace qx::core
