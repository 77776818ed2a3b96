#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zv {

// The topics of the Help window, in list order, with their fixed texts.
enum class HelpTopic { Start, Search, Placeholders, Library, Sharing, Privacy, Troubleshooting };

struct HelpTopics
{
    Q_DECLARE_TR_FUNCTIONS(HelpTopics)

public:
    static constexpr std::array<HelpTopic, 7> all {
        HelpTopic::Start,   HelpTopic::Search,  HelpTopic::Placeholders,   HelpTopic::Library,
        HelpTopic::Sharing, HelpTopic::Privacy, HelpTopic::Troubleshooting};

    static QString rawValue(HelpTopic topic);
    // Exactly the seven raw values; anything else is no topic.
    static std::optional<HelpTopic> fromRawValue(const QString& raw);
    static QString title(HelpTopic topic);
    static QString symbol(HelpTopic topic);
    // The topic's paragraphs; the first topic's examples start with the abbreviation prefix, which may be empty;
    // the search topic names the search shortcut as the user set it (its text, empty when there is none), and the
    // commands that open the search and clipboard history panels, to bind where the shortcut does not reach the
    // program (none: not said).
    static QStringList paragraphs(HelpTopic topic, const QString& prefix, const QString& searchShortcut = {},
                                  const QStringList& panelCommands = {});

private:
    static QString searchParagraph(const QString& shortcut);
};

} // namespace zv
