#pragma once

#include <QString>

#include <memory>
#include <string_view>

// "Contains" as the device locale reads text: letter case is ignored, diacritics are not ("кафе"
// finds "КАФЕ" but not "кафё"). The pattern is used exactly as given, spaces included. One search
// serves many texts; the locale is the one current when it is made.
class LocalizedSearch {
public:
    explicit LocalizedSearch(const QString& pattern);
    ~LocalizedSearch();
    LocalizedSearch(const LocalizedSearch&) = delete;
    LocalizedSearch& operator=(const LocalizedSearch&) = delete;

    // An empty pattern is found in every text; nothing else is found in an empty text.
    bool foundIn(const QString& text);
    bool foundIn(std::string_view utf8Text);

private:
    // Searches the text the engine holds.
    bool searchText();

    struct Engine;
    std::unique_ptr<Engine> m_engine;
    bool m_empty = true;
};
