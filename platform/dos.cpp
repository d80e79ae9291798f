// DOS as the program sees it: the program segment prefix with the command line
// parsed into its two file control blocks, the file services on two drives (the
// default drive and drive A:, each a directory of the host), and terminate.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace platform {

namespace {

// Where DOS loaded the program: the PSP, then the program's image, whose first
// paragraph also starts its data segment.
constexpr std::uint16_t psp = 0x0800;
constexpr std::uint16_t program = psp + 0x10;

std::uint16_t dta_segment = 0;
std::uint16_t dta_offset = 0;

struct OpenFile {
    std::vector<std::uint8_t> bytes;
    bool in_use = false;
};
std::vector<OpenFile> open_files;

// Parse one command-line word into the name field of a file control block, as
// DOS does for the first two words: upper case, blank-filled, name and extension.
void parse_word_into_fcb(const char* word, std::uint16_t fcb_offset) {
    write8(psp, fcb_offset, 0); // default drive
    for (int i = 0; i < 11; ++i) {
        write8(psp, static_cast<std::uint16_t>(fcb_offset + 1 + i), ' ');
    }
    std::string w = word;
    std::size_t pos = 0;
    if (w.size() >= 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0]))) {
        write8(psp, fcb_offset,
               static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(w[0])) - 'A' + 1));
        pos = 2;
    }
    auto put = [&](int field, unsigned char c) {
        if (c < 0x80) {
            c = static_cast<unsigned char>(std::toupper(c));
        }
        write8(psp, static_cast<std::uint16_t>(fcb_offset + 1 + field), c);
    };
    int n = 0;
    while (pos < w.size() && w[pos] != '.') {
        if (n < 8) {
            put(n++, static_cast<unsigned char>(w[pos]));
        }
        ++pos;
    }
    if (pos < w.size()) {
        ++pos; // the dot
        for (int e = 0; e < 3 && pos < w.size(); ++e, ++pos) {
            put(8 + e, static_cast<unsigned char>(w[pos]));
        }
    }
}

// A name from the file control block as a host file name: only characters a
// DOS file name may hold, so nothing can reach outside the drive's directory.
bool host_name(const FileControlBlock& fcb, std::string& out) {
    auto take = [](const char* field, int length, std::string& to) {
        for (int i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(field[i]);
            if (c == ' ') {
                break;
            }
            if (!(std::isalnum(c) || c == '_' || c == '-' || c == '$' || c == '~' || c == '!')) {
                return false;
            }
            to += static_cast<char>(c);
        }
        return true;
    };
    std::string name;
    std::string ext;
    if (!take(fcb.name, 8, name) || !take(fcb.ext, 3, ext) || name.empty()) {
        return false;
    }
    out = ext.empty() ? name : name + "." + ext;
    return true;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Called by the host after reset_machine: builds the PSP from the command words.
void set_up_program_segment() {
    const MachineConfig& c = machine_config();
    write16(psp, 0, 0x20CD); // INT 20h, as every PSP starts
    parse_word_into_fcb(c.cmd_word1, 0x5C);
    parse_word_into_fcb(c.cmd_word2, 0x6C);
    open_files.clear();
    dta_segment = psp;
    dta_offset = 0x80;
}

std::uint16_t psp_segment() {
    return psp;
}
std::uint16_t program_segment() {
    return program;
}

std::uint8_t dos_open(FileControlBlock& fcb) {
    consume(bios_call_cost);
    const MachineConfig& c = machine_config();
    std::string dir;
    if (fcb.drive == 0) {
        dir = c.data_dir;
    } else if (fcb.drive == 1) {
        dir = c.drive_a_dir;
    }
    std::string name;
    if (dir.empty() || !host_name(fcb, name)) {
        return 0xFF;
    }
    OpenFile file;
    if (!read_file(dir + "/" + name, file.bytes)) {
        // Host file systems may keep the names in lower case.
        std::string lower = name;
        for (char& ch : lower) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        if (!read_file(dir + "/" + lower, file.bytes)) {
            return 0xFF;
        }
    }
    file.in_use = true;
    fcb.current_block = 0;
    fcb.record_size = 128;
    fcb.file_size = static_cast<std::uint32_t>(file.bytes.size());
    for (std::size_t i = 0; i < open_files.size(); ++i) {
        if (!open_files[i].in_use) {
            open_files[i] = std::move(file);
            fcb.handle = static_cast<int>(i);
            return 0x00;
        }
    }
    open_files.push_back(std::move(file));
    fcb.handle = static_cast<int>(open_files.size() - 1);
    return 0x00;
}

void dos_set_dta(std::uint16_t segment, std::uint16_t offset) {
    consume(bios_call_cost);
    dta_segment = segment;
    dta_offset = offset;
}

std::uint8_t dos_read_sequential(FileControlBlock& fcb) {
    consume(bios_call_cost);
    if (fcb.handle < 0 || static_cast<std::size_t>(fcb.handle) >= open_files.size() ||
        !open_files[static_cast<std::size_t>(fcb.handle)].in_use) {
        return 0x01;
    }
    const std::vector<std::uint8_t>& bytes = open_files[static_cast<std::size_t>(fcb.handle)].bytes;
    const std::uint32_t size = fcb.record_size;
    const std::uint64_t start =
        (static_cast<std::uint64_t>(fcb.current_block) * 128 + fcb.current_record) * size;
    if (start >= bytes.size()) {
        return 0x01; // end of file, no data
    }
    std::uint32_t address = ((static_cast<std::uint32_t>(dta_segment) << 4) + dta_offset);
    std::uint8_t status = 0x00;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint64_t at = start + i;
        std::uint8_t byte = 0;
        if (at < bytes.size()) {
            byte = bytes[at];
        } else {
            status = 0x03; // partial record, padded with zeros
        }
        const std::uint32_t a = (address + i) & 0xFFFFF;
        write8(static_cast<std::uint16_t>(a >> 4), static_cast<std::uint16_t>(a & 0xF), byte);
    }
    // Advance the record pointer.
    if (++fcb.current_record == 128) {
        fcb.current_record = 0;
        ++fcb.current_block;
    }
    return status;
}

void dos_close(FileControlBlock& fcb) {
    consume(bios_call_cost);
    if (fcb.handle >= 0 && static_cast<std::size_t>(fcb.handle) < open_files.size()) {
        open_files[static_cast<std::size_t>(fcb.handle)] = OpenFile{};
    }
    fcb.handle = -1;
}

void dos_terminate() {
    trace_event("exit");
    throw ProgramExit{0};
}

} // namespace platform
