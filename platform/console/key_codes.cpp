#include "platform/console/key_codes.h"

#include <array>
#include <cstddef>

namespace qv {

namespace {

// The codes one press gives: a character code, or 0 and a scan code.
struct Code {
    bool present = false;
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
};
constexpr Code ch(int code) {
    return {true, std::uint8_t(code), 0};
}
constexpr Code ext(int scan) {
    return {true, 0, std::uint8_t(scan)};
}
constexpr Code no{};

// Which presses of a key the page takes from the browser (the program must read it too).
enum class Page {
    Keeps,     // never: the browser's (focus, scrolling, reloading, full screen, tools)
    Plain,     // without Ctrl, Alt or the system's key
    WithCtrl,  // with Ctrl too
};

// A key's codes with each modifier; Alt is looked at first, then Ctrl, then Shift, and a
// code missing for the modifier held falls through to the next, down to the plain one.
// A key without a code for a press gives what its character gives.
struct Row {
    Key key;
    std::string_view name;
    Code plain, shift, ctrl, alt;
    Page page;
};

// clang-format off
constexpr std::array<Row, kKeyCount> kKeys{{
    {Key::Other,      "",           no,        no,        no,         no,         Page::Plain},
    // Alt with a letter gives 0 and the scan code of the letter's place.
    {Key::A,         "KeyA",       no,        no,        no,         ext(0x1e),  Page::Plain},
    {Key::B,         "KeyB",       no,        no,        no,         ext(0x30),  Page::Plain},
    {Key::C,         "KeyC",       no,        no,        no,         ext(0x2e),  Page::Plain},
    {Key::D,         "KeyD",       no,        no,        no,         ext(0x20),  Page::Plain},
    {Key::E,         "KeyE",       no,        no,        no,         ext(0x12),  Page::Plain},
    {Key::F,         "KeyF",       no,        no,        no,         ext(0x21),  Page::Plain},
    {Key::G,         "KeyG",       no,        no,        no,         ext(0x22),  Page::Plain},
    {Key::H,         "KeyH",       no,        no,        no,         ext(0x23),  Page::Plain},
    {Key::I,         "KeyI",       no,        no,        no,         ext(0x17),  Page::Plain},
    {Key::J,         "KeyJ",       no,        no,        no,         ext(0x24),  Page::Plain},
    {Key::K,         "KeyK",       no,        no,        no,         ext(0x25),  Page::Plain},
    {Key::L,         "KeyL",       no,        no,        no,         ext(0x26),  Page::Plain},
    {Key::M,         "KeyM",       no,        no,        no,         ext(0x32),  Page::Plain},
    {Key::N,         "KeyN",       no,        no,        no,         ext(0x31),  Page::Plain},
    {Key::O,         "KeyO",       no,        no,        no,         ext(0x18),  Page::Plain},
    {Key::P,         "KeyP",       no,        no,        no,         ext(0x19),  Page::Plain},
    {Key::Q,         "KeyQ",       no,        no,        no,         ext(0x10),  Page::Plain},
    {Key::R,         "KeyR",       no,        no,        no,         ext(0x13),  Page::Plain},
    {Key::S,         "KeyS",       no,        no,        no,         ext(0x1f),  Page::Plain},
    {Key::T,         "KeyT",       no,        no,        no,         ext(0x14),  Page::Plain},
    {Key::U,         "KeyU",       no,        no,        no,         ext(0x16),  Page::Plain},
    {Key::V,         "KeyV",       no,        no,        no,         ext(0x2f),  Page::Plain},
    {Key::W,         "KeyW",       no,        no,        no,         ext(0x11),  Page::Plain},
    {Key::X,         "KeyX",       no,        no,        no,         ext(0x2d),  Page::Plain},
    {Key::Y,         "KeyY",       no,        no,        no,         ext(0x15),  Page::Plain},
    {Key::Z,         "KeyZ",       no,        no,        no,         ext(0x2c),  Page::Plain},
    {Key::Digit0,    "Digit0",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit1,    "Digit1",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit2,    "Digit2",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit3,    "Digit3",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit4,    "Digit4",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit5,    "Digit5",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit6,    "Digit6",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit7,    "Digit7",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit8,    "Digit8",     no,        no,        no,         no,         Page::Plain},
    {Key::Digit9,    "Digit9",     no,        no,        no,         no,         Page::Plain},
    {Key::Space,     "Space",      no,        no,        no,         no,         Page::Plain},
    // Keys whose character code is a control code.
    {Key::Enter,     "Enter",      ch(13),    no,        ch(10),     no,         Page::WithCtrl},
    {Key::Escape,    "Escape",     ch(27),    no,        no,         no,         Page::Plain},
    {Key::Backspace, "Backspace",  ch(8),     no,        ch(127),    no,         Page::WithCtrl},
    {Key::Tab,       "Tab",        ch(9),     ext(15),   no,         no,         Page::Keeps},
    // The cursor block (and the keypad with Num Lock off): the scan code, another with Ctrl.
    {Key::Up,        "ArrowUp",    ext(72),   no,        no,         no,         Page::Plain},
    {Key::Down,      "ArrowDown",  ext(80),   no,        no,         no,         Page::Plain},
    {Key::Left,      "ArrowLeft",  ext(75),   no,        ext(115),   no,         Page::Plain},
    {Key::Right,     "ArrowRight", ext(77),   no,        ext(116),   no,         Page::Plain},
    {Key::Home,      "Home",       ext(71),   no,        ext(119),   no,         Page::Keeps},
    {Key::End,       "End",        ext(79),   no,        ext(117),   no,         Page::Keeps},
    {Key::PageUp,    "PageUp",     ext(73),   no,        ext(132),   no,         Page::Keeps},
    {Key::PageDown,  "PageDown",   ext(81),   no,        ext(118),   no,         Page::Keeps},
    {Key::Insert,    "Insert",     ext(82),   no,        no,         no,         Page::Keeps},
    {Key::Delete,    "Delete",     ext(83),   no,        no,         no,         Page::Keeps},
    // F1..F10 are 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104 onwards. F12 has
    // codes of its own; F11 gives none (the window's and the browser's full screen).
    {Key::F1,        "F1",         ext(59),   ext(84),   ext(94),    ext(104),   Page::Plain},
    {Key::F2,        "F2",         ext(60),   ext(85),   ext(95),    ext(105),   Page::Plain},
    {Key::F3,        "F3",         ext(61),   ext(86),   ext(96),    ext(106),   Page::Plain},
    {Key::F4,        "F4",         ext(62),   ext(87),   ext(97),    ext(107),   Page::Plain},
    {Key::F5,        "F5",         ext(63),   ext(88),   ext(98),    ext(108),   Page::Keeps},
    {Key::F6,        "F6",         ext(64),   ext(89),   ext(99),    ext(109),   Page::Plain},
    {Key::F7,        "F7",         ext(65),   ext(90),   ext(100),   ext(110),   Page::Plain},
    {Key::F8,        "F8",         ext(66),   ext(91),   ext(101),   ext(111),   Page::Plain},
    {Key::F9,        "F9",         ext(67),   ext(92),   ext(102),   ext(112),   Page::Plain},
    {Key::F10,       "F10",        ext(68),   ext(93),   ext(103),   ext(113),   Page::Plain},
    {Key::F11,       "F11",        no,        no,        no,         no,         Page::Keeps},
    {Key::F12,       "F12",        ext(134),  ext(136),  ext(138),   ext(140),   Page::Keeps},
    // Ctrl with Pause is Ctrl-Break: no code, it breaks the program (key_event).
    {Key::Pause,     "Pause",      no,        no,        no,         no,         Page::Keeps},
}};
// clang-format on

constexpr bool rows_in_key_order() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].key != Key(i)) return false;
    }
    return true;
}
static_assert(rows_in_key_order(), "one row per Key, in the order of the Key values");

