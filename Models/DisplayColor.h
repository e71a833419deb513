#pragma once

// A colour as the models name it: one of the platform's named system colours (the UI resolves it
// for the light or dark theme) or a fixed sRGB colour.
struct DisplayColor {
    enum class System { None, Red, Orange, Yellow, Green, Mint, Teal, Cyan, Blue, Purple, Pink, Gray, Indigo };

    System system = System::None;
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    static constexpr DisplayColor named(System system) { return DisplayColor{system, 0, 0, 0, 1}; }
    static constexpr DisplayColor rgb(double red, double green, double blue) { return DisplayColor{System::None, red, green, blue, 1}; }

    bool isSystem() const { return system != System::None; }
    friend bool operator==(const DisplayColor&, const DisplayColor&) = default;
};
