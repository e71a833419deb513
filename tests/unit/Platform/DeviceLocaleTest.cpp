/*
 * These tests check how the language of the texts and the locale for writing values are chosen
 * from what the device reports. Two tables feed plain strings to languageFor and localeFor, so
 * they do not depend on the machine's settings. The last test pins a locale for the process and
 * has to release it again.
 */
#include "Platform/DeviceLocale.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    const char* name;
    // In order of preference, the most wanted first.
    QStringList preferred;
    const char* shown;
};

class DeviceLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DeviceLanguage, IsTheFirstPreferredLanguageTheTextsComeIn)
{
    EXPECT_EQ(DeviceLocale::languageFor(GetParam().preferred), QString::fromLatin1(GetParam().shown));
}

// Region and script do not matter, and unknown entries are passed over: de-DE then en-US gives
// "en". With no known language left, the answer is "ru".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceLanguage,
    ::testing::Values(LanguageCase{"nothing", {}, "ru"}, LanguageCase{"cLocale", {"C"}, "ru"},
                      LanguageCase{"posix", {"POSIX"}, "ru"}, LanguageCase{"english", {"en-US", "en-Latn-US", "en"}, "en"},
                      LanguageCase{"britishLocaleId", {"en_GB"}, "en"}, LanguageCase{"russian", {"ru-RU", "ru"}, "ru"},
                      LanguageCase{"unknownOnly", {"de-DE", "de"}, "ru"}, LanguageCase{"unknownThenEnglish", {"de-DE", "en-US"}, "en"},
                      LanguageCase{"russianBeforeEnglish", {"ru", "en"}, "ru"}, LanguageCase{"englishBeforeRussian", {"en", "ru"}, "en"},
                      LanguageCase{"ukrainian", {"uk-UA"}, "ru"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
    const char* name;
    const char* device;
    const char* language;
    const char* written;
};

class WritingLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(WritingLocale, IsTheDevicesWhenItSpeaksTheTextsLanguage)
{
    const LocaleCase& c = GetParam();
    EXPECT_EQ(DeviceLocale::localeFor(QString::fromLatin1(c.device), QString::fromLatin1(c.language)), QString::fromLatin1(c.written));
}

// A device locale in the texts' language keeps its region, as ru_UA does. Otherwise the language's
// own default is used, ru_RU or en_US.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritingLocale,
    ::testing::Values(LocaleCase{"cIsRussian", "C", "ru", "ru_RU"}, LocaleCase{"posixIsRussian", "POSIX", "ru", "ru_RU"},
                      LocaleCase{"emptyIsRussian", "", "ru", "ru_RU"}, LocaleCase{"russianKept", "ru_UA", "ru", "ru_UA"},
                      LocaleCase{"britishKept", "en_GB", "en", "en_GB"}, LocaleCase{"germanGivesWay", "de_DE", "ru", "ru_RU"},
                      LocaleCase{"russianUnderEnglish", "ru_RU", "en", "en_US"}, LocaleCase{"cUnderEnglish", "C", "en", "en_US"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceLocale, APinnedLocaleAlsoPinsTheLanguage)
{
    DeviceLocale::setForTesting(QStringLiteral("en_US"));
    EXPECT_EQ(DeviceLocale::language(), QStringLiteral("en"));
    EXPECT_EQ(DeviceLocale::current(), QStringLiteral("en_US"));
    DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
    EXPECT_EQ(DeviceLocale::language(), QStringLiteral("ru"));
    // The pin is static state, so it is lifted for the tests that follow; the checks above are
    // EXPECTs, so a failed one still lets this line run.
    DeviceLocale::setForTesting(std::nullopt);
}

} // namespace
