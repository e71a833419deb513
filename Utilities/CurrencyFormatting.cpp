#include "Utilities/CurrencyFormatting.h"

#include "Platform/DeviceLocale.h"
#include "Utilities/Money.h"
#include "Utilities/TextCase.h"

#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

namespace {

using icu::number::LocalizedNumberFormatter;

// ICU reads other text as some currency anyway (it keeps the first three letters, or fails).
bool isCurrencyCode(const QString& code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        if (c < u'A' || c > u'Z')
            return false;
    }
    return true;
}

const LocalizedNumberFormatter& formatterFor(const QString& localeId, const QString& code, int fractionDigits)
{
    using Key = std::tuple<QString, QString, int>;
    // Building a formatter costs far more than formatting; screens format the same few kinds over
    // and over. The locale is part of the key, so a change of the device locale takes effect.
    static std::map<Key, LocalizedNumberFormatter> cache;
    Key key{localeId, code, fractionDigits};
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    if (cache.size() >= 64)
        cache.clear();

    auto settings = icu::number::NumberFormatter::with()
                        .precision(icu::number::Precision::fixedFraction(fractionDigits))
                        .roundingMode(UNUM_ROUND_HALFUP);
    if (isCurrencyCode(code)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::CurrencyUnit unit(reinterpret_cast<const char16_t*>(code.utf16()), status);
        if (U_SUCCESS(status))
            settings = settings.unit(unit).unitWidth(UNUM_UNIT_WIDTH_NARROW);
    }
    const icu::Locale locale(localeId.toUtf8().constData());
    return cache.emplace(std::move(key), settings.locale(locale)).first->second;
}

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString formattedCurrency(double amount, const QString& code)
{
    const std::int64_t cents = Money::cents(amount);
    // An amount that is nothing once in cents (-0.004, or -0) shows no minus.
    if (std::isfinite(amount) && cents == 0)
        amount = 0;
    const int fractionDigits = cents % 100 == 0 ? 0 : 2;
    const QString upperCode = TextCase::upper(code);
    const LocalizedNumberFormatter& formatter = formatterFor(DeviceLocale::current(), upperCode, fractionDigits);

    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    // Format the same shortest decimal text that the cents are read from, so the shown digits always
    // agree with the cents.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount);
    const std::string_view decimalText(buffer, static_cast<std::size_t>(written.ptr - buffer));
    if (std::isfinite(amount))
        text = formatter.formatDecimal(icu::StringPiece(decimalText.data(), static_cast<int32_t>(decimalText.size())), status)
                   .toString(status);
    else
        text = formatter.formatDouble(amount, status).toString(status);
    if (U_FAILURE(status))
        text = icu::UnicodeString::fromUTF8(icu::StringPiece(decimalText.data(), static_cast<int32_t>(decimalText.size())));

    QString result = toQString(text);
    if (!isCurrencyCode(upperCode) && !upperCode.isEmpty())
        result += QChar(0x00A0) + upperCode;
    return result;
}

QString formattedWholeNumber(double value)
{
    if (std::round(value) == 0)
        value = 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatterFor(DeviceLocale::current(), QString(), 0).formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(std::round(value), 'f', 0);
    return toQString(text);
}
