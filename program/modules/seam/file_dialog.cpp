#include "seam/file_dialog.hpp"

#include "seam/installed_handler.hpp"
#include "vb/ascii.hpp"

namespace seam {

namespace {
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}
}  // namespace

std::vector<FileFilter> parseFileFilter(std::string_view filter) {
    if (!filter.empty() && filter.back() == '|') filter.remove_suffix(1);
    std::vector<FileFilter> entries;
    if (filter.empty()) return entries;
    const std::vector<std::string_view> parts = split(filter, '|');
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FileFilter entry{std::string(parts[i]), {}};
        if (i + 1 < parts.size()) {
            for (std::string_view pattern : split(parts[i + 1], ';')) {
                pattern = vb::ascii::trimBlanks(pattern);
                if (!pattern.empty()) entry.patterns.emplace_back(pattern);
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> OpenFileDialog(const OpenFileRequest& request) {
    if (OpenFileDialogHandler h = installedHandler<OpenFileDialogHandler>()) return h(request);
    return std::nullopt;
}

OpenFileDialogHandler setOpenFileDialogHandler(OpenFileDialogHandler h) { return installHandler(std::move(h)); }

}  // namespace seam
