import QtQuick
import TalliskWatch
import TalliskWatch.Components

// The number pad of a screen that types an amount: every key goes to the screen model's keypad.
WatchKeypadPage {
    id: pad

    required property Keypad keypad

    separator: pad.keypad.decimalSeparator
    onDigit: (value) => pad.keypad.typeDigit(value)
    onSeparatorTyped: pad.keypad.typeSeparator()
    onDeleted: pad.keypad.deleteBackward()
}
