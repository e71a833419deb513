<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AccountsModel</name>
    <message>
        <source> (архив)</source>
        <translation> (archived)</translation>
    </message>
    <message>
        <source>Без счёта</source>
        <translation>No account</translation>
    </message>
</context>
<context>
    <name>AddTransactionModel</name>
    <message>
        <source>Изменить</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Операция</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>Без счёта</source>
        <translation>No account</translation>
    </message>
</context>
<context>
    <name>BudgetEditorModel</name>
    <message>
        <source>Лимит «%1» не удалён: не удалось записать журнал удалений.</source>
        <translation>Limit “%1” not deleted: the deletion journal could not be written.</translation>
    </message>
</context>
<context>
    <name>BudgetUsage</name>
    <message>
        <source>Превышение %1</source>
        <translation>Over by %1</translation>
    </message>
    <message>
        <source>Останется %1 из %2</source>
        <translation>%1 left of %2</translation>
    </message>
</context>
<context>
    <name>BudgetsModel</name>
    <message>
        <source>Лимит: %1</source>
        <translation>Limit: %1</translation>
    </message>
</context>
<context>
    <name>CategoriesModel</name>
    <message>
        <source>Не удалено: журнал удалений не записан.</source>
        <translation>Not deleted: the deletion journal was not written.</translation>
    </message>
</context>
<context>
    <name>CategoryEditorModel</name>
    <message>
        <source>Изменить</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Новая</source>
        <translation>New</translation>
    </message>
</context>
<context>
    <name>CurrencyContext</name>
    <message>
        <source>Удалённый счёт</source>
        <translation>Deleted account</translation>
    </message>
    <message>
        <source>нет курса %1→%2</source>
        <translation>no rate %1→%2</translation>
    </message>
</context>
<context>
    <name>FinanceCategory</name>
    <message>
        <source>Продукты</source>
        <translation>Groceries</translation>
    </message>
    <message>
        <source>Транспорт</source>
        <translation>Transport</translation>
    </message>
    <message>
        <source>Дом</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Развлечения</source>
        <translation>Entertainment</translation>
    </message>
    <message>
        <source>Здоровье</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>Покупки</source>
        <translation>Shopping</translation>
    </message>
    <message>
        <source>Подписки</source>
        <translation>Subscriptions</translation>
    </message>
    <message>
        <source>Образование</source>
        <translation>Education</translation>
    </message>
    <message>
        <source>Другое</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Зарплата</source>
        <translation>Salary</translation>
    </message>
    <message>
        <source>Подработка</source>
        <translation>Side job</translation>
    </message>
    <message>
        <source>Инвестиции</source>
        <translation>Investments</translation>
    </message>
    <message>
        <source>Подарок</source>
        <translation>Gift</translation>
    </message>
</context>
<context>
    <name>HomeScreenModel</name>
    <message>
        <source>Счета</source>
        <translation>Accounts</translation>
    </message>
    <message>
        <source>Аналитика</source>
        <translation>Analytics</translation>
    </message>
    <message>
        <source>Все операции</source>
        <translation>All operations</translation>
    </message>
    <message>
        <source>Бюджеты</source>
        <translation>Budgets</translation>
    </message>
    <message>
        <source>Категории</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Корректировка</source>
        <translation>Adjustment</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Баланс</source>
        <translation>Balance</translation>
    </message>
</context>
<context>
    <name>HttpTransportError</name>
    <message>
        <source>Нет соединения с сервером.</source>
        <translation>No connection to the server.</translation>
    </message>
    <message>
        <source>Сервер не найден. Проверьте адрес и сеть.</source>
        <translation>Server not found. Check the address and the network.</translation>
    </message>
    <message>
        <source>Сервер не ответил вовремя.</source>
        <translation>The server did not answer in time.</translation>
    </message>
    <message>
        <source>Не удалось установить защищённое соединение с сервером.</source>
        <translation>Could not set up a secure connection to the server.</translation>
    </message>
    <message>
        <source>Соединение с сервером прервалось.</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message>
        <source>Запрос не может быть отправлен.</source>
        <translation>The request cannot be sent.</translation>
    </message>
    <message>
        <source>Запрос отменён.</source>
        <translation>The request was cancelled.</translation>
    </message>
    <message>
        <source>Не удалось связаться с сервером.</source>
        <translation>Could not reach the server.</translation>
    </message>
