/*
 * Drives the server account screen in a real window with taps and key events, then checks both
 * what the screen shows and which requests reached the loopback server. Each test prepares
 * preferences or accounts first, shows the window, opens the screen and waits for a message or for
 * the account to go idle before it judges the result. The sign-in and registration handlers share
 * one password table, so an account registered on the screen, or put straight into the table, can
 * sign in later in the same test. Steps inside a test build on each other: text typed or a session
 * opened early is what later checks rely on.
 */
#include "tests/ui/LoopbackWindowFixture.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

using namespace std::chrono_literals;

// The server account screen on the real QML, on both faces, against a server on loopback; typed
// into with the desktop keyboard as the simulator's window is.
namespace {

// The painted text of a control stays inside the control's own box, however its label wrapped. Offsets
// are summed by hand: a row the round face has shrunk away cannot map its children.
QString textOutside(QQuickItem* control, QQuickItem* item, qreal top = 0)
{
    // Goes depth first and returns the first text that sticks out. `top` carries the offset of
    // `item` from the control, so a label at y 4 inside a row at y 10 is measured at 14. Only the
    // vertical edges are checked.
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        const qreal childTop = top + child->y();
        // Each edge has half a pixel of slack. In a control 40 high, a text that starts at 30 with
        // height 10.4 ends at 40.4 and passes; one with height 12 ends at 42 and is returned.
        if (child->inherits("QQuickText") && child->property("text").toString() != QString()
            && (childTop < -0.5 || childTop + child->height() > control->height() + 0.5))
            return child->property("text").toString();
        const QString inner = textOutside(control, child, childTop);
        if (!inner.isEmpty())
            return inner;
    }
    // An empty result means that everything fits, which is why texts that are empty themselves are
    // passed over above.
    return {};
}

