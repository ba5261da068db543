#include "platform/backends/window_keys.h"

#include <X11/keysym.h>

#include <array>
#include <cstdint>
#include <optional>

namespace qv {

namespace {

InputEvent character(std::uint8_t code) {
    return {InputEvent::Kind::Key, code, 0};
}
InputEvent extended(std::uint8_t scan) {
    return {InputEvent::Kind::Key, 0, scan};
}
KeyAction event(InputEvent what) {
    return {KeyAction::Kind::Event, what};
}
// A command that a held key gives once, not again with every repeat.
KeyAction once(InputEvent::Kind kind) {
    return {KeyAction::Kind::Event, {kind, 0, 0}, false};
}

bool has(const KeyStroke& key, Modifier modifier) {
    return (key.modifiers & modifier) != 0;
}

// A key without a character code: its scan code, and the one it has with Ctrl held.
struct ExtendedKey {
    unsigned long keysym;
    std::uint8_t plain;
    std::uint8_t with_ctrl;
};

// The cursor block, and the keypad as it is with Num Lock off, which gives the same codes.
// With Num Lock on, a keypad key types its digit instead.
constexpr std::array<ExtendedKey, 20> kCursorKeys{{
    {XK_Home, 71, 119},     {XK_Up, 72, 72},       {XK_Prior, 73, 132},    {XK_Left, 75, 115},
    {XK_Right, 77, 116},    {XK_End, 79, 117},     {XK_Down, 80, 80},      {XK_Next, 81, 118},
    {XK_Insert, 82, 82},    {XK_Delete, 83, 83},   {XK_KP_Home, 71, 119},  {XK_KP_Up, 72, 72},
    {XK_KP_Prior, 73, 132}, {XK_KP_Left, 75, 115}, {XK_KP_Right, 77, 116}, {XK_KP_End, 79, 117},
    {XK_KP_Down, 80, 80},   {XK_KP_Next, 81, 118}, {XK_KP_Insert, 82, 82}, {XK_KP_Delete, 83, 83},
}};

std::optional<InputEvent> cursor_key(const KeyStroke& key) {
    for (const ExtendedKey& entry : kCursorKeys) {
        if (entry.keysym == key.keysym) {
            return extended(has(key, kCtrl) ? entry.with_ctrl : entry.plain);
        }
    }
    return std::nullopt;
}

// F1..F10 are 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104 onwards. F12 has
// codes of its own (F11 belongs to the window and never reaches the program).
std::optional<InputEvent> function_key(const KeyStroke& key) {
    const bool shift = has(key, kShift);
    const bool ctrl = has(key, kCtrl);
    const bool alt = has(key, kAlt);
    if (key.keysym >= XK_F1 && key.keysym <= XK_F10) {
        const auto number = int(key.keysym - XK_F1);
        const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
        return extended(std::uint8_t(base + number));
    }
    if (key.keysym == XK_F12) return extended(alt ? 140 : ctrl ? 138 : shift ? 136 : 134);
    return std::nullopt;
}

bool is_enter(const KeyStroke& key) {
    return key.keysym == XK_Return || key.keysym == XK_KP_Enter;
}

// Keys whose character code is a control code.
std::optional<InputEvent> control_key(const KeyStroke& key) {
    const bool ctrl = has(key, kCtrl);
    if (is_enter(key)) return character(ctrl ? 10 : 13);
    switch (key.keysym) {
        case XK_Escape:
            return character(27);
        case XK_BackSpace:
            return character(ctrl ? 127 : 8);
        case XK_Tab:
            return has(key, kShift) ? extended(15) : character(9);
        default:
            break;
    }
    // Ctrl with a letter of the layout gives 1..26.
    if (ctrl && !has(key, kAlt) && key.keysym >= XK_a && key.keysym <= XK_z) {
        return character(std::uint8_t(key.keysym - XK_a + 1));
    }
    return std::nullopt;
}

// Alt with a letter key gives 0 and the scan code of the key's place on the keyboard:
// the three rows of letters on a PC keyboard.
std::optional<InputEvent> alt_letter(const KeyStroke& key) {
    const unsigned p = key.position;
    const bool letter_place =
        (p >= 0x10 && p <= 0x19) || (p >= 0x1e && p <= 0x26) || (p >= 0x2c && p <= 0x32);
    if (!has(key, kAlt) || !letter_place) return std::nullopt;
    return extended(std::uint8_t(p));
}

// The code a key press gives when it is not a printable character.
std::optional<InputEvent> translate_key(const KeyStroke& key) {
    if (auto code = control_key(key)) return code;
    if (auto code = cursor_key(key)) return code;
    if (auto code = function_key(key)) return code;
    return alt_letter(key);
}

// Keys that belong to the window or the platform, never to the program: Ctrl+F11 and
// Ctrl+F12 are the speed keys that emulator users know; Ctrl+F5 keeps the picture.
std::optional<KeyAction> window_command(const KeyStroke& key) {
    const bool ctrl = has(key, kCtrl);
    if (ctrl && (key.keysym == XK_Pause || key.keysym == XK_Break)) {
        return event({InputEvent::Kind::Break, 0, 0});
    }
    if (ctrl && key.keysym == XK_F11) return once(InputEvent::Kind::Slower);
    if (ctrl && key.keysym == XK_F12) return once(InputEvent::Kind::Faster);
    if (ctrl && key.keysym == XK_F5) return once(InputEvent::Kind::SavePicture);
    if (key.keysym == XK_F11 || (is_enter(key) && has(key, kAlt))) {
        return KeyAction{KeyAction::Kind::ToggleFullscreen, {}, false};
    }
    return std::nullopt;
}

// A keypad key types its digit when the layout says so (Num Lock on), and is a cursor
// key otherwise.
bool types_digit(const KeyStroke& key) {
    return key.keysym >= XK_KP_Home && key.keysym <= XK_KP_Delete && key.text.size() == 1 &&
           ((key.text[0] >= '0' && key.text[0] <= '9') || key.text[0] == '.' || key.text[0] == ',');
}

}  // namespace

KeyAction interpret_key(const KeyStroke& key) {
    if (auto action = window_command(key)) return *action;
    if (!types_digit(key)) {
        if (const auto code = translate_key(key)) return event(*code);
    }
    // With Ctrl or Alt held the press gives its own code or none, never the text.
    if (has(key, kCtrl) || has(key, kAlt)) return {};
    return {KeyAction::Kind::Text, {}};
}

}  // namespace qv