</context>
<context>
    <name>InstanceLock</name>
    <message>
        <source>TalliskWatch уже открыт с этими данными. Закройте другое окно приложения и откройте его снова.</source>
        <translation>TalliskWatch is already open with this data. Close the other app window and open it again.</translation>
    </message>
</context>
<context>
    <name>KeychainStore</name>
    <message>
        <source>Не удалось сохранить сессию в Keychain.</source>
        <translation>Could not save the session in the Keychain.</translation>
    </message>
    <message>
        <source>Keychain недоступен.</source>
        <translation>The Keychain is not available.</translation>
    </message>
    <message>
        <source>Keychain заблокирован.</source>
        <translation>The Keychain is locked.</translation>
    </message>
    <message>
        <source>Keychain отказал в доступе.</source>
        <translation>The Keychain refused access.</translation>
    </message>
</context>
<context>
    <name>LedgerStore</name>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>ошибка чтения или записи диска</source>
        <translation>disk read or write error</translation>
    </message>
    <message>
        <source>файл хранилища повреждён</source>
        <translation>the store file is damaged</translation>
    </message>
    <message>
        <source>нет доступа к файлу хранилища</source>
        <translation>no access to the store file</translation>
    </message>
    <message>
        <source>Не удалось сохранить изменения: %1</source>
        <translation>Could not save the changes: %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать записи: %1</source>
        <translation>Could not read the records: %1</translation>
    </message>
    <message>
        <source>Хранилище не открылось: записи этого запуска не сохранятся</source>
        <translation>The store did not open: records of this session will not be kept</translation>
    </message>
    <message>
        <source>Хранилище не открылось: записи и настройки этого запуска не сохранятся</source>
        <translation>The store did not open: records and settings of this session will not be kept</translation>
    </message>
    <message>
        <source>Файл настроек не открылся: настройки этого запуска не сохранятся</source>
        <translation>The settings file did not open: settings of this session will not be kept</translation>
    </message>
</context>
<context>
    <name>PersonalLedger</name>
    <message>
        <source>Личный</source>
        <translation>Personal</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>неизвестный код валюты «%1»; нужен код ISO 4217 из трёх букв, например RUB</source>
        <translation>unknown currency code “%1”; a three-letter ISO 4217 code is needed, such as RUB</translation>
    </message>
    <message>
        <source>нет файла хранилища %1</source>
        <translation>no store file %1</translation>
    </message>
    <message>
        <source>%1 — не хранилище TalliskWatch</source>
        <translation>%1 is not a TalliskWatch store</translation>
    </message>
    <message>
        <source>Общий баланс: %1
</source>
        <translation>Total balance: %1
</translation>
    </message>
    <message>
        <source>Счета:
</source>
        <translation>Accounts:
</translation>
    </message>
    <message>
        <source> (в архиве)</source>
        <translation> (archived)</translation>
    </message>
    <message>
        <source>Без счёта:
</source>
        <translation>No account:
</translation>
    </message>
    <message>
        <source>Этот месяц: доходы %1, расходы %2
</source>
        <translation>This month: income %1, expenses %2
</translation>
    </message>
    <message>
        <source>Не учтено: %1
</source>
        <translation>Not counted: %1
</translation>
    </message>
    <message>
        <source>Использование: tallisk-report --store ФАЙЛ [--json] [--currency КОД]
       tallisk-report export --format ledger|csv --store ФАЙЛ [--currency КОД]
       tallisk-report --help | --version

Показывает то же, что главный экран и экран счетов, по файлу хранилища: общий баланс
в базовой валюте, баланс каждого счёта, суммы без счёта и доходы и расходы этого месяца.
Файл открывается только для чтения.

