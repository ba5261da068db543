#include "platform/backends/window_keys.h"

#include <X11/keysym.h>

#include <array>
#include <cstdint>
#include <optional>

namespace qv {

namespace {

bool has(unsigned modifiers, Modifier modifier) {
    return (modifiers & modifier) != 0;
}

// The keys that the window knows by their symbol in the layout. The keypad's keys with
// Num Lock off are the cursor keys they name.
struct NamedKey {
    unsigned long keysym;
    Key key;
};
// clang-format off
constexpr std::array<NamedKey, 39> kNamedKeys{{
    {XK_Return, Key::Enter},     {XK_KP_Enter, Key::Enter},     {XK_Escape, Key::Escape},
    {XK_BackSpace, Key::Backspace}, {XK_Tab, Key::Tab},
    {XK_Up, Key::Up},            {XK_Down, Key::Down},          {XK_Left, Key::Left},
    {XK_Right, Key::Right},      {XK_Home, Key::Home},          {XK_End, Key::End},
    {XK_Prior, Key::PageUp},     {XK_Next, Key::PageDown},      {XK_Insert, Key::Insert},
    {XK_Delete, Key::Delete},
    {XK_KP_Up, Key::Up},         {XK_KP_Down, Key::Down},       {XK_KP_Left, Key::Left},
    {XK_KP_Right, Key::Right},   {XK_KP_Home, Key::Home},       {XK_KP_End, Key::End},
    {XK_KP_Prior, Key::PageUp},  {XK_KP_Next, Key::PageDown},   {XK_KP_Insert, Key::Insert},
    {XK_KP_Delete, Key::Delete},
    {XK_F1, Key::F1},  {XK_F2, Key::F2},  {XK_F3, Key::F3},   {XK_F4, Key::F4},
    {XK_F5, Key::F5},  {XK_F6, Key::F6},  {XK_F7, Key::F7},   {XK_F8, Key::F8},
    {XK_F9, Key::F9},  {XK_F10, Key::F10}, {XK_F11, Key::F11}, {XK_F12, Key::F12},
    {XK_Pause, Key::Pause},      {XK_Break, Key::Pause},
}};
// clang-format on

// A keypad key types its digit when the layout says so (Num Lock on), and is a cursor
// key otherwise.
bool types_digit(const KeyStroke& key) {
    return key.keysym >= XK_KP_Home && key.keysym <= XK_KP_Delete && key.text.size() == 1 &&
           ((key.text[0] >= '0' && key.text[0] <= '9') || key.text[0] == '.' || key.text[0] == ',');
}

Key key_of(const KeyStroke& key) {
    if (!types_digit(key)) {
        for (const NamedKey& entry : kNamedKeys) {
            if (entry.keysym == key.keysym) return entry.key;
        }
    }
    return letter_at_place(key.position);
}

// With Ctrl or Alt held, the text is the layout's control code or nothing: the character
// is then the key's own symbol, when that is one.
char32_t character_of(const KeyStroke& key) {
    if (has(key.modifiers, kCtrl) || has(key.modifiers, kAlt)) {
        return key.keysym >= 0x20 && key.keysym <= 0xff ? char32_t(key.keysym) : 0;
    }
    return key.text.size() == 1 ? char32_t(static_cast<unsigned char>(key.text[0])) : 0;
}

KeyAction event(InputEvent what) {
    return {KeyAction::Kind::Event, what};
}
// A command that a held key gives once, not again with every repeat.
KeyAction once(InputEvent::Kind kind) {
    return {KeyAction::Kind::Event, {kind, 0, 0}, false};
}

// Keys that belong to the window or the platform, never to the program: Ctrl+F11 and
// Ctrl+F12 are the speed keys that emulator users know; Ctrl+F5 keeps the picture.
std::optional<KeyAction> window_command(const PressedKey& press) {
    const bool ctrl = has(press.modifiers, kCtrl);
    if (ctrl && press.key == Key::F11) return once(InputEvent::Kind::Slower);
    if (ctrl && press.key == Key::F12) return once(InputEvent::Kind::Faster);
    if (ctrl && press.key == Key::F5) return once(InputEvent::Kind::SavePicture);
    if (press.key == Key::F11 || (press.key == Key::Enter && has(press.modifiers, kAlt))) {
        return KeyAction{KeyAction::Kind::ToggleFullscreen, {}, false};
    }
    return std::nullopt;
}

}  // namespace

PressedKey neutral_key(const KeyStroke& key) {
    return {key_of(key), key.modifiers, character_of(key)};
}

KeyAction interpret_key(const KeyStroke& key) {
    const PressedKey press = neutral_key(key);
    if (auto action = window_command(press)) return *action;
    if (const auto what = key_event(press)) return event(*what);
    return {};
}

}  // namespace qv
