#pragma once
// Readers of files let nothing but run-time errors out, so that their callers' traps see a refused
// file and never an escaped library exception:
//
//     return only_runtime_errors([&] { return read_values(ProfileFile(path)); });

#include "platform/runtime_error.h"

#include <exception>
#include <utility>

namespace qx {

// Runs `f`; any exception but a RuntimeError (or EndProgram) that leaves it is raised again as the
// run-time error it stands for (as_runtime_error: memory exhausted 7, others 5).
template <class F> decltype(auto) only_runtime_errors(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const RuntimeError&) {
        throw;
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        throw as_runtime_error(e);
    }
}

} // namespace qx
