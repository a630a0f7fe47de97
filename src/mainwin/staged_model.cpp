#include "mainwin/staged_model.h"

#include "platform/files.h"
#include "platform/runtime_error.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

// A folder of a new name beside `near`; raises the error of the last attempt.
fs::path new_hidden_folder(const fs::path& near, const std::string& kind) {
    static unsigned counter = 0;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            near.parent_path() / ("." + near.filename().string() + "." + kind + "." +
                                  std::to_string(::getpid()) + "." + std::to_string(++counter));
        if (fs::create_directory(folder, ec)) return folder;
        if (ec) break;
    }
    raise(error_number_for(ec ? ec : std::make_error_code(std::errc::file_exists), 75),
          "No work folder can be made beside " + near.string() + ".");
}

void move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) raise(error_number_for(ec, 75), "Could not move " + from.string() + " to " + to.string());
}

// The existing file of the folder that a writer of `name` rewrites, by the one case rule; none
// when there is none or the name is ambiguous.
std::optional<fs::path> existing(const fs::path& folder, const std::string& name) {
    return find_nocase(folder / name);
}

} // namespace

Staged_Model::Staged_Model(const fs::path& target)
    : target_(target), folder_(new_hidden_folder(target, "new")) {}

Staged_Model::~Staged_Model() {
    for (const fs::path& f : {folder_, aside_}) {
        if (f.empty()) continue;
        std::error_code ec;
        fs::remove_all(f, ec);
    }
}

void Staged_Model::commit(const std::vector<fs::path>& retired, const std::vector<std::string>& shared) {
    const fs::path folder = target_.parent_path();
    const std::string stem = target_.stem().string() + ".";
    std::vector<fs::path> staged;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        // Only the model's own files: an error log written while it was built is not carried over.
        const bool own = n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0;
        if ((own || std::find(shared.begin(), shared.end(), n) != shared.end()) && file_exists(it->path()))
            staged.push_back(it->path());
    }
    if (ec) raise(error_number_for(ec, 75), folder_.string());
    std::sort(staged.begin(), staged.end());

    aside_ = new_hidden_folder(target_, "old");
    std::vector<std::pair<fs::path, fs::path>> moved_aside; // original, where it waits
    std::vector<std::pair<fs::path, fs::path>> placed;      // staged, final
    const auto put_aside = [&](const fs::path& file) {
        const fs::path to = aside_ / std::to_string(moved_aside.size());
        move(file, to);
        moved_aside.emplace_back(file, to);
    };
    try {
        for (const fs::path& file : retired)
            put_aside(file);
        for (const fs::path& file : staged) {
            const std::string name = file.filename().string();
            const fs::path to = existing(folder, name).value_or(folder / name);
            if (file_exists(to)) put_aside(to);
            move(file, to);
            placed.emplace_back(file, to);
        }
    } catch (...) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            fs::rename(it->second, it->first, ec);
        bool all_back = true;
        for (auto it = moved_aside.rbegin(); it != moved_aside.rend(); ++it) {
            std::error_code back;
            fs::rename(it->second, it->first, back);
            all_back = all_back && !back;
        }
        if (!all_back) {
            // The earlier files that could not go back stay where they wait; the folder is kept.
            const fs::path kept = aside_;
            aside_.clear();
            raise(75, "The earlier files of the model could not all be put back; they wait in " +
                          kept.string() + ".");
        }
        throw;
    }
}

} // namespace qx::mainwin
