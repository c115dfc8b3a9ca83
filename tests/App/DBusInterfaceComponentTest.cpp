// The session bus interface file (Resources/dbus/com.brenvask.Quib.xml)
// against the real app on a private bus: the methods and properties its
// object answers with, the signals it listens to (the rules it asks the bus
// for, seen by a bus monitor), and the arguments the command line's sender
// writes for each signal.

#include "Platform/Linux/Notifications/DBusSessionBus.h"

#include "LineProcess.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString interfaceName = QStringLiteral("com.brenvask.Quib");
const QString objectPath = QStringLiteral("/com/brenvask/Quib");

// One interface of an introspection document. A method reads
// "name(in s, out b)", a property "name type access"; a signal maps its name
// to its arguments' signature.
struct Interface {
    QStringList methods;
    QStringList properties;
    QMap<QString, QString> signalSignatures;
};

Interface interfaceIn(const QByteArray &document)
{
    Interface interface;
    QXmlStreamReader reader(document);
    bool inside = false;
    QString member;
    QStringList arguments;
    QString signature;
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto attribute = [&](const char *name) { return attributes.value(QLatin1StringView(name)).toString(); };
        if (reader.isStartElement() && reader.name() == u"interface") {
            inside = attribute("name") == interfaceName;
        } else if (!inside) {
            continue;
        } else if (reader.isStartElement() && (reader.name() == u"method" || reader.name() == u"signal")) {
            member = attribute("name");
            arguments.clear();
            signature.clear();
        } else if (reader.isStartElement() && reader.name() == u"arg") {
            const QString direction = attributes.hasAttribute(QLatin1StringView("direction")) ? attribute("direction") : QStringLiteral("in");
            arguments.append(direction + u' ' + attribute("type"));
            signature += attribute("type");
        } else if (reader.isStartElement() && reader.name() == u"property") {
            interface.properties.append(attribute("name") + u' ' + attribute("type") + u' ' + attribute("access"));
        } else if (reader.isEndElement() && reader.name() == u"method") {
            interface.methods.append(member + u'(' + arguments.join(QStringLiteral(", ")) + u')');
        } else if (reader.isEndElement() && reader.name() == u"signal") {
            interface.signalSignatures.insert(member, signature);
        } else if (reader.isEndElement() && reader.name() == u"interface") {
            inside = false;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    interface.methods.sort();
    interface.properties.sort();
    return interface;
}

// Each signal as "name signature".
QStringList signalsOf(const QMap<QString, QString> &signatures)
{
    QStringList entries;
    for (auto signal = signatures.begin(); signal != signatures.end(); ++signal)
        entries.append(signal.key() + u' ' + signal.value());
    return entries;
}

// Records the signature of every signal it is connected to.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    QMap<QString, QString> signatures;

public Q_SLOTS:
    void take(const QDBusMessage &message) { signatures.insert(message.member(), message.signature()); }
};

// A bus monitor that prints every match rule a connection adds.
class RuleMonitor {
public:
    explicit RuleMonitor(PrivateBus &bus)
        : m_connection(bus.connect(QStringLiteral("rules")))
    {
        m_started = m_process.start(QStringLiteral("dbus-monitor"),
                                    {QStringLiteral("--address"), bus.address(),
                                     QStringLiteral("type='method_call',interface='org.freedesktop.DBus',member='AddMatch'")});
    }

    // Waits until the monitor watches: it reports a rule added after it
    // started.
    bool isWatching()
    {
        for (int attempt = 0; m_started && attempt < 100; ++attempt) {
            const QString marker = addMarker();
            if (m_process.waitForLine([&](const QByteArray &line) { return line.contains(marker.toUtf8()); }, 100))
                return true;
        }
        return false;
    }

