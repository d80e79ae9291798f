// The keyboard and its BIOS: the keyboard sends set-1 scan codes (make, and
// break = make | 80h) one byte at a time to the 8042-style controller, which
// holds one byte at port 60h and raises IRQ 1; the BIOS handler on vector 9
// keeps the shift states and fills the type-ahead buffer in the BIOS data area.
#include "platform/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform::keyboard {

namespace {

// --- Key names ---------------------------------------------------------------------

struct KeyName {
    std::string_view name;
    std::uint8_t scan;
    bool extended;
};

constexpr std::array<KeyName, 62> key_names{{
    {"Esc", 0x01, false},     {"1", 0x02, false},          {"2", 0x03, false},
    {"3", 0x04, false},       {"4", 0x05, false},          {"5", 0x06, false},
    {"6", 0x07, false},       {"7", 0x08, false},          {"8", 0x09, false},
    {"9", 0x0A, false},       {"0", 0x0B, false},          {"Minus", 0x0C, false},
    {"Equals", 0x0D, false},  {"Backspace", 0x0E, false},  {"Q", 0x10, false},
    {"W", 0x11, false},       {"E", 0x12, false},          {"R", 0x13, false},
    {"T", 0x14, false},       {"Y", 0x15, false},          {"U", 0x16, false},
    {"I", 0x17, false},       {"O", 0x18, false},          {"P", 0x19, false},
    {"Enter", 0x1C, false},   {"Ctrl", 0x1D, false},       {"A", 0x1E, false},
    {"S", 0x1F, false},       {"D", 0x20, false},          {"F", 0x21, false},
    {"G", 0x22, false},       {"H", 0x23, false},          {"J", 0x24, false},
    {"K", 0x25, false},       {"L", 0x26, false},          {"Shift", 0x2A, false},
    {"Z", 0x2C, false},       {"X", 0x2D, false},          {"C", 0x2E, false},
    {"V", 0x2F, false},       {"B", 0x30, false},          {"N", 0x31, false},
    {"M", 0x32, false},       {"Alt", 0x38, false},        {"Space", 0x39, false},
    {"Kp7", 0x47, false},     {"Kp8", 0x48, false},        {"Kp9", 0x49, false},
    {"KpMinus", 0x4A, false}, {"Kp4", 0x4B, false},        {"Kp5", 0x4C, false},
    {"Kp6", 0x4D, false},     {"KpPlus", 0x4E, false},     {"Kp1", 0x4F, false},
    {"Kp2", 0x50, false},     {"Kp3", 0x51, false},        {"Kp0", 0x52, false},
    {"Up", 0x48, true},       {"Down", 0x50, true},        {"Left", 0x4B, true},
    {"Right", 0x4D, true},    {"PrintScreen", 0x37, true},
}};

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// --- BIOS translation ------------------------------------------------------------------

// Character codes for scan codes 00h..39h, unshifted, with Shift and with Ctrl;
// -1 where the key gives no entry.
struct CharRow {
    std::int16_t normal;
    std::int16_t shifted;
    std::int16_t ctrl;
};

constexpr std::array<CharRow, 0x3A> char_table{{
    {-1, -1, -1},       // 00
    {0x1B, 0x1B, 0x1B}, // 01 Esc
    {'1', '!', -1},     // 02
    {'2', '@', 0x00},   // 03 (Ctrl+2: NUL)
    {'3', '#', -1},     // 04
    {'4', '$', -1},     // 05
    {'5', '%', -1},     // 06
    {'6', '^', 0x1E},   // 07
    {'7', '&', -1},     // 08
    {'8', '*', -1},     // 09
    {'9', '(', -1},     // 0A
    {'0', ')', -1},     // 0B
    {'-', '_', 0x1F},   // 0C
    {'=', '+', -1},     // 0D
    {0x08, 0x08, 0x7F}, // 0E Backspace
    {0x09, -1, -1},     // 0F Tab (Shift+Tab: back tab, below)
    {'q', 'Q', 0x11},   // 10
    {'w', 'W', 0x17},   // 11
    {'e', 'E', 0x05},   // 12
    {'r', 'R', 0x12},   // 13
    {'t', 'T', 0x14},   // 14
    {'y', 'Y', 0x19},   // 15
    {'u', 'U', 0x15},   // 16
    {'i', 'I', 0x09},   // 17
    {'o', 'O', 0x0F},   // 18
    {'p', 'P', 0x10},   // 19
    {'[', '{', 0x1B},   // 1A
    {']', '}', 0x1D},   // 1B
    {0x0D, 0x0D, 0x0A}, // 1C Enter
    {-1, -1, -1},       // 1D Ctrl
    {'a', 'A', 0x01},   // 1E
    {'s', 'S', 0x13},   // 1F
    {'d', 'D', 0x04},   // 20
    {'f', 'F', 0x06},   // 21
    {'g', 'G', 0x07},   // 22
    {'h', 'H', 0x08},   // 23
    {'j', 'J', 0x0A},   // 24
    {'k', 'K', 0x0B},   // 25
    {'l', 'L', 0x0C},   // 26
    {';', ':', -1},     // 27
    {'\'', '"', -1},    // 28
    {'`', '~', -1},     // 29
    {-1, -1, -1},       // 2A Left Shift
    {'\\', '|', 0x1C},  // 2B
    {'z', 'Z', 0x1A},   // 2C
    {'x', 'X', 0x18},   // 2D
    {'c', 'C', 0x03},   // 2E
    {'v', 'V', 0x16},   // 2F
    {'b', 'B', 0x02},   // 30
    {'n', 'N', 0x0E},   // 31
    {'m', 'M', 0x0D},   // 32
    {',', '<', -1},     // 33
    {'.', '>', -1},     // 34
    {'/', '?', -1},     // 35
    {-1, -1, -1},       // 36 Right Shift
    {'*', -1, -1},      // 37 keypad * (Shift: print screen, Ctrl: echo, not kept)
    {-1, -1, -1},       // 38 Alt
    {' ', ' ', ' '},    // 39 Space
}};

// The keypad, scan codes 47h..53h: the character with Num Lock (or Shift), and
// whether the key gives its scan code with character 0 otherwise.
struct PadRow {
    char digit;
    std::int16_t ctrl_scan; // scan code of the Ctrl combination, -1 for none
    bool base;              // gives scan:00h without Num Lock
};

constexpr std::array<PadRow, 13> pad_table{{
    {'7', 0x77, true}, // 47 Home
    {'8', -1, true},   // 48 Up
    {'9', 0x84, true}, // 49 PgUp
    {'-', -1, false},  // 4A (always 4A2Dh)
    {'4', 0x73, true}, // 4B Left
    {'5', -1, false},  // 4C (nothing without Num Lock)
    {'6', 0x74, true}, // 4D Right
    {'+', -1, false},  // 4E (always 4E2Bh)
    {'1', 0x75, true}, // 4F End
    {'2', -1, true},   // 50 Down
    {'3', 0x76, true}, // 51 PgDn
    {'0', -1, true},   // 52 Ins
    {'.', -1, true},   // 53 Del
}};

// Keypad scan codes of the digits 0..9, for Alt+keypad character entry.
constexpr std::array<std::uint8_t, 10> pad_digit_scans{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                       0x4C, 0x4D, 0x47, 0x48, 0x49};

constexpr std::uint8_t flag_right_shift = 0x01;
constexpr std::uint8_t flag_left_shift = 0x02;
constexpr std::uint8_t flag_ctrl = 0x04;
constexpr std::uint8_t flag_alt = 0x08;
constexpr std::uint8_t flag_num_lock = 0x20;
constexpr std::uint8_t flag3_e0 = 0x02;

constexpr std::uint8_t scan_left_shift = 0x2A;
constexpr std::uint8_t scan_right_shift = 0x36;
constexpr std::uint8_t scan_ctrl = 0x1D;
constexpr std::uint8_t scan_alt = 0x38;
constexpr std::uint8_t scan_print_screen = 0x37;
constexpr std::uint8_t scan_delete = 0x53;
constexpr std::uint8_t prefix_e0 = 0xE0;

// --- Device state ------------------------------------------------------------------------

// The keyboard's own send queue. A real keyboard holds 16 bytes; here it holds
// 64 so that a scripted burst of keys is never lost.
constexpr std::size_t fifo_size = 64;
constexpr std::size_t max_held = 16;

struct Keyboard {
    std::array<std::uint8_t, fifo_size> fifo{};
    std::size_t fifo_head = 0;
    std::size_t fifo_count = 0;
    std::uint64_t send_at = never; // when the front byte reaches the controller
    std::array<Key, max_held> held{};
    std::size_t held_count = 0;
    bool repeating = false; // the last key pressed is still held
    Key repeat_key;
    std::uint64_t repeat_at = never;
};

// The 8042's output buffer at port 60h.
struct Controller {
    std::uint8_t data = 0;
    bool output_full = false;
};

Keyboard kbd;
Controller ctl;

bool same_key(Key a, Key b) {
    return a.scan == b.scan && a.extended == b.extended;
}

void schedule_send() {
    if (kbd.fifo_count == 0 || ctl.output_full) {
        kbd.send_at = never;
        return;
    }
    if (kbd.send_at != never) {
        return;
    }
    // The line carries one byte at a time; the controller takes the next one
    // only once port 60h has been read.
    kbd.send_at = clock.now + byte_ticks;
    platform::replan();
}

void push_byte(std::uint8_t byte) {
    if (kbd.fifo_count == fifo_size) {
        return; // overrun: the byte is lost
    }
    kbd.fifo[(kbd.fifo_head + kbd.fifo_count) % fifo_size] = byte;
    ++kbd.fifo_count;
    schedule_send();
}

void push_code(Key key, bool release) {
    if (key.extended) {
        push_byte(prefix_e0);
    }
    push_byte(static_cast<std::uint8_t>(release ? key.scan | 0x80 : key.scan));
}

bool is_print_screen(Key key) {
    return key.extended && key.scan == scan_print_screen;
}

// --- BIOS handler ---------------------------------------------------------------------------

std::uint8_t flags() {
    return read8(bda_segment, bda_shift_flags);
}
void set_flags(std::uint8_t f) {
    write8(bda_segment, bda_shift_flags, f);
}

std::uint16_t next_slot(std::uint16_t offset) {
    const std::uint16_t next = static_cast<std::uint16_t>(offset + 2);
    return next >= bda_buffer_end ? bda_buffer_start : next;
}

bool buffer_empty() {
    return read16(bda_segment, bda_buffer_head) == read16(bda_segment, bda_buffer_tail);
}

// A full buffer drops the key. (A PC BIOS also beeps then; that beep is not
// made here.)
void store(std::uint16_t entry) {
    const std::uint16_t tail = read16(bda_segment, bda_buffer_tail);
    const std::uint16_t next = next_slot(tail);
    if (next == read16(bda_segment, bda_buffer_head)) {
        return;
    }
    write16(bda_segment, tail, entry);
    write16(bda_segment, bda_buffer_tail, next);
}

std::uint16_t entry(std::uint8_t scan, std::uint8_t character) {
    return Regs::make(scan, character);
}

// The buffer entry for a make code under the current shift state, if any.
std::optional<std::uint16_t> translate(std::uint8_t scan, bool extended, std::uint8_t f) {
    const bool shift = (f & (flag_left_shift | flag_right_shift)) != 0;
    const bool in_pad = scan >= 0x47 && scan <= 0x53;
    if (f & flag_alt) {
        if (scan == 0x39) {
            return entry(scan, ' ');
        }
        const CharRow* row = scan < char_table.size() ? &char_table[scan] : nullptr;
        if (row && row->normal >= 'a' && row->normal <= 'z') {
            return entry(scan, 0); // Alt+letter
        }
        if (scan >= 0x02 && scan <= 0x0D) {
            return entry(static_cast<std::uint8_t>(scan + 0x76), 0); // Alt+1..0, -, =: 78h..83h
        }
        return std::nullopt;
    }
    if (f & flag_ctrl) {
        if (in_pad) {
            const std::int16_t s = pad_table[scan - 0x47].ctrl_scan;
            if (s < 0) {
                return std::nullopt;
            }
            return entry(static_cast<std::uint8_t>(s), 0);
        }
        if (scan < char_table.size() && char_table[scan].ctrl >= 0) {
            return entry(scan, static_cast<std::uint8_t>(char_table[scan].ctrl));
        }
        return std::nullopt;
    }
    if (in_pad) {
        const PadRow& row = pad_table[scan - 0x47];
        if (scan == 0x4A || scan == 0x4E) {
            return entry(scan, static_cast<std::uint8_t>(row.digit));
        }
        // The separate arrow keys ignore Num Lock and Shift.
        const bool numeric = !extended && (((f & flag_num_lock) != 0) != shift);
        if (numeric) {
            return entry(scan, static_cast<std::uint8_t>(row.digit));
        }
        if (!row.base) {
            return std::nullopt;
        }
        return entry(scan, 0);
    }
    if (scan >= 0x3B && scan <= 0x44) {
        return entry(static_cast<std::uint8_t>(shift ? scan + 0x19 : scan), 0); // F1..F10
    }
    if (scan >= char_table.size()) {
        return std::nullopt;
    }
    if (shift && scan == 0x0F) {
        return entry(scan, 0); // back tab
    }
    const std::int16_t c = shift ? char_table[scan].shifted : char_table[scan].normal;
    if (c < 0) {
        return std::nullopt;
    }
    return entry(scan, static_cast<std::uint8_t>(c));
}

std::uint8_t modifier_bit(std::uint8_t scan) {
    switch (scan) {
    case scan_left_shift:
        return flag_left_shift;
    case scan_right_shift:
        return flag_right_shift;
    case scan_ctrl:
        return flag_ctrl;
    case scan_alt:
        return flag_alt;
    default:
        return 0;
    }
}

void print_screen() {
    // As a PC BIOS does: acknowledge the controller first, so that the dump
    // runs with the keyboard and timer live, then call interrupt 5.
    out(0x20, 0x20);
    if (InterruptHandler handler = get_vector(5)) {
        const bool enabled = interrupts_enabled();
        handler();
        // The handler's return restores the flags of the interrupt.
        if (!enabled) {
            disable_interrupts();
        }
    }
}

// One byte from port 60h. Returns false when the handler has already sent the
// end of interrupt (Print Screen).
bool handle_code(std::uint8_t code) {
    const std::uint8_t flag3 = read8(bda_segment, bda_kb_flag_3);
    if (code == prefix_e0) {
        write8(bda_segment, bda_kb_flag_3, static_cast<std::uint8_t>(flag3 | flag3_e0));
        return true;
    }
    const bool extended = (flag3 & flag3_e0) != 0;
    write8(bda_segment, bda_kb_flag_3, static_cast<std::uint8_t>(flag3 & ~flag3_e0));
    const std::uint8_t scan = code & 0x7F;
    const bool release = (code & 0x80) != 0;

    if (extended && (scan == scan_left_shift || scan == scan_right_shift)) {
        return true; // the keyboard's fake shifts around E0 keys
    }
    if (const std::uint8_t bit = modifier_bit(scan)) {
        std::uint8_t f = flags();
        if (!release) {
            set_flags(static_cast<std::uint8_t>(f | bit));
            return true;
        }
        f = static_cast<std::uint8_t>(f & ~bit);
        set_flags(f);
        if (scan == scan_alt && !(f & flag_alt)) {
            // Alt released: the number typed on the keypad becomes a character.
            const std::uint8_t typed = read8(bda_segment, bda_alt_input);
            write8(bda_segment, bda_alt_input, 0);
            if (typed != 0) {
                store(entry(0, typed));
            }
        }
        return true;
    }
    if (release) {
        return true;
    }
    const std::uint8_t f = flags();
    if ((is_print_screen({scan, extended})) ||
        (!extended && scan == scan_print_screen && (f & (flag_left_shift | flag_right_shift)) &&
         !(f & (flag_ctrl | flag_alt)))) {
        print_screen();
        return false;
    }
    if (f & flag_alt) {
        if ((f & flag_ctrl) && scan == scan_delete) {
            return true; // Ctrl+Alt+Del: no restart on this machine
        }
        const auto digit = std::find(pad_digit_scans.begin(), pad_digit_scans.end(), scan);
        if (!extended && digit != pad_digit_scans.end()) {
            const unsigned value = read8(bda_segment, bda_alt_input) * 10u +
                                   static_cast<unsigned>(digit - pad_digit_scans.begin());
            write8(bda_segment, bda_alt_input, static_cast<std::uint8_t>(value));
            return true;
        }
        write8(bda_segment, bda_alt_input, 0);
    }
    if (const auto e = translate(scan, extended, f)) {
        store(*e);
    }
    return true;
}

} // namespace

