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
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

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

} // namespace

int main(int argc, char** argv) {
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
