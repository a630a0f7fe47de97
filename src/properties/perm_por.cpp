/*
 * Turns the status table and the user's answers into a plan, then carries the plan out inside a
 * single model change. ask_plan reads the cells and puts the questions; Save_Per_Por then runs the
 * caller's additions, the builds and the new cell values, in that order, within the commit. A
 * failed build leaves the commit as a Perm_Por_Reported, which Save_Per_Por turns into a false
 * result.
 */
#include "properties/perm_por.h"

#include "core/arrays/perm_por.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "platform/error_scope.h"
#include "platform/ui.h"

#include <vector>

namespace qx::properties {

namespace {

using core::Data_Status;

const char* const Title = "Permeability / Porosity Definition";
const char* const Ask_Por =
    "Porosity values are already defined in the cell-by-cell mode. When you go on these "
    "values will be overwriten. Continue?";
const char* const Ask_Perm =
    "Permeability values are already defined in the cell-by-cell mode. When you go on "
    "these values will be overwriten. Continue?";
const char* const Ask_Both =
    "Porosity and Permeability values are already defined in the cell-by-cell mode. When "
    "you go on these values will be overwriten. Continue?";
const char* const Saved_Both =
    "Initial distribution of Porosity and Permeability is saved. You can adapt the values "
    "in the cell-by-cell mode.";
const char* const Saved_Por =
    "Initial distribution of Porosity is saved. You can adapt the values in the cell-by-cell mode.";
const char* const Saved_Perm =
    "Initial distribution of Permeability is saved. You can adapt the values in the cell-by-cell mode.";

bool ask(const char* text) {
    return ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

// What a save builds, decided by the status cells and the user's answers.
struct Plan {
    std::vector<const char*> builds; // in this order
    const char* saved = nullptr;     // the message once it is in place
    struct Cell {
        int i, j;
        std::int16_t value;
    };
    std::vector<Cell> cells; // the status cells it sets
};

// Status 2 in cell (3, 2) stands for permeability set cell by cell, in (3, 3) for porosity. Only
// such an array needs a question; the other is built unasked. With (3, 3) at 2 and (3, 2) at 0,
// Yes builds both and sets both cells to 0, while No builds ".per" alone and leaves (3, 3) at 2,
// so the question comes again at the next save.
Plan ask_plan() {
    const bool perm_set = Data_Status(3, 2) == 2;
    const bool por_set = Data_Status(3, 3) == 2;
    if (!perm_set && !por_set) return {{".por", ".per"}, Saved_Both, {{2, 1, 2}}};
    if (por_set && !perm_set) {
        if (ask(Ask_Por)) return {{".per", ".por"}, Saved_Both, {{2, 1, 2}, {3, 2, 0}, {3, 3, 0}}};
        return {{".per"}, Saved_Perm, {{2, 1, 2}, {3, 2, 0}}};
    }
    if (perm_set && !por_set) {
        if (ask(Ask_Perm)) return {{".por", ".per"}, Saved_Both, {{2, 1, 2}, {3, 3, 0}, {3, 2, 0}}};
        return {{".por"}, Saved_Por, {{2, 1, 2}, {3, 3, 0}}};
    }
    if (ask(Ask_Both)) return {{".por", ".per"}, Saved_Both, {{2, 1, 2}, {3, 2, 0}, {3, 3, 0}}};
    // A No here builds nothing and sets no cell, but the caller's files still go through the
    // commit, without a message at the end.
    return {};
}

} // namespace

void Build_Perm_Por_Reported(const char* arg, core::Model_Change& change, const core::Mco_File* mco) {
    bool built = false;
    {
        ErrorScope err{"PermPor", "Write_Perm_Por", Trap::Leave};
        err.step([&] {
            core::Build_Perm_Por(arg, change, mco);
            built = true;
        });
    }
    // The throw stands after the scope's block, so it reaches the commit and not the scope that
    // has already dealt with the failure.
    if (!built) throw Perm_Por_Reported{};
}

bool Save_Per_Por(const std::function<void(core::Model_Change&)>& add, const core::Mco_File* mco) {
    // Every question before anything is written.
    const Plan plan = ask_plan();
    bool reported = false;
    ErrorScope err{"PermPor", "Save_Per_Por", Trap::Next};
    err.step([&] {
        // Caught inside the step, so that the scope does not take a failure already reported for a
        // new one.
        try {
            core::Commit_Model_Change([&](core::Model_Change& change) {
                if (add) add(change);
                for (const char* arg : plan.builds)
                    Build_Perm_Por_Reported(arg, change, mco);
                for (const Plan::Cell& c : plan.cells)
                    Data_Status(c.i, c.j) = c.value;
            });
        } catch (const Perm_Por_Reported&) {
            reported = true;
        }
    });
    if (reported || err.failed()) return false;
    if (plan.saved) ui().message_box(plan.saved, MsgButtons::OK, MsgIcon::Information, Title);
    return true;
}

} // namespace qx::properties