const Row& row_of(Key key) {
    return kKeys[std::size_t(key)];
}

bool has(const PressedKey& press, Modifier modifier) {
    return (press.modifiers & modifier) != 0;
}

Code row_code(const Row& row, const PressedKey& press) {
    if (has(press, kAlt) && row.alt.present) return row.alt;
    if (has(press, kCtrl) && row.ctrl.present) return row.ctrl;
    if (has(press, kShift) && row.shift.present) return row.shift;
    return row.plain;
}

// What the character gives: Ctrl with a letter of the layout gives 1..26; with Ctrl or
// Alt held nothing else does; printable ASCII gives itself.
Code character_code(const PressedKey& press) {
    const char32_t c = press.character;
    const bool ctrl = has(press, kCtrl);
    const bool alt = has(press, kAlt);
    if (ctrl && !alt) {
        if (c >= U'a' && c <= U'z') return ch(int(c - U'a') + 1);
        if (c >= U'A' && c <= U'Z') return ch(int(c - U'A') + 1);
    }
    if (ctrl || alt) return no;
    return c >= 32 && c <= 126 ? ch(int(c)) : no;
}

bool is_break(const PressedKey& press) {
    return press.key == Key::Pause && has(press, kCtrl);
}

}  // namespace

std::string_view key_name(Key key) {
    return row_of(key).name;
}

Key letter_at_place(unsigned scan_code) {
    for (const Row& row : kKeys) {
        if (row.key >= Key::A && row.key <= Key::Z && row.alt.scan == scan_code) return row.key;
    }
    return Key::Other;
}

std::optional<InputEvent> key_event(const PressedKey& press) {
    if (is_break(press)) return InputEvent{InputEvent::Kind::Break, 0, 0};
    Code code = row_code(row_of(press.key), press);
    if (!code.present) code = character_code(press);
    if (!code.present) return std::nullopt;
    return InputEvent{InputEvent::Kind::Key, code.code, code.scan};
}

bool page_takes(const PressedKey& press) {
    const auto event = key_event(press);
    if (!event) return false;
    if (event->kind == InputEvent::Kind::Break) return true;
    if (has(press, kMeta) || has(press, kAlt)) return false;
    const Page page = row_of(press.key).page;
    if (page == Page::Keeps) return false;
    return !has(press, kCtrl) || page == Page::WithCtrl;
}

}  // namespace qv
