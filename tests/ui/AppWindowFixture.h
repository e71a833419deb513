#pragma once

#include "App/Runtime/AppSetup.h"
#include "App/Runtime/TalliskWatchApp.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/AppTheme.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/QtPrinters.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>


// The two watch faces every screen is tried on.
struct WatchShape {
    const char* name;
    int width;
    int height;
    bool round;
};
inline constexpr WatchShape kRectangular{"rect", 198, 242, false};
inline constexpr WatchShape kRound{"round", 198, 198, true};
inline constexpr WatchShape kShapes[] = {kRectangular, kRound};
inline void PrintTo(const WatchShape& shape, std::ostream* out) { *out << shape.name; }
inline std::string shapeName(const ::testing::TestParamInfo<WatchShape>& info) { return info.param.name; }
// The time zone the screens' tests read dates in.
inline const QTimeZone kZone("Europe/Moscow");

// QML's warnings while a test runs: a screen that warns is a screen with a fault.
class QmlWarnings {
public:
    QmlWarnings() { s_current = this; m_previous = qInstallMessageHandler(&QmlWarnings::handle); }
    ~QmlWarnings() { qInstallMessageHandler(m_previous); s_current = nullptr; }
    const QStringList& all() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current && type >= QtWarningMsg)
            s_current->m_messages << message;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
    static inline QmlWarnings* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

