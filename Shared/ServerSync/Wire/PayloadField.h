#pragma once

#include "Shared/ServerSync/Wire/WireFields.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// One modelled key of a record payload or another wire document, listed once in the document's
// `fields()`: the key on the wire, the member it reads into, and, for the payloads the watch pushes,
// the record's getter and setter it maps to. A std::optional member is an optional key, a std::vector
// a required array; any other is required. Reading, writing, the known keys, building a payload from
// a record and updating a record from a payload all walk that one list.
template <class P, class T, class Get = std::nullptr_t, class Set = std::nullptr_t>
struct PayloadField {
    const char* key;
    T P::*member;
    Get get = nullptr;
    Set set = nullptr;
    // An update of an existing record leaves this field as it is; only a created record takes it.
    bool onCreationOnly = false;
};

template <class P, class T>
PayloadField(const char*, T P::*) -> PayloadField<P, T>;
template <class P, class T, class Get, class Set>
PayloadField(const char*, T P::*, Get, Set) -> PayloadField<P, T, Get, Set>;
template <class P, class T, class Get, class Set>
PayloadField(const char*, T P::*, Get, Set, bool) -> PayloadField<P, T, Get, Set>;

namespace PayloadFields {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Value = T;
};

// Looks keys up in a tree's object.
struct TreeFind {
    const WireJson* object;
    const WireJson* operator()(const char* key) const { return WireFields::find(*object, key); }
};

// A required array is read from a tree only: no document read otherwise has one.
template <class T>
std::vector<T> readArray(const TreeFind& find, const char* key)
{
    return WireFields::requiredArray<T>(*find.object, key);
}

// Reads every field through `find(key)`, which gives the key's value (a tree's node, or a WireValue
// from another parser), or something empty when the key is missing or holds null; the first key
// missing or of the wrong kind, in the order of `fields()`, fails the whole document.
template <class P, class Find>
P readFound(Find find)
{
    P payload;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    using T = std::remove_cvref_t<decltype(payload.*(field.member))>;
                    if constexpr (IsOptional<T>::value)
                        payload.*(field.member) = WireFields::optionalValue<typename IsOptional<T>::Value>(find(field.key), field.key);
                    else if constexpr (IsVector<T>::value)
                        payload.*(field.member) = readArray<typename IsVector<T>::Value>(find, field.key);
                    else
                        payload.*(field.member) = WireFields::requiredValue<T>(find(field.key), field.key);
                }(),
                ...);
        },
        P::fields());
    return payload;
}

template <class P>
P read(const WireJson& json, const char* what)
{
    WireFields::expectObject(json, what);
    return readFound<P>(TreeFind{&json});
}

template <class P>
WireJson write(const P& payload)
{
    WireJson json = WireJson::object();
    std::apply([&](const auto&... field) { (WireFields::put(json, field.key, payload.*(field.member)), ...); }, P::fields());
    return json;
}

template <class P>
QSet<QString> keys()
{
    QSet<QString> names;
    std::apply([&](const auto&... field) { (names.insert(QString::fromLatin1(field.key)), ...); }, P::fields());
    return names;
}

// The payload of a record the watch pushes.
template <class P, class R>
P of(const R& record)
{
    P payload;
    std::apply([&](const auto&... field) { ((payload.*(field.member) = (record.*(field.get))()), ...); }, P::fields());
    return payload;
}

// Writes every field of the payload into an existing record, except those kept on update.
template <class P, class R>
void update(R& record, const P& payload)
{
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (!field.onCreationOnly)
                        (record.*(field.set))(payload.*(field.member));
                }(),
                ...);
        },
        P::fields());
}

// Writes every field of the payload into a new record.
template <class P, class R>
void create(R& record, const P& payload)
{
    std::apply([&](const auto&... field) { ((record.*(field.set))(payload.*(field.member)), ...); }, P::fields());
}

} // namespace PayloadFields

// A document's fromJson and toJson, both walking its field list; `what` names it in a decoding error.
#define TALLISK_DOCUMENT_CODING(P, what)                                                                                      \
    P P::fromJson(const WireJson& json) { return PayloadFields::read<P>(json, what); }                                       \
    WireJson P::toJson() const { return PayloadFields::write(*this); }