// Adds an account table, auth routes and keyboard helpers to the loopback window.
class ServerAccountUi : public LoopbackWindowTest {
protected:
    void SetUp() override
    {
        // All of this happens before a test shows its window, so the theme and the auth routes are
        // settled by the time a screen can use them.
        AppWindowTest::SetUp();
        Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("light"));
        // Registering adds an account; signing in needs its password.
        const auto signIn = [this](bool registering) {
            // `registering` is captured by value because the outer call has returned long before a
            // request arrives. Capturing `this` lets both handlers work on the same `passwords`
            // table.
            return [this, registering](const RecordedRequest& request) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                const QString email = body.value(QStringLiteral("email")).toString();
                const QString password = body.value(QStringLiteral("password")).toString();
                // Registering the same e-mail twice just replaces the password. For sign-in, an
                // unknown e-mail looks up as an empty string, which would equal an empty password,
                // so the empty one is refused separately.
                if (registering)
                    passwords.insert(email, password);
                else if (passwords.value(email) != password || password.isEmpty())
                    return FakeResponse::error(401, QStringLiteral("invalid_credentials"), QStringLiteral("Неверный e-mail или пароль."));
                // The session expires an hour ahead, well beyond the length of a test. The e-mail
                // is echoed from the request, and it is what the signed-in row is later compared
                // with.
                return FakeResponse::json(200, ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"),
                                                                                  Clock::now() + 1h, ServerUser{QStringLiteral("u-1"), email}}));
            };
        };
        http.setHandler(QStringLiteral("/v1/auth/register"), signIn(true));
        http.setHandler(QStringLiteral("/v1/auth/login"), signIn(false));
        http.setResponse(QStringLiteral("/v1/auth/logout"), FakeResponse::json(204, QByteArray()));
    }
    // Signed in to the loopback server at start, offering shared ledgers, with the ledger selected.
    void startSignedIn(const QString& ledgerID, const QString& ledgerName)
    {
        // Written before the base call below, so the capabilities and the ledger are already in
        // the preferences when the signed-in start happens.
        Preferences::standard().setBytes(ServerAccountStore::capabilitiesKey, ServerCoding::encode(ServerCapabilities{2, true}));
        Preferences::standard().setString(ServerAccountStore::ledgerIDKey, ledgerID);
        Preferences::standard().setString(ServerAccountStore::ledgerNameKey, ledgerName);
        // Qualified because the two-argument overload here hides the base method of the same name.
        LoopbackWindowTest::startSignedIn();
    }

    // Has to be called with the home screen in front, since it begins at the settings button
    // there. A failed ASSERT leaves only this helper, and the calling test carries on.
    void openServerScreen()
    {
        tap(QStringLiteral("entrySettings"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("serverEntry")) != nullptr; }));
        tap(QStringLiteral("serverEntry"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("ServerAccountView")) != nullptr; }));
        waitForStacks();
    }

    // A control that is missing or not visible counts as disabled too, so a false result alone
    // does not prove that the control is on the screen.
    bool enabled(const QString& name) const
    {
        QQuickItem* item = visibleItem(name);
        return item && item->isEnabled();
    }
    // Presses a button that asks a question first, as a finger would: once no sync runs and the button
    // can be pressed, and again if a sync the home screen started in between took the press.
    bool askWith(const QString& button)
    {
        // A button that does not become ready within 15 seconds ends the helper at once; only a
        // question that fails to appear within 3 seconds leads to another try. At worst that is 5
        // × (15 + 3) = 90 seconds.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!waitFor([&] { return !account->isBusy() && enabled(button); }, 15000))
                return false;
            tap(button);
            if (waitFor([&] { return visibleItem(QStringLiteral("confirmButton")) != nullptr; }, 3000))
                return true;
        }
        return false;
    }
    // Also false when the control is not visible.
    bool focused(const QString& name) const
    {
        QQuickItem* item = visibleItem(name);
        return item && item->hasActiveFocus();
    }
    QString message() const { return text(QStringLiteral("serverMessage")); }

    // What the keyboard types into the focused field.
    void type(const QString& text)
    {
        // The character travels as the event's text with an unknown key code, so Cyrillic letters
        // work without a matching key. The events go to the window, and whichever item holds the
        // focus receives them, so focus the right field first.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        }
        settle(20);
    }
    // For keys that act by their code, such as Tab, Return and Backspace, which type() cannot
    // send. The pause lets focus and scrolling follow before the next check.
    void press(Qt::Key key)
    {
        QTest::keyClick(window, key);
        settle(30);
    }

    // Password by e-mail: the accounts the loopback server knows. It belongs to the fixture and
    // not to the app, so it survives a restart of the app within a test.
    QHash<QString, QString> passwords;
};

