// The window's X key presses as the keys the program knows, and the keys the window
// keeps for itself.
#include "platform/backends/window_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qv {
namespace {

// One row of the table: neutral_key(stroke) must give press, compared field by field, while name
// only labels a failure.
struct WindowKeyCase {
    std::string name;
    // In order: the X keysym, a number for the key's place on the keyboard, the modifiers held,
    // and the text the press produced.
    KeyStroke stroke;
    PressedKey press;  // as the back ends report it
};

// Keypad keys are told apart by their text: XK_KP_Home with no text is Key::Home with character 0,
// but with "7" it is Key::Other with U'7'. Letters take their key from the place, so XK_a at 0x10
// is Key::Q, while the character stays U'a', even when Ctrl has turned the text into "\x01".
TEST(WindowKeys, EachXKeyIsTheKeyItNamesOrTheLetterAtItsPlace) {
    // clang-format off
    const WindowKeyCase cases[] = {
        {"Return",             {XK_Return, 0x1c, 0, "\r"},          {Key::Enter, 0, U'\r'}},
        {"KP_Enter",           {XK_KP_Enter, 0x60, 0, "\r"},        {Key::Enter, 0, U'\r'}},
        {"KP_Home, Num Lock off", {XK_KP_Home, 0x47, 0, ""},        {Key::Home, 0, 0}},
        {"KP_Home, Num Lock on",  {XK_KP_Home, 0x47, 0, "7"},       {Key::Other, 0, U'7'}},
        {"KP_Delete, Num Lock on", {XK_KP_Delete, 0x53, 0, ","},    {Key::Other, 0, U','}},
        {"Ctrl+Break",         {XK_Pause, 0x77, kCtrl, ""},         {Key::Pause, kCtrl, 0}},
        {"a on a US layout",   {XK_a, 0x1e, 0, "a"},                {Key::A, 0, U'a'}},
        {"Shift+a",            {XK_a, 0x1e, kShift, "A"},           {Key::A, kShift, U'A'}},
        // A French layout types a where a US one has Q: Ctrl goes by the letter typed.
        {"Ctrl+a at Q",        {XK_a, 0x10, kCtrl, "\x01"},         {Key::Q, kCtrl, U'a'}},
        {"Alt+a at Q",         {XK_a, 0x10, kAlt, "a"},             {Key::Q, kAlt, U'a'}},
        {"~",                  {XK_asciitilde, 0x29, kShift, "~"},  {Key::Other, kShift, U'~'}},
        {"Ctrl+Up",            {XK_Up, 0x67, kCtrl, ""},            {Key::Up, kCtrl, 0}},
    };
    // clang-format on
    for (const WindowKeyCase& c : cases) {
        // The three parts are checked separately and without stopping, so a failure names the row
        // and the part that differs, and later rows still run.
        const PressedKey press = neutral_key(c.stroke);
        EXPECT_EQ(press.key, c.press.key) << c.name;
        EXPECT_EQ(press.modifiers, c.press.modifiers) << c.name;
        EXPECT_EQ(press.character, c.press.character) << c.name;
    }
}

struct WindowActionCase {
    std::string name;
    KeyStroke stroke;
    KeyAction::Kind kind;
    // Compared only when kind is Event; the fullscreen and ignored rows hold E::Key merely to fill
    // the field.
    InputEvent::Kind event;  // for Kind::Event
    bool repeats;
};

// The same key changes meaning with its modifiers: F11 alone toggles fullscreen but with Ctrl
// gives Slower, and F12 alone stays an ordinary key event that repeats, but with Ctrl gives
// Faster, which does not.
TEST(WindowKeys, TheWindowKeepsFullscreenSpeedAndPictureKeys) {
    using A = KeyAction::Kind;
    using E = InputEvent::Kind;
    // clang-format off
    const WindowActionCase cases[] = {
        {"F11",        {XK_F11, 0x57, 0, ""},           A::ToggleFullscreen, E::Key,         false},
        {"Alt+Return", {XK_Return, 0x1c, kAlt, "\r"},   A::ToggleFullscreen, E::Key,         false},
        {"Ctrl+F11",   {XK_F11, 0x57, kCtrl, ""},       A::Event,            E::Slower,      false},
        {"Ctrl+F12",   {XK_F12, 0x58, kCtrl, ""},       A::Event,            E::Faster,      false},
        {"Ctrl+F5",    {XK_F5, 0x3f, kCtrl, ""},        A::Event,            E::SavePicture, false},
        {"Ctrl+Pause", {XK_Pause, 0x77, kCtrl, ""},     A::Event,            E::Break,       true},
        {"F12",        {XK_F12, 0x58, 0, ""},           A::Event,            E::Key,         true},
        {"Ctrl+1",     {XK_1, 0x02, kCtrl, "1"},        A::Ignore,           E::Key,         true},
    };
    // clang-format on
    for (const WindowActionCase& c : cases) {
        const KeyAction action = interpret_key(c.stroke);
        EXPECT_EQ(action.kind, c.kind) << c.name;
        if (c.kind == A::Event) {
            EXPECT_EQ(action.event.kind, c.event) << c.name;
        }
        // Checked for every kind, so even the ignored Ctrl+1 must report true.
        EXPECT_EQ(action.repeats, c.repeats) << c.name;
    }
}

}  // namespace
}  // namespace qv
