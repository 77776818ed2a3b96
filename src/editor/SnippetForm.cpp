#include "SnippetForm.h"

#include "core/Text.h"
#include "library/SnippetPictures.h"
#include "library/SnippetStore.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

SnippetForm::SnippetForm(const Snippet& snippet, SnippetStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_draft(snippet)
    , m_typedAbbreviation(snippet.abbreviation)
{
    connect(&store, &SnippetStore::libraryChanged, this, &SnippetForm::takeUpStoredSnippet);
}

SnippetForm::~SnippetForm()
{
    m_store.scheduler().cancel(m_pause);
}

std::optional<AbbreviationProblem> SnippetForm::abbreviationProblem() const
{
    return AbbreviationRules::validateAbbreviation(m_typedAbbreviation, m_draft.id, m_store.library().snippets);
}

void SnippetForm::setName(const QString& name)
{
    m_draft.name = name;
    save(Field::Name);
}

std::optional<SnippetForm::Overlap> SnippetForm::abbreviationOverlap() const
{
    if (abbreviationProblem())
        return std::nullopt;
    return overlapOf(m_typedAbbreviation, m_draft.id, m_store.library().snippets);
}

std::optional<SnippetForm::Overlap> SnippetForm::overlapOf(const QString& abbreviation, const QString& id,
                                                           const std::vector<Snippet>& snippets)
{
    if (abbreviation.isEmpty())
        return std::nullopt;
    for (const Snippet& other : snippets) {
        if (other.abbreviation.isEmpty() || other.abbreviation == abbreviation || text::sameId(other.id, id))
            continue;
        if (other.abbreviation.startsWith(abbreviation))
            return Overlap {other.abbreviation, other.name, true};
        if (abbreviation.startsWith(other.abbreviation))
            return Overlap {other.abbreviation, other.name, false};
    }
    return std::nullopt;
}

void SnippetForm::setAbbreviation(const QString& abbreviation)
{
    m_typedAbbreviation = abbreviation;
    Scheduler& scheduler = m_store.scheduler();
    scheduler.cancel(std::exchange(m_pause, 0));
    if (abbreviation != m_draft.abbreviation && !abbreviationProblem())
        m_pause = scheduler.after(abbreviationPause, [this] {
            m_pause = 0;
            finishAbbreviation();
        });
}

void SnippetForm::finishAbbreviation()
{
    m_store.scheduler().cancel(std::exchange(m_pause, 0));
    if (m_typedAbbreviation == m_draft.abbreviation || abbreviationProblem())
        return;
    m_draft.abbreviation = m_typedAbbreviation;
    save(Field::Abbreviation);
}

void SnippetForm::setGroup(const std::optional<QString>& group)
{
    m_draft.group = group;
    save(Field::Group);
}

void SnippetForm::setText(const QString& plain, const std::optional<RichText>& rich, const PictureBytes& pictures)
{
    m_pictureFiles = pictures;
    if (m_draft.text == plain && m_draft.rich == rich)
        return;
    m_draft.text = plain;
    m_draft.rich = rich;
    save(Field::Text);
}

// Writes the pictures of the text that the folder lacks. A picture that could not be written is taken out of the
// text, so the snippet never refers to a file that is not there.
bool SnippetForm::storePictures()
{
    if (m_pictureFiles.empty() || !m_draft.rich)
        return true;
    m_store.pictures().storePictures(m_pictureFiles);
    const QDir folder(m_store.pictures().folder());
    RichText kept = *m_draft.rich;
    bool failed = false;
    for (const auto& [name, picture] : m_draft.rich->pictures) {
        if (!picture.file || !m_pictureFiles.count(*picture.file) || QFileInfo(folder.filePath(*picture.file)).isFile())
            continue;
        failed = true;
        kept.pictures.erase(name);
        for (RichText::Paragraph& p : kept.paragraphs)
            std::erase_if(p.runs, [&](const RichText::Run& r) { return r.picture == name; });
    }
    if (failed)
        Q_EMIT picturesRefused(kept, m_pictureFiles);
    return !failed;
}

void SnippetForm::save(Field field)
{
    const std::optional<Snippet> stored = m_store.snippet(m_draft.id);
    if (!stored)
        return;
    if (field == Field::Text && !storePictures())
        return;
    Snippet next = *stored;
    switch (field) {
    case Field::Name:
        next.name = m_draft.name;
        break;
    case Field::Abbreviation:
        next.abbreviation = m_draft.abbreviation;
        break;
    case Field::Group:
        next.group = m_draft.group;
        break;
    case Field::Text:
        next.text = m_draft.text;
        next.rich = m_draft.rich;
        break;
    }
    m_saving = true;
    m_store.update(next, SnippetStore::Save::WhenTypingPauses);
    m_saving = false;
    if (const std::optional<Snippet> saved = m_store.snippet(m_draft.id))
        m_draft = *saved;
}

void SnippetForm::takeUpStoredSnippet()
{
    if (m_saving || m_takingUp)
        return;
    const std::optional<Snippet> stored = m_store.snippet(m_draft.id);
    if (!stored)
        return;
    m_takingUp = true;
    const Snippet old = m_draft;
    m_draft = *stored;
    TakenUp fields;
    fields.name = stored->name != old.name;
    // A refused abbreviation being typed stays; an adopted one follows the store.
    if (stored->abbreviation != old.abbreviation && m_typedAbbreviation == old.abbreviation) {
        m_typedAbbreviation = stored->abbreviation;
        fields.abbreviation = true;
    }
    fields.text = stored->text != old.text || stored->rich != old.rich;
    Q_EMIT takenUp(fields);
    m_takingUp = false;
}

} // namespace zv