export выводит все операции и переводы: ledger — журнал двойной записи, который читают
ledger и hledger (счета Assets:&lt;счёт&gt;, Income:&lt;категория&gt;, Expenses:&lt;категория&gt;,
Equity:Корректировка баланса); csv — таблица RFC 4180, строка на операцию или перевод,
amount — изменение баланса счёта (расход со знаком минус), у перевода toAmount — сколько
пришло на toAccount. Суммы по счетам и валютам дают балансы экрана счетов.

  --store ФАЙЛ     файл хранилища (.store)
  --json           вывод в JSON
  --format ФОРМАТ  формат выгрузки: ledger или csv
  --currency КОД   базовая валюта, если в хранилище она не задана (по умолчанию RUB)
  --help           эта справка
  --version        версия
</source>
        <translation>Usage: tallisk-report --store FILE [--json] [--currency CODE]
       tallisk-report export --format ledger|csv --store FILE [--currency CODE]
       tallisk-report --help | --version

Shows what the home and accounts screens show, from a store file: the total balance
in the base currency, each account&apos;s balance, the sums without an account and this month&apos;s income and expense.
The file is opened for reading only.

export writes every operation and transfer: ledger is a double-entry journal that ledger
and hledger read (accounts Assets:&lt;account&gt;, Income:&lt;category&gt;, Expenses:&lt;category&gt;,
Equity:Корректировка баланса); csv is an RFC 4180 table, one row per operation or transfer,
amount is the change to the account&apos;s balance (an expense is negative), and a transfer&apos;s toAmount
is what reached toAccount. The sums per account and currency give the accounts screen&apos;s balances.

  --store FILE     the store file (.store)
  --json           output as JSON
  --format FORMAT  the export format: ledger or csv
  --currency CODE  the base currency when the store sets none (RUB by default)
  --help           this help
  --version        the version
</translation>
    </message>
    <message>
        <source>не удалось записать выгрузку</source>
        <translation>could not write the export</translation>
    </message>
</context>
<context>
    <name>ServerAccountModel</name>
    <message>
        <source>Аккаунт</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Вход или регистрация</source>
        <translation>Sign in or register</translation>
    </message>
    <message>
        <source>Адрес сохранён. Войдите заново.</source>
        <translation>Address saved. Sign in again.</translation>
    </message>
</context>
<context>
    <name>ServerAccountStore</name>
    <message>
        <source>Дождитесь завершения текущей синхронизации.</source>
        <translation>Wait for the current sync to finish.</translation>
    </message>
    <message>
        <source>Вход выполнен. Запускаю синхронизацию…</source>
        <translation>Signed in. Starting sync…</translation>
    </message>
    <message>
        <source>Вы вышли из аккаунта.</source>
        <translation>You signed out.</translation>
    </message>
    <message>
        <source>Сервер не поддерживает общие бюджеты. Выберите личное пространство.</source>
        <translation>The server does not support shared budgets. Choose the personal space.</translation>
    </message>
    <message>
        <source>Синхронизация завершена.</source>
        <translation>Sync complete.</translation>
    </message>
    <message>
        <source>Запущена полная пересинхронизация…</source>
        <translation>Full resync started…</translation>
    </message>
    <message>
        <source>Адрес не сохранён: не удалось записать настройки.</source>
        <translation>Address not saved: the settings could not be written.</translation>
    </message>
    <message>
        <source>Сохранённый вход недоступен.</source>
        <translation>The saved sign-in is not available.</translation>
    </message>
    <message>
        <source>Вход действует до перезапуска приложения.</source>
        <translation>You stay signed in until the app restarts.</translation>
    </message>
</context>
<context>
    <name>ServerAccountView</name>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Сохранить адрес</source>
        <translation>Save address</translation>
    </message>
    <message>
        <source>Выполнен вход</source>
        <translation>Signed in</translation>
    </message>
    <message>
        <source>Пароль (минимум 8 символов)</source>
        <translation>Password (8 characters or more)</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Зарегистрироваться</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Пространство</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Бюджет</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>Синхронизация</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Синхронизировать сейчас</source>
        <translation>Sync now</translation>
    </message>
    <message>
        <source>Полная пересинхронизация</source>
        <translation>Full resync</translation>
    </message>
    <message>
        <source>Последняя</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>Выйти</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Пересинхронизация</source>
        <translation>Resync</translation>
    </message>
    <message>
        <source>Все данные будут отправлены и загружены заново. Это может занять время.</source>
        <translation>All data will be sent and loaded again. This may take a while.</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Выйти из аккаунта? Данные на часах останутся.</source>
        <translation>Sign out of the account? The data on the watch stays.</translation>
    </message>
