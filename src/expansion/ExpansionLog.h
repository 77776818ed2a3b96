#pragma once

#include "core/Clock.h"
#include "core/Date.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zv {

class Workspace;

// Why an abbreviation did not expand, or why nothing typed in an application was looked at.
enum class ExpansionReason {
    Paused,
    TurnedOff,
    Excluded,
    PasswordField,
    OwnWindow,
    NoApplication,
    // A click or a key that moves the caret came between the match and the insertion.
    Interrupted,
};

// One decision: an abbreviation expanded, or keys in an application not looked at. What was typed is never part
// of it: the abbreviation is the user's own snippet's, and a refusal has none.
struct ExpansionDecision
{
    QString application; // the identifier the workspace reports; empty when it knows none
    QString abbreviation; // the expanded (or interrupted) snippet's; empty for a refusal
    std::optional<ExpansionReason> reason; // none: expanded
    Date at;

    bool operator==(const ExpansionDecision&) const = default;
};

// The last few expansion decisions of both ways of expanding (the key tap and the input method), newest first, so
// that Settings › Expansion can say why an abbreviation did not expand. Held in memory only.
class ExpansionLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int capacity = 8;

    ExpansionLog(const Clock& clock, const Workspace& workspace, QObject* parent = nullptr);

    // The identifier of the application in front, empty when the workspace knows none.
    QString frontApplication() const;

    void noteExpanded(const QString& application, const QString& abbreviation);
    void noteInterrupted(const QString& application, const QString& abbreviation);
    // Keys in the application in front were not looked at. Every key is refused alike, so a refusal that repeats
    // the newest decision only moves its time.
    void noteRefused(ExpansionReason reason);

    const QList<ExpansionDecision>& decisions() const { return m_decisions; }

    // The decision in words: "Mousepad — ;thx expanded at 12:03", "xterm — not expanded: xterm is excluded".
    // `applicationName` is the application's name as the user knows it, `time` the decision's time of day.
    static QString sentence(const ExpansionDecision& decision, const QString& applicationName, const QString& time);

Q_SIGNALS:
    void changed();

private:
    void add(ExpansionDecision decision);

    const Clock& m_clock;
    const Workspace& m_workspace;
    QList<ExpansionDecision> m_decisions;
};

} // namespace zv