// --- Public ---------------------------------------------------------------------------------

std::optional<Key> key_from_name(std::string_view name) {
    for (const KeyName& k : key_names) {
        if (same_name(name, k.name)) {
            return Key{k.scan, k.extended};
        }
    }
    return std::nullopt;
}

void reset() {
    kbd = Keyboard{};
    ctl = Controller{};
    write8(bda_segment, bda_shift_flags, 0);
    write8(bda_segment, 0x18, 0);
    write8(bda_segment, bda_alt_input, 0);
    write8(bda_segment, bda_kb_flag_3, 0);
    write16(bda_segment, bda_buffer_head, bda_buffer_start);
    write16(bda_segment, bda_buffer_tail, bda_buffer_start);
}

void key_down(Key key) {
    platform::replan();
    for (std::size_t i = 0; i < kbd.held_count; ++i) {
        if (same_key(kbd.held[i], key)) {
            return;
        }
    }
    if (kbd.held_count < max_held) {
        kbd.held[kbd.held_count++] = key;
    }
    if (is_print_screen(key)) {
        push_code({scan_left_shift, true}, false);
    }
    push_code(key, false);
    // The key pressed last is the one that repeats.
    kbd.repeating = true;
    kbd.repeat_key = key;
    kbd.repeat_at = clock.now + typematic_delay;
}

