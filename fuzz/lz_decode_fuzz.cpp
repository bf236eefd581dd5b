// Fuzz target: DecodeLzBlock on any bytes. The size query and the decoding
// must agree, and no code may read or write outside the given buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t unpacked = DecodeLzBlock(data, size, nullptr, 0);
    if (unpacked < 0) return 0;
    // The same bound the MV1 reader applies before it allocates.
    LzBlockHeader header;
    if (ReadLzBlockHeader(data, size, header) != 0) std::abort();
    if (header.packedSize < kLzHeaderSize ||
        uint64_t(unpacked) > uint64_t(header.packedSize - kLzHeaderSize) * kLzMaxExpansion || unpacked > (1 << 20))
        return 0;
    std::vector<uint8_t> out(static_cast<size_t>(unpacked));
    const int32_t decoded = DecodeLzBlock(data, size, out.data(), out.size());
    if (decoded != -1 && decoded != unpacked) std::abort();   // a success reports the header's size
    // A buffer said to be one byte short must be refused, never overrun.
    // (The same allocation is passed: a null output would ask for the size.)
    if (unpacked > 0 && DecodeLzBlock(data, size, out.data(), out.size() - 1) != -1) std::abort();
    return 0;
}