</context>
<context>
    <name>ServerRequests</name>
    <message>
        <source>Код приглашения неверный или устарел.</source>
        <translation>The invite code is wrong or has expired.</translation>
    </message>
    <message>
        <source>Нет доступа к общему бюджету.</source>
        <translation>No access to the shared budget.</translation>
    </message>
    <message>
        <source>Общий бюджет не найден.</source>
        <translation>Shared budget not found.</translation>
    </message>
    <message>
        <source>Владелец не может выйти, пока есть участники.</source>
        <translation>The owner cannot leave while there are members.</translation>
    </message>
    <message>
        <source>Сервер прислал слишком большой ответ.</source>
        <translation>The server sent too large an answer.</translation>
    </message>
    <message>
        <source>Сервер не вернул HTTP-ответ.</source>
        <translation>The server returned no HTTP response.</translation>
    </message>
    <message>
        <source>Синхронизация прервана: выбрано другое пространство.</source>
        <translation>Sync stopped: another space was chosen.</translation>
    </message>
    <message>
        <source>Обновите Tallisk Server до версии из текущего архива приложения.</source>
        <translation>Update Tallisk Server to the version from the current app archive.</translation>
    </message>
    <message>
        <source>Ошибка сервера: HTTP %1</source>
        <translation>Server error: HTTP %1</translation>
    </message>
</context>
<context>
    <name>ServerSyncError</name>
    <message>
        <source>Укажите полный адрес сервера, например %1</source>
        <translation>Enter the full server address, for example %1</translation>
    </message>
    <message>
        <source>Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost.</source>
        <translation>A remote server needs HTTPS. HTTP is allowed only for localhost.</translation>
    </message>
    <message>
        <source>Сначала войдите в аккаунт.</source>
        <translation>Sign in to your account first.</translation>
    </message>
    <message>
        <source>Неизвестная ошибка.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>SettingsModel</name>
    <message>
        <source>Системная</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Светлая</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Тёмная</source>
        <translation>Dark</translation>
    </message>
</context>
<context>
    <name>SharedLedgers</name>
    <message>
        <source>Вы присоединились к «%1».</source>
        <translation>You joined “%1”.</translation>
    </message>
</context>
<context>
    <name>SyncRun</name>
    <message>
        <source>Одна из операций содержит слишком большую заметку для синхронизации.</source>
        <translation>One of the operations has a note too large to sync.</translation>
    </message>
    <message>
        <source>Одна запись слишком велика для отправки на сервер.</source>
        <translation>One record is too large to send to the server.</translation>
    </message>
    <message>
        <source>Сервер вернул некорректный курсор синхронизации.</source>
        <translation>The server returned an invalid sync cursor.</translation>
    </message>
    <message>
        <source>Сервер не смог продолжить постраничную синхронизацию.</source>
        <translation>The server could not continue the paged sync.</translation>
    </message>
</context>
<context>
    <name>SyncStatusLine</name>
    <message numerus="yes">
        <source>Не отправлено: %n</source>
        <translation>
            <numerusform>%n change not sent</numerusform>
            <numerusform>%n changes not sent</numerusform>
        </translation>
    </message>
    <message>
        <source>Синхронизировано · %1</source>
        <translation>Synced · %1</translation>
    </message>
    <message>
        <source>Ещё не синхронизировано</source>
        <translation>Not synced yet</translation>
    </message>
    <message>
        <source>сейчас</source>
        <translation>just now</translation>
    </message>
    <message numerus="yes">
        <source>%n мин</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ч</source>
        <translation>
            <numerusform>%n h</numerusform>
            <numerusform>%n h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n дн</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransactionListModel</name>
    <message>
        <source>Не удалено: записи не прочитаны.</source>
        <translation>Not deleted: the records were not read.</translation>
    </message>
    <message>
        <source>Не удалено: журнал удалений не записан.</source>
        <translation>Not deleted: the deletion journal was not written.</translation>
    </message>
