// Bulk stores into video memory: the same result as one write per byte, done
// directly on the adapter's memory when nothing in between can change a byte
// (plain CGA and Hercules memory; the EGA in write mode 0 with replace, no
// rotation and a full bit mask, where latches play no part).
#include <cstring>

#include "platform/video.h"
#include "platform/video_internal.h"

namespace platform::video {

namespace {

// Write mode 0, no rotation, replace, full bit mask: each plane takes the
// Set/Reset fill where Enable Set/Reset says so, the data byte elsewhere.
bool ega_plain_state() {
    return (ega.gc[5] & 0x03) == 0 && (ega.gc[3] & 0x1F) == 0 && ega.gc[8] == 0xFF;
}

// The EGA window's base address and size for the current memory map.
bool ega_window(std::uint32_t address, std::uint32_t length, std::uint32_t& offset) {
    std::uint32_t base = 0xA0000;
    std::uint32_t size = 0x10000;
    switch (ega_memory_map()) {
    case 1:
        base = 0xB0000;
        size = 0x8000;
        break;
    case 2:
        base = 0xB8000;
        size = 0x8000;
        break;
    default:
        break;
    }
    if (address < base || address + length > base + size) {
        return false;
    }
    offset = address - base;
    return true;
}

} // namespace

bool bulk_store(std::uint32_t address, const std::uint8_t* source, std::uint8_t fill,
                std::uint32_t length) {
    state.changed = true;
    if (length == 0) {
        return true;
    }
    auto byte = [&](std::uint32_t i) { return source ? source[i] : fill; };
    if (state.has_mono_card) {
        const int first = hercules_offset(address);
        const int last = hercules_offset(address + length - 1);
        if (first >= 0 && last == first + static_cast<int>(length) - 1) {
            for (std::uint32_t i = 0; i < length; ++i) {
                herc.memory[static_cast<std::uint32_t>(first) + i] = byte(i);
            }
            return true;
        }
        if (first >= 0 || last >= 0) {
            return false;
        }
    }
    if (state.has_ega) {
        std::uint32_t offset = 0;
        if (!ega_plain_state() || !ega_window(address, length, offset)) {
            return false;
        }
        const std::uint8_t map_mask = ega.seq[2];
        const bool odd_even = (ega.gc[5] & 0x10) != 0;
        if (odd_even) {
            // The CGA modes: even addresses in plane 0, odd in plane 1, no Set/Reset.
            if (ega.gc[1] & 0x03) {
                return false;
            }
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t a = (offset + i) & 0xFFFF;
                if (map_mask & (1u << (a & 1))) {
                    ega.planes[a & 1][a] = byte(i);
                }
            }
            return true;
        }
        for (std::size_t p = 0; p < 4; ++p) {
            if ((map_mask & (1u << p)) == 0) {
                continue;
            }
            auto& plane = ega.planes[p];
            const bool from_set_reset = (ega.gc[1] & (1u << p)) != 0;
            const std::uint8_t v = from_set_reset ? ((ega.gc[0] & (1u << p)) ? 0xFF : 0x00) : fill;
            if (offset + length <= plane.size()) {
                if (source && !from_set_reset) {
                    std::memcpy(plane.data() + offset, source, length);
                } else {
                    std::memset(plane.data() + offset, v, length);
                }
                continue;
            }
            for (std::uint32_t i = 0; i < length; ++i) {
                plane[(offset + i) & 0xFFFF] = from_set_reset || !source ? v : source[i];
            }
        }
        return true;
    }
    if (state.has_cga && address >= 0xB8000 && address + length <= 0xC0000) {
        for (std::uint32_t i = 0; i < length; ++i) {
            cga.memory[(address + i) & 0x3FFF] = byte(i);
        }
        return true;
    }
    return false;
}

} // namespace platform::video
