#pragma once

#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <QByteArray>

// Scans the plain JSON that makes up nearly every page a server sends (strings without escapes,
// integers of up to 18 digits, decimal numbers) and hands a reader the very events the library's
// parser would, several times faster. It gives up on anything else (an escape, a longer integer,
// a number out of range, text that is not JSON), having handed on part of the events: the caller
// then reads the text again with a fresh reader through ServerCoding::parseEvents, which reads or
// refuses it as always.
namespace PlainJsonScanner {

// True when the whole text was scanned and every event handed on.
bool scan(const QByteArray& bytes, ServerCoding::WireEvents& events);

} // namespace PlainJsonScanner
