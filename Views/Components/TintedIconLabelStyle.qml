import QtQuick

// A label style whose icon has its own colour; the title keeps the colour around it.
QtObject {
    property color tint
}
