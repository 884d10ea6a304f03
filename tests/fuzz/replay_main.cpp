// Replays inputs through the fuzz target without libFuzzer: each argument is a file or a
// directory of files. Exits non-zero if an input cannot be read; a broken promise aborts, and
// the input that broke it is named.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// The input being replayed, named where a broken promise aborts the replay.
std::filesystem::path s_input;

extern "C" void name_the_input(int /*signal*/)
{
    std::fprintf(stderr, "the input that broke it: %s\n", s_input.c_str());
    std::_Exit(1);
}

bool replay(const std::filesystem::path &path)
{
    s_input = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    (void)std::signal(SIGABRT, name_the_input);
    int inputs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path argument = argv[i];
        if (std::filesystem::is_directory(argument)) {
            for (const auto &entry : std::filesystem::directory_iterator(argument)) {
                ok = replay(entry.path()) && ok;
                ++inputs;
            }
        } else {
            ok = replay(argument) && ok;
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    return ok && inputs > 0 ? 0 : 1;
}
