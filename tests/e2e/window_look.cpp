// What a rectangle of a window shows, for the end-to-end cases: they wait
// until a cell, a button or a panel's pixels change or take a look they
// expect, where no other sign (a window, a file) tells that the program has
// drawn what they go on to click.
//
//   window_look WINDOW X Y WIDTH HEIGHT
//
// WINDOW is an X window id (decimal or 0x hexadecimal), the rectangle is in
// the window's own coordinates. Prints "HASH COLOURS": a hash of the
// rectangle's pixels (the same pixels give the same hash) and how many
// distinct colours it holds (1 for a plain area, more once text or a line
// is drawn there; counted up to 1000). Exits 1 when the window cannot be
// read (gone, unmapped, or the rectangle reaches outside it).
//
//   window_look --png FILE
//
// writes the whole screen (the root window) to FILE as a PNG picture, for
// the log of a case that failed.
#include <xcb/xcb.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

bool ParseNumber(const char* text, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 0);
    return errno == 0 && end != text && *end == '\0';
}

// Bits a pixel takes in an image of the given depth, from the server's list
// of pixmap formats.
int BitsPerPixel(const xcb_setup_t* setup, uint8_t depth) {
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xffu));
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The screen as an 8-bit RGB PNG.
int WriteScreenPng(xcb_connection_t* conn, const char* path) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    if (!image) {
        std::fprintf(stderr, "window_look: cannot read the screen\n");
        return 1;
    }
    const int bits = BitsPerPixel(xcb_get_setup(conn), image->depth);
    const uint8_t* data = xcb_get_image_data(image);
    const size_t length = static_cast<size_t>(xcb_get_image_data_length(image));
    const uint32_t w = screen->width_in_pixels, h = screen->height_in_pixels;
    if (bits != 32 || length < size_t(w) * h * 4) {
        std::fprintf(stderr, "window_look: a screen of %d bits a pixel is not supported\n", bits);
        std::free(image);
        return 1;
    }
    // Each row: filter byte 0, then R G B from the server's B G R X.
    std::string raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (uint32_t row = 0; row < h; ++row) {
        raw.push_back('\0');
        const uint8_t* p = data + size_t(row) * w * 4;
        for (uint32_t col = 0; col < w; ++col, p += 4) {
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    std::free(image);
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        return 1;
    packed.resize(packedSize);
    std::string header;
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>((v >> shift) & 0xffu));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(png.data(), 1, png.size(), file) != png.size()) {
        std::fprintf(stderr, "window_look: cannot write %s\n", path);
        if (file)
            std::fclose(file);
        return 1;
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--png") {
        xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
        if (!conn || xcb_connection_has_error(conn)) {
            std::fprintf(stderr, "window_look: cannot reach the X server\n");
            if (conn)
                xcb_disconnect(conn);
            return 1;
        }
        const int status = WriteScreenPng(conn, argv[2]);
        xcb_disconnect(conn);
        return status;
    }
    unsigned long window = 0, x = 0, y = 0, width = 0, height = 0;
    if (argc != 6 || !ParseNumber(argv[1], window) || !ParseNumber(argv[2], x) ||
        !ParseNumber(argv[3], y) || !ParseNumber(argv[4], width) || !ParseNumber(argv[5], height) ||
        width == 0 || height == 0 || width > 0x7fff || height > 0x7fff || x > 0x7fff ||
        y > 0x7fff) {
        std::fprintf(stderr, "usage: window_look WINDOW X Y WIDTH HEIGHT\n");
        return 2;
    }
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "window_look: cannot reach the X server\n");
        if (conn)
            xcb_disconnect(conn);
        return 1;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(window),
                      static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        &error);
    if (!image) {
        std::fprintf(stderr, "window_look: cannot read window 0x%lx (X error %d)\n", window,
                     error ? error->error_code : 0);
        std::free(error);
        xcb_disconnect(conn);
        return 1;
    }
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    const int bits = BitsPerPixel(xcb_get_setup(conn), image->depth);
    const int bytesPerPixel = bits >= 8 ? bits / 8 : 1;
    // Only the bits of the window's depth are colour: in a 24-bit window
    // stored 32 bits a pixel, the fourth byte is padding.
    const uint32_t mask = image->depth >= 32 ? 0xffffffffu : (1u << image->depth) - 1u;
    // FNV-1a over the pixels, each read as one little number.
    uint64_t hash = 1469598103934665603ull;
    std::set<uint32_t> colours;
    for (int at = 0; at + bytesPerPixel <= length; at += bytesPerPixel) {
        uint32_t pixel = 0;
        for (int b = 0; b < bytesPerPixel && b < 4; ++b)
            pixel |= static_cast<uint32_t>(data[at + b]) << (8 * b);
        pixel &= mask;
        for (int b = 0; b < 4; ++b) {
            hash ^= (pixel >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
        if (colours.size() < 1000)
            colours.insert(pixel);
    }
    std::printf("%016llx %zu\n", static_cast<unsigned long long>(hash), colours.size());
    std::free(image);
    xcb_disconnect(conn);
    return 0;
}
