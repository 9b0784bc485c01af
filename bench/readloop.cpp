// The reference for the engine's speed: plain read() of each regular file in
// DIR, in name order, into one buffer, and memchr counting the hits of one
// byte. Prints "hits H files F bytes B seconds S".
//
//   tivoza-readloop [--block N] BYTE DIR     (BYTE: the first byte of the text)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/Engine.h"

namespace {

std::int64_t CountHits(const unsigned char* data, std::int64_t size, unsigned char byte) {
    std::int64_t hits = 0;
    const unsigned char* end = data + size;
    for (const unsigned char* at = data; at < end; ++at) {
        at = static_cast<const unsigned char*>(std::memchr(at, byte, end - at));
        if (at == nullptr) {
            break;
        }
        ++hits;
    }
    return hits;
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t block = engine::BlockSize;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--block") {
        block = std::stoll(argv[2]);
        first = 3;
    }
    if (argc - first != 2 || argv[first][0] == '\0' || block <= 0) {
        std::fputs("usage: tivoza-readloop [--block N] BYTE DIR\n", stderr);
        return 2;
    }
    const auto byte = static_cast<unsigned char>(argv[first][0]);
    const std::string dir = argv[first + 1];

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::error_code error;
        if (entry.is_regular_file(error)) {
            names.push_back(entry.path().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<unsigned char> buffer(static_cast<std::size_t>(block));
    std::int64_t hits = 0;
    std::int64_t bytes = 0;
    std::int64_t files = 0;
    for (const std::string& name : names) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++files;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            bytes += got;
            hits += CountHits(buffer.data(), got, byte);
        }
        ::close(fd);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::printf("hits %lld files %lld bytes %lld seconds %.3f\n", static_cast<long long>(hits),
                static_cast<long long>(files), static_cast<long long>(bytes), elapsed.count());
    return 0;
}
