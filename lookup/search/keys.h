#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace vqts::keys {

// Key codes as the lookup's key handlers see them (the Windows virtual-key
// numbering its users' habits come from).
enum Code : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Digit0 = 48,  // to Digit0 + 9
    A = 65,       // to A + 25 (Z)
    Keypad0 = 96, // to Keypad0 + 9
    KeypadMultiply = 106,
    KeypadAdd = 107,
    KeypadSubtract = 109,
    KeypadDecimal = 110,
    KeypadDivide = 111,
    F1 = 112,     // to F1 + 23 (F24)
    F5 = 116,
};

// Shift state: a mask of these.
enum ShiftBit : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The key code of a Qt key (as QKeyEvent::key() gives it) with its modifiers;
// None for keys the handlers have no code for.
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int shiftState(Qt::KeyboardModifiers modifiers);

// Down, Up, Page Down and Page Up: in a search box they move on to the list.
bool isListNavigationKey(int keyCode);

// What a key pressed in the lookup list does, tried in this order.
enum class ListKeyAction {
    Accept,         // Enter, any shift state
    QuantityPrompt, // Shift+Insert in quantity mode
    AddOne,         // Insert in quantity mode
    TakeOne,        // Delete in quantity mode
    Forward,        // typing keys: to the search box that last had the focus
    Nothing,
};
ListKeyAction listKeyAction(int keyCode, int shift, bool quantityMode);

// A search box's text after a key forwarded from the list types into it:
// digits (top row or keypad) and letters (as capitals) are appended, Space
// appends a blank and Backspace removes the last character. nullopt for every
// other key: it types nothing and is not forwarded.
std::optional<QString> forwardedText(const QString &boxText, int keyCode);

} // namespace vqts::keys
