/*
 * Runs a peer program on two pipes and talks to it one line at a time. The constructor starts
 * argv[0] with its standard input and output on the pipes and keeps only the parent's ends. ask
 * writes one request line, then reads the answer until a newline. The destructor closes both ends
 * and waits for the peer to exit.
 */
#include "peer_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace testenv {

PeerProcess::PeerProcess(const std::vector<std::string>& argv) {
    int toPeer[2], fromPeer[2];
    // O_CLOEXEC keeps these ends out of every program started later; the dup2 copies the peer gets
    // on 0 and 1 do not carry the flag.
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn, not posix_spawnp: argv[0] is used as a path and PATH is not searched. The peer
    // gets this process's environment.
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    // Only the parent's ends are kept, so the peer's exit gives a read here end of file.
    in_ = toPeer[1];
    out_ = fromPeer[0];
    // A throwing constructor runs no destructor, so both kept ends are closed here.
    if (rc != 0) {
        ::close(in_);
        ::close(out_);
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

PeerProcess::~PeerProcess() {
    ::close(in_);
    ::close(out_);
    // in_ is already closed, so a peer that reads until end of input stops, and this wait can end.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string PeerProcess::ask(const std::string& line) {
    const std::string request = line + "\n";
    if (::write(in_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return "";
    // One byte at a time, so nothing after the newline is taken from the pipe. End of file or an
    // error stops the loop early and returns what came so far.
    std::string answer;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
}

}  // namespace testenv
