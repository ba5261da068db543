// What a key press in the window means: a code for the program as a DOS keyboard reader
// returns it (a character code, or 0 and then a scan code), a command to the window or to
// the platform (fullscreen, Ctrl-Break, speed, picture), or nothing.
#pragma once

#include <SDL.h>

#include "platform/backends/backend.h"

namespace qv {

struct KeyAction {
    enum class Kind {
        Ignore,            // nothing, or only the text the key types (that arrives on its own)
        Event,             // an input event for the session
        KeypadEvent,       // a keypad cursor key, which the digit it may type replaces
        ToggleFullscreen,  // F11 or Alt+Enter
    };
    Kind kind = Kind::Ignore;
    InputEvent event{};
};

KeyAction interpret_key(const SDL_Keysym& key);

// False when the key is held with Ctrl or Alt: the press gives its own code (or none),
// so the text that may come with it is dropped.
bool key_allows_text(const SDL_Keysym& key);

}  // namespace qv
