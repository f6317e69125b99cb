// The open dialog through the seam: the common dialog's filter text and the scripted handler.

#include <gtest/gtest.h>

#include "seam/file_dialog.hpp"

namespace {

// Flattens the parsed filters into pairs of description and patterns so that whole results compare
// with a single EXPECT_EQ.
std::vector<std::pair<std::string, std::vector<std::string>>> entries(std::string_view filter) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const seam::FileFilter& f : seam::parseFileFilter(filter)) out.emplace_back(f.description, f.patterns);
    return out;
}

// The text alternates a description and a ';' list of patterns, split on '|'. Patterns are trimmed
// and empty ones dropped, a trailing '|' adds no entry, a description without a list gets an empty
// list, and empty text gives no filters.
TEST(FileFilterTest, SplitsDescriptionsAndPatternLists) {
    using E = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(entries("MYOB Files (*.prm, *.dat, *.pls, *.dbc)|*.dat;*.prm;*.pls;*.dbc|"),
              (E{{"MYOB Files (*.prm, *.dat, *.pls, *.dbc)", {"*.dat", "*.prm", "*.pls", "*.dbc"}}}));
    EXPECT_EQ(entries("Text|*.txt|All Files (*.*)|*.*"), (E{{"Text", {"*.txt"}}, {"All Files (*.*)", {"*.*"}}}));
    EXPECT_EQ(entries("A| *.a ; ;*.b |B"), (E{{"A", {"*.a", "*.b"}}, {"B", {}}}));
    EXPECT_EQ(entries(""), E{});
}

// With no handler installed, the dialog returns nullopt, the same answer as a cancel.
TEST(FileDialogSeamTest, WithoutAHandlerTheDialogCountsAsCancelled) {
    EXPECT_EQ(seam::OpenFileDialog({"Open", "All|*.*", "", 0}), std::nullopt);
}

// The handler receives the whole request and its answer is returned unchanged; putting back the
// previous handler, here none, brings back nullopt.
TEST(FileDialogSeamTest, AHandlerAnswersAndTheDefaultComesBack) {
    seam::OpenFileRequest seen;
    auto previous = seam::setOpenFileDialogHandler([&](const seam::OpenFileRequest& r) {
        seen = r;
        return std::optional<std::string>("/data/acme.dat");
    });
    EXPECT_EQ(seam::OpenFileDialog({"Open your MYOB File", "x|*.x", "/data/", 4}), "/data/acme.dat");
    EXPECT_EQ(seen.title, "Open your MYOB File");
    EXPECT_EQ(seen.initialFolder, "/data/");
    seam::setOpenFileDialogHandler(std::move(previous));
    EXPECT_EQ(seam::OpenFileDialog({}), std::nullopt);
}

}  // namespace