// TEST_P bodies run once per face, with the face's name at the end of the test name. The TEST_F
// below runs once, outside this suite, and must not call GetParam().
INSTANTIATE_TEST_SUITE_P(Faces, ServerAccountUi, ::testing::Values(kRectangular, kRound),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ServerAccountUi, SignedOutTheKeyboardFillsTheFieldsInOrderAndTheButtonsFollowThem)
{
    // Created before the window so that warnings raised while the QML loads are collected as well.
    QmlWarnings warnings;
    show(GetParam());
    openServerScreen();

    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Сервер"));
    EXPECT_EQ(text(QStringLiteral("accountHeader")), QStringLiteral("Вход или регистрация"));
    QQuickItem* address = visibleItem(QStringLiteral("serverField"));
    EXPECT_EQ(address->property("placeholderText").toString(), QStringLiteral("https://tallisk.example.com"));
    // The example address is read whole, at a readable size.
    const QFont placeholderFont = address->property("font").value<QFont>();
    EXPECT_GE(placeholderFont.pixelSize(), 11);
    EXPECT_LE(QFontMetricsF(placeholderFont).horizontalAdvance(QStringLiteral("https://tallisk.example.com")),
              address->width() - address->property("leftPadding").toReal() - address->property("rightPadding").toReal());
    EXPECT_EQ(text(QStringLiteral("passwordLabel")), QStringLiteral("Пароль (минимум 8 символов)"));
    // Parts that belong to a signed-in account or to an action that is running or done. The sync
    // test below requires several of the same names to be visible.
    for (const char* hidden : {"signedInRow", "ledgerHeader", "ledgerRow", "syncHeader", "syncButton", "logoutButton",
                               "lastSyncRow", "busyIndicator", "serverMessage"})
        EXPECT_FALSE(visibleItem(QString::fromLatin1(hidden))) << hidden;
    for (const char* control : {"serverField", "saveServerButton", "emailField", "passwordField", "loginButton", "registerButton"}) {
        QQuickItem* item = visibleItem(QString::fromLatin1(control));
        ASSERT_TRUE(item) << control;
        // Scrolling comes first because a control further down the page would otherwise fail the
        // check merely for being out of view.
        scrollTo(item);
        EXPECT_TRUE(wholeOnScreen(item)) << control << " runs off the face";
        EXPECT_EQ(textOutside(item, item), QString()) << control << "'s label leaves its box";
    }
    EXPECT_FALSE(enabled(QStringLiteral("loginButton")));
    EXPECT_FALSE(enabled(QStringLiteral("registerButton")));

    // Enter saves the address; a remote http one is refused and stays as typed.
    tap(QStringLiteral("serverField"));
    // Fatal, because type() writes to whatever has the focus and the steps after it would mean
    // nothing.
    ASSERT_TRUE(focused(QStringLiteral("serverField")));
    type(QStringLiteral("http://example.org"));
    press(Qt::Key_Return);
    // The reason shows under the address, in view, not once more at the foot of the page.
    EXPECT_EQ(text(QStringLiteral("serverError")), QStringLiteral("Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost."));
    QQuickItem* error = visibleItem(QStringLiteral("serverError"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(wholeOnScreen(error)) << "the address error is out of view";
    // Scene y grows downwards, so the greater value means that the reason sits below the field.
    EXPECT_GT(error->mapToScene(QPointF(0, 0)).y(), address->mapToScene(QPointF(0, 0)).y());
    EXPECT_FALSE(visibleItem(QStringLiteral("serverMessage")));
    EXPECT_EQ(text(QStringLiteral("serverField")), QStringLiteral("http://example.org"));

    // Tab walks on past the save button to the e-mail and the password.
    press(Qt::Key_Tab);
    EXPECT_TRUE(focused(QStringLiteral("saveServerButton")));
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused(QStringLiteral("emailField")));
    type(QStringLiteral("anna@example.com"));
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused(QStringLiteral("passwordField")));
    EXPECT_TRUE(wholeOnScreen(visibleItem(QStringLiteral("passwordField")))) << "the focused field is out of view";
    // Seven characters, one short of the minimum in the label. That is enough for signing in but
    // not for registering; the single character typed below makes eight and enables registering.
    type(QStringLiteral("1234567"));
    // Masked as it is typed.
    EXPECT_FALSE(visibleItem(QStringLiteral("passwordField"))->property("displayText").toString().contains(u'1'));
    // The refused address is still in its field here, so a refusal does not keep the button off;
    // emptying the field does, as the steps below show.
    EXPECT_TRUE(enabled(QStringLiteral("loginButton")));
    EXPECT_FALSE(enabled(QStringLiteral("registerButton")));
    type(QStringLiteral("8"));
    EXPECT_TRUE(enabled(QStringLiteral("registerButton")));

    // Without an address neither can be pressed, and Enter does nothing.
    visibleItem(QStringLiteral("serverField"))->forceActiveFocus();
    // Select all and one Backspace clear the field whatever its length. This goes through keyClick
    // because type() sends no modifiers.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    EXPECT_EQ(text(QStringLiteral("serverField")), QString());
    EXPECT_FALSE(visibleItem(QStringLiteral("serverError"))) << "the reason outlives the address it was about";
    EXPECT_FALSE(enabled(QStringLiteral("loginButton")));
    EXPECT_FALSE(enabled(QStringLiteral("registerButton")));
    visibleItem(QStringLiteral("passwordField"))->forceActiveFocus();
    press(Qt::Key_Return);
    // Gives a request sent by mistake time to arrive; without the pause the empty list below could
    // pass too early.
    settle(100);
    EXPECT_TRUE(http.requestsTo(QStringLiteral("/v1/auth/login")).empty());
    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().join(u'\n').toStdString();
}

