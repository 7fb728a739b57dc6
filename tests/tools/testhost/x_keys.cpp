/*
 * Plays the user at an X display over a connection of its own: finds top-level windows, feeds them
 * keys and clicks, and turns screen contents into opaque ARGB images. Input takes two routes, key
 * events sent straight to a window and faked device input through the XTEST extension; the second
 * is bracketed by round trips so that focus and pointer are in place before the keys or buttons
 * follow. Pictures also come two ways, from the server's image reply or from a dump that xwd
 * writes to a pipe. The connection and its root window are set once by the constructor, and the
 * private helpers rely on their callers having checked that connection.
 */
#include "tests/tools/testhost/x_keys.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testhost {

namespace {

using namespace std::chrono_literals;

// xcb hands out replies and errors as malloc'd blocks the caller owns, so they need free() and not
// delete.
template <class T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// The pixels of a dump in X's window dump format: a header of big-endian
// 32-bit fields, the colour entries, then the rows (24 or 32 bits a
// pixel in the dump's byte order, colours by mask).  Empty when the dump
// is none of that kind.
platform::Image ImageOfXwd(std::string_view dump) {
    // Reads field i at byte offset i * 4, so field(2) covers bytes 8 to 11. Past the end it gives
    // 0, which lets all header fields be read before the dump's size has been checked.
    const auto field = [&](size_t i) -> uint32_t {
        if (dump.size() < (i + 1) * 4) return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(dump.data()) + i * 4;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    constexpr size_t kHeaderFields = 25;
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                   byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                   colourEntries = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    constexpr uint32_t kZPixmap = 2;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    // Each colour entry takes 12 bytes: a 107-byte header with 256 entries puts the pixels at 107
    // + 3072 = 3179. The sum is done in size_t so that large header values do not wrap at 32 bits.
    const size_t start = size_t(headerSize) + size_t(colourEntries) * 12;
    // The pixel loops below index without checks of their own and rely on this test. Rows may be
    // longer than width * bytesPerPixel because of padding, but not shorter.
    if (dump.size() < kHeaderFields * 4 || format != kZPixmap || width == 0 || height == 0 ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || bytesPerLine < width * bytesPerPixel ||
        dump.size() < start + size_t(bytesPerLine) * height)
        return {};
    // The colour a mask selects from a pixel, scaled to 8 bits.
    const auto channel = [](uint32_t pixel, uint32_t mask) -> uint32_t {
        // A zero mask has no lowest bit, and the divisions below would divide by zero.
        if (mask == 0) return 0;
        // mask & ~(mask - 1) is the mask's lowest set bit, and dividing by it shifts the channel
        // down to bit 0. Mask 0xFF0000 on pixel 0x123456 gives 0x120000 / 0x10000 = 0x12.
        const uint32_t value = (pixel & mask) / (mask & ~(mask - 1));
        const uint32_t top = mask / (mask & ~(mask - 1));
        // For a five-bit mask such as 0xF800 top is 31, so 31 becomes 255 and 16 becomes 131
        // (rounded down).
        return value * 255 / top;
    };
    platform::Image image;
    image.width = int(width);
    image.height = int(height);
    image.argb.resize(size_t(width) * height);
    const auto* data = reinterpret_cast<const unsigned char*>(dump.data()) + start;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows advance by bytesPerLine, not by the width, to step over the padding at their
            // ends.
            const unsigned char* p = data + size_t(y) * bytesPerLine + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (size_t k = 0; k < bytesPerPixel; ++k) {
                // With order 0 the bytes 56 34 12 (hex) make 0x123456; with any other value the
                // bytes 12 34 56 do.
                const size_t shift = byteOrder == 0 ? k : bytesPerPixel - 1 - k;  // 0: LSB first
                pixel |= uint32_t(p[k]) << (8 * shift);
            }
            image.argb[size_t(y) * width + x] = 0xFF000000u | channel(pixel, masks[0]) << 16 |
                                                channel(pixel, masks[1]) << 8 |
                                                channel(pixel, masks[2]);
        }
    return image;
}

}  // namespace

