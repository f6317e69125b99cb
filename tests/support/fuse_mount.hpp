#pragma once
// A folder of the test's own shown at another of its folders through a real FUSE mount (bindfs),
// for a test that must meet a FUSE file system as the kernel presents it, not as a profile stands
// in for one (file_system_profile.hpp).
//
// The mount goes with the object: unmounted (lazily, when something still holds a file there),
// and bindfs ended. A test that is killed leaves no mount behind either: bindfs runs in the
// foreground as the test's child, told to end when the test does, and the mount is made with
// auto_unmount, so fusermount unmounts it as soon as bindfs ends, however it ends.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testenv {

class FuseMount {
public:
    // Shows the folder `source` at the folder `mountPoint` (each made when missing); both should
    // lie in the test's own folder. Null when this machine allows no FUSE mount, with `whyNot`
    // saying why in words (no /dev/fuse, bindfs or fusermount not installed, the mount refused).
    static std::unique_ptr<FuseMount> bind(const std::filesystem::path& source, const std::filesystem::path& mountPoint,
                                           std::string& whyNot);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    const std::filesystem::path& mountPoint() const { return mountPoint_; }

private:
    FuseMount(std::filesystem::path mountPoint, std::string fusermount, pid_t bindfs)
        : mountPoint_(std::move(mountPoint)), fusermount_(std::move(fusermount)), bindfs_(bindfs) {}

    std::filesystem::path mountPoint_;
    std::string fusermount_;
    pid_t bindfs_;
};

}  // namespace testenv
