#pragma once
// The display adapters: CGA, EGA (colour and monochrome display) and Hercules.
// Registers, status timing from the beam position, video memory (EGA planar
// memory through the graphics controller) and the BIOS video service.
#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace platform::video {

void reset(const MachineConfig& config);

// I/O ports of the adapters present. `handles` says whether a port belongs to one.
bool handles(std::uint16_t port);
std::uint8_t in(std::uint16_t port);
void out(std::uint16_t port, std::uint8_t value);

// Video memory, A0000h to BFFFFh (20-bit physical addresses). Areas where no
// adapter answers read FFh and ignore writes.
std::uint8_t read(std::uint32_t address);
void write(std::uint32_t address, std::uint8_t value);

// Store `length` bytes (from `source`, or `fill` when it is null) from the
// physical address on: the same as that many writes. Returns false, having
// stored nothing, when the adapter's state needs the byte-by-byte path.
bool bulk_store(std::uint32_t address, const std::uint8_t* source, std::uint8_t fill,
                std::uint32_t length);

// BIOS video service, interrupt 10h.
void bios(Regs& r);

// The scanned-out picture of the active adapter, RGB 0xRRGGBB per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Scan-out happens at the active adapter's vertical retrace. The headless host
// asks for a frame only when it needs one (a screenshot); the window host asks
// for every frame.
void request_frames(bool every_frame);
void request_one_frame();
// True once a frame asked for has been scanned out since the last call.
bool take_frame_ready();
const Image& last_image();
// True when video memory or an adapter register has been written since the last
// call (or since reset): a host that redraws on a timer may skip a scan-out.
bool take_changed();
// The image as a PC monitor shows it: 4:3, at `scale` times the native width.
Image aspect_corrected(const Image& image, int scale);

// Colour of the monochrome displays (EGA mono, Hercules): amber by default.
enum class MonoTint { amber, green, white };
void set_mono_tint(MonoTint tint);

// The picture as a PC monitor shows it, 4:3, for screenshots: every column is
// repeated `scale` times (width W = width x scale) and the rows are mapped
// nearest-neighbour onto H = W x 3 / 4 rows (row r shows source row
// (2r + 1) x height / (2H), the source row under the output row's centre).
// 320 x 200 at scale 1 gives 320 x 240; at 5 it gives 1600 x 1200 with every
// row exactly 6 times. A scale below 1 counts as 1.
Image aspect_corrected(const Image& image, int scale);

// Clock events of the adapters (retrace scan-out).
std::uint64_t next_event();
void on_time(std::uint64_t now);

} // namespace platform::video
