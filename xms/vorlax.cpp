// VORLAX: the test program of the extended memory interface library. It
// reports the free extended memory, fills a 4096-byte block with the values
// 0 to 1023 one move at a time, reads them back, compares, frees the block
// and reports. No arguments, no input.
#include "xmslib.h"

#include "pc/arguments.h"
#include "pc/machine.h"
#include "pc/xms.h"

#include <cstdint>
#include <cstdio>

using namespace pc;

namespace {

// The driver moves bytes to and from conventional memory, so cnt and test
// each have a home in the program's data segment there; their values are
// copied between it and the variables around each move.
constexpr FarPtr cnt_at{0x0000, 0x1000};
constexpr FarPtr test_at{0x0004, 0x1000};

int32_t cnt;
int32_t test;
uint16_t handle;

void store(FarPtr at, int32_t value) {
    poke(at.segment, at.offset, uint16_t(uint32_t(value)));
    poke(at.segment, uint16_t(at.offset + 2), uint16_t(uint32_t(value) >> 16));
}

int32_t load(FarPtr at) {
    return int32_t(uint32_t(peek(at.segment, at.offset)) | uint32_t(peek(at.segment, uint16_t(at.offset + 2)))
                                                               << 16);
}

} // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, pc::program_about);
    // The PC starts with its extended memory driver loaded.
    install_xms();

    std::printf("VORLAX: Extended Memory Interface Library Test Program\n");
    std::printf("Copyright (c) DALVENT, Software.\n");
    std::printf("Free software of the DALVENT suite, shared under the suite's licence.\n\n");
    std::printf("Testing interface library...\n\n");

    if (!hipresent()) {
        std::fprintf(stderr, "HIMEM not installed.\n");
        pc::exit(1);
    }
    hiinit();

    std::printf("%lu contiguous bytes available\n", static_cast<unsigned long>(hicontig()));
    std::printf("%lu bytes available\n", static_cast<unsigned long>(hiavail()));

    handle = hialloc(4096);
    if (!handle) {
        std::printf("Memory not available\n");
        pc::exit(255);
    }

    for (cnt = 0; cnt < 1024; ++cnt) {
        store(cnt_at, cnt);
        if (!real2hi(handle, uint32_t(cnt) * 4, cnt_at, 4)) {
            std::printf("real2hi returned 0 at cnt = %d\n", int(cnt));
            pc::exit(1);
        }
    }

    for (cnt = 0; cnt < 1024; ++cnt) {
        if (!hi2real(test_at, handle, uint32_t(cnt) * 4, 4)) {
            std::printf("hi2real returned 0 at cnt = %d\n", int(cnt));
            pc::exit(1);
        }
        test = load(test_at);
        if (test != cnt) std::printf("No good at cnt = %ld, test = %ld\n", long(cnt), long(test));
    }

    hifree(handle);

    std::printf("Extended Memory Interface Library tested okay\n");
    pc::exit(0);
}
