/*
 * Backs the folds with remembered lookups, so that summing a long history rarely repeats a
 * currency or account search. CurrencyMemo finds an operation's slot by text address or text
 * number and calls fill on a miss; AccountSums finds per-account totals in a similar way. Numbered
 * slots and sums are remembered by pointer, so they live in deques, whose elements stay put as
 * more are appended.
 */
#include "Utilities/FinanceCalculations.h"

#include <limits>

namespace FinanceCalculations::detail {

void addInBase(std::int64_t& total, std::set<QString>& missing, std::int64_t cents, const QString& currency,
               const CurrencyConverter& converter)
{
    // Only a nonzero amount without a rate reaches the set, and the total then stays as it was.
    if (const std::optional<std::int64_t> converted = converter.toBase(cents, currency))
        total = add(total, *converted);
    else
        missing.insert(currency);
}

CurrencyMemo::Slot& CurrencyMemo::slotFor(const std::optional<QString>& own, const std::optional<QString>& account)
{
    const QChar* ownData = own ? own->constData() : nullptr;
    // An absent text gets size -1, so it never matches a present but empty one of size 0.
    const qsizetype ownSize = own ? own->size() : -1;
    const QChar* accountData = account ? account->constData() : nullptr;
    const qsizetype accountSize = account ? account->size() : -1;
    const auto mix = reinterpret_cast<std::uintptr_t>(ownData) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(accountData);
    // The shift brings high bits of the product down to where the remainder by 64 sees them. Pairs
    // that land on one place evict each other, which costs a refill.
    TextSlot& slot = m_slots[(mix ^ (mix >> 29)) % m_slots.size()];
    if (slot.filled && slot.own == ownData && slot.ownSize == ownSize && slot.account == accountData && slot.accountSize == accountSize)
        return slot;
    slot.own = ownData;
    slot.ownSize = ownSize;
    slot.account = accountData;
    slot.accountSize = accountSize;
    slot.filled = true;
    fill(slot, own, account, slot.scratch);
    return slot;
}

CurrencyMemo::Slot& CurrencyMemo::numberedSlot(std::uint32_t ownNumber, std::uint32_t accountNumber,
                                               const std::optional<QString>& own, const std::optional<QString>& account)
{
    if (ownNumber >= m_slotOfOwn.size())
        m_slotOfOwn.resize(std::size_t(ownNumber) + 1, nullptr);
    // Taken after the resize, which may move the elements.
    Slot*& byOwn = m_slotOfOwn[ownNumber];
    if (!byOwn) {
        if (ownNumber != 0 && own && !own->isEmpty()) {
            QString scratch;
            byOwn = &m_numbered.emplace_back();
            fill(*byOwn, own, std::nullopt, scratch);
        } else {
            byOwn = &m_noOwnCode;
        }
    }
    // m_noOwnCode is only a marker and its fields are never filled, so the account's slot is
    // returned in its place.
    if (byOwn != &m_noOwnCode)
        return *byOwn;
    if (accountNumber >= m_slotOfAccount.size())
        m_slotOfAccount.resize(std::size_t(accountNumber) + 1, nullptr);
    Slot*& byAccount = m_slotOfAccount[accountNumber];
    if (!byAccount) {
        QString scratch;
        byAccount = &m_numbered.emplace_back();
        fill(*byAccount, std::nullopt, account, scratch);
    }
    return *byAccount;
}

void CurrencyMemo::fill(Slot& slot, const std::optional<QString>& own, const std::optional<QString>& account, QString& scratch)
{
    // Copied: the text it refers to may belong to the operation that filled the slot.
    slot.code = m_context.currencyRef(own, account, scratch);
    const CurrencyConverter& converter = m_context.converter();
    if (!TextCase::isUpper(slot.code))
        slot.code = TextCase::upper(slot.code);
    slot.isBase = TextCase::same(slot.code, converter.base());
    const auto rate = converter.best().find(slot.code);
    slot.rate = rate == converter.best().end() ? nullptr : &rate->second;
    // The slot may have served another currency before; a kept pointer would add the new amounts
    // to the old balance.
    slot.sum = nullptr;
    slot.notedIn = nullptr;
}

std::int64_t& AccountSums::of(const QString& id)
{
    const QChar* data = id.constData();
    const qsizetype size = id.size();
    const auto mix = reinterpret_cast<std::uintptr_t>(data) * 0x9E3779B97F4A7C15ull;
    Slot& slot = m_slots[(mix ^ (mix >> 29)) % m_slots.size()];
    // A null sum marks an unused slot, so its default text cannot pass for a match.
    if (slot.sum && slot.text.constData() == data && slot.text.size() == size)
        return *slot.sum;
    QString key = TextCase::lower(id);
    // A new key starts out null. Ids "AB1" and "ab1" both arrive here as "ab1" and share one sum.
    std::int64_t*& sum = m_sumOfID[key];
    if (!sum)
        sum = &m_sums.emplace_back(std::move(key), 0).second;
    slot = Slot{id, sum};
    return *sum;
}

QHash<QString, std::int64_t> AccountSums::byAccount() const
{
    QHash<QString, std::int64_t> sums;
    sums.reserve(qsizetype(m_sums.size()));
    for (const auto& [id, sum] : m_sums)
        sums.insert(id, sum);
    return sums;
}

} // namespace FinanceCalculations::detail
