// The kept inputs of one fuzz target as ordinary tests: feeds each file named on the command
// line to the target's harness, as libFuzzer does with files, in every test build. A broken
// property aborts and a sanitizer stops the run, naming the input last announced.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "fuzz_support.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz: cannot read %s\n", argv[i]);
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::string input = text.str();
        std::fprintf(stderr, "fuzz: input %s (%zu bytes)\n", argv[i], input.size());
        fuzz::run(input);
    }
    return 0;
}
