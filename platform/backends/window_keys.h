// What a key press in the window means: a code for the program as a DOS keyboard reader
// returns it (a character code, or 0 and then a scan code), a command to the window or to
// the platform (fullscreen, Ctrl-Break, speed, picture), or nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/backends/backend.h"

namespace qv {

// The modifiers held with a key press.
enum Modifier : unsigned {
    kShift = 1u << 0,
    kCtrl = 1u << 1,
    kAlt = 1u << 2,  // the Alt key; AltGr only selects characters and is not one
};

// A key press as the window sees it.
struct KeyStroke {
    unsigned long keysym = 0;  // the key's own symbol in the layout, as if no modifier were held
    unsigned position = 0;     // where the key is: the PC scan code of its place on the keyboard
    unsigned modifiers = 0;    // Modifier bits
    std::string_view text;     // what the layout types with the modifiers held (Latin-1)
};

struct KeyAction {
    enum class Kind {
        Ignore,            // nothing
        Event,             // an input event for the session
        Text,              // the printable characters the key typed, one Key event each
        ToggleFullscreen,  // F11 or Alt+Enter
    };
    Kind kind = Kind::Ignore;
    InputEvent event{};
    // False for commands that act once per press: a key held down repeats without them.
    bool repeats = true;
};

KeyAction interpret_key(const KeyStroke& key);

}  // namespace qv
