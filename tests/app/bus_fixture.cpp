#include "tests/app/bus_fixture.h"

#include <QDBusArgument>
#include <QElapsedTimer>
#include <QCoreApplication>

#include "app/mpris_service.h"

namespace kelpa::test {

void BusTest::SetUp() {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    PlayerTest::SetUp();
    channel = std::make_unique<CInstanceChannel>(CInstanceChannel::Route::kSessionBus);
    ASSERT_EQ(channel->ClaimInstance(), CInstanceChannel::Claim::kClaimed);
    client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kelpa-test-client"));
    ASSERT_TRUE(client.isConnected());
}

void BusTest::TearDown() {
    channel.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("kelpa-test-client"));
    PlayerTest::TearDown();
}

QDBusMessage BusTest::Call(const char* method, const QVariantList& arguments, const char* interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kMprisServiceName),
                                                       QString::fromLatin1(kMprisObjectPath),
                                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call.setArguments(arguments);
    // The application answers on this thread: wait with its events running.
    return client.call(call, QDBus::BlockWithGui, 5000);
}

QVariant BusTest::Get(const char* property, const char* interface) {
    const QDBusMessage reply = Call("Get", {QString::fromLatin1(interface), QString::fromLatin1(property)},
                                    "org.freedesktop.DBus.Properties");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (reply.arguments().isEmpty()) return {};
    return FromBus(reply.arguments().front().value<QDBusVariant>().variant());
}

QVariant FromBus(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}")) return value;
    return qdbus_cast<QVariantMap>(argument);
}

void BusTest::Set(const char* property, const QVariant& value) {
    const QDBusMessage reply =
        Call("Set", {QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(property),
                     QVariant::fromValue(QDBusVariant(value))},
             "org.freedesktop.DBus.Properties");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

ProgramRun RunWhileAnswering(const std::string& program, const std::vector<std::string>& args) {
    QElapsedTimer clock;
    clock.start();
    RunOptions options;
    options.signal = SIGKILL;
    options.signalWhen = [&clock](pid_t) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return clock.elapsed() > 10000;
    };
    return RunProgram(program, args, ".", options);
}

}  // namespace kelpa::test
