/*
 * Loads six files with DOS file control block calls into consecutive paragraphs behind the
 * program's image and stack, and records in config where each one lies. load_data_files drives
 * load_file, which puts a file at next_free and moves next_free past it, so the order of the calls
 * is the memory layout. The adapter must be chosen first, since it supplies file extensions and
 * the back buffer size. A missing file or too little memory ends the program through
 * fail_with_message.
 */
#include "startup/data_files.h"

#include <cstring>

#include "display/driver_table.h"
#include "platform/machine.h"
#include "startup/config.h"
#include "startup/entry.h"

namespace startup {

namespace {

// File names, blank-padded to eight characters.
constexpr const char* file_names[6] = {"TITLE   ", "RETITLE ", "CRASH   ",
                                       "CHARS   ", "DUSTMAP ", "RADAR   "};
enum FileIndex { title = 0, retitle, crash, chars, dustmap, radar };

const char* const missing_message = "Some files missing from KESTRANO disk.";
const char* const memory_message = "Memory too small or DOS too large.";

// The one file control block: its drive byte stays at drive A: once a file
// has been taken from there.
platform::FileControlBlock fcb;
std::uint16_t next_free = 0;
std::uint16_t memory_top = 0;
std::uint16_t loaded_size = 0;

struct Loaded {
    std::uint16_t offset;
    std::uint16_t end;
};

// Offset from the program segment, kept to 16 bits: a file 1943 paragraphs above it gets 1943 * 16
// = 31088.
std::uint16_t data_offset(std::uint16_t paragraph) {
    return static_cast<std::uint16_t>((paragraph - platform::program_segment()) * 16u);
}

Loaded load_file(FileIndex which) {
    std::memcpy(fcb.name, file_names[which], 8);
    for (;;) {
        fcb.current_record = 0;
        if (platform::dos_open(fcb) == 0x00) {
            break;
        }
        // Drive 0 is the default drive. One retry on drive A: follows, and a failure there is
        // final.
        if (fcb.drive == 0) {
            fcb.drive = 1;
            continue;
        }
        fail_with_message(missing_message);
    }
    const std::uint16_t paragraph = next_free;
    platform::dos_set_dta(paragraph, 0);
    const std::uint16_t size = static_cast<std::uint16_t>(fcb.file_size);
    // One record as long as the file lets a single sequential read fetch all of it.
    fcb.record_size = size;
    // Summed in 32 bits so that the memory check cannot wrap. The extra paragraph covers a partial
    // last one: 33 bytes take 2 + 1 = 3, and so do 32.
    const std::uint32_t after = static_cast<std::uint32_t>(next_free) + size / 16u + 1u;
    if (after > memory_top) {
        platform::dos_close(fcb);
        fail_with_message(memory_message);
    }
    next_free = static_cast<std::uint16_t>(after);
    platform::dos_read_sequential(fcb);
    platform::dos_close(fcb);
    loaded_size = size;
    const std::uint16_t offset = data_offset(paragraph);
    return {offset, static_cast<std::uint16_t>(offset + size)};
}

void set_extension(char letter) {
    fcb.ext[0] = letter;
    fcb.ext[1] = ' ';
    fcb.ext[2] = ' ';
}

} // namespace

std::uint16_t last_loaded_size() {
    return loaded_size;
}

void load_data_files() {
    fcb = platform::FileControlBlock{};
    // Memory in KB becomes paragraphs: 640 * 64 = 40960. The cap keeps 1024 KB, or 65536, from
    // wrapping to 0.
    memory_top = static_cast<std::uint16_t>(std::min<std::uint32_t>(
        static_cast<std::uint32_t>(platform::bios_memory_size()) * 64u, 0xFFFFu));
    next_free = static_cast<std::uint16_t>(platform::program_segment() +
                                           (program_image_bytes + stack_bytes + 15) / 16);

    set_extension(' ');
    const Loaded crash_file = load_file(crash);
    config.crash_offset = crash_file.offset;
    if (config.adapter_letter != 'E') {
        // Keep only the odd bits: colours 0 and 2, or every second pixel.
        const std::uint16_t segment = platform::program_segment();
        // loaded_size still belongs to CRASH here; the next load_file replaces it.
        const std::uint16_t words = static_cast<std::uint16_t>(loaded_size / 2);
        for (std::uint16_t i = 0; i < words; ++i) {
            const std::uint16_t at = static_cast<std::uint16_t>(crash_file.offset + 2 * i);
            platform::write16(segment, at, platform::read16(segment, at) & 0xAAAA);
        }
    }
    set_extension(display::adapter.font_ext);
    config.chars_offset = load_file(chars).offset;
    const Loaded radar_file = load_file(radar);
    config.radar_offset = radar_file.offset;
    config.radar_end = radar_file.end;
    set_extension(display::adapter.picture_ext);
    const Loaded dustmap_file = load_file(dustmap);
    config.dustmap_offset = dustmap_file.offset;
    config.dustmap_end = dustmap_file.end;
    // Taken before the load, because load_file moves next_free past the file.
    config.title_segment = next_free;
    load_file(title);
    config.retitle_segment = next_free;
    load_file(retitle);
    config.back_buffer_segment = next_free;
    const std::uint32_t after =
        static_cast<std::uint32_t>(next_free) + display::driver.back_buffer_size / 16u;
    if (after > memory_top) {
        fail_with_message(memory_message);
    }
    next_free = static_cast<std::uint16_t>(after);
}

} // namespace startup
