/*
 * Backs the form that adds an operation or edits a stored one. loadRecord fills the fields from
 * the record named by the ID, or resets them; setters change one field and emit formChanged, plus
 * choicesChanged where the lists or the selection depend on it. Those two signals drive the choice
 * models, the shown amount and the budget effect, which are all derived again from the fields.
 * Nothing reaches the record until save, which shares booking() with the budget preview so that
 * both use the same account and currency.
 */
#include "App/Operations/AddTransactionModel.h"

#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/FinanceMonth.h"
#include "Utilities/Money.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUuid>
#include <QVariantMap>

namespace {

// Built on each call, so a changed device locale shows at the next read.
QLocale deviceLocale() { return QLocale(DeviceLocale::current()); }

QDateTime localDateTime(Instant instant)
{
    // Rounds towards the past and not towards zero: half a millisecond before the epoch becomes
    // -1, not 0.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, Calendar::timeZone());
}

// Account IDs are compared in lower case, as their spelling may differ between records.
QString lower(const QString& text) { return text.toLower(); }

QString labelOf(const FinanceCategory& category)
{
    const QString name = category.shownName();
    return category.emoji.isEmpty() ? name : category.emoji + u' ' + name;
}

} // namespace

AddTransactionModel::AddTransactionModel(QObject* parent)
    : ScreenModel(parent),
      m_customCategories(queries().fetch(FetchDescriptor<CustomCategory>{{}, {SortKey{"createdAt", true}}})),
      m_accounts(queries().fetch(FetchDescriptor<FinanceAccount>{{}, {SortKey{"sortOrder", true}, SortKey{"name", true, true}}})),
      m_budgets(queries().fetch<MonthlyBudget>()),
      m_monthOperations(queries().add<LiveQuery<FinanceTransaction>>([this](RecordContext& context) {
          // Set together with the query, so m_month is the very interval that m_monthOperations
          // was fetched for.
          m_month = FinanceMonth::monthInterval(Clock::now());
          // The start belongs to the month and the end does not, so an operation at the first
          // instant of the next month is not counted in both.
          return std::make_unique<LiveQuery<FinanceTransaction>>(
              context, FetchDescriptor<FinanceTransaction>{
                           {Condition::atLeast("date", m_month.start), Condition::lessThan("date", m_month.end)}});
      }))
{
    connect(&queries(), &ScreenQueries::changed, this, &AddTransactionModel::choicesChanged);
    connect(&m_keypad, &Keypad::typed, this, &AddTransactionModel::amountTyped);
    // Qt calls direct slots in the order they were connected, so the choice models are rebuilt
    // before the other listeners of choicesChanged below run.
    connect(this, &AddTransactionModel::choicesChanged, this, &AddTransactionModel::updateChoiceModels);
    connect(this, &ScreenModel::contextChanged, this, &AddTransactionModel::choicesChanged);
    connect(this, &ScreenModel::accountStateChanged, this, &AddTransactionModel::choicesChanged);
    // The amount's text depends on the form and on the currency, which can change with the account
    // or the context, so both signals lead to it.
    connect(this, &AddTransactionModel::formChanged, this, &AddTransactionModel::amountShownChanged);
    connect(this, &AddTransactionModel::choicesChanged, this, &AddTransactionModel::amountShownChanged);
    connect(this, &AddTransactionModel::formChanged, this, &AddTransactionModel::updateBudgetEffect);
    connect(this, &AddTransactionModel::choicesChanged, this, &AddTransactionModel::updateBudgetEffect);
    // Past midnight "today" is another day, and past a month's end this month's limits are others.
    connect(&CalendarWatch::shared(), &CalendarWatch::changed, this, [this] {
        queries().rebuild(m_monthOperations);
        Q_EMIT formChanged();
    });
    // Comes before the choice models are filled, because categories() depends on the kind set
    // here.
    resetForm();
    updateChoiceModels();
}

AddTransactionModel::~AddTransactionModel() = default;

void AddTransactionModel::componentComplete() { loadRecord(); }

