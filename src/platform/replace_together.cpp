#include "platform/replace_together.h"

#include "platform/files.h"
#include "platform/runtime_error.h"

#include <system_error>

namespace qx {

namespace {

fs::path beside(const fs::path& target, const char* suffix) {
    fs::path p = target;
    p += suffix;
    return p;
}

void remove_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

[[noreturn]] void raise_for(int number, const fs::path& target) {
    raise(number, std::string(error_text(number)) + ": " + target.string());
}

} // namespace

void replace_files_together(const std::vector<FileReplacement>& files) {
    // Nothing is written before every target has passed.
    for (const FileReplacement& f : files)
        if (const int e = replace_check(f.target)) raise_for(e, f.target);

    std::vector<fs::path> temps;
    try {
        for (const FileReplacement& f : files) {
            const fs::path temp = beside(f.target, ".new~");
            temps.push_back(temp);
            atomic_write(temp, f.bytes);
            std::error_code ec;
            const auto perms = fs::status(f.target, ec).permissions();
            if (!ec && fs::exists(f.target)) fs::permissions(temp, perms, ec);
        }
    } catch (...) {
        for (const fs::path& t : temps)
            remove_quietly(t);
        throw;
    }

    // The old files step aside one by one; a failed step puts back every one moved so far.
    struct Moved {
        fs::path target, old;
        bool had_old = false;
    };
    std::vector<Moved> moved;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path& target = files[i].target;
        Moved m{target, beside(target, ".old~")};
        std::error_code ec;
        m.had_old = fs::exists(target, ec);
        bool ok = !ec;
        std::string not_back;
        if (ok && m.had_old) {
            fs::rename(target, m.old, ec);
            ok = !ec;
        }
        if (ok) {
            fs::rename(temps[i], target, ec);
            if (ec) {
                ok = false;
                std::error_code back;
                if (m.had_old) fs::rename(m.old, target, back);
                if (back) not_back += " " + m.old.string();
            }
        }
        if (ok) {
            moved.push_back(m);
            continue;
        }
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            std::error_code back;
            if (it->had_old)
                fs::rename(it->old, it->target, back);
            else
                fs::remove(it->target, back);
            if (back) not_back += " " + (it->had_old ? it->old : it->target).string();
        }
        for (std::size_t j = i; j < temps.size(); ++j)
            remove_quietly(temps[j]);
        if (!not_back.empty())
            raise(75, std::string(error_text(75)) + ": " + target.string() +
                          "; these could not be put back:" + not_back);
        raise_for(75, target);
    }
    for (const Moved& m : moved)
        if (m.had_old) remove_quietly(m.old);
}

} // namespace qx