platform::Image GrabScreenWithXwd() {
    FILE* pipe = popen("xwd -root -silent 2>/dev/null", "r");
    if (pipe == nullptr) return {};
    std::string dump;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) dump.append(buffer, n);
    // A non-zero status also covers a shell that found no xwd. Whatever had arrived by then is
    // dropped, so a partial dump is not decoded.
    if (pclose(pipe) != 0) return {};
    return ImageOfXwd(dump);
}

// Sets connection_ only once a screen has been found; every earlier return leaves it null, which
// is what Connected() tests.
XUser::XUser() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for and the
    // object still released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The screen number comes from the display name: ":0.1" gives 1, so one step is taken from the
    // first screen.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = it.data->root;
}

XUser::~XUser() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

// Prefers _NET_WM_NAME and falls back to WM_NAME when that is missing or empty. The property's
// length is passed on because its bytes carry no terminator; 1024 counts 32-bit units, so at most
// 4096 bytes are read.
std::string XUser::Title(unsigned window) {
    const auto atom = [this](const char* name) -> xcb_atom_t {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    for (const xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        if (property == XCB_ATOM_NONE) continue;
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (!reply) continue;
        const int length = xcb_get_property_value_length(reply.get());
        if (length > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<size_t>(length));
    }
    return {};
}

platform::Rect XUser::FrameOf(unsigned window) {
    if (!Connected()) return {};
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // A window's geometry is relative to its parent, so its corner (0, 0) is translated to root
    // coordinates instead. A 300 x 200 window at (100, 50) gives 100, 50, 400, 250.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
            origin->dst_y + geometry->height};
}

// Viewable means that the window and all its ancestors are mapped. A destroyed window yields no
// reply and so counts as not mapped.
bool XUser::IsMapped(unsigned window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Polls the root's direct children every 20 ms, and looks at least once even with a zero timeout.
// An empty prefix matches any mapped child, titled or not.
unsigned XUser::WaitForWindow(std::string_view prefix, std::chrono::milliseconds timeout) {
    if (!Connected()) return 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            // Newest on top: the last children were mapped last.
            for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
                if (!IsMapped(children[i])) continue;
                if (Title(children[i]).starts_with(prefix)) return children[i];
            }
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XUser::WaitUntilGone(unsigned window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (IsMapped(window)) {
        // Tested only after the window was seen mapped, so one that vanishes during the last sleep
        // still counts as gone.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Finds the first keycode that carries the keysym in any column, shifted ones included; no
// modifier is reported, so the caller must press Shift itself. 0 means not found, as X keycodes
// start at 8.
unsigned XUser::KeycodeOf(unsigned keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_,
        xcb_get_keyboard_mapping(connection_, static_cast<xcb_keycode_t>(first),
                                 static_cast<uint8_t>(count)),
        nullptr));
    if (!mapping) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int per = mapping->keysyms_per_keycode;
    // The table is flat, with `per` keysyms for each keycode: with first = 8 and per = 7, k = 28
    // looks at entries 196 to 202 and stands for keycode 36.
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < per; ++j)
            if (syms[k * per + j] == keysym) return static_cast<unsigned>(first + k);
    }
    return 0;
}

bool XUser::MovePointer(platform::Point screen) {
    if (!Connected()) return false;
    xcb_warp_pointer(connection_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0,
                     static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y));
    // The warp itself has no reply. The server handles one client's requests in order, so this
    // query sees its result; a point outside the screen does not compare equal and gives false.
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return reply && reply->root_x == screen.x && reply->root_y == screen.y;
}

