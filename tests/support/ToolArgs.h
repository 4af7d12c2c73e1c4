#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sonnelo::test {

// One option of a helper program of the tests, and whether a value follows it.
struct ToolOption {
    const char* name;
    bool takesValue;
};

// The arguments of a helper program of the tests, checked before it acts: --help and -h
// print its usage, and an argument that begins with "-" and is none of its options (or
// an option whose value is missing) is refused, so that none is ever taken for a folder
// or a name. A lone "-" is an argument like any other. Returns -1 to go on, else the
// exit status: 0 after the usage on stdout, 2 after the problem and the usage on stderr.
inline int checkToolArgs(int argc, char** argv, const char* usage,
                         const std::vector<ToolOption>& options = {})
{
    const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    const std::string program = slash ? slash + 1 : (argc > 0 ? argv[0] : "");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("usage: %s\n", usage);
            return 0;
        }
        if (a.size() < 2 || a[0] != '-')
            continue;
        const ToolOption* known = nullptr;
        for (const ToolOption& option : options)
            if (a == option.name)
                known = &option;
        std::string problem;
        if (!known)
            problem = "unknown option " + a;
        else if (known->takesValue && (i + 1 >= argc || argv[i + 1][0] == '-'))
            problem = a + " needs a value";
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\nusage: %s\n", program.c_str(), problem.c_str(), usage);
            return 2;
        }
        if (known->takesValue)
            ++i;
    }
    return -1;
}

}  // namespace sonnelo::test
