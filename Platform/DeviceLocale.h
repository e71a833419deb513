#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The device's current locale as an ICU locale id ("ru_RU", "en_US"), and the language the app's
// texts are shown in. Read afresh on every use so that formatting and sorting follow a change of the
// device setting. The texts are written in Russian and also come in the languages of `languages()`:
// the first of the device's preferred languages (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) that the
// app has is shown, Russian when none is. Amounts, dates and month names follow the same language:
// the device's locale when it is of that language, else that language's usual one ("ru_RU" when the
// locale is C or POSIX). Tests pin the locale, and with it the language.
namespace DeviceLocale {

QString current();
// "ru" or one of `languages()`.
QString language();
// The languages the texts come in besides Russian ("en").
QStringList languages();
// The language shown for these preferred languages (BCP 47 tags or locale ids, most wanted first).
QString languageFor(const QStringList& preferred);
// The locale amounts and dates are written in, for the device's locale and the texts' language.
QString localeFor(const QString& deviceLocale, const QString& language);
void setForTesting(std::optional<QString> localeId);

} // namespace DeviceLocale
