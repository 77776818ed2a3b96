#pragma once

#include "core/Scheduler.h"
#include "library/AbbreviationRules.h"
#include "library/RichText.h"
#include "library/SnippetLibrary.h"

#include <QObject>

#include <optional>

namespace zv {

class SnippetStore;

// What the form of one snippet saves: each field as the user changes it, written alone onto the snippet as the
// store holds it now, so that a change made elsewhere while the form is open (a move, an import, a merge of
// another computer's edit) is neither undone nor lost. An abbreviation is adopted only once the user has finished
// it (Return, leaving the field, or a pause in typing) and only while it is acceptable: the letters on the way to
// it are abbreviations too, and saving one of them would make it expand everywhere. Until then the typed text
// waits here. Knows no widgets: the view shows the fields and reports their edits.
class SnippetForm : public QObject
{
    Q_OBJECT
public:
    enum class Field { Name, Abbreviation, Group, Text };

    // The fields a change elsewhere gave new values; the view shows them again.
    struct TakenUp
    {
        bool name = false;
        bool abbreviation = false;
        bool text = false;
    };

    // Another snippet's abbreviation that this one begins, or that begins this one: the shorter of the two
    // expands as soon as it is typed, so the longer one never can.
    struct Overlap
    {
        QString abbreviation;
        QString name;
        bool shorterIsThisOne = false;
    };

    // How long typing must rest before the typed abbreviation counts as finished.
    static constexpr double abbreviationPause = 1.0;

    SnippetForm(const Snippet& snippet, SnippetStore& store, QObject* parent = nullptr);
    ~SnippetForm() override;

    const QString& snippetId() const { return m_draft.id; }
    const Snippet& draft() const { return m_draft; }
    SnippetStore& store() const { return m_store; }
    // The abbreviation as typed: the draft's, or a refused one that is being typed.
    const QString& typedAbbreviation() const { return m_typedAbbreviation; }
    // Why the typed abbreviation is refused, or nothing.
    std::optional<AbbreviationProblem> abbreviationProblem() const;
    // The first snippet in library order whose abbreviation overlaps the typed one, or nothing.
    std::optional<Overlap> abbreviationOverlap() const;
    static std::optional<Overlap> overlapOf(const QString& abbreviation, const QString& id,
                                            const std::vector<Snippet>& snippets);

    void setName(const QString& name);
    // A keystroke in the abbreviation field: kept as typed; adopted after the pause when it is acceptable.
    void setAbbreviation(const QString& abbreviation);
    // The user finished the abbreviation (Return, leaving the field): adopted now when it is acceptable.
    void finishAbbreviation();
    void setGroup(const std::optional<QString>& group);
    // The text editor's report of a change, with the bytes of the pictures it shows.
    void setText(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures);

Q_SIGNALS:
    // The store's snippet changed elsewhere and the draft took it up.
    void takenUp(const zv::SnippetForm::TakenUp& fields);
    // A picture of the text could not be written and was left out: `kept` is the text as it can be saved. The
    // text is not saved; the view shows `kept`, whose change report saves it.
    void picturesRefused(const zv::RichText& kept, const zv::PictureBytes& pictures);

private:
    void save(Field field);
    bool storePictures();
    void takeUpStoredSnippet();

    SnippetStore& m_store;
    Snippet m_draft;
    QString m_typedAbbreviation;
    Scheduler::TimerId m_pause = 0;
    PictureBytes m_pictureFiles;
    bool m_saving = false;
    bool m_takingUp = false;
};

} // namespace zv
