// The picture stream codec, the generated data files and the PNG writer.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png.h"
#include "startup/picture_decoder.h"
#include "tools/picture_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole generated file. A missing file is reported but does not stop the test, because the
// function returns a value and ASSERT needs a void one; the caller then gets an empty vector.
Bytes read_data(const std::string& name) {
    std::ifstream f(std::string(KESTRANO_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Lets a test case build a stream from short literals and a long block in one expression.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Checks that a stream from `pos` is made of valid packets and returns its end byte.
std::size_t walk_packets(const Bytes& s, std::size_t pos) {
    while (pos < s.size() && s[pos] != 0) {
        // The control byte is signed: a positive n is a run of n copies of the next byte, a
        // negative one is followed by -n literal bytes, and 0 ends the stream. So 0x03 starts a
        // packet of 2 bytes, and 0xFE (-2) one of 3.
        const auto n = static_cast<std::int8_t>(s[pos]);
        // A packet cut off by the end of the data moves pos past the size; the loop then stops and
        // the check below fails.
        pos += n > 0 ? 2 : 1 + static_cast<std::size_t>(-n);
    }
    EXPECT_LT(pos, s.size()) << "stream without end byte";
    return pos;
}

TEST(PictureDecoder, PacketsAndStops) {
    // One decoder call. `end` is the index of the end byte or, if input or output runs out first,
    // of the packet that could not be finished. Bytes already produced from that packet still
    // count as written: 0xFC asks for 4 literals, only 2 follow, so 2 are written and the result
    // is 0.
    struct Case {
        const char* what;
        Bytes stream;
        std::size_t dst_len;
        std::size_t end; // expected result
        Bytes written;   // expected output
    };
    // 0x80 is -128, the longest literal one control byte can announce; the longest run is 127.
    const Bytes lit128(128, 0x5A);
    const std::vector<Case> cases = {
        {"longest run", {0x7F, 0x11, 0x00}, 200, 2, Bytes(127, 0x11)},
        {"longest literal", concat({{0x80}, lit128, {0x00}}), 200, 129, lit128},
        {"run then literal",
         {0x03, 0xAA, 0xFE, 0x01, 0x02, 0x00},
         10,
         5,
         {0xAA, 0xAA, 0xAA, 0x01, 0x02}},
        {"file ends between packets", {0x02, 0x07}, 10, 2, {0x07, 0x07}},
        {"file ends before the run byte", {0x02, 0x07, 0x05}, 10, 2, {0x07, 0x07}},
        {"file ends inside a literal", {0xFC, 0x01, 0x02}, 10, 0, {0x01, 0x02}},
        {"destination ends inside a run", {0x05, 0x09, 0x00}, 3, 0, {0x09, 0x09, 0x09}},
        {"destination ends inside a literal",
         {0x01, 0x04, 0xFD, 0x01, 0x02, 0x03, 0x00},
         2,
         2,
         {0x04, 0x01}},
        {"empty destination", {0x01, 0x04, 0x00}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The destination sits inside a guard area that must stay untouched.
        Bytes buf(c.dst_len + 16, 0xEE);
        // A value no case expects, so the decoder must store a count even when it writes nothing.
        std::size_t written = 99;
        const std::size_t end = startup::decode_picture_stream(c.stream.data(), c.stream.size(), 0,
                                                               buf.data() + 8, c.dst_len, &written);
        EXPECT_EQ(end, c.end) << c.what;
        // Must stop on a mismatch, because the checks below use both lengths as bounds.
        ASSERT_EQ(written, c.written.size()) << c.what;
        EXPECT_TRUE(std::equal(c.written.begin(), c.written.end(), buf.begin() + 8)) << c.what;
        for (std::size_t i = 0; i < buf.size(); ++i)
            if (i < 8 || i >= 8 + written) {
                // Also covers the part of the destination behind the last byte written, not just
                // the 8 guard bytes on each side.
                EXPECT_EQ(buf[i], 0xEE) << c.what << " wrote outside at " << i;
            }
    }
}

TEST(PictureDecoder, SecondStreamStartsAfterTheFirstEndByte) {
    const Bytes s = {0x02, 0x01, 0x00, 0xFF, 0x09, 0x00};
    std::array<std::uint8_t, 4> a{}, b{};
    const std::size_t first = startup::decode_picture_stream(s.data(), s.size(), 0, a.data(), 4);
    // The result is the index of the end byte, so the next stream begins one further on. Here the
    // first stream ends at 2, and the second starts at 3 with 0xFF (-1), one literal byte, and
    // ends at 5.
    const std::size_t second =
        startup::decode_picture_stream(s.data(), s.size(), first + 1, b.data(), 4);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 5u);
    EXPECT_EQ(b[0], 0x09);
}

TEST(PictureEncoder, RoundTripsWithValidPackets) {
    // Sizes around the packet limits: 127 equal bytes fit one run, 128 and 300 need more than one
    // packet, and empty input must still give an end byte.
    std::vector<Bytes> inputs = {{}, {7}, Bytes(127, 1), Bytes(128, 1), Bytes(300, 0)};
    Bytes noise;
    // Within each group of eight, i >> 3 is constant and i * 37 changes, so neighbouring bytes
    // differ and the encoder has little to pack as runs.
    for (int i = 0; i < 1000; ++i)
        noise.push_back(static_cast<std::uint8_t>((i * 37) ^ (i >> 3)));
    inputs.push_back(noise); // long literals
    Bytes mixed;
    // Alternates short runs of 1 to 7 bytes with stretches of 0xFF that grow from 0 to 351 bytes,
    // which exercises the change between packets at many lengths.
    for (int i = 0; i < 40; ++i) {
        mixed.insert(mixed.end(), static_cast<std::size_t>(i % 7 + 1),
                     static_cast<std::uint8_t>(i));
        mixed.insert(mixed.end(), static_cast<std::size_t>(i * 9), 0xFF);
    }
    inputs.push_back(mixed);
    for (const Bytes& in : inputs) {
        const Bytes s = tools::encode_picture_stream(in);
        // The first end byte must also be the last byte of the stream.
        EXPECT_EQ(walk_packets(s, 0), s.size() - 1);
        // One spare byte, so the decoder stops at the end byte and not because the output is full,
        // and a stream that yields too much shows in `written`.
        Bytes out(in.size() + 1, 0xEE);
        std::size_t written = 0;
        EXPECT_EQ(
            startup::decode_picture_stream(s.data(), s.size(), 0, out.data(), out.size(), &written),
            s.size() - 1);
        ASSERT_EQ(written, in.size());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    }
}

// Every generated picture decodes to exactly the adapter's video memory, its streams
// end where the file (or the raster table) says, and the EGA files hold two streams.
TEST(GeneratedData, PicturesFillTheScreenExactly) {
    // What one adapter's picture files must hold: bytes of video memory per stream and the number
    // of streams.
    struct Pic {
        const char* ext;
        std::size_t memory;
        int streams;
        std::size_t trailer;
    };
    // 28000 is 350 lines of 80 bytes; an "E" file holds that amount twice, in two streams.
    const Pic pics[] = {
        {"C", 16384, 1, 0}, {"E", 28000, 2, 0}, {"M", 28000, 1, 0}, {"H", 32768, 1, 0}};
    for (const Pic& p : pics)
        for (const std::string name : {"TITLE", "RETITLE"}) {
            const std::string file = name + "." + p.ext;
            const Bytes s = read_data(file);
            std::size_t pos = 0, end = 0;
            for (int k = 0; k < p.streams; ++k) {
                // The extra byte makes an overlong picture visible, since `written` would then
                // exceed the adapter's memory.
                Bytes mem(p.memory + 1);
                std::size_t written = 0;
                end = startup::decode_picture_stream(s.data(), s.size(), pos, mem.data(),
                                                     mem.size(), &written);
                // The packet walk finds the end without decoding, so the two results confirm each
                // other.
                EXPECT_EQ(walk_packets(s, pos), end) << file;
                EXPECT_EQ(written, p.memory) << file << " stream " << k;
                pos = end + 1;
            }
            // TITLE.C alone carries the 960-byte raster table behind its stream; in the other
            // files the end byte must be the last byte.
            const std::size_t trailer = (name == "TITLE" && p.ext[0] == 'C') ? 960 : 0;
            EXPECT_EQ(end + 1 + trailer, s.size()) << file;
        }
    // The raster table's colour-select values use only bits 0 to 5.
    const Bytes t = read_data("TITLE.C");
    for (std::size_t i = t.size() - 960; i < t.size(); ++i)
        EXPECT_EQ(t[i] & 0xC0, 0) << i;
}

TEST(GeneratedData, GlyphRadarDustAndCrashFormats) {
    // Character sets: glyphs "0" to "Z" at least, the space glyph 11 solid paper, every
    // digit and letter with some ink.
    for (const auto& [name, size] : {std::pair{"CHARS.L", 20u}, std::pair{"CHARS.H", 36u}}) {
        const Bytes c = read_data(name);
        // Glyph g starts at g * size, with g the character code minus that of "0". "Z" is then 42,
        // which makes 43 glyphs the minimum.
        ASSERT_GE(c.size(), 43u * size) << name;
        EXPECT_EQ(c.size() % size, 0u) << name;
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(c[11 * size + i], 0xFF) << name;
        // Samples at the ends of the ranges: 0 and 9 are the first and last digit, 17 and 42 are
        // "A" and "Z".
        for (int g : {0, 9, 13, 16, 17, 42}) {
            // Paper is all ones, so one byte other than 0xFF is enough to count as ink.
            bool ink = false;
            for (std::size_t i = 0; i < size; ++i)
                ink |= c[static_cast<std::size_t>(g) * size + i] != 0xFF;
            EXPECT_TRUE(ink) << name << " glyph " << g;
        }
    }
    // CGA glyphs use whole 2-bit pixels: paper 11, ink 00.
    for (std::uint8_t b : read_data("CHARS.L"))
        for (int k = 0; k < 8; k += 2)
            EXPECT_TRUE(((b >> k) & 3) == 0 || ((b >> k) & 3) == 3);

    // Radar pictures: whole rows of 27 bytes, the last byte repeating the side strip,
    // and as many rows as fit between the top row and the view's last row.
    for (const auto& [name, rows] : {std::pair{"RADAR.L", 68u}, std::pair{"RADAR.H", 137u}}) {
        const Bytes r = read_data(name);
        ASSERT_EQ(r.size(), 27u * rows) << name;
        for (std::size_t k = 0; k < rows; ++k)
            EXPECT_EQ(r[k * 27 + 26], 0x0F) << name << " row " << k;
    }

    // Dust maps: 256 offsets inside the view, left of the radar picture, the first ones
    // on the view's bottom line (on EGA mono and Hercules the even line above it).
    struct Dust {
        const char* ext;
        // bank_lines is the number of interleaved banks, bytes the length of a line, and
        // radar_byte the column that every offset must stay left of.
        int bank_lines, bytes, first_line, last_line, radar_byte, nearest_line;
    };
    for (const Dust& d : {Dust{"C", 2, 80, 3, 144, 53, 144}, Dust{"E", 1, 80, 5, 253, 53, 253},
                          Dust{"M", 1, 80, 5, 253, 53, 252}, Dust{"H", 4, 90, 5, 253, 63, 252}}) {
        const Bytes m = read_data(std::string("DUSTMAP.") + d.ext);
        ASSERT_EQ(m.size(), 512u) << d.ext;
        for (std::size_t i = 0; i < m.size(); i += 2) {
            // Entries are 16-bit offsets with the low byte first.
            const int off = m[i] | m[i + 1] << 8;
            const int bank = d.bank_lines == 1 ? 0 : off / 0x2000;
            const int in_bank = d.bank_lines == 1 ? off : off % 0x2000;
            const int line = (in_bank / d.bytes) * d.bank_lines + bank, column = in_bank % d.bytes;
            EXPECT_LT(bank, d.bank_lines) << d.ext;
            EXPECT_GE(line, d.first_line) << d.ext << " entry " << i / 2;
            EXPECT_LE(line, d.last_line) << d.ext << " entry " << i / 2;
            EXPECT_GT(column, 1) << d.ext;
            EXPECT_LT(column, d.radar_byte) << d.ext;
            // Only the first entry is tied to an exact line; the rest need only lie in range.
            if (i == 0) {
                EXPECT_EQ(line, d.nearest_line) << d.ext;
            }
        }
    }

    // Crash picture: 25 rows of 80 bytes whose bit pairs are equal, so the AAAAh mask
    // keeps every shape that plane 1 of the EGA shows.
    const Bytes crash = read_data("CRASH");
    ASSERT_EQ(crash.size(), 2000u);
    int dark = 0;
    for (std::uint8_t b : crash)
        for (int k = 0; k < 8; k += 2) {
            EXPECT_TRUE(((b >> k) & 3) == 0 || ((b >> k) & 3) == 3);
            // Counts pixels, four to a byte, so the picture has 8000 in all and a blank one would
            // give 0.
            dark += ((b >> k) & 3) == 0;
        }
    EXPECT_GT(dark, 500); // the lettering is there
}

// Independent checks of the PNG container: bitwise CRC-32 and Adler-32.
std::uint32_t crc_bitwise(const std::uint8_t* p, std::size_t n) {
    // The register starts as all ones and is inverted at the end, as PNG requires. Working bit by
    // bit without a table keeps this check independent of the writer's own CRC code.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied only for a 1 bit, without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
std::uint32_t be32(const Bytes& b, std::size_t i) {
    // Each high byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would
    // not fit a signed int. PNG lengths and CRCs and the zlib checksum are all stored high byte
    // first.
    return std::uint32_t{b[i]} << 24 | std::uint32_t{b[i + 1]} << 16 |
           std::uint32_t{b[i + 2]} << 8 | b[i + 3];
}

TEST(PngWriter, ChecksumsMatchKnownValues) {
    // Well-known check inputs for the two checksums, which test the writer's functions directly
    // and not through a file.
    const std::string s = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    EXPECT_EQ(platform::png_crc32(p, s.size()), 0xCBF43926u);
    const std::string w = "Wikipedia";
    EXPECT_EQ(platform::png_adler32(reinterpret_cast<const std::uint8_t*>(w.data()), w.size()),
              0x11E60398u);
}

TEST(PngWriter, FileDecodesToThePixels) {
    // Wide enough that the image data needs two stored deflate blocks.
    const int w = 150, h = 160;
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w * h));
    // The unsigned multiplication wraps and scatters the values, so swapped channels or shifted
    // pixels do not go unnoticed; the mask keeps 24 bits of colour.
    for (int i = 0; i < w * h; ++i)
        rgb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    const std::string path = ::testing::TempDir() + "/kestrano_png_test.png";
    ASSERT_TRUE(platform::write_png(path, w, h, rgb.data()));
    // A width of 0 must be refused. The path is the same as above and the file is read afterwards,
    // so the refusal must also leave the good file in place.
    EXPECT_FALSE(platform::write_png(path, 0, h, rgb.data()));
    std::ifstream f(path, std::ios::binary);
    const Bytes png(std::istreambuf_iterator<char>(f), {});

    const Bytes sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(sig.begin(), sig.end(), png.begin()));
    Bytes idat;
    std::vector<std::string> types;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the smallest takes
    // 12 bytes.
    for (std::size_t i = 8; i + 12 <= png.size();) {
        const std::uint32_t len = be32(png, i);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(i + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(i + 8));
        types.push_back(type);
        // The CRC covers type and data but not the length field, hence len + 4 bytes starting at
        // the type.
        EXPECT_EQ(crc_bitwise(png.data() + i + 4, len + 4), be32(png, i + 8 + len)) << type;
        if (type == "IHDR") {
            EXPECT_EQ(be32(png, i + 8), static_cast<std::uint32_t>(w));
            EXPECT_EQ(be32(png, i + 12), static_cast<std::uint32_t>(h));
            // 8 bits per sample and colour type 2, which is RGB without a palette or alpha.
            EXPECT_EQ(png[i + 16], 8);
            EXPECT_EQ(png[i + 17], 2);
        }
        if (type == "IDAT")
            idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(i + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(i + 8 + len));
        i += 12 + len;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // zlib header, stored blocks, Adler-32 of the raw scanlines.
    ASSERT_GE(idat.size(), 6u);
    // The two zlib header bytes, read as one big-endian number, must be a multiple of 31.
    EXPECT_EQ((idat[0] << 8 | idat[1]) % 31, 0);
    Bytes raw;
    std::size_t i = 2;
    bool last = false;
    int blocks = 0;
    while (!last) {
        // Bit 0 marks the last block and bits 1 and 2 give the type. A stored block is padded to a
        // byte boundary after these bits, so whole bytes can be read here.
        last = idat[i] & 1;
        EXPECT_EQ(idat[i] & 6, 0); // stored
        const unsigned len = idat[i + 1] | idat[i + 2] << 8;
        const unsigned nlen = idat[i + 3] | idat[i + 4] << 8;
        // Stored blocks give their length twice, the second time inverted.
        EXPECT_EQ(len ^ 0xFFFFu, nlen);
        raw.insert(raw.end(), idat.begin() + static_cast<std::ptrdiff_t>(i + 5),
                   idat.begin() + static_cast<std::ptrdiff_t>(i + 5 + len));
        // Skips the 5 header bytes and the data; after the last block, i is left on the Adler-32.
        i += 5 + len;
        ++blocks;
    }
    // The scanlines take 160 * (1 + 3 * 150) = 72160 bytes, and a stored block holds at most
    // 65535.
    EXPECT_EQ(blocks, 2);
    // Adler-32 worked out here again: a starts at 1 and sums the bytes, b sums the values of a,
    // both modulo 65521.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(be32(idat, i), b << 16 | a);
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(h * (1 + 3 * w)));
    for (int y = 0; y < h; ++y) {
        // Each scanline begins with its filter type; 0 means the bytes are stored unfiltered, so
        // they can be compared directly.
        EXPECT_EQ(raw[static_cast<std::size_t>(y * (1 + 3 * w))], 0);
        for (int x = 0; x < w; x += 37) {
            // Skips y whole scanlines, this line's filter byte and x pixels of 3 bytes. Red comes
            // first, which makes the source values 0xRRGGBB.
            const std::size_t o = static_cast<std::size_t>(y * (1 + 3 * w) + 1 + 3 * x);
            const std::uint32_t px = std::uint32_t{raw[o]} << 16 | raw[o + 1] << 8 | raw[o + 2];
            EXPECT_EQ(px, rgb[static_cast<std::size_t>(y * w + x)]);
        }
    }
}

} // namespace
