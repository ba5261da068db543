// The one table from the keys the back ends report to what ReadKey returns, and which
// presses the page takes from the browser.
#include "platform/console/key_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

// What ReadKey returns for a press, one call per code; empty for none.
std::vector<int> codes_of(const PressedKey& press) {
    // Any event that is not a key, such as the break event, comes back as an empty list, just like
    // a press that gives no event. The two can't be told apart here, so Ctrl with Pause has its
    // own test below.
    const auto event = key_event(press);
    if (!event || event->kind != InputEvent::Kind::Key) return {};
    // A code other than 0 is the whole answer, as in {13} for Enter. A code of 0 announces that a
    // second call returns the extended code, as in {0, 72} for Up.
    if (event->code != 0) return {event->code};
    return {0, event->extended};
}

// Spelled out in each row without modifiers so that the three fields of the press stay visible. It
// is unsigned, like the modifier sets passed in the break test.
constexpr unsigned kNone = 0;

// One row of the table: a press and the two answers expected for it. The answers are independent:
// Ctrl+Left still has the codes {0, 115} although the press is left to the browser.
struct KeyCase {
    std::string name;
    PressedKey press;
    std::vector<int> codes;  // what ReadKey returns for it
    bool page_takes;         // false: left to the browser
};

// Checks each row against both key_event and page_takes. Some rows are there to separate near
// neighbours: "H" without Shift gives 72, so the character decides and not the modifier, and only
// the leading 0 keeps Up, {0, 72}, apart from it. With Ctrl and Alt both held, Home takes its Ctrl
// code 119, while F3 and the letter f take their Alt codes 106 and 33.
TEST(KeyCodes, EachPressGivesItsCodesAndThePageTakesOnlyWhatItNeeds) {
    // clang-format off
    const KeyCase cases[] = {
        {"Up",              {Key::Up, kNone, 0},               {0, 72},  true},
        {"Down",            {Key::Down, kNone, 0},             {0, 80},  true},
        {"Left",            {Key::Left, kNone, 0},             {0, 75},  true},
        {"Right",           {Key::Right, kNone, 0},            {0, 77},  true},
        {"Shift+Up",        {Key::Up, kShift, 0},              {0, 72},  true},
        {"Ctrl+Left",       {Key::Left, kCtrl, 0},             {0, 115}, false},
        {"Alt+Left",        {Key::Left, kAlt, 0},              {0, 75},  false},
        {"Home",            {Key::Home, kNone, 0},             {0, 71},  false},
        {"Ctrl+Home",       {Key::Home, kCtrl, 0},             {0, 119}, false},
        {"Ctrl+Alt+Home",   {Key::Home, kCtrl | kAlt, 0},      {0, 119}, false},
        {"End",             {Key::End, kNone, 0},              {0, 79},  false},
        {"PageUp",          {Key::PageUp, kNone, 0},           {0, 73},  false},
        {"Ctrl+PageUp",     {Key::PageUp, kCtrl, 0},           {0, 132}, false},
        {"PageDown",        {Key::PageDown, kNone, 0},         {0, 81},  false},
        {"Insert",          {Key::Insert, kNone, 0},           {0, 82},  false},
        {"Delete",          {Key::Delete, kNone, 0},           {0, 83},  false},
        {"F1",              {Key::F1, kNone, 0},               {0, 59},  true},
        {"F4",              {Key::F4, kNone, 0},               {0, 62},  true},
        {"F5",              {Key::F5, kNone, 0},               {0, 63},  false},
        {"F6",              {Key::F6, kNone, 0},               {0, 64},  true},
        {"F10",             {Key::F10, kNone, 0},              {0, 68},  true},
        {"Shift+F1",        {Key::F1, kShift, 0},              {0, 84},  true},
        {"Ctrl+F2",         {Key::F2, kCtrl, 0},               {0, 95},  false},
        {"Alt+F3",          {Key::F3, kAlt, 0},                {0, 106}, false},
        {"Ctrl+Alt+F3",     {Key::F3, kCtrl | kAlt, 0},        {0, 106}, false},
        {"F11",             {Key::F11, kNone, 0},              {},       false},
        {"F12",             {Key::F12, kNone, 0},              {0, 134}, false},
        {"Shift+F12",       {Key::F12, kShift, 0},             {0, 136}, false},
        {"Enter",           {Key::Enter, kNone, 0},            {13},     true},
        {"Shift+Enter",     {Key::Enter, kShift, 0},           {13},     true},
        {"Ctrl+Enter",      {Key::Enter, kCtrl, 0},            {10},     true},
        {"Alt+Enter",       {Key::Enter, kAlt, 0},             {13},     false},
        {"Escape",          {Key::Escape, kNone, 0},           {27},     true},
        {"Ctrl+Escape",     {Key::Escape, kCtrl, 0},           {27},     false},
        {"Backspace",       {Key::Backspace, kNone, 0},        {8},      true},
        {"Ctrl+Backspace",  {Key::Backspace, kCtrl, 0},        {127},    true},
        {"Tab",             {Key::Tab, kNone, 0},              {9},      false},
        {"Shift+Tab",       {Key::Tab, kShift, 0},             {0, 15},  false},
        {"a",               {Key::A, kNone, U'a'},             {97},     true},
        {"Shift+A",         {Key::A, kShift, U'A'},            {65},     true},
        {"h",               {Key::H, kNone, U'h'},             {104},    true},
        {"H",               {Key::H, kNone, U'H'},             {72},     true},
        {"Space",           {Key::Space, kNone, U' '},         {32},     true},
        {"~",               {Key::Other, kShift, U'~'},         {126},    true},
        {"keypad 7",        {Key::Other, kNone, U'7'},          {55},     true},
        {"1",               {Key::Digit1, kNone, U'1'},        {49},     true},
        {"é",               {Key::Other, kNone, U'\u00e9'},     {},       false},
        {"Shift alone",     {Key::Other, kShift, 0},            {},       false},
        {"Ctrl+a",          {Key::A, kCtrl, U'a'},             {1},      false},
        {"Ctrl+z",          {Key::Z, kCtrl, U'z'},             {26},     false},
        {"Ctrl+Shift+R",    {Key::R, kCtrl | kShift, U'R'},    {18},     false},
        // Ctrl goes by the layout's letter, Alt by the key's place (a French layout).
        {"Ctrl+a at Q",     {Key::Q, kCtrl, U'a'},             {1},      false},
        {"Alt+a at Q",      {Key::Q, kAlt, U'a'},              {0, 16},  false},
        {"Alt+d",           {Key::D, kAlt, U'd'},              {0, 32},  false},
        {"Alt+x",           {Key::X, kAlt, U'x'},              {0, 45},  false},
        {"Ctrl+Alt+f",      {Key::F, kCtrl | kAlt, U'f'},      {0, 33},  false},
        {"Ctrl+1",          {Key::Digit1, kCtrl, U'1'},        {},       false},
        {"Alt+1",           {Key::Digit1, kAlt, U'1'},         {},       false},
        {"Alt+;",           {Key::Other, kAlt, U';'},           {},       false},
        {"Meta+a",          {Key::A, kMeta, U'a'},             {97},     false},
        {"Meta+Enter",      {Key::Enter, kMeta, 0},            {13},     false},
        {"Pause",           {Key::Pause, kNone, 0},            {},       false},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        // The checks are EXPECT, so one wrong row does not hide the rows after it, and the row's
        // name in the message tells which press failed.
        EXPECT_EQ(codes_of(c.press), c.codes) << c.name;
        EXPECT_EQ(page_takes(c.press), c.page_takes) << c.name;
    }
}