// The ID and the store may arrive in either order; whichever comes last finds the record.
void AddTransactionModel::storeAttached() { loadRecord(); }

void AddTransactionModel::setTransactionID(const QString& id)
{
    if (id == m_transactionID)
        return;
    m_transactionID = id;
    Q_EMIT transactionIDChanged();
    loadRecord();
}

// Sets the fields without a signal, so callers must emit once the form is consistent. The first
// built-in expense category is the default, which requires that list not to be empty.
void AddTransactionModel::resetForm()
{
    m_record.reset();
    m_kind = TransactionKind::expense;
    m_amount = 0;
    m_keypad.entry().clear();
    m_categoryName = FinanceCategory::expenseCategories().front().name;
    m_date = Clock::now();
    m_note.clear();
    m_accountID.clear();
}

// Looks the record up again by ID. An empty or malformed ID gives a null QUuid, and the form is
// then for a new operation.
void AddTransactionModel::loadRecord()
{
    std::shared_ptr<FinanceTransaction> record;
    const QUuid id(m_transactionID);
    if (store() && !id.isNull()) {
        FetchDescriptor<FinanceTransaction> byID;
        byID.predicate.push_back(Condition::equal("id", id));
        byID.limit = 1;
        const auto found = store()->context().fetch(byID);
        if (!found.empty())
            record = found.front();
    }
    // Finding the same record again keeps what the user has changed so far. Another record, or
    // none, starts the form afresh.
    if (record != m_record || !record) {
        resetForm();
        if (record) {
            m_record = record;
            // Any kind other than "income" is treated as an expense.
            m_kind = record->kindRawValue() == QLatin1String("income") ? TransactionKind::income : TransactionKind::expense;
            setAmount(record->amount());
            m_categoryName = record->categoryName();
            m_date = record->date();
            m_note = record->note();
            m_accountID = record->accountID().value_or(QString());
        }
    }
    // Sent even if the fields were kept, since the store behind the choices may be another. It
    // also settles the form: setAmount above emitted before the category, date and note were in
    // place.
    Q_EMIT formChanged();
    Q_EMIT choicesChanged();
}

QString AddTransactionModel::title() const { return isEditing() ? QCoreApplication::translate("AddTransactionModel", "Изменить") : QCoreApplication::translate("AddTransactionModel", "Операция"); }

// The other kind has its own categories, so the old choice cannot stay and the first built-in one
// takes its place.
void AddTransactionModel::setKind(TransactionKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    const auto& builtIn = kind == TransactionKind::income ? FinanceCategory::incomeCategories() : FinanceCategory::expenseCategories();
    m_categoryName = builtIn.front().name;
    Q_EMIT formChanged();
    Q_EMIT choicesChanged();
}

// An edited operation's amount is continued by the keys, not replaced.
void AddTransactionModel::setAmount(double amount)
{
    m_amount = amount;
    // The keypad has to hold the same number, because amountTyped copies its value back; otherwise
    // the next key would bring back whatever was typed before.
    m_keypad.entry().continueFrom(amount);
    Q_EMIT formChanged();
}

void AddTransactionModel::amountTyped()
{
    m_amount = m_keypad.entry().value();
    Q_EMIT formChanged();
}

// Groups only the digits before the separator and keeps the rest as typed. In an English locale
// "1234.50" becomes "1,234" plus ".50". Formatting the whole number would lose a trailing zero or
// a separator just typed.
QString AddTransactionModel::amountDisplay() const
{
    const QString& text = m_keypad.entry().text();
    const qsizetype at = text.indexOf(m_keypad.decimalSeparator());
    const QString whole = at < 0 ? text : text.left(at);
    // Nothing before the separator: the text is shown as it is, with no 0 put in front.
    if (whole.isEmpty())
        return text;
    return deviceLocale().toString(whole.toLongLong()) + (at < 0 ? QString() : text.mid(at));
}