TEST_P(ServerAccountUi, WhileASyncRunsEveryButtonIsDisabledAndTheBudgetRowStillOpens)
{
    startSignedIn(QStringLiteral("L1"), QStringLiteral("Семья"));
    show(GetParam());
    // The sync that comes with the signed-in start has to end first. Otherwise it could take the
    // slow answer queued below, or leave the sync button disabled when it is tapped.
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }, 15000));
    openServerScreen();
    EXPECT_EQ(text(QStringLiteral("accountHeader")), QStringLiteral("Аккаунт"));
    EXPECT_EQ(text(QStringLiteral("signedInRowValue")), QStringLiteral("anna@example.com"));
    EXPECT_EQ(text(QStringLiteral("ledgerRowValue")), QStringLiteral("Семья"));
    EXPECT_FALSE(visibleItem(QStringLiteral("emailField")));
    EXPECT_FALSE(visibleItem(QStringLiteral("passwordField")));
    for (const char* control : {"ledgerRow", "syncButton", "resyncButton", "lastSyncRow", "logoutButton"}) {
        QQuickItem* item = visibleItem(QString::fromLatin1(control));
        ASSERT_TRUE(item) << control;
        scrollTo(item);
        EXPECT_TRUE(wholeOnScreen(item)) << control << " runs off the face";
    }

    // An empty page with `hasMore` false, so one request completes the sync. The 1.5 second delay
    // keeps the account busy while the checks below run, and they have to fit into that time.
    FakeResponse slow = FakeResponse::json(200, R"({"changes":[],"cursor":0,"serverTime":"2024-05-17T09:00:00Z","hasMore":false})");
    slow.delay = 1500ms;
    http.enqueue(QStringLiteral("/v1/sync"), slow);
    tap(QStringLiteral("syncButton"));

    // Checked without waiting: the account must be busy as soon as the tap has been handled.
    ASSERT_TRUE(account->isBusy());
    // In the header, in view where the finger pressed.
    QQuickItem* busy = visibleItem(QStringLiteral("busyIndicator"));
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(wholeOnScreen(busy));
    EXPECT_TRUE(wholeOnScreen(visibleItem(QStringLiteral("syncButton"))));
    for (const char* button : {"saveServerButton", "syncButton", "resyncButton", "logoutButton"}) {
        EXPECT_FALSE(enabled(QString::fromLatin1(button))) << button;
        EXPECT_EQ(textOutside(visibleItem(QString::fromLatin1(button)), visibleItem(QString::fromLatin1(button))), QString())
            << button << "'s label leaves its box";
    }
    tap(QStringLiteral("logoutButton"));
    EXPECT_TRUE(account->session().has_value());

    tap(QStringLiteral("ledgerRow"));
    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchLedgersView")) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return !account->isBusy(); }, 15000));
    // One request from the start and one from the sync button. A third would mean that a tap on a
    // disabled button or on the ledger row had started another sync.
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/sync")).size(), 2u);
}

