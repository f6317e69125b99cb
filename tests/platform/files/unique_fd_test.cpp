// The one owner of a descriptor: closed once, when it goes, or handed over.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "files/unique_fd.hpp"

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItOwnsOnceWhereverItGoes) {
    int fd = openNull();
    {
        files::UniqueFd owner(fd);
        files::UniqueFd moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.get(), fd);
        files::UniqueFd assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));

    // Assigning over an owner closes what it held; reset takes a new one.
    const int first = openNull();
    const int second = openNull();
    files::UniqueFd owner(first);
    owner = files::UniqueFd(second);
    EXPECT_FALSE(isOpen(first));
    owner.reset();
    EXPECT_FALSE(isOpen(second));
    EXPECT_FALSE(owner);

    // Released: the caller owns it.
    fd = openNull();
    const int released = files::UniqueFd(fd).release();
    EXPECT_EQ(released, fd);
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);

    // close() reports; a second close() has nothing left to close.
    files::UniqueFd closing(openNull());
    EXPECT_EQ(closing.close(), 0);
    EXPECT_EQ(closing.close(), 0);
    EXPECT_FALSE(closing);
}

}  // namespace