// Empty while nothing is typed. Otherwise it shows the amount reduced to whole cents, the same
// value that save stores.
QString AddTransactionModel::amountValue() const
{
    return m_keypad.entry().text().isEmpty() ? QString() : formattedCurrency(double(Money::cents(m_amount)) / 100.0, effectiveCurrency());
}

QString AddTransactionModel::amountPlaceholder() const { return formattedCurrency(0, effectiveCurrency()); }

// The selected index, label and icon are derived from the name, so listeners of the choices are
// told as well.
void AddTransactionModel::setCategoryName(const QString& name)
{
    if (name == m_categoryName)
        return;
    m_categoryName = name;
    Q_EMIT formChanged();
    Q_EMIT choicesChanged();
}

void AddTransactionModel::setNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT formChanged();
}

void AddTransactionModel::setAccountID(const QString& id)
{
    if (id == m_accountID)
        return;
    // Copied before the signals go out: chooseAccount passes a key taken from the account list,
    // and choicesChanged makes updateChoiceModels replace that list. The same order holds in
    // setCategoryName.
    m_accountID = id;
    Q_EMIT formChanged();
    Q_EMIT choicesChanged();
}

void AddTransactionModel::setDateInstant(Instant date)
{
    m_date = date;
    Q_EMIT formChanged();
}

QString AddTransactionModel::dateText() const
{
    return deviceLocale().toString(localDateTime(m_date).date(), QStringLiteral("d MMMM yyyy"));
}

int AddTransactionModel::dateYear() const { return localDateTime(m_date).date().year(); }
int AddTransactionModel::dateMonth() const { return localDateTime(m_date).date().month(); }
int AddTransactionModel::dateDay() const { return localDateTime(m_date).date().day(); }

// January comes first, at index 0. Standalone names are used because some languages, Russian among
// them, inflect a month's name beside a day.
QStringList AddTransactionModel::monthNames() const
{
    const QLocale locale = deviceLocale();
    QStringList names;
    for (int month = 1; month <= 12; ++month)
        names << locale.standaloneMonthName(month, QLocale::ShortFormat);
    return names;
}

// Moves the operation to another day and keeps its local time of day. A year or month that does
// not exist changes nothing.
void AddTransactionModel::setDay(int year, int month, int day)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    // A day past the month's end becomes its last day: the 31st in February 2023 gives the 28th.
    // The day is limited only after the month was checked, as daysInMonth needs a valid date.
    const std::optional<Instant> moved =
        Calendar::localInstant(QDate(year, month, std::clamp(day, 1, first.daysInMonth())), localDateTime(m_date).time());
    if (!moved)
        return;
    // Below the millisecond the time stays as it was, too.
    const auto subMillis = m_date.time_since_epoch() - std::chrono::floor<std::chrono::milliseconds>(m_date.time_since_epoch());
    // QTime holds whole milliseconds: of 0.1234 s it keeps 0.123, and the remaining 0.0004 s is
    // added back here.
    setDateInstant(*moved + subMillis);
}

// 0 is today and 1 is yesterday. Any other day, a future one included, gives -1, so neither
// shortcut is marked.
int AddTransactionModel::daysAgo() const
{
    const QDate today = Calendar::localDate(Clock::now());
    const QDate day = Calendar::localDate(m_date);
    if (day == today)
        return 0;
    return day == Calendar::dayBefore(today) ? 1 : -1;
}

// Steps back by calendar days and not by 24 hours, since a day with a clock change is shorter or
// longer. Zero or a negative number means today.
void AddTransactionModel::chooseDaysAgo(int days)
{
    QDate day = Calendar::localDate(Clock::now());
    for (int i = 0; i < days && day.isValid(); ++i)
        day = Calendar::dayBefore(day);
    if (day.isValid())
        setDay(day.year(), day.month(), day.day());
}

bool AddTransactionModel::serverSupportsAccounts() const { return account() && account()->supportsAccounts(); }

// An edited operation that has an account shows the field even if the store holds no accounts, so
// its account stays visible.
bool AddTransactionModel::showsAccounts() const
{
    if (!serverSupportsAccounts())
        return false;
    const bool storeHasAccounts = m_accounts && !m_accounts->results().empty();
    return storeHasAccounts || (m_record && m_record->accountID().has_value());
}