// Register, sign out and in again, add an operation on the home screen, sync it, sign out.
TEST_F(ServerAccountUi, AnOperationAddedAfterSigningInReachesTheServerOnSyncNow)
{
    show();
    openServerScreen();

    tap(QStringLiteral("serverField"));
    // Typed with a leading space and a trailing slash; after saving, the field must show the bare
    // address.
    type(QStringLiteral(" ") + http.address() + QStringLiteral("/"));
    tap(QStringLiteral("saveServerButton"));
    EXPECT_EQ(message(), QStringLiteral("Адрес сохранён. Войдите заново."));
    EXPECT_EQ(text(QStringLiteral("serverField")), http.address());

    tap(QStringLiteral("emailField"));
    type(QStringLiteral("anna@example.com"));
    press(Qt::Key_Tab);
    type(QStringLiteral("пароль-2024"));
    tap(QStringLiteral("registerButton"));
    // Registering signs in and goes straight on to a sync, so the message to wait for is the
    // sync's and not one about the account.
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Синхронизация завершена."); }, 15000)) << message().toStdString();
    EXPECT_EQ(text(QStringLiteral("signedInRowValue")), QStringLiteral("anna@example.com"));
    EXPECT_EQ(text(QStringLiteral("ledgerRowValue")), QStringLiteral("Личный"));
    EXPECT_TRUE(visibleItem(QStringLiteral("lastSyncRow")));

    // Signing out asks first: "Отмена" keeps the session, the question's own button signs out.
    ASSERT_TRUE(askWith(QStringLiteral("logoutButton")));
    // The button can count as visible while its page is still moving in, so the stacks must come
    // to rest before it is tapped.
    waitForStacks();
    EXPECT_EQ(text(QStringLiteral("confirmMessage")), QStringLiteral("Выйти из аккаунта? Данные на часах останутся."));
    EXPECT_EQ(text(QStringLiteral("confirmButton")), QStringLiteral("Выйти"));
    tap(QStringLiteral("cancelButton"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("logoutButton")) != nullptr; }));
    waitForStacks();
    EXPECT_TRUE(account->session().has_value());
    ASSERT_TRUE(askWith(QStringLiteral("logoutButton")));
    waitForStacks();
    tap(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Вы вышли из аккаунта."); }, 15000));
    // Exactly one: the question answered with "Отмена" sent nothing.
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/auth/logout")).size(), 1u);
    // The fields keep what was typed: Enter in the password signs in again.
    EXPECT_EQ(text(QStringLiteral("emailField")), QStringLiteral("anna@example.com"));
    visibleItem(QStringLiteral("passwordField"))->forceActiveFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Синхронизация завершена."); }, 15000)) << message().toStdString();
    // Also shows that the earlier registration did not go through the login route.
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/auth/login")).size(), 1u);
    // Nothing has been added yet, so the record found after the later sync can only be the
    // operation entered below.
    EXPECT_TRUE(server.records().empty());

    // Two steps back: from the server screen to the settings, then to the home screen.
    tap(QStringLiteral("navigationBack"));
    waitForStacks();
    tap(QStringLiteral("navigationBack"));
    waitForStacks();
    tap(QStringLiteral("addTransactionButton"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_2")) != nullptr; }));
    for (const char* key : {"key_2", "key_5", "key_0"})
        tap(QString::fromLatin1(key));
    // Closes only the keypad. The form beneath it stays open and shows the amount, with a no-break
    // space before the currency sign.
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("amountRowValue")) == QStringLiteral("250\u00a0₽"); }));
    tap(QStringLiteral("saveButton"));
    // No kind was chosen, so the operation counts as an expense and the balance goes from 0 to
    // -250.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("-250\u00a0₽"); }));
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }, 15000));

    openServerScreen();
    // An earlier sync may have left the same success text behind, and the wait below would accept
    // it before the new sync had finished.
    account->setMessage(std::nullopt);
    tap(QStringLiteral("syncButton"));
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Синхронизация завершена."); }, 15000)) << message().toStdString();
    const auto records = server.records();
    // The home screen can start a sync by itself, so the operation may have been sent before the
    // button was tapped. There must be one record either way.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].entity, QStringLiteral("transaction"));
    ASSERT_TRUE(records[0].payload);
    EXPECT_EQ(QJsonDocument::fromJson(*records[0].payload).object().value(QStringLiteral("amount")).toDouble(), 250);
    EXPECT_NE(text(QStringLiteral("lastSyncRowValue")), QString());

    // A full re-sync asks first too.
    ASSERT_TRUE(askWith(QStringLiteral("resyncButton")));
    // Counted once the question is up, because askWith() may have waited for another sync to end.
    // The same count after the stacks settle shows that asking alone sends nothing.
    const std::size_t syncs = http.requestsTo(QStringLiteral("/v1/sync")).size();
    waitForStacks();
    EXPECT_EQ(http.requestsTo(QStringLiteral("/v1/sync")).size(), syncs);
    tap(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Синхронизация завершена."); }, 15000)) << message().toStdString();
    EXPECT_GT(http.requestsTo(QStringLiteral("/v1/sync")).size(), syncs);

    ASSERT_TRUE(askWith(QStringLiteral("logoutButton")));
    waitForStacks();
    tap(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Вы вышли из аккаунта."); }, 15000));
    EXPECT_TRUE(visibleItem(QStringLiteral("emailField")));
    EXPECT_FALSE(visibleItem(QStringLiteral("syncButton")));
    EXPECT_FALSE(account->session());
}

// A locked keychain: the screen says so at start, signing in works for the run and says it will
// not outlast it, and the app started again is signed out and says why.
TEST_P(ServerAccountUi, WithALockedKeychainSigningInLastsForTheRunAndTheScreenSaysWhy)
{
    // Held by the test and handed to each new store, so a restarted app meets the same keychain,
    // still locked.
    auto keychain = std::make_shared<KeychainInMemory>();
    keychain->setFailure(KeychainFailure::locked);
    const auto startApp = [&] {
        // Taken down from the outside in: the QML engine first, then the app, then the store the
        // app was built on. Replacing the store earlier would leave the app with a dangling one.
        // The preferences stay, so the server address outlives the restart.
        engine.reset();
        app.reset();
        account = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
        app = std::make_unique<TalliskWatchApp>(Preferences::standard(), *account);
        show(GetParam());
        openServerScreen();
    };
    const QString notRead = QStringLiteral("Keychain заблокирован. Сохранённый вход недоступен.");
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    // Puts the account on the server directly, so the test can sign in without registering.
    passwords.insert(QStringLiteral("anna@example.com"), QStringLiteral("пароль-2024"));
    QmlWarnings warnings;

    startApp();
    // Read now because signing in changes this label; it is compared after the restart, when the
    // same text must be back.
    const QString atStart = text(QStringLiteral("keychainProblem"));
    tap(QStringLiteral("emailField"));
    type(QStringLiteral("anna@example.com"));
    press(Qt::Key_Tab);
    type(QStringLiteral("пароль-2024"));
    tap(QStringLiteral("loginButton"));
    // The sign-in itself has worked, as the next check shows. Only storing the session failed, and
    // that is the message left on the screen.
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Не удалось сохранить сессию в Keychain."); }, 15000))
        << message().toStdString();
    EXPECT_EQ(text(QStringLiteral("signedInRowValue")), QStringLiteral("anna@example.com"));
    EXPECT_EQ(text(QStringLiteral("keychainProblem")), QStringLiteral("Keychain заблокирован. Вход действует до перезапуска приложения."));
    expectReachable({"keychainProblem", "serverMessage"});
    // The session held in memory is enough for a sync, although the keychain never took it.
    tap(QStringLiteral("syncButton"));
    ASSERT_TRUE(waitFor([&] { return message() == QStringLiteral("Синхронизация завершена."); }, 15000)) << message().toStdString();

    startApp();

    EXPECT_EQ(atStart, notRead);
    // The new store could read nothing from the keychain, so the session ended with the old store.
    EXPECT_FALSE(account->session());
    EXPECT_TRUE(visibleItem(QStringLiteral("emailField")));
    EXPECT_EQ(text(QStringLiteral("keychainProblem")), notRead);
    expectReachable({"keychainProblem"});
    // The store's and the keychain's own log lines are expected; the screens must not warn.
    const QStringList screenWarnings = warnings.all().filter(QStringLiteral(".qml"));
    EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join(u'\n').toStdString();
}

} // namespace
