#include "platform/backends/window_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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
KeyAction command(InputEvent::Kind kind) {
    return event({kind, 0, 0});
}

bool has(Uint16 mod, Uint16 mask) {
    return (mod & mask) != 0;
}

// Left Alt is the DOS Alt key; right Alt is AltGr on most layouts and only selects
// characters, so it is left to the text the layout produces.
bool alt_held(Uint16 mod) {
    return has(mod, KMOD_LALT);
}
bool ctrl_held(Uint16 mod) {
    return has(mod, KMOD_CTRL) && !has(mod, KMOD_RALT);
}

// A key without a character code: its scan code, and the one it has with Ctrl held.
struct ExtendedKey {
    SDL_Scancode scancode;
    std::uint8_t plain;
    std::uint8_t with_ctrl;
};

// The cursor block, and the keypad with Num Lock off, which gives the same codes.
constexpr std::array<ExtendedKey, 20> kCursorKeys{{
    {SDL_SCANCODE_HOME, 71, 119},  {SDL_SCANCODE_UP, 72, 72},        {SDL_SCANCODE_PAGEUP, 73, 132},
    {SDL_SCANCODE_LEFT, 75, 115},  {SDL_SCANCODE_RIGHT, 77, 116},    {SDL_SCANCODE_END, 79, 117},
    {SDL_SCANCODE_DOWN, 80, 80},   {SDL_SCANCODE_PAGEDOWN, 81, 118}, {SDL_SCANCODE_INSERT, 82, 82},
    {SDL_SCANCODE_DELETE, 83, 83}, {SDL_SCANCODE_KP_7, 71, 119},     {SDL_SCANCODE_KP_8, 72, 72},
    {SDL_SCANCODE_KP_9, 73, 132},  {SDL_SCANCODE_KP_4, 75, 115},     {SDL_SCANCODE_KP_6, 77, 116},
    {SDL_SCANCODE_KP_1, 79, 117},  {SDL_SCANCODE_KP_2, 80, 80},      {SDL_SCANCODE_KP_3, 81, 118},
    {SDL_SCANCODE_KP_0, 82, 82},   {SDL_SCANCODE_KP_PERIOD, 83, 83},
}};

bool on_keypad(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

std::optional<InputEvent> cursor_key(const SDL_Keysym& key) {
    for (const ExtendedKey& entry : kCursorKeys) {
        if (entry.scancode == key.scancode) {
            return extended(ctrl_held(key.mod) ? entry.with_ctrl : entry.plain);
        }
    }
    return std::nullopt;
}

// F1..F10 are 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104 onwards. F12 has
// codes of its own (F11 belongs to the window and never reaches the program).
std::optional<InputEvent> function_key(const SDL_Keysym& key) {
    const int shift = has(key.mod, KMOD_SHIFT) ? 1 : 0;
    const int ctrl = ctrl_held(key.mod) ? 1 : 0;
    const int alt = alt_held(key.mod) ? 1 : 0;
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10) {
        const int number = key.scancode - SDL_SCANCODE_F1;
        const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
        return extended(std::uint8_t(base + number));
    }
    if (key.scancode == SDL_SCANCODE_F12) {
        return extended(alt ? 140 : ctrl ? 138 : shift ? 136 : 134);
    }
    return std::nullopt;
}

// Keys whose character code is a control code.
std::optional<InputEvent> control_key(const SDL_Keysym& key) {
    const bool ctrl = ctrl_held(key.mod);
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return character(ctrl ? 10 : 13);
        case SDLK_ESCAPE:
            return character(27);
        case SDLK_BACKSPACE:
            return character(ctrl ? 127 : 8);
        case SDLK_TAB:
            return has(key.mod, KMOD_SHIFT) ? extended(15) : character(9);
        default:
            break;
    }
    // Ctrl with a letter of the layout gives 1..26.
    if (ctrl && !alt_held(key.mod) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return character(std::uint8_t(key.sym - SDLK_a + 1));
    }
    return std::nullopt;
}

// Alt with a letter gives 0 and the scan code of the letter's place on the keyboard.
std::optional<InputEvent> alt_letter(const SDL_Keysym& key) {
    constexpr std::string_view kLetterScanCodes =
        "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
        "\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    if (!alt_held(key.mod) || key.scancode < SDL_SCANCODE_A || key.scancode > SDL_SCANCODE_Z) {
        return std::nullopt;
    }
    return extended(std::uint8_t(kLetterScanCodes[key.scancode - SDL_SCANCODE_A]));
}

// The code a key press gives, when it is not a printable character (those arrive as
// text, so that Shift and the keyboard layout are respected).
std::optional<InputEvent> translate_key(const SDL_Keysym& key) {
    if (auto code = control_key(key)) return code;
    if (auto code = cursor_key(key)) return code;
    if (auto code = function_key(key)) return code;
    return alt_letter(key);
}

// Keys that belong to the window or the platform, never to the program: Ctrl+F11 and
// Ctrl+F12 are the speed keys that emulator users know; Ctrl+F5 keeps the picture.
std::optional<KeyAction> window_command(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    const bool ctrl = ctrl_held(key.mod);
    if (key.scancode == SDL_SCANCODE_PAUSE && has(key.mod, KMOD_CTRL)) {
        return command(InputEvent::Kind::Break);
    }
    if (ctrl && key.scancode == SDL_SCANCODE_F11) return command(InputEvent::Kind::Slower);
    if (ctrl && key.scancode == SDL_SCANCODE_F12) return command(InputEvent::Kind::Faster);
    if (ctrl && key.scancode == SDL_SCANCODE_F5) return command(InputEvent::Kind::SavePicture);
    if (key.scancode == SDL_SCANCODE_F11 || (enter && has(key.mod, KMOD_ALT))) {
        return KeyAction{KeyAction::Kind::ToggleFullscreen, {}};
    }
    return std::nullopt;
}

}  // namespace

KeyAction interpret_key(const SDL_Keysym& key) {
    if (auto action = window_command(key)) return *action;
    const auto code = translate_key(key);
    if (!code) return {};
    return {on_keypad(key.scancode) ? KeyAction::Kind::KeypadEvent : KeyAction::Kind::Event, *code};
}

bool key_allows_text(const SDL_Keysym& key) {
    return !ctrl_held(key.mod) && !alt_held(key.mod);
}

}  // namespace qv
