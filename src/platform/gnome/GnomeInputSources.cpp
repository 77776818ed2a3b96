#include "GnomeInputSources.h"

#include <gio/gio.h>

namespace zv {

namespace {

const char* const sourcesKey = "sources";

} // namespace

GnomeInputSources::GnomeInputSources(const QString& schema)
{
    GSettingsSchemaSource* installed = g_settings_schema_source_get_default();
    if (!installed)
        return;
    GSettingsSchema* found = g_settings_schema_source_lookup(installed, schema.toUtf8().constData(), true);
    if (!found)
        return;
    if (g_settings_schema_has_key(found, sourcesKey))
        m_settings = g_settings_new_full(found, nullptr, nullptr);
    g_settings_schema_unref(found);
    // GNOME's settings edit the list without a word to anyone else; GSettings says so.
    if (m_settings)
        g_signal_connect(m_settings, "changed::sources", G_CALLBACK(+[](GSettings*, const gchar*, gpointer self) {
                             Q_EMIT static_cast<GnomeInputSources*>(self)->changed();
                         }),
                         this);
}

GnomeInputSources::~GnomeInputSources()
{
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
}

QList<InputSource> GnomeInputSources::sources() const
{
    QList<InputSource> result;
    if (!m_settings)
        return result;
    GVariant* value = g_settings_get_value(m_settings, sourcesKey);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(ss)"))) {
        GVariantIter iter;
        g_variant_iter_init(&iter, value);
        const gchar* type = nullptr;
        const gchar* id = nullptr;
        while (g_variant_iter_next(&iter, "(&s&s)", &type, &id))
            result.append({QString::fromUtf8(type), QString::fromUtf8(id)});
    }
    g_variant_unref(value);
    return result;
}

bool GnomeInputSources::setSources(const QList<InputSource>& sources)
{
    if (!m_settings)
        return false;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(ss)"));
    for (const InputSource& source : sources)
        g_variant_builder_add(&list, "(ss)", source.type.toUtf8().constData(), source.id.toUtf8().constData());
    const bool written = g_settings_set_value(m_settings, sourcesKey, g_variant_builder_end(&list));
    // The write reaches dconf asynchronously; the desktop must have it before the user looks for the source.
    g_settings_sync();
    return written;
}

} // namespace zv