void key_up(Key key) {
    platform::replan();
    std::size_t i = 0;
    while (i < kbd.held_count && !same_key(kbd.held[i], key)) {
        ++i;
    }
    if (i == kbd.held_count) {
        return;
    }
    kbd.held[i] = kbd.held[--kbd.held_count];
    push_code(key, true);
    if (is_print_screen(key)) {
        push_code({scan_left_shift, true}, true);
    }
    if (kbd.repeating && same_key(kbd.repeat_key, key)) {
        kbd.repeating = false;
        kbd.repeat_at = never;
    }
}

std::uint8_t read_data_port() {
    const std::uint8_t value = ctl.data;
    if (ctl.output_full) {
        ctl.output_full = false;
        schedule_send();
    }
    return value;
}

void bios_keyboard_interrupt() {
    const std::uint8_t code = in(0x60);
    consume(bios_call_cost);
    if (handle_code(code)) {
        out(0x20, 0x20);
    }
}

void bios(Regs& r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10: {
        // The BIOS waits with interrupts enabled; its return restores the flags.
        const bool enabled = interrupts_enabled();
        if (!enabled) {
            enable_interrupts();
        }
        while (buffer_empty()) {
            if (!advance_to_next_event()) {
                r.ax = 0; // nothing can ever arrive
                if (!enabled) {
                    disable_interrupts();
                }
                return;
            }
        }
        if (!enabled) {
            disable_interrupts();
        }
        const std::uint16_t head = read16(bda_segment, bda_buffer_head);
        r.ax = read16(bda_segment, head);
        write16(bda_segment, bda_buffer_head, next_slot(head));
        break;
    }
    case 0x01:
    case 0x11:
        r.zf = buffer_empty();
        if (!r.zf) {
            r.ax = read16(bda_segment, read16(bda_segment, bda_buffer_head));
        }
        break;
    case 0x02:
        r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | flags());
        break;
    default:
        break;
    }
}

std::uint64_t next_event() {
    return std::min(kbd.send_at, kbd.repeat_at);
}

void on_time(std::uint64_t now) {
    if (kbd.repeat_at <= now) {
        push_code(kbd.repeat_key, false);
        kbd.repeat_at += typematic_period;
        if (kbd.repeat_at <= now) {
            kbd.repeat_at = now + typematic_period;
        }
    }
    if (kbd.send_at <= now) {
        ctl.data = kbd.fifo[kbd.fifo_head];
        ctl.output_full = true;
        kbd.fifo_head = (kbd.fifo_head + 1) % fifo_size;
        --kbd.fifo_count;
        kbd.send_at = never;
        raise_irq(1);
    }
}

} // namespace platform::keyboard
