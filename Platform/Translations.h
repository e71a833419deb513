#pragma once

#include <QString>

// The catalogue the app's texts are translated through. The texts are written in Russian; the
// catalogues of the other languages are built into the program (":/i18n/tallisk_<language>.qm").
namespace Translations {

// Shows the texts in `language` ("en") from now on, or as written for "ru". A language without a
// catalogue leaves them as written and returns false. Needs the application object.
bool use(const QString& language);

// The language `use` last put in force ("ru" before any).
QString inUse();

// A text marked where it is written with QT_TRANSLATE_NOOP(context, …), as shown in the language in force.
QString of(const char* context, const QString& source);

} // namespace Translations
