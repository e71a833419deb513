/*
 * Pairs an operation's plain values with a small number standing for its four category texts, so
 * equal sets are stored once in a process-wide table. Records and database rows both end in
 * numberOfKey, which compares UTF-8 bytes and returns the existing number or appends a new entry.
 * The accessors go back from the number to the texts.
 */
#include "Utilities/SpendingValues.h"

#include "Models/FinanceTransaction.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct CategoryTexts {
    QString name;
    QString icon;
    QString emoji;
    QString colorName;
};

// Every distinct set of category texts seen, numbered from 0 (a new record's defaults). Never
// dropped: a number must keep its meaning while any value holds it.
struct CategoryTable {
    // A deque, because push_back leaves references to existing elements valid, and the accessors
    // hand out references into it.
    std::deque<CategoryTexts> entries;
    std::unordered_map<std::string, std::uint32_t> numbers;
    std::string scratch;

    // The blank record is numbered first, into an empty table, so its texts get 0, the entry the
    // row reader takes its defaults from.
    CategoryTable()
    {
        const FinanceTransaction blank{FinanceTransaction::Blank{}};
        number({blank.categoryName(), blank.categoryIcon(), blank.categoryEmoji(), blank.categoryColorName()});
    }

    // The key holds each text's length before it, so no text can run into the next.
    void appendKey(std::string_view part)
    {
        // Without lengths, "ab" then "c" and "a" then "bc" would both give abc; with them the keys
        // differ.
        const auto size = std::uint32_t(part.size());
        scratch.append(reinterpret_cast<const char*>(&size), sizeof size);
        scratch.append(part);
    }

    // The parts come as name, icon, emoji, colour name; another order would make a different key
    // and mix up the texts. A known key returns without building any QString.
    std::uint32_t numberOfKey(const std::array<std::string_view, 4>& parts)
    {
        scratch.clear();
        for (std::string_view part : parts)
            appendKey(part);
        if (const auto found = numbers.find(scratch); found != numbers.end())
            return found->second;
        const auto next = std::uint32_t(entries.size());
        const auto text = [](std::string_view part) { return QString::fromUtf8(part.data(), qsizetype(part.size())); };
        entries.push_back({text(parts[0]), text(parts[1]), text(parts[2]), text(parts[3])});
        numbers.emplace(scratch, next);
        return next;
    }

    std::uint32_t number(const CategoryTexts& texts)
    {
        // The byte arrays must outlive the views into them, which numberOfKey reads before this
        // returns.
        const QByteArray name = texts.name.toUtf8(), icon = texts.icon.toUtf8(), emoji = texts.emoji.toUtf8(),
                         color = texts.colorName.toUtf8();
        const auto view = [](const QByteArray& bytes) { return std::string_view(bytes.constData(), std::size_t(bytes.size())); };
        return numberOfKey({view(name), view(icon), view(emoji), view(color)});
    }
};

CategoryTable& categoryTable()
{
    static CategoryTable shared;
    return shared;
}

} // namespace

SpendingValues::SpendingValues(const TransactionValues& values, const QString& categoryName, const QString& categoryIcon,
                               const QString& categoryEmoji, const QString& categoryColorName)
    : m_values(values), m_category(categoryTable().number({categoryName, categoryIcon, categoryEmoji, categoryColorName}))
{
}

SpendingValues::SpendingValues(const FinanceTransaction& transaction)
    : SpendingValues(TransactionValues(transaction), transaction.categoryName(), transaction.categoryIcon(),
                     transaction.categoryEmoji(), transaction.categoryColorName())
{
}

const QString& SpendingValues::categoryName() const { return categoryTable().entries[m_category].name; }
const QString& SpendingValues::categoryIcon() const { return categoryTable().entries[m_category].icon; }
const QString& SpendingValues::categoryEmoji() const { return categoryTable().entries[m_category].emoji; }
const QString& SpendingValues::categoryColorName() const { return categoryTable().entries[m_category].colorName; }

const RowReading<SpendingValues>& SpendingValues::reading()
{
    static const RowReading<SpendingValues> reading = [] {
        const RowReading<TransactionValues>& figures = TransactionValues::reading();
        std::vector<std::string> columns = figures.columns;
        // Appended last and in the order of the key's parts, which is how the reader below finds
        // them.
        columns.insert(columns.end(), {"categoryName", "categoryIcon", "categoryEmoji", "categoryColorName"});
        return RowReading<SpendingValues>{
            &FinanceTransaction::entityDescription, std::move(columns),
            [](const SqliteStatement& stmt, int first) {
                SpendingValues values;
                values.m_values = TransactionValues::reading().read(stmt, first);
                // With 9 figure columns and first at 2, for instance, the category texts sit at 11
                // to 14.
                const int category = first + int(TransactionValues::reading().columns.size());
                // Empty cells read as the record's declared defaults, as a loaded record has them.
                const CategoryTexts& defaults = categoryTable().entries[0];
                std::array<std::string_view, 4> parts;
                // Owns the bytes of substituted defaults, so the views in parts stay valid until
                // numberOfKey has run.
                std::array<QByteArray, 4> defaultBytes;
                const QString* defaultTexts[] = {&defaults.name, &defaults.icon, &defaults.emoji, &defaults.colorName};
                for (int i = 0; i < 4; ++i) {
                    // Only a null cell takes the default; an empty text that is stored stays
                    // empty.
                    if (stmt.isNull(category + i)) {
                        defaultBytes[std::size_t(i)] = defaultTexts[i]->toUtf8();
                        parts[std::size_t(i)] = std::string_view(defaultBytes[std::size_t(i)].constData(),
                                                                 std::size_t(defaultBytes[std::size_t(i)].size()));
                    } else {
                        parts[std::size_t(i)] = stmt.utf8(category + i);
                    }
                }
                // The table copies what it keeps, so the value holds no view into the row.
                values.m_category = categoryTable().numberOfKey(parts);
                return values;
            },
            [](const Record& record) { return SpendingValues(static_cast<const FinanceTransaction&>(record)); }};
    }();
    return reading;
}
