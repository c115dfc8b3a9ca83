#include "Platform/Linux/XfconfFocusWriter.h"

#include "Support/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>

namespace {

const QString service = QStringLiteral("org.xfce.Xfconf");
const QString path = QStringLiteral("/org/xfce/Xfconf");
const QString interface = QStringLiteral("org.xfce.Xfconf");
const QString channel = QStringLiteral("xfce4-notifyd");
const QString doNotDisturbProperty = QStringLiteral("/do-not-disturb");

} // namespace

class XfconfFocusWriter::Watcher : public QObject {
    Q_OBJECT
public:
    Watcher(XfconfFocusWriter &writer, QDBusConnection bus)
        : m_writer(writer)
        , m_bus(std::move(bus))
    {
        if (!m_bus.isConnected()) {
            qCWarning(lcPlatform, "Quib: no session bus, so no Xfce settings service (%s); the Focus state is not followed",
                      qPrintable(m_bus.lastError().message()));
            return;
        }
        // Followed before the first question, so that no change falls
        // between its answer and the signals. The slot reads the message
        // itself: a slot typed with QDBusVariant is refused while nothing
        // has registered that type yet.
        const bool changes = m_bus.connect(service, path, interface, QStringLiteral("PropertyChanged"), this, SLOT(changed(QDBusMessage)));
        const bool removals = m_bus.connect(service, path, interface, QStringLiteral("PropertyRemoved"), this, SLOT(changed(QDBusMessage)));
        if (!changes || !removals)
            qCWarning(lcPlatform, "Quib: cannot follow Xfce's settings on the session bus (%s)", qPrintable(m_bus.lastError().message()));
        const QDBusMessage question = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetProperty")) << channel << doNotDisturbProperty;
        auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            answered(*call);
        });
    }

private Q_SLOTS:
    // PropertyChanged (channel, property, value) or PropertyRemoved
    // (channel, property).
    void changed(const QDBusMessage &signal)
    {
        const QVariantList arguments = signal.arguments();
        if (arguments.size() < 2 || arguments.at(0).toString() != channel || arguments.at(1).toString() != doNotDisturbProperty)
            return;
        const bool removed = signal.member() == QLatin1String("PropertyRemoved");
        apply(removed || arguments.size() < 3 ? QVariant() : arguments.at(2).value<QDBusVariant>().variant());
    }

private:
    void answered(const QDBusPendingCall &call)
    {
        // A signal that came first is newer than this answer.
        if (m_known)
            return;
        const QDBusPendingReply<QDBusVariant> reply = call;
        if (reply.isValid()) {
            apply(reply.value().variant());
            return;
        }
        if (reply.error().name() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
            apply(QVariant());
            return;
        }
        qCWarning(lcPlatform, "Quib: no Xfce settings service (%s); the Focus state is not followed", qPrintable(reply.error().message()));
    }

    // Anything but a true Boolean is off, as for xfce4-notifyd.
    void apply(const QVariant &value)
    {
        if (!m_known)
            m_writer.makeFolder();
        m_known = true;
        m_writer.write(value.typeId() == QMetaType::Bool && value.toBool());
    }

    XfconfFocusWriter &m_writer;
    QDBusConnection m_bus;
    bool m_known = false;
};

XfconfFocusWriter::XfconfFocusWriter(QString folder, QDBusConnection bus)
    : FocusFilesWriter(std::move(folder))
    , m_watcher(std::make_unique<Watcher>(*this, std::move(bus)))
{
}

XfconfFocusWriter::~XfconfFocusWriter() = default;

#include "XfconfFocusWriter.moc"