// Covers what codes_of can't show: the kind of the event. Pause without Ctrl is a row of the table
// above and gives no codes, so it is Ctrl that makes the break, and adding Shift, Alt or Meta must
// not undo it.
TEST(KeyCodes, CtrlWithPauseBreaksTheProgramWhateverElseIsHeld) {
    // A braced list in a range-for needs one element type, so the lone kCtrl is converted to match
    // the combined values beside it.
    for (const unsigned modifiers :
         {unsigned(kCtrl), kCtrl | kShift, kCtrl | kAlt, kCtrl | kMeta}) {
        const PressedKey press{Key::Pause, modifiers, 0};
        const auto event = key_event(press);
        // ASSERT stops the test here when there is no event, because the next line reads through
        // the optional.
        ASSERT_TRUE(event.has_value()) << modifiers;
        EXPECT_EQ(event->kind, InputEvent::Kind::Break) << modifiers;
        // The page keeps this press even with Meta or Alt held, unlike Enter, which the table
        // leaves to the browser with either of them.
        EXPECT_TRUE(page_takes(press)) << modifiers;
    }
}

// Ties three functions to one layout: letter_at_place maps a scan code to a letter, key_event
// returns that same scan code as the extended code for Alt with the letter, and key_name spells
// the key.
TEST(KeyCodes, LettersGoByTheirPlaceOnAPcKeyboard) {
    // The three rows of letters, by scan code.
    const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Scan code of the leftmost letter in each row; the letters to its right follow without gaps.
    // The rows therefore cover 0x10 to 0x19, 0x1e to 0x26 and 0x2c to 0x32.
    const unsigned first_scan[] = {0x10, 0x1e, 0x2c};
    for (int row = 0; row < 3; ++row) {
        for (std::size_t i = 0; i < rows[row].size(); ++i) {
            // For example D is at index 2 of the second row, so its scan code is 0x1e + 2 = 0x20,
            // or 32, the extended code that the table above expects for Alt+d.
            const unsigned scan = first_scan[row] + unsigned(i);
            // Relies on Key::A to Key::Z being consecutive and in alphabetical order; a key
            // inserted between them would shift the letters after it.
            const Key letter = Key(int(Key::A) + (rows[row][i] - 'A'));
            EXPECT_EQ(letter_at_place(scan), letter) << scan;
            // The press carries no character, so the code can come only from the key's place. The
            // table's "Alt+a at Q" row shows the same rule when the character disagrees with the
            // key.
            EXPECT_EQ(codes_of({letter, kAlt, 0}), (std::vector<int>{0, int(scan)})) << scan;
            // Adding a char to the string appends that one letter, so Q gives "KeyQ".
            EXPECT_EQ(key_name(letter), std::string("Key") + rows[row][i]);
        }
    }
    // The places just outside a row are not letters: 0x1a comes right after P at 0x19, and 0x2b
    // right before Z at 0x2c.
    EXPECT_EQ(letter_at_place(0x1a), Key::Other);
    EXPECT_EQ(letter_at_place(0x2b), Key::Other);
}

}  // namespace
}  // namespace qv