std::vector<AddTransactionModel::AccountChoice> AddTransactionModel::accountChoices() const
{
    // The first choice has an empty ID and means no account; chooseAccount and
    // selectedAccountIndex rely on that.
    std::vector<AccountChoice> choices{{QString(), QCoreApplication::translate("AddTransactionModel", "Без счёта")}};
    if (m_accounts) {
        for (const auto& account : m_accounts->results())
            if (!account->isArchived())
                choices.push_back({account->syncID(), account->name()});
    }
    // The edited operation's own account is offered even if it is archived or no longer stored;
    // without it the form could not show the current selection.
    if (m_record && m_record->accountID()) {
        const QString& own = *m_record->accountID();
        const QString key = lower(own);
        // Starts after the first entry, which is not an account.
        const bool listed = std::any_of(choices.begin() + 1, choices.end(),
                                        [&](const AccountChoice& choice) { return lower(choice.id) == key; });
        if (!listed)
            choices.push_back({own, context().accountTitle(key).value_or(QString())});
    }
    return choices;
}

// While the account is unchanged, an edited operation keeps the currency it is booked in, even if
// the account's currency is another by now. Otherwise it is the chosen account's currency, or the
// base without an account.
QString AddTransactionModel::effectiveCurrency() const
{
    if (m_record && m_accountID == m_record->accountID().value_or(QString()))
        return context().currency(*m_record);
    if (m_accountID.isEmpty())
        return context().converter().base();
    return context().accountCurrency(lower(m_accountID));
}

// Lists the built-in categories of the current kind, then the custom ones of that kind, then, if
// needed, the record's own.
std::vector<FinanceCategory> AddTransactionModel::categories() const
{
    const bool income = m_kind == TransactionKind::income;
    std::vector<FinanceCategory> list = income ? FinanceCategory::incomeCategories() : FinanceCategory::expenseCategories();
    if (m_customCategories) {
        // Comparing "is income" on both sides puts a custom category with any other kind among the
        // expenses, as loadRecord does with operations.
        for (const auto& custom : m_customCategories->results())
            if ((custom->kindRawValue() == QLatin1String("income")) == income)
                list.push_back(custom->financeCategory());
    }
    // A category that was deleted or renamed since is rebuilt from the copy kept in the record, so
    // the operation can be saved without losing it. The ID is made from the record's, which keeps
    // it apart from others.
    if (m_record) {
        const QString& own = m_record->categoryName();
        if (std::none_of(list.begin(), list.end(), [&](const FinanceCategory& c) { return c.name == own; }))
            list.push_back({QStringLiteral("archived-") + m_record->id().toString(QUuid::WithoutBraces).toUpper(), own,
                            m_record->categoryIcon(), m_record->categoryEmoji(), m_record->categoryColorName()});
    }
    return list;
}

