// What a key press in the window means: the window's X key as one of the keys the program
// knows, then a command to the window or to the platform (fullscreen, speed, picture), or
// what the program reads for it (key_codes.h), or nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/backends/backend.h"
#include "platform/console/key_codes.h"

namespace qv {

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
        ToggleFullscreen,  // F11 or Alt+Enter
    };
    Kind kind = Kind::Ignore;
    InputEvent event{};
    // False for commands that act once per press: a key held down repeats without them.
    bool repeats = true;
};

// The key press as the program's back ends report it.
PressedKey neutral_key(const KeyStroke& key);

KeyAction interpret_key(const KeyStroke& key);

}  // namespace qv
