/*
 * Checks text search under a chosen device locale through a table of cases. Each case sets the
 * locale, builds a search from its pattern and asks it about the same text twice, as a QString and
 * as UTF-8 bytes, and both answers must agree with the table. The locale is a setting of the whole
 * process, so the fixture clears it after each case.
 */
#include "Platform/DeviceLocale.h"
#include "Platform/LocalizedSearch.h"

#include <gtest/gtest.h>

namespace {

struct SearchCase {
    const char* name;
    const char* locale;
    const char16_t* pattern;
    const char16_t* text;
    bool found;
};
// GoogleTest finds this by its name and argument and prints the case's name in a failure instead
// of raw bytes.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class LocalizedSearchTest : public ::testing::TestWithParam<SearchCase> {
protected:
    void TearDown() override { DeviceLocale::setForTesting(std::nullopt); }
};

TEST_P(LocalizedSearchTest, FindsThePatternIgnoringLetterCaseButNotDiacritics)
{
    // Set before the search is built, so that the search sees the locale of the case from its
    // construction on.
    DeviceLocale::setForTesting(QString::fromLatin1(GetParam().locale));
    LocalizedSearch search(QString::fromUtf16(GetParam().pattern));
    const QString text = QString::fromUtf16(GetParam().text);

    EXPECT_EQ(search.foundIn(text), GetParam().found);
    const QByteArray utf8 = text.toUtf8();
    EXPECT_EQ(search.foundIn(std::string_view(utf8.constData(), std::size_t(utf8.size()))), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedSearchTest,
    ::testing::Values(SearchCase{"anyLetterCase", "ru_RU", u"обед", u"ОБЕД с коллегами", true},
                      SearchCase{"insideAWord", "ru_RU", u"ЛЕГ", u"обед с коллегами", true},
                      SearchCase{"yoIsNotYe", "ru_RU", u"елка", u"Ёлка", false},
                      SearchCase{"yoFindsYo", "ru_RU", u"ёлка", u"ЁЛКА", true},
                      SearchCase{"accentCounts", "fr_FR", u"cafe", u"Café", false},
                      SearchCase{"composedFindsDecomposed", "fr_FR", u"CAFÉ", u"cafe\u0301", true},
                      SearchCase{"trailingSpaceIsTyped", "ru_RU", u"кафе ", u"Кафе", false},
                      SearchCase{"trailingSpaceFound", "ru_RU", u"кафе ", u"кафе у дома", true},
                      SearchCase{"emptyPatternEverywhere", "ru_RU", u"", u"", true},
                      SearchCase{"nothingInEmptyText", "ru_RU", u"а", u"", false},
                      SearchCase{"unknownLocaleStillSearches", "xx_YY", u"TAXI", u"taxi home", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
