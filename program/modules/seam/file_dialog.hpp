#pragma once
// The common file-open dialog, through the program's seam. The Qt program installs a handler
// that shows a real dialog; tests install one that answers as scripted. Without a handler no
// dialog can be shown and the answer is "cancelled".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace seam {

// The dialog's flags, as the common dialog takes them (combined by addition).
enum OpenFileFlags : int {
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,
    OFN_LONGNAMES = 0x200000,
};

struct OpenFileRequest {
    std::string title;
    // The common dialog's filter text: description and pattern list separated by "|", pairs
    // following one another, an optional "|" at the end ("Text (*.txt)|*.txt|All|*.*").
    std::string filter;
    std::string initialFolder;  // "" leaves the choice to the dialog
    int flags = 0;
    std::string defaultExtension;  // added to a typed name that has none ("prm"); "" adds nothing
};

// One entry of a filter text: its description and its patterns ("*.dat", "*.prm").
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// The entries of a common-dialog filter text, in order. Patterns are separated by ";" and trimmed,
// empty ones dropped; a description without its pattern list stands alone with no pattern.
std::vector<FileFilter> parseFileFilter(std::string_view filter);

using OpenFileDialogHandler = std::function<std::optional<std::string>(const OpenFileRequest&)>;

// Shows the modal open dialog; the chosen file's full path, or nullopt when the user cancelled.
std::optional<std::string> OpenFileDialog(const OpenFileRequest& request);

// Installs the handler (an empty function restores the default); returns the previous one.
OpenFileDialogHandler setOpenFileDialogHandler(OpenFileDialogHandler handler);

}  // namespace seam