// The real app window on the offscreen platform, over in-memory stores (one per scope) and a sync
// client with an in-memory keychain.
class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::standard().clear();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        Calendar::setTimeZoneForTesting(QTimeZone("Europe/Moscow"));
        TalliskModelContainer::setOpenerForTesting([](const Schema& schema, const StoreConfiguration& configuration) {
            return RecordContainer::open(schema, StoreConfiguration{configuration.name, true, true});
        });
        account = std::make_unique<ServerAccountStore>(Preferences::standard(), std::make_shared<KeychainInMemory>());
        app = std::make_unique<TalliskWatchApp>(Preferences::standard(), *account);
    }

    void TearDown() override
    {
        engine.reset();
        app.reset();
        account.reset();
        TalliskModelContainer::setOpenerForTesting(nullptr);
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        Clock::setNowForTesting(std::nullopt);
    }

    // The app started again, signed in to `server` with a session that is still good; the server's
    // `capabilities` as last heard, when given.
    void restartSignedIn(const QString& server, std::optional<ServerCapabilities> capabilities = std::nullopt)
    {
        Preferences::standard().setString(ServerAccountStore::serverKey, server);
        if (capabilities)
            Preferences::standard().setBytes(ServerAccountStore::capabilitiesKey, ServerCoding::encode(*capabilities));
        auto keychain = std::make_shared<KeychainInMemory>();
        keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                      ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"),
                                                         Clock::now() + std::chrono::hours(1),
                                                         ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}}));
        app.reset();
        account = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
        app = std::make_unique<TalliskWatchApp>(Preferences::standard(), *account);
    }

    QQuickWindow& show(const WatchShape& shape = kRectangular)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        AppSetup::prepareEngine(*engine);
        this->shape = shape;
        engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app.get())},
                                      {QStringLiteral("screenWidth"), shape.width},
                                      {QStringLiteral("screenHeight"), shape.height},
                                      {QStringLiteral("round"), shape.round}});
        engine->load(AppSetup::mainUrl());
        if (engine->rootObjects().isEmpty())
            throw std::runtime_error("main.qml did not load");
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window || !QTest::qWaitForWindowExposed(window))
            throw std::runtime_error("the window was not shown");
        settle();
        return *window;
    }

    // Lets transitions end and the screen models' queued refreshes run.
    void settle(int milliseconds = 50) { QTest::qWait(milliseconds); }

    // Generous, for a sanitizer build on a busy machine: a condition that comes true returns at once.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Every item of the scene by its visual parents: delegates of repeaters and pages of stacks
    // are not always QObject children of what shows them.
    QList<QQuickItem*> items(const QString& name) const
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == name)
                found << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        if (window)
            walk(window->contentItem());
        return found;
    }

    QQuickItem* find(const QString& name) const
    {
        const auto all = items(name);
        return all.isEmpty() ? nullptr : all.constFirst();
    }

    // The shown item of that name, the topmost screen's one when several exist.
    QQuickItem* visibleItem(const QString& name) const
    {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : items(name))
            if (item->isVisible())
                found = item;
        return found;
    }

    QString text(const QString& name) const
    {
        QQuickItem* item = visibleItem(name);
        return item ? item->property("text").toString() : QString();
    }

    int countVisible(const QString& name) const
    {
        int count = 0;
        for (QQuickItem* item : items(name))
            count += item->isVisible() ? 1 : 0;
        return count;
    }

    // Where a finger brings what it wants to see in a scrolling view: its middle, or on a round face
    // the middle of the circle, where a row has all of its width (the view starts under the header).
    qreal viewMiddle(QQuickItem* view) const { return shape.round ? view->height() - shape.height / 2.0 : view->height() / 2; }

    // Scrolls the page so that the item is in view, as a finger would.
    void scrollTo(QQuickItem* item)
    {
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
            if (up->objectName() != QLatin1String("pageFlickable"))
                continue;
            auto* content = up->property("contentItem").value<QQuickItem*>();
            // Where the item lies unshrunk: a row the round face shrank is scaled about one of its edges.
            qreal top = 0;
            for (QQuickItem* in = item; in && in != content; in = in->parentItem())
                top += in->y();
            const qreal most = std::max<qreal>(0, up->property("contentHeight").toReal() - up->height());
            // Whole in the view, where the view lets it.
            const qreal wanted = std::clamp(top + item->height() / 2 - viewMiddle(up), top + item->height() - up->height(), top);
            up->setProperty("contentY", std::clamp(wanted, qreal(0), most));
            settle(20);
            return;
        }
    }

    // Until no stack is in the middle of a push or pop: a finger waits for the screen to stand still.
    void waitForStacks()
    {
        waitFor([&] {
            for (QQuickItem* view : items(QStringLiteral("navigationView")))
                if (view->property("busy").toBool())
                    return false;
            return true;
        });
    }

    void tap(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        waitForStacks();
        scrollTo(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle(30);
    }
    void tap(const QString& name) { tap(visibleItem(name)); }

    // Whether a finger can reach the point: on the screen, and inside the circle of a round one.
    bool onScreen(QPointF point, qreal tolerance = 0.5) const
    {
        if (point.x() < -tolerance || point.y() < -tolerance || point.x() > shape.width + tolerance
            || point.y() > shape.height + tolerance)
            return false;
        if (!shape.round)
            return true;
        const qreal radius = std::min(shape.width, shape.height) / 2.0;
        return std::hypot(point.x() - shape.width / 2.0, point.y() - shape.height / 2.0) <= radius + tolerance;
    }
    bool wholeOnScreen(QQuickItem* item) const
    {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // A row the round face left out (shrunk to nothing) is not on show.
        if ((item->width() > 0 && rect.width() <= 0) || (item->height() > 0 && rect.height() <= 0))
            return false;
        return onScreen(rect.topLeft()) && onScreen(rect.topRight()) && onScreen(rect.bottomLeft())
            && onScreen(rect.bottomRight());
    }

    // Each named item of the screen on top, scrolled into view as a finger would, lies whole on the screen.
    void expectReachable(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            QQuickItem* item = visibleItem(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            scrollTo(item);
            EXPECT_TRUE(wholeOnScreen(item)) << name << " is out of reach on the " << shape.name << " face";
        }
    }

    // Digits typed on the amount keypad, then its done key.
    void typeOnKeypad(std::initializer_list<const char*> keys)
    {
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_1")) != nullptr; }));
        for (const char* key : keys)
            tapInPlace(QString::fromLatin1(key));
        tapInPlace(QStringLiteral("key_done"));
        waitForStacks();
    }

    // A tap where the item is now, as a finger would without scrolling first.
    void tapInPlace(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        waitForStacks();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        ASSERT_TRUE(onScreen(centre)) << item->objectName().toStdString() << " is out of reach";
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle(30);
    }
    void tapInPlace(const QString& name) { tapInPlace(visibleItem(name)); }

    // A finger's slow drag by `dy` points, released where it stops.
    void drag(QQuickItem* item, qreal dy)
    {
        ASSERT_NE(item, nullptr);
        const QPoint start = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // The events carry the delays as their time stamps: a finger's pace, not a fling.
        const int steps = 24;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start + QPoint(0, int(std::lround(dy * i / steps))), 16);
        const QPoint end = start + QPoint(0, int(std::lround(dy)));
        // Held still before lifting.
        QTest::mouseMove(window, end, 150);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end, 16);
    }

    // Every visible item of a QML or C++ type (by class name, as QML reports it), in the window.
    QList<QQuickItem*> visibleOfType(const char* className) const
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible() || item->opacity() <= 0)
                return;
            if (item->inherits(className))
                found << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        if (window)
            walk(window->contentItem());
        return found;
    }

    // The depth of the navigation stack of the screen tree now shown.
    int depth() const
    {
        QQuickItem* navigation = find(QStringLiteral("navigation"));
        return navigation ? navigation->property("depth").toInt() : -1;
    }

    RecordContext& personalStore() { return app->store()->context(); }

    std::shared_ptr<FinanceTransaction> addTransaction(RecordContext& context, double amount, TransactionKind kind,
                                                       const QString& category, Instant date)
    {
        auto transaction = std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), amount, date, QString(), category, QStringLiteral("cart.fill"), QString(),
            QStringLiteral("auto"), false, kind, std::nullopt, std::nullopt, Clock::now());
        context.insert(transaction);
        return transaction;
    }

    WatchShape shape = kRectangular;
    std::unique_ptr<ServerAccountStore> account;
    std::unique_ptr<TalliskWatchApp> app;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};
