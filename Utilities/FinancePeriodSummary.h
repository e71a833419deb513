#pragma once

#include <QString>

#include <set>

// Income and expense of a period in base-currency major units (whole cents ÷ 100).
struct FinancePeriodSummary {
    double income = 0;
    // Positive.
    double expense = 0;
    // Upper-case codes of the currencies that had no rate.
    std::set<QString> missing;

    friend bool operator==(const FinancePeriodSummary&, const FinancePeriodSummary&) = default;
};