// Returns false without changing anything if there is no store or the amount comes to no more than
// zero cents; 0.004, for instance, is refused.
bool AddTransactionModel::save()
{
    const double rounded = static_cast<double>(Money::cents(m_amount)) / 100.0;
    if (!(rounded > 0) || !store())
        return false;

    // Taken before the record is touched, because booking compares the form with the account the
    // record has now.
    const auto [accountValue, currencyValue] = booking();
    const std::vector<FinanceCategory> choices = categories();
    const auto chosen = std::find_if(choices.begin(), choices.end(), [&](const FinanceCategory& c) { return c.name == m_categoryName; });
    // A name that is not in the list falls back to the first built-in category of the kind.
    const FinanceCategory category = chosen != choices.end() ? *chosen
        : (m_kind == TransactionKind::income ? FinanceCategory::incomeCategories() : FinanceCategory::expenseCategories()).front();
    // The record's previous stamp is handed over too, so the new one can be chosen with regard to
    // it.
    const Instant now = ServerAccountStore::localChangeStamp(account(), m_record ? std::optional<Instant>(m_record->syncUpdatedAt()) : std::nullopt);

    // The record was fetched from the store's context, so it is changed in place and not inserted
    // again.
    if (m_record) {
        FinanceTransaction& record = *m_record;
        record.setAmount(rounded);
        record.setKind(m_kind);
        record.setCategoryName(category.name);
        record.setCategoryIcon(category.icon);
        record.setCategoryEmoji(category.emoji);
        record.setCategoryColorName(category.colorName);
        record.setDate(m_date);
        record.setNote(m_note);
        // The currency is written only along with another account. Editing just the note or the
        // amount leaves the booked currency as it is.
        if (accountValue != record.accountID()) {
            record.setAccountID(accountValue);
            record.setCurrency(currencyValue);
        }
        record.setSyncUpdatedAt(now);
        return true;
    }

    const QUuid id = QUuid::createUuid();
    auto created = std::make_shared<FinanceTransaction>(id, rounded, m_date, m_note, category.name, category.icon, category.emoji,
                                                        category.colorName, false, m_kind, accountValue, currencyValue, now);
    // The sync ID is the record's own UUID in lower case and without braces.
    created->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    store()->context().insert(created);
    return true;
}

// Gives the account and currency to store. An empty ID becomes nullopt, so "no account" has one
// form in the records. With the account unchanged the stored currency is passed on, even if it is
// unset; a server without accounts gets no currency for a new booking.
std::pair<std::optional<QString>, std::optional<QString>> AddTransactionModel::booking() const
{
    const std::optional<QString> account = m_accountID.isEmpty() ? std::nullopt : std::optional<QString>(m_accountID);
    if (m_record && account == m_record->accountID())
        return {account, m_record->currency()};
    return {account, serverSupportsAccounts() ? std::optional<QString>(effectiveCurrency()) : std::nullopt};
}

// Tells how much of the category's monthly limit is used once this operation is saved. There is no
// answer for income, balance adjustments, a date outside m_month, missing queries or a category
// without a usable limit.
std::optional<BudgetUsage> AddTransactionModel::budgetUsage() const
{
    if (m_kind != TransactionKind::expense || isBalanceAdjustment() || !m_budgets || !m_monthOperations
        || !FinanceCalculations::detail::inPeriod(m_month, m_date))
        return std::nullopt;
    std::optional<double> limit;
    // The first matching budget counts. BudgetUsage::of with nothing spent serves as a test of the
    // limit alone, so a budget it rejects is passed over.
    for (const auto& budget : FinanceMonth::budgetsIn(m_budgets->results(), m_month)) {
        if (budget->categoryName() == m_categoryName && BudgetUsage::of(budget->limit(), 0)) {
            limit = budget->limit();
            break;
        }
    }
    if (!limit)
        return std::nullopt;

    // The operation as saving would book it.
    const auto [accountValue, currencyValue] = booking();
    // A temporary record that is never inserted; it lets the preview go through the same
    // calculations as stored operations.
    const auto pending = std::make_shared<FinanceTransaction>(
        m_record ? m_record->id() : QUuid(), static_cast<double>(Money::cents(m_amount)) / 100.0, m_date, QString(), m_categoryName,
        QString(), QString(), QString(), false, TransactionKind::expense, accountValue, currencyValue, Instant{});
    // Checked on its own first: if this operation's currency cannot be converted, the sum would
    // leave it out and show a wrong effect.
    const std::vector<std::shared_ptr<FinanceTransaction>> alone{pending};
    if (!FinanceCalculations::summary(alone, m_month, context()).missing.empty())
        return std::nullopt;

    // When editing, the stored version is left out and the pending one takes its place. With 30
    // and 20 stored and the 20 changed to 50, the sum is 80, not 100.
    std::vector<std::shared_ptr<FinanceTransaction>> operations{pending};
    for (const auto& operation : m_monthOperations->results())
        if (operation->categoryName() == m_categoryName && operation != m_record)
            operations.push_back(operation);
    std::int64_t spent = 0;
    for (const CategorySpending& row : FinanceCalculations::spendingByCategory(operations, m_month, context()))
        if (row.name == m_categoryName)
            spent = Money::cents(row.amount);
    return BudgetUsage::of(*limit, spent);
}