// Sends the events to the window directly, without the test extension. True means they were sent,
// not that the program acted on them.
bool XUser::PressKey(unsigned window, unsigned keysym) {
    if (!Connected() || !IsMapped(window)) return false;
    const unsigned keycode = KeycodeOf(keysym);
    if (keycode == 0) return false;
    // The keyboard's focus goes to the window first, as when the user
    // clicks it; the program then takes the keys for that window.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // Without the flush the focus request could sit in xcb's buffer through the pause, and the
    // program would get no time to react to it before the keys.
    xcb_flush(connection_);
    std::this_thread::sleep_for(50ms);
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = static_cast<xcb_keycode_t>(keycode);
        event.time = XCB_CURRENT_TIME;
        event.root = root_;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.event_x = 5;
        event.event_y = 5;
        event.same_screen = 1;
        // xcb_send_event reads a full 32 bytes, the fixed size of an X event.
        char bytes[32] = {};
        std::memcpy(bytes, &event, sizeof event);
        xcb_send_event(connection_, 0, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       bytes);
    }
    xcb_flush(connection_);
    return true;
}

// The answer's content does not matter: it can only arrive after the server has dealt with every
// earlier request on this connection.
void XUser::Sync() {
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XUser::FakeInput(uint8_t type, uint8_t detail, int x, int y) {
    const xcb_void_cookie_t cookie =
        xcb_test_fake_input_checked(connection_, type, detail, XCB_CURRENT_TIME, root_,
                                    static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    // Waits for the server's verdict on this one request; no error object means it was accepted.
    std::unique_ptr<xcb_generic_error_t, FreeReply<xcb_generic_error_t>> error(
        xcb_request_check(connection_, cookie));
    return error == nullptr;
}

bool XUser::PressKeys(unsigned window, std::initializer_list<unsigned> keysyms) {
    if (!Connected() || !IsMapped(window)) return false;
    // All keycodes are looked up before the first press, so an unknown keysym returns with no key
    // held down.
    std::vector<uint8_t> codes;
    for (const unsigned keysym : keysyms) {
        const unsigned code = KeycodeOf(keysym);
        if (code == 0) return false;
        codes.push_back(static_cast<uint8_t>(code));
    }
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
    bool sent = true;
    // FakeInput stands left of && so that it runs even after a failure; the other way round, one
    // failed press would skip the rest and the releases, leaving keys held down.
    for (const uint8_t code : codes) sent = FakeInput(XCB_KEY_PRESS, code) && sent;
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        sent = FakeInput(XCB_KEY_RELEASE, *it) && sent;
    Sync();
    return sent;
}

bool XUser::Click(platform::Point screen, int button) {
    if (!Connected()) return false;
    const auto detail = static_cast<uint8_t>(button);
    // Detail 0 makes the motion absolute. The button events carry no position and act where the
    // pointer is, so the move must come first.
    bool sent = FakeInput(XCB_MOTION_NOTIFY, 0, screen.x, screen.y);
    Sync();
    sent = FakeInput(XCB_BUTTON_PRESS, detail) && sent;
    sent = FakeInput(XCB_BUTTON_RELEASE, detail) && sent;
    Sync();
    return sent;
}

platform::Image XUser::GrabScreen() {
    if (!Connected()) return {};
    return GrabDrawable(root_);
}

platform::Image XUser::GrabWindow(unsigned window) {
    // 0 is what WaitForWindow returns when it finds nothing, so its result can be passed in
    // unchecked.
    if (!Connected() || window == 0 || !IsMapped(window)) return {};
    return GrabDrawable(window);
}

platform::Image XUser::GrabDrawable(unsigned drawable) {
    platform::Image image;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, drawable), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return image;
    // The ~0u mask asks for all bit planes. If the server refuses the request there is no reply,
    // and the image stays empty.
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr));
    if (!reply) return image;
    const int w = geometry->width;
    const int h = geometry->height;
    const int length = xcb_get_image_data_length(reply.get());
    if (length < w * h * 4) return image;  // only the 32-bit pixels of a 24-bit screen
    const uint8_t* data = xcb_get_image_data(reply.get());
    image.width = w;
    image.height = h;
    image.argb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        const uint8_t* p = data + i * 4;  // blue, green, red, unused
        // The fourth byte holds no alpha, so each pixel is made opaque here, as in ImageOfXwd, and
        // the two kinds of grab can be compared.
        image.argb[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return image;
}

}  // namespace testhost