    // The members of `interface` whose signals any connection of `process`
    // has asked for since the last look, up to a rule of this test's added
    // now.
    QStringList signalsAskedForBy(qint64 process, const QString &interface)
    {
        const QString marker = addMarker();
        static const QRegularExpression header(QStringLiteral(R"(^method call .* sender=(\S+) )"));
        static const QRegularExpression rule(QStringLiteral(R"re(^\s+string "(.*)"$)re"));
        QStringList members;
        QString from;
        while (const std::optional<QByteArray> line = m_process.nextLine()) {
            const QString text = QString::fromUtf8(*line);
            if (text.contains(marker))
                break;
            if (const QRegularExpressionMatch match = header.match(text); match.hasMatch()) {
                from = match.captured(1);
            } else if (const QRegularExpressionMatch match = rule.match(text); match.hasMatch() && processOf(from) == process) {
                if (match.captured(1).contains(QStringLiteral("interface='%1'").arg(interface))) {
                    static const QRegularExpression member(QStringLiteral("member='([^']*)'"));
                    members.append(member.match(match.captured(1)).captured(1));
                }
            }
        }
        members.sort();
        return members;
    }

private:
    qint64 processOf(const QString &connection)
    {
        if (!m_processes.contains(connection))
            m_processes.insert(connection, m_connection.interface()->servicePid(connection).value());
        return m_processes.value(connection);
    }

    QString addMarker()
    {
        const QString marker = QStringLiteral("quibTestMarker%1").arg(++m_markers);
        QDBusMessage add = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("AddMatch"));
        add << QStringLiteral("type='signal',member='%1'").arg(marker);
        m_connection.call(add, QDBus::Block, 5000);
        return marker;
    }

    QDBusConnection m_connection;
    LineProcess m_process;
    bool m_started = false;
    int m_markers = 0;
    QHash<QString, qint64> m_processes;
};

} // namespace

TEST(DBusInterface, TheInterfaceFileIsWhatTheAppAnswersListensToAndIsSent)
{
    QFile file(QStringLiteral(QUIB_DBUS_INTERFACE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Interface declared = interfaceIn(file.readAll());
    ASSERT_FALSE(declared.signalSignatures.isEmpty());

    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    RuleMonitor monitor(bus);
    ASSERT_TRUE(monitor.isWatching());
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));

    // With the diagnostic commands on, the app listens to every signal.
    QuibProcess quib;
    quib.writeDefaults(QJsonObject{{QStringLiteral("debugHooks"), true}});
    RunningQuib app(quib);
    ASSERT_TRUE(app.waitUntilReady(observer));

    const QDBusMessage introspection = observer.call(
        QDBusMessage::createMethodCall(RunningQuib::busName, objectPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        QDBus::Block, 5000);
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage) << introspection.errorMessage().toStdString();
    const Interface exported = interfaceIn(introspection.arguments().value(0).toString().toUtf8());
    EXPECT_EQ(exported.methods, declared.methods);
    EXPECT_EQ(exported.properties, declared.properties);
    // The app asks for its signals on a connection of its own, whose rules
    // the bus may handle after the answer above: looked for until as many
    // came as the file declares.
    QStringList asked;
    for (int look = 0; look < 50 && asked.size() < declared.signalSignatures.size(); ++look)
        asked += monitor.signalsAskedForBy(app.processId(), interfaceName);
    asked.sort();
    EXPECT_EQ(asked, declared.signalSignatures.keys());

    SignalRecorder recorder;
    for (const QString &name : declared.signalSignatures.keys())
        ASSERT_TRUE(observer.connect(QString(), objectPath, interfaceName, name, &recorder, SLOT(take(QDBusMessage))));
    DBusSessionBus sender;
    for (const QString &name : declared.signalSignatures.keys())
        sender.post((interfaceName + u'.' + name).toStdString(), "", {{"title", "x"}});
    EXPECT_TRUE(waitUntil([&] { return recorder.signatures.size() == declared.signalSignatures.size(); }));
    EXPECT_EQ(signalsOf(recorder.signatures), signalsOf(declared.signalSignatures)) << "what the command line writes";
}

#include "DBusInterfaceComponentTest.moc"
