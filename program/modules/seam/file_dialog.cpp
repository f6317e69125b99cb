/*
 * Splits a filter text into description and pattern entries, and forwards open-dialog requests to
 * the installed handler, answering "cancelled" when there is none.
 */
#include "seam/file_dialog.hpp"

#include "seam/installed_handler.hpp"
#include "vb/ascii.hpp"
#include "vb/strings.hpp"

namespace seam {

std::vector<FileFilter> parseFileFilter(std::string_view filter) {
    // Dropping one trailing bar keeps "A|*.a|" from splitting into a third, empty part that would
    // become an extra entry with no description.
    if (!filter.empty() && filter.back() == '|') filter.remove_suffix(1);
    std::vector<FileFilter> entries;
    const std::vector<std::string> parts = vb::Split(filter, "|");
    // Parts pair up from even indices, so an odd count leaves the last description without
    // patterns.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FileFilter entry{parts[i], {}};
        if (i + 1 < parts.size()) {
            for (const std::string& part : vb::Split(parts[i + 1], ";")) {
                const std::string_view pattern = vb::ascii::trimBlanks(part);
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
