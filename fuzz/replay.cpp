// Runs a fuzz target once over every file of its corpus, without libFuzzer:
// every input that once found a fault stays a test of the ordinary build.
//
//   <target> FILE-OR-FOLDER...
//
// Like fuzz/run.sh (-rss_limit_mb=2048), it runs under a memory limit: the
// address space may grow by 2 GiB over what the program maps at start, so
// that an input that once blew up memory fails here (std::bad_alloc ends
// the run) instead of taking the machine down.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool runFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

void limitMemory(std::size_t budget)
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const std::size_t limit = pages * std::size_t(::getpagesize()) + budget;
    const rlimit value {limit, limit};
    ::setrlimit(RLIMIT_AS, &value);
}

int main(int argc, char **argv)
{
    limitMemory(std::size_t(2048) << 20);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto &path : files)
        if (!runFile(path))
            return 1;
    std::printf("%zu inputs passed\n", files.size());
    return 0;
}