</context>
<context>
    <name>WatchAccountsView</name>
    <message>
        <source>Счета</source>
        <translation>Accounts</translation>
    </message>
    <message>
        <source>Всего, %1</source>
        <translation>Total, %1</translation>
    </message>
    <message>
        <source>Счетов пока нет. Их создают на телефоне или компьютере.</source>
        <translation>No accounts yet. They are created on a phone or a computer.</translation>
    </message>
</context>
<context>
    <name>WatchAddTransactionView</name>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Расход</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>Доход</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Сумма</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>Счёт</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Валюта</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>Категория</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Сегодня</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Вчера</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>Заметка</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>WatchAnalyticsPeriod</name>
    <message>
        <source>Месяц</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>3 мес.</source>
        <translation>3 mo.</translation>
    </message>
    <message>
        <source>12 мес.</source>
        <translation>12 mo.</translation>
    </message>
</context>
<context>
    <name>WatchAnalyticsView</name>
    <message>
        <source>Аналитика</source>
        <translation>Analytics</translation>
    </message>
    <message>
        <source>Период</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Итоги</source>
        <translation>Totals</translation>
    </message>
    <message>
        <source>Доходы</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Расходы</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>Сбережения</source>
        <translation>Savings</translation>
    </message>
    <message>
        <source>Категории</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Нет расходов</source>
        <translation>No expenses</translation>
    </message>
</context>
<context>
    <name>WatchBalanceAdjustmentView</name>
    <message>
        <source>Баланс</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Сейчас</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Фактически</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>Сменить знак</source>
        <translation>Change sign</translation>
    </message>
    <message>
        <source>Разница</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>Комментарий</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>WatchBudgetEditor</name>
    <message>
        <source>Лимиты</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message numerus="yes">
        <source>Лимитов с этим именем: %n. Сохранится один.</source>
        <translation>
            <numerusform>%n limit with this name. One will be kept.</numerusform>
            <numerusform>%n limits with this name. One will be kept.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WatchBudgetsView</name>
    <message>
        <source>Бюджеты</source>
        <translation>Budgets</translation>
    </message>
    <message>
        <source>Изменить лимиты</source>
        <translation>Edit limits</translation>
    </message>
    <message>
        <source>Лимиты не заданы</source>
        <translation>No limits set</translation>
    </message>
</context>
<context>
    <name>WatchCategoriesView</name>
    <message>
        <source>Категории</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Новая категория</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>Нет своих категорий</source>
        <translation>No custom categories</translation>
    </message>
</context>
<context>
    <name>WatchCategoryEditor</name>
    <message>
        <source>Категория удалена на другом устройстве.</source>
        <translation>The category was deleted on another device.</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Название уже занято</source>
        <translation>Name already taken</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Расход</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>Доход</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Эмодзи</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>Готовые</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Иконка</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Создать заново</source>
        <translation>Create again</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>WatchConfirmPage</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WatchHomeView</name>
    <message>
        <source>Добавить операцию</source>
        <translation>Add operation</translation>
    </message>
    <message>
        <source>Общий баланс</source>
        <translation>Total balance</translation>
    </message>
    <message>
        <source>Доходы</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Расходы</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <source>Последние</source>
        <translation>Recent</translation>
    </message>
</context>
<context>
    <name>WatchKeypadPage</name>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>WatchLedgersView</name>
    <message>
        <source>Бюджет</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>Данные каждого бюджета хранятся на часах отдельно.</source>
        <translation>Each budget&apos;s data is kept separately on the watch.</translation>
    </message>
    <message>
        <source>Присоединиться</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Код приглашения</source>
        <translation>Invite code</translation>
    </message>
</context>
<context>
    <name>WatchNavigationStack</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>WatchSettingsView</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Валюта</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>Тема</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Локально; синхронизация через сервер</source>
        <translation>Local; sync through the server</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>WatchSheet</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WatchSwipeRow</name>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>WatchTransactionsView</name>
    <message>
        <source>Операции</source>
        <translation>Operations</translation>
    </message>
    <message>
        <source>Добавить операцию</source>
        <translation>Add operation</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Расходы</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <source>Доходы</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
</context>
</TS>