// Keeps the last text and state and emits only when one of them differs, because each key press
// leads here.
void AddTransactionModel::updateBudgetEffect()
{
    const auto usage = budgetUsage();
    const QString text = usage ? usage->text(context().converter().base()) : QString();
    const bool over = usage && usage->isOver();
    if (text == m_budgetEffect && over == m_budgetEffectIsOver)
        return;
    m_budgetEffect = text;
    m_budgetEffectIsOver = over;
    Q_EMIT budgetEffectChanged();
}

// Fills both models in the order of accountChoices() and categories(), so the selected indexes,
// which are counted in those lists, point to the same rows here.
void AddTransactionModel::updateChoiceModels()
{
    std::vector<ChoiceListModel::Choice> accounts;
    for (const AccountChoice& choice : accountChoices())
        accounts.push_back({choice.id, choice.title});
    m_accountChoiceModel.setChoices(std::move(accounts));
    std::vector<ChoiceListModel::Choice> categoryChoices;
    for (const FinanceCategory& category : categories())
        categoryChoices.push_back({category.name, labelOf(category), category.shownName(), category.emoji, category.icon,
                                   PaletteColors::token(FinanceCategory::color(category.colorName))});
    m_categoryModel.setChoices(std::move(categoryChoices));
}

// An index outside the list, such as -1 for no selection, is ignored.
void AddTransactionModel::chooseAccount(int index)
{
    const auto& choices = m_accountChoiceModel.choices();
    if (index >= 0 && std::size_t(index) < choices.size())
        setAccountID(choices[std::size_t(index)].key);
}

void AddTransactionModel::chooseCategory(int index)
{
    const auto& choices = m_categoryModel.choices();
    if (index >= 0 && std::size_t(index) < choices.size())
        setCategoryName(choices[std::size_t(index)].key);
}

// With no account chosen the empty ID matches the first entry, so the result is 0; -1 means the
// chosen account is not among the choices.
int AddTransactionModel::selectedAccountIndex() const
{
    const auto choices = accountChoices();
    const QString key = lower(m_accountID);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (lower(choices[i].id) == key)
            return int(i);
    return -1;
}

QString AddTransactionModel::accountTitle() const
{
    const int index = selectedAccountIndex();
    // An account that is not offered can still have a title known to the currency context.
    return index >= 0 ? accountChoices()[std::size_t(index)].title : context().accountTitle(m_accountID).value_or(QString());
}

// Names are compared exactly, unlike account IDs; the first of two categories with the same name
// is taken.
int AddTransactionModel::selectedCategoryIndex() const
{
    const auto list = categories();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == m_categoryName)
            return int(i);
    return -1;
}

// If the category is not in the list, the bare name is shown, so the field does not go blank.
QString AddTransactionModel::categoryLabel() const
{
    const int index = selectedCategoryIndex();
    return index >= 0 ? labelOf(categories()[std::size_t(index)]) : m_categoryName;
}

QString AddTransactionModel::categoryTitle() const
{
    const std::optional<FinanceCategory> selected = selectedCategory();
    return selected ? selected->shownName() : m_categoryName;
}

// Copies the category out, because the list from categories() is temporary and a reference into it
// would not outlive the call.
std::optional<FinanceCategory> AddTransactionModel::selectedCategory() const
{
    const int index = selectedCategoryIndex();
    if (index < 0)
        return std::nullopt;
    return categories()[std::size_t(index)];
}

QString AddTransactionModel::categoryEmoji() const
{
    const auto category = selectedCategory();
    return category ? category->emoji : QString();
}

QString AddTransactionModel::categoryIcon() const
{
    const auto category = selectedCategory();
    return category ? category->icon : QString();
}

QString AddTransactionModel::categoryTint() const
{
    const auto category = selectedCategory();
    return PaletteColors::token(FinanceCategory::color(category ? category->colorName : QString()));
}
