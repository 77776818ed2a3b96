#pragma once

#include "platform/InputSources.h"

#include <QString>

typedef struct _GSettings GSettings;

namespace zv {

// GNOME's input sources, the `sources` key of org.gnome.desktop.input-sources, through GSettings (dconf on a
// GNOME desktop). GNOME Shell follows the key at once: a source added here shows in the top bar's keyboard menu.
class GnomeInputSources final : public InputSources
{
public:
    explicit GnomeInputSources(const QString& schema = QStringLiteral("org.gnome.desktop.input-sources"));
    ~GnomeInputSources() override;
    GnomeInputSources(const GnomeInputSources&) = delete;
    GnomeInputSources& operator=(const GnomeInputSources&) = delete;

    // False where the schema is not installed (no GNOME): GSettings would end the process on an unknown schema.
    bool available() const override { return m_settings != nullptr; }
    QList<InputSource> sources() const override;
    bool setSources(const QList<InputSource>& sources) override;

private:
    GSettings* m_settings = nullptr;
};

} // namespace zv
