#pragma once

#include "Shared/ServerSync/Journal/SyncDeletionRecord.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The deletion journal's stored form: a compact JSON array of {"id","entity","recordID","updatedAt"}
// objects, ids in upper case, times as seconds since 2001-01-01. A plain writer rather than the
// wire codec, whose dates are text.
// Writes the stored form: a compact array of {"id","entity","recordID","updatedAt"} objects.
// Writes straight into one growing buffer; a pull can rewrite a long journal many times.
class SyncJournalWriter {
public:
    // The written document, and where each entry's object ends in it (for splicing).
    struct Encoded {
        QByteArray bytes;
        std::vector<qsizetype> ends;
    };

    // The stored form of a whole journal.
    static Encoded encode(const std::vector<SyncDeletionRecord>& records);

    explicit SyncJournalWriter(std::size_t expectedEntries)
    {
        m_ends.reserve(expectedEntries);
        grow(qsizetype(expectedEntries) * 140 + 2);
        put('[');
    }

    void entry(const SyncDeletionRecord& r)
    {
        static constexpr std::string_view idKey = "{\"id\":\"";
        static constexpr std::string_view entityKey = "\",\"entity\":";
        static constexpr std::string_view recordKey = ",\"recordID\":";
        static constexpr std::string_view timeKey = ",\"updatedAt\":";
        ensure(1 + qsizetype(idKey.size() + 36 + entityKey.size() + recordKey.size() + timeKey.size()) + 32 + 1);
        separate();
        put(idKey);
        uuid(r.id);
        put(entityKey);
        string(r.entity);
        put(recordKey);
        string(r.recordID);
        ensure(qsizetype(timeKey.size()) + 32 + 1);
        put(timeKey);
        // Shortest text that reads back as the same double.
        m_p = std::to_chars(m_p, m_end, Instants::secondsSinceReferenceDate(r.updatedAt)).ptr;
        put('}');
        m_ends.push_back(length());
    }

    // An entry already in the stored form.
    void encodedEntry(std::string_view object)
    {
        ensure(qsizetype(object.size()) + 1);
        separate();
        put(object);
        m_ends.push_back(length());
    }

    Encoded finish()
    {
        ensure(1);
        put(']');
        m_buffer.truncate(length());
        return Encoded{std::move(m_buffer), std::move(m_ends)};
    }

private:
    qsizetype length() const { return m_p - m_buffer.constData(); }

    void grow(qsizetype needed)
    {
        const qsizetype used = m_buffer.isNull() ? 0 : length();
        m_buffer.resize(std::max(m_buffer.size() * 2, used + needed));
        m_p = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    void ensure(qsizetype needed)
    {
        if (m_end - m_p < needed)
            grow(needed);
    }

    void put(char c) { *m_p++ = c; }

    void put(std::string_view text)
    {
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
    }

    void separate()
    {
        if (!m_ends.empty())
            put(',');
    }

    void hex(std::uint64_t value, int digits)
    {
        static constexpr char table[] = "0123456789ABCDEF";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            put(table[(value >> shift) & 0xF]);
    }

    void uuid(const QUuid& id)
    {
        hex(id.data1, 8);
        put('-');
        hex(id.data2, 4);
        put('-');
        hex(id.data3, 4);
        put('-');
        hex((std::uint64_t(id.data4[0]) << 8) | id.data4[1], 4);
        put('-');
        for (int i = 2; i < 8; ++i)
            hex(id.data4[i], 2);
    }

    void escaped(unsigned char c)
    {
        if (c == '"' || c == '\\') {
            put('\\');
            put(char(c));
        } else if (c < 0x20) {
            put("\\u00");
            hex(c, 2);
        } else {
            put(char(c));
        }
    }

    void string(const QString& text)
    {
        // Escaping takes at most six bytes per ASCII unit, UTF-8 at most three per other unit.
        ensure(text.size() * 6 + 2);
        put('"');
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            for (const QChar c : text)
                escaped(static_cast<unsigned char>(c.unicode()));
        } else {
            for (const char c : text.toUtf8())
                escaped(static_cast<unsigned char>(c));
        }
        put('"');
    }

    QByteArray m_buffer;
    char* m_p = nullptr;
    char* m_end = nullptr;
    std::vector<qsizetype> m_ends;
};

