#include "Platform/Linux/GSettingsFocusWriter.h"

#include "Support/Log.h"

#include <gio/gio.h>

namespace {

constexpr auto schemaId = "org.gnome.desktop.notifications";
constexpr auto bannersKey = "show-banners";

bool hasBannersKey()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema)
        return false;
    const bool found = g_settings_schema_has_key(schema, bannersKey);
    g_settings_schema_unref(schema);
    return found;
}

} // namespace

struct GSettingsFocusWriter::Private {
    GSettingsFocusWriter *writer;
    GSettings *settings = nullptr;
    gulong handler = 0;

    void write() { writer->write(!g_settings_get_boolean(settings, bannersKey)); }

    static void changed(GSettings *, gchar *, gpointer self) { static_cast<Private *>(self)->write(); }
};

GSettingsFocusWriter::GSettingsFocusWriter(QString folder)
    : FocusFilesWriter(std::move(folder))
    , d(std::make_unique<Private>())
{
    d->writer = this;
    // Without the key there is no folder, so the Focus settings say what is
    // missing rather than that no Focus is on.
    if (!hasBannersKey()) {
        qCWarning(lcPlatform, "Quib: no GNOME notification settings (%s); the Focus state is not followed", schemaId);
        return;
    }
    makeFolder();
    d->settings = g_settings_new(schemaId);
    d->handler = g_signal_connect(d->settings, "changed::show-banners", G_CALLBACK(&Private::changed), d.get());
    d->write();
}

GSettingsFocusWriter::~GSettingsFocusWriter()
{
    if (d->settings) {
        g_signal_handler_disconnect(d->settings, d->handler);
        g_object_unref(d->settings);
    }
}
