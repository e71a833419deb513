#pragma once

#include "Platform/Instant.h"

#include <tuple>

// One key of a payload the watch only pulls, listed once in the payload's `fields()`. Such a payload
// is the whole record: the setter always runs, with what `fill` makes of the key's value (present or
// absent) and the change's time, so an absent key writes the field's default and a present one may
// be normalised on the way in.
template <class P, class T, class Set, class Fill>
struct PulledField {
    const char* key;
    T P::*member;
    Set set;
    Fill fill;
};

template <class P, class T, class Set, class Fill>
PulledField(const char*, T P::*, Set, Fill) -> PulledField<P, T, Set, Fill>;

namespace PulledFields {

// Writes every field of a pulled payload into the record.
template <class P, class R>
void apply(R& record, const P& payload, Instant updatedAt)
{
    std::apply([&](const auto&... field) { ((record.*(field.set))(field.fill(payload.*(field.member), updatedAt)), ...); },
               P::fields());
}

} // namespace PulledFields
