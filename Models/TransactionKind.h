#pragma once

#include <QString>

#include <array>

enum class TransactionKind { expense, income };

namespace TransactionKinds {

inline constexpr std::array<TransactionKind, 2> allCases{TransactionKind::expense, TransactionKind::income};

inline QString rawValue(TransactionKind kind)
{
    return kind == TransactionKind::income ? QStringLiteral("income") : QStringLiteral("expense");
}

// Exactly "income" is income; every other text, unknown ones included, reads as expense.
inline TransactionKind fromStored(const QString& raw)
{
    return raw == QLatin1String("income") ? TransactionKind::income : TransactionKind::expense;
}

} // namespace TransactionKinds
