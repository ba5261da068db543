// The keys the program knows, as every back end reports them, and the codes a DOS
// keyboard reader returns for them: a character code, or 0 and then a scan code. A back
// end names the key (letters by their place on the keyboard), the modifiers held and the
// character the key types; the one table in key_codes.cpp decides what the program reads
// and which presses the page takes from the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/backends/backend.h"

namespace qv {

// A key as a back end reports it. Other: a key known only by the character it types (the
// punctuation, and the keypad's digits with Num Lock on). The keypad's Enter is Enter, and
// its other keys with Num Lock off are the cursor keys they name. Letters and digits go
// by their place on a PC keyboard, whatever the layout types there.
enum class Key : std::uint8_t {
    Other,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Backspace, Tab,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Pause,
    // clang-format on
};
inline constexpr int kKeyCount = int(Key::Pause) + 1;

// What a browser calls the key: its `key`, or its `code` for the letters, the digits and
// Space, which go by place; empty for Other.
std::string_view key_name(Key key);
// The letter key at a PC scan code's place on the keyboard, or Other.
Key letter_at_place(unsigned scan_code);

// The modifiers held with a key press.
enum Modifier : unsigned {
    kShift = 1u << 0,
    kCtrl = 1u << 1,
    kAlt = 1u << 2,   // the Alt key; AltGr only selects characters and is not one
    kMeta = 1u << 3,  // the system's key (Windows, Command): the page leaves its presses alone
};

struct PressedKey {
    Key key = Key::Other;
    unsigned modifiers = 0;  // Modifier bits
    // The character the key types: with Shift and AltGr as held, as if Ctrl and Alt were
    // not (0: none). Only ASCII has the same code here as on the original keyboard.
    char32_t character = 0;
};

// What the program reads for a key press: a Key event with its codes, Break (Ctrl with
// Pause), or nothing. The keys the window keeps for itself (fullscreen, speed, picture)
// are the window's to take before it asks.
std::optional<InputEvent> key_event(const PressedKey& press);

// True when the page takes the press from the browser: the program reads it, and the
// browser has no use of its own for it (focus, scrolling, reloading, full screen, its
// developer tools, and every shortcut with Ctrl, Alt or the system's key).
bool page_takes(const PressedKey& press);

}  // namespace qv
