/*
 * Keeps every hook in one function-local static; a reset assigns over it, so held references stay
 * valid.
 */
#include "core/services/hooks.h"

namespace qx {

namespace {
Hooks& instance() {
    static Hooks h;
    return h;
}
} // namespace

Hooks& hooks() {
    return instance();
}
void reset_hooks() {
    instance() = Hooks{};
}

} // namespace qx
