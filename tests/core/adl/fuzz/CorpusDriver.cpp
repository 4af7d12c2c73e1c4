// Runs the fuzz target over a corpus without libFuzzer, so every build checks it:
//   adl_fuzz_corpus [--mutations N] <file or folder>...
// Each input is run as it is and then as N mutations of it (flipped bytes, cut or
// repeated stretches, inserted line ends, truncation) from a fixed seed, so a run is
// repeatable.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/ToolArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Mutate(std::string bytes, std::mt19937& random)
{
    static const char kInteresting[] = {'\t', '\r', '\n', '"', '(', ')', '<', '>',
                                        '/',  '|',  '.',  ':', '0', '9', '\0'};
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 6) {
        case 0:  // flip a byte
            if (!bytes.empty())
                bytes[at] = static_cast<char>(random());
            break;
        case 1:  // put in a character the syntax cares about
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         kInteresting[random() % sizeof kInteresting]);
            break;
        case 2: {  // cut a stretch
            const std::size_t n = std::min<std::size_t>(bytes.size() - at, random() % 64);
            bytes.erase(at, n);
            break;
        }
        case 3: {  // repeat a stretch
            const std::size_t n = std::min<std::size_t>(bytes.size() - at, random() % 128);
            bytes.insert(at, bytes.substr(at, n));
            break;
        }
        case 4:  // cut the file short
            bytes.resize(at);
            break;
        case 5:  // a long line
            bytes.insert(at, std::string(395 + random() % 10, 'x'));
            break;
        }
    }
    return bytes;
}

std::string Load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "adl_fuzz_corpus [--mutations N] FILE_OR_FOLDER...";
    if (const int status = sonnelo::test::checkToolArgs(argc, argv, usage, {{"--mutations", true}});
        status >= 0)
        return status;
    int mutations = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mutations" && i + 1 < argc) {
            mutations = std::atoi(argv[++i]);
            continue;
        }
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(arg)) {
            inputs.emplace_back(arg);
        } else {
            std::fprintf(stderr, "adl_fuzz_corpus: no such file or folder: %s\n", arg.c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }

    std::mt19937 random(20240506);
    long runs = 0;
    for (const auto& input : inputs) {
        const std::string bytes = Load(input);
        Run(bytes);
        ++runs;
        for (int m = 0; m < mutations; ++m, ++runs)
            Run(Mutate(bytes, random));
    }
    Run(std::string());
    std::printf("%zu inputs, %ld runs\n", inputs.size(), runs + 1);
    return 0;
}
