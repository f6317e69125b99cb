#pragma once
// Another process a test talks to line by line: it writes a request on the peer's standard
// input and reads the peer's one-line answer, so the test decides exactly when the peer acts.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

class PeerProcess {
public:
    // Starts argv[0] (no shell) with its standard input and output on pipes.
    explicit PeerProcess(const std::vector<std::string>& argv);
    // Closes its input and reaps it.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Sends one line and returns the line the peer answers ("" when it has gone).
    std::string ask(const std::string& line);

private:
    pid_t pid_ = -1;
    int in_ = -1;   // the peer's standard input
    int out_ = -1;  // the peer's standard output
};

}  // namespace testenv
